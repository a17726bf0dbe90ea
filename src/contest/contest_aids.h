// The contest aids at work in the program: the partial call check that
// follows the call field, the call history that fills the entry when the
// call field is left, the band map of the cluster's spots and the rate on
// the status bar. The program hands it the settings, the log's index, the
// country data and the main window's controls it reads and fills, and
// forwards the controls' events to it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "config/settings.h"
#include "contest/band_map.h"
#include "contest/call_history.h"
#include "contest/call_index.h"
#include "contest/check_partial.h"
#include "contest/contest_forms.h"
#include "contest/log_digest.h"
#include "logbook/country_data.h"
#include "logbook/log_index.h"
#include "ui/controls.h"
#include "ui/status_line.h"

namespace contest {

// The entry's controls the aids read and fill, and the rate's label.
struct EntryFields {
    ui::Edit& edCall;
    ui::Edit& edFreq;
    ui::ComboBox& cbMode;
    ui::Edit& edName;
    ui::Edit& edQTH;
    ui::Edit& edExchr;
    ui::Label& lbRate;
};

struct AidHooks {
    // The radio's frequency in kHz; nothing while none is known.
    std::function<std::optional<double>()> RadioKHz;
    // Tunes to a spot and takes its call, as the cluster grid's double click.
    std::function<void(const std::string& freqKHz, const std::string& call)> TuneToSpot;
    // UTC now, seconds since 1970.
    std::function<long long()> NowUtcSeconds;
    std::function<void(ui::Form&, const std::string&key)> RestoreWindowPos, SaveWindowPos;
    // The settings' SCP_Show follows the list window when the operator closes it.
    std::function<void(bool shown)> ScpShownChanged;
    // A file could not be read: the text for the status line.
    std::function<void(const std::string& text)> Report;
};

// The colour of an entry field that history filled.
inline constexpr ui::Color kHistoryColor = 0xFFF2B0;
inline constexpr const char kHistoryHint[] = "From call history";
// The calls each list of the partial check shows at most.
inline constexpr std::size_t kScpShown = 60;

class ContestAids {
public:
    ContestAids(ui::Application& ui, ui::Form& mainForm, const config::Settings& settings,
                const logbook::LogIndex& log, const logbook::CountryData& countries,
                EntryFields entry, AidHooks hooks);
    ~ContestAids();
    ContestAids(const ContestAids&) = delete;
    ContestAids& operator=(const ContestAids&) = delete;

    // The settings as they are now: the files are read again when their
    // names changed, the list window shown or hidden, the rate shown in
    // contest mode only.
    void ApplySettings();

    // Events of the entry's controls.
    void CallChanged();
    // The call field was left (or a call was put into it from received
    // text or a spot): history fills the empty fields.
    void CallLeft();
    // Up and Down pick a call of the list, Ctrl+Enter takes it; such a key is used up.
    void CallKeyDown(ui::Key& key, ui::ShiftState shift);
    // A filled field keeps its mark while it holds the text history gave it.
    void FieldChanged(ui::Edit& field);

    // A spot of the cluster; mode: the mode name the log is asked under.
    void AddSpot(const std::string& call, const std::string& freqKHz, const std::string& mode,
                 const std::string& spotter, const std::string& comment);
    // The band map window: opened, or brought up.
    void OpenBandMap();
    // The radio moved: the band map follows at once.
    void RadioMoved();
    // Brings the rate up to the log and the clock.
    void UpdateRate();

    TfrmScp& ScpWindow() { return *scp_; }
    TfrmBandMap* BandMapWindow() { return bandmap_.get(); }
    const CallIndex& CallList() const { return list_; }
    const CallHistory& History() const { return history_; }
    const BandMap& Spots() const { return spots_; }
    const LogDigest& Digest();
    // The answer shown for the call field's text now.
    const ScpAnswer& Answer() const { return answer_; }

private:
    WorkRule Rule() const;
    // Band_Map_Age in milliseconds; less than a minute is a minute.
    std::uint64_t MaxAgeMs() const;
    std::string EntryBand() const;
    void LoadCallList();
    void LoadHistory();
    void ShowAnswer();
    void RefreshBandMap(bool force);
    void Mark(ui::Edit& field, const std::string& text);
    void Unmark(ui::Edit& field);
    std::string CountryKeyOfCall(const std::string& call);

    ui::Application& ui_;
    const config::Settings& settings_;
    const logbook::LogIndex& log_;
    const logbook::CountryData& countries_;
    EntryFields entry_;
    AidHooks hooks_;

    CallIndex list_;
    std::string list_file_;
    bool list_read_ = false;
    CallHistory history_;
    std::string history_file_;
    bool history_read_ = false;
    LogDigest digest_;
    ScpAnswer answer_;
    std::unique_ptr<TfrmScp> scp_;

    struct Marked {
        std::string Text;
        ui::Color Color;
        std::string Hint;
    };
    std::map<ui::Edit*, Marked> marked_;

    BandMap spots_;
    std::unique_ptr<TfrmBandMap> bandmap_;
    std::unordered_map<std::string, std::string> country_keys_;
    std::string shown_band_;
    struct Shown {
        std::uint64_t Revision = ~0ULL;
        std::optional<double> RadioKHz;
        std::string Band;
        std::uint64_t Minute = ~0ULL;
        std::size_t LogLines = ~std::size_t{0};
        std::uint64_t LogGeneration = ~0ULL;
        bool operator==(const Shown&) const = default;
    };
    Shown shown_;
    std::uint64_t last_drop_ = 0;

    ui::Timer rate_timer_;
};

}  // namespace contest
