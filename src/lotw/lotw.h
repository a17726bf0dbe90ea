// Logbook of the World: the upload through tqsl and the download of the
// confirmations, each run off the main thread through the job runner, with
// the log's marks applied on the main thread in one rewrite.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "exchange/log_store.h"
#include "platform/http_client.h"
#include "platform/job_runner.h"
#include "ui/application.h"

namespace lotw {

inline constexpr const char* kDefaultLotwUrl = "https://lotw.arrl.org/lotwuser";
inline constexpr int kDefaultTimeoutSeconds = 120;

struct LotwSettings {
    std::string TqslPath = "tqsl";
    std::string Location;
    int TimeoutSeconds = kDefaultTimeoutSeconds;
    std::string Url = kDefaultLotwUrl;
    std::string User, Password;
    std::string Since;       // "yyyy-mm-dd" of the last download; empty: none yet
    std::string DataFolder;  // where the file for tqsl is written, with its "/"
};

// The message of the menu item when no station location is set.
inline constexpr const char* kNoLocation =
    "Set the LoTW station location (Settings, page \"Online\") first: without it tqsl "
    "opens a dialog of its own and waits.";

class Lotw {
public:
    Lotw(ui::Application& ui, platform::JobRunner& jobs, exchange::LogStore& log);
    ~Lotw();

    // Services of the program.
    std::function<LotwSettings()> Settings;
    std::function<std::string()> TodayUtc;  // "yyyymmdd"
    std::function<void(const std::string& text, int hold)> Status;
    // A download worked: since is the date to ask from next time.
    std::function<void(const std::string& since)> OnDownloaded;

    // "Upload to LoTW": the contacts not uploaded yet, or the range given.
    // quiet (after each contact): what goes wrong is said on the status line,
    // never in a box, and the file is not kept.
    void Upload(std::optional<std::pair<std::size_t, std::size_t>> range, bool quiet = false);
    // "Download LoTW confirmations".
    void Download();

    bool Uploading() const { return upload_.Pending(); }
    bool Downloading() const { return download_.Pending(); }
    // The file tqsl is given.
    std::string UploadFile() const;

    platform::HttpOptions Options{10000, 120000, 256u << 20, false, false};

private:
    void Say(const std::string& text, int hold = 15);
    void Tell(const std::string& text, bool quiet, ui::MsgType type = ui::MsgType::Warning);

    ui::Application& ui_;
    platform::JobRunner& jobs_;
    exchange::LogStore& log_;
    platform::Job upload_;
    platform::Job download_;
};

}  // namespace lotw
