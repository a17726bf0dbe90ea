/*
 * Runs the LoTW upload and download as background jobs. Each one checks its settings and prepares
 * its input on the calling thread, then hands the job runner a worker and a completion handler.
 * The workers capture copies and never touch this object or the log; what they find travels to the
 * handler in an UploadRun or DownloadRun. The handlers read the log afresh, mark it through the
 * lotw_log functions and rewrite it only when a mark was added. upload_ and download_ keep a
 * second run of the same kind from starting.
 */
#include "lotw/lotw.h"

#include <unistd.h>

#include <algorithm>

#include "lotw/lotw_log.h"
#include "lotw/tqsl.h"
#include "platform/atomic_file.h"

namespace lotw {

namespace {

constexpr const char* kCaption = "LoTW";

struct UploadRun {
    std::string WriteError;
    ProcessResult Process;
};

struct DownloadRun {
    std::string Error;
    ReportRead Report;
};

// "20240305" becomes "2024-03-05", the form the report query takes; a text of another length gives
// an empty string, which stands for no date.
std::string DashedDate(const std::string& yyyymmdd) {
    if (yyyymmdd.size() != 8) return {};
    return yyyymmdd.substr(0, 4) + "-" + yyyymmdd.substr(4, 2) + "-" + yyyymmdd.substr(6, 2);
}

}  // namespace

Lotw::Lotw(ui::Application& ui, platform::JobRunner& jobs, exchange::LogStore& log)
    : ui_(ui), jobs_(jobs), log_(log) {}

Lotw::~Lotw() = default;

void Lotw::Say(const std::string& text, int hold) {
    if (Status) Status(text, hold);
}

// A quiet message goes to the status line and its type is dropped; otherwise the user has to close
// a box.
void Lotw::Tell(const std::string& text, bool quiet, ui::MsgType type) {
    if (quiet) Say(text);
    else ui_.MessageDlg(text, kCaption, type, ui::mbOK);
}

std::string Lotw::UploadFile() const {
    const LotwSettings s = Settings ? Settings() : LotwSettings{};
    return s.DataFolder + "lotw-upload.adi";
}

void Lotw::Upload(std::optional<std::pair<std::size_t, std::size_t>> range, bool quiet) {
    // Every upload writes the same file name, so a second run would replace the file while tqsl
    // may be reading it.
    if (Uploading()) {
        Say("LoTW upload already running");
        return;
    }
    const LotwSettings s = Settings ? Settings() : LotwSettings{};
    if (s.Location.empty()) {
        Tell(kNoLocation, quiet);
        return;
    }
    UploadPlan plan = PlanUpload(log_.Lines(), range);
    if (plan.Items.empty()) {
        // Contacts without an ADIF mode are mentioned here, because otherwise the user would see
        // unsent contacts in the log and be told there are none.
        Say(plan.Unwritable.empty()
                ? "LoTW: no contacts to upload"
                : "LoTW: no contacts to upload (" + std::to_string(plan.Unwritable.size()) +
                      " without an ADIF mode)");
        return;
    }
    const std::string file = s.DataFolder + "lotw-upload.adi";
    const std::vector<std::string> argv =
        TqslArguments(s.TqslPath.empty() ? std::string("tqsl") : s.TqslPath, s.Location, file);
    // A day at the most: tqsl never needs more, and the milliseconds stay in range.
    const int timeout =
        s.TimeoutSeconds > 0 ? std::min(s.TimeoutSeconds, 86400) : kDefaultTimeoutSeconds;
    // The hold is far above the default of 15 so that the text outlasts a slow run; each path of
    // the completion handler replaces or clears it.
    Say("Uploading " + std::to_string(plan.Items.size()) + " contacts to LoTW...", 1000000);

    // Shared, so that copying the handler copies a pointer and not the log lines.
    auto items = std::make_shared<std::vector<UploadItem>>(std::move(plan.Items));
    const std::size_t unwritable = plan.Unwritable.size();
    upload_ = jobs_.Run<UploadRun>(
        [adif = std::move(plan.Adif), file, argv, timeout](const platform::CancelToken& token) {
            UploadRun run;
            // Mode 0600 leaves the file readable by its owner only. If writing fails, tqsl is not
            // started and Process keeps its initial value, which is why the handler looks at
            // WriteError first.
            const platform::WriteResult w = platform::WriteFileAtomically(file, adif, 0600);
            if (!w.ok) {
                run.WriteError = w.error;
                return run;
            }
            // The limit is in milliseconds: the largest timeout, 86400 s, gives 86,400,000, which
            // fits an unsigned int. The callback lets a cancelled job end the wait early.
            run.Process = RunProcess(argv, static_cast<unsigned>(timeout) * 1000u,
                                     [&token] { return token.Cancelled(); });
            return run;
        },
        [this, items, file, timeout, quiet, unwritable](UploadRun run) {
            if (!run.WriteError.empty()) {
                Say("", 0);
                Tell("LoTW upload failed: " + run.WriteError, quiet);
                return;
            }
            const UploadVerdict v = JudgeUpload(run.Process, timeout);
            // Without Mark the log is left alone, so these contacts still count as not uploaded.
            if (!v.Mark) {
                Say("", 0);
                if (quiet) {
                    ::unlink(file.c_str());
                    Say(v.Message);
                    return;
                }
                const ui::ModalResult keep =
                    ui_.MessageDlg(v.Message + "\n\nKeep the file " + file + " for a later try?",
                                   kCaption, ui::MsgType::Warning, ui::mbYesNo);
                // Any answer but Yes, including a closed box, deletes the file.
                if (keep != ui::ModalResult::Yes) ::unlink(file.c_str());
                return;
            }
            ::unlink(file.c_str());
            // Read again instead of reusing the lines from the start, since the log may have
            // changed while tqsl ran; the items carry what is needed to find their contacts.
            logbook::LogList lines = log_.Lines();
            const std::size_t marked =
                MarkUploaded(lines, *items, TodayUtc ? TodayUtc() : std::string());
            if (marked > 0) {
                const platform::WriteResult w = log_.RewriteLog(lines);
                if (!w.ok) {
                    Say("", 0);
                    // The upload itself has succeeded here, so the message must not read as a
                    // failed upload.
                    Tell("Uploaded to LoTW, but the log could not be written: " + w.error, quiet);
                    return;
                }
            }
            // Counts the contacts sent, which can be more than were marked: a contact in a given
            // range may already have had its date.
            std::string text =
                "LoTW: " + std::to_string(items->size()) + " contacts uploaded, " + v.Message;
            if (unwritable > 0)
                text += "; " + std::to_string(unwritable) + " left out (no ADIF mode)";
            Say(text);
        });
}

void Lotw::Download() {
    if (Downloading()) {
        Say("LoTW download already running");
        return;
    }
    const LotwSettings s = Settings ? Settings() : LotwSettings{};
    if (s.User.empty() || s.Password.empty()) {
        Tell("Set the LoTW user name and password (Settings, page \"Online\") first.", false);
        return;
    }
    const std::string base = s.Url.empty() ? std::string(kDefaultLotwUrl) : s.Url;
    // The query will carry the password, so the base address is tested before ReportUrl puts the
    // two together.
    if (!platform::KeepsSecretSafe(base)) {
        Tell("The LoTW address " + platform::UrlForDisplay(base) +
                 " is not an HTTPS address: the password would travel in clear text. Not sent.",
             false);
        return;
    }
    // Taken before the request, because it becomes the next "since" date. A download begun on
    // 20240305 and finished after midnight still reports 2024-03-05, so confirmations that arrive
    // in between are asked for next time.
    const std::string today = TodayUtc ? TodayUtc() : std::string();
    const std::string url = ReportUrl(base, s.User, s.Password, s.Since);
    Say("Downloading LoTW confirmations...", 1000000);
    // The worker gets its own copy of Options, so a later change affects only the next download.
    download_ = jobs_.Run<DownloadRun>(
        [url, options = Options](const platform::CancelToken& token) {
            DownloadRun run;
            platform::HttpClient http(options);
            http.SetCancel([&token] { return token.Cancelled(); });
            const platform::HttpResponse r = http.Get(url);
            if (!r.Completed) {
                run.Error = r.Error;
                return run;
            }
            if (r.Status != 200) {
                run.Error = "the service answered with HTTP status " + std::to_string(r.Status);
                return run;
            }
            // A wrong password also arrives with status 200, so the body has to be examined as
            // well.
            if (!LooksLikeReport(r.Body)) {
                run.Error = "the service sent no report (is the user name or password wrong?)";
                return run;
            }
            // Parsed in the worker, which keeps a large report from holding up the window.
            run.Report = ReadReport(r.Body);
            return run;
        },
        [this, today](DownloadRun run) {
            Say("", 0);
            if (!run.Error.empty()) {
                Tell("LoTW download failed: " + run.Error, false);
                return;
            }
            logbook::LogList lines = log_.Lines();
            const MatchCounts counts = MarkConfirmations(lines, run.Report.Confirmations, today);
            if (counts.New > 0) {
                const platform::WriteResult w = log_.RewriteLog(lines);
                // Returning before OnDownloaded keeps the old "since" date, so the next download
                // asks for these confirmations again.
                if (!w.ok) {
                    Tell("LoTW confirmations not marked: the log could not be written: " + w.error,
                         false);
                    return;
                }
            }
            if (OnDownloaded) OnDownloaded(DashedDate(today));
            std::string text = ConfirmationsText(counts);
            if (!run.Report.Error.empty())
                text += " (the report ended early: " + run.Report.Error + ")";
            Say(text);
            ui_.MessageDlg(text, kCaption, ui::MsgType::Information, ui::mbOK);
        });
}

}  // namespace lotw
