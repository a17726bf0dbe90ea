// The whole program with the country fixture beside it and helpers to fill
// the contact entry, for the logbook's window tests.
#pragma once

#include <filesystem>
#include <string>

#include "entry/contact_entry.h"
#include "logbook/logbook.h"
#include "support/app_fixture.h"

namespace log_test {

inline const std::string kCountryFixture = TARVO_SOURCE_DIR "/tests/fixtures/country/wf1b.dat";

class LogbookApp : public test_support::AppFixture {
protected:
    void StartWith(const std::string& settings, const std::string& logText = {},
                   bool withLog = false) {
        std::filesystem::copy_file(kCountryFixture, programDir.File("wf1b.dat"),
                                   std::filesystem::copy_options::overwrite_existing);
        if (withLog) {
            std::filesystem::create_directories(home.File("tarvo"));
            home.Write("tarvo/tarvo.log", logText);
        }
        Start(Conf(settings));
        ASSERT_TRUE(created);
        // A fixed clock: 2012-04-05 14:30:00 UTC.
        app->Entry->UtcNow = [this] { return now; };
    }

    std::string LogPath() { return home.File("tarvo/tarvo.log"); }
    std::string LogText() { return home.Read("tarvo/tarvo.log"); }
    logbook::Logbook& log() { return *app->Log; }
    logbook::ContactEntry& entry() { return *app->Entry; }

    // A contact that passes every check.
    void FillValidContact(const std::string& call = "DL1ABC") {
        TfrmMain& f = main();
        f.edDate.SetText("2012-04-05");
        f.edTime.SetText("14:30");
        f.edFreq.SetText("14.070");
        f.cbMode.SetText("CW");
        f.edCall.SetText(call);
        f.edRSTs.SetText("599");
        f.edRSTr.SetText("579");
    }

    std::vector<std::string> Texts(ui::MsgType type) const {
        std::vector<std::string> out;
        for (const auto& m : ui.Messages)
            if (m.Type == type) out.push_back(m.Text);
        return out;
    }

    logbook::DateTime now = logbook::MakeDateTime(2012, 4, 5, 14 * 60 + 30);
};

// A record line with the given call, stamp, Hz and mode.
inline std::string RecordLine(const std::string& call, const std::string& stamp,
                              const std::string& hz = "14070000", const std::string& mode = "CW") {
    logbook::TLogItems r;
    r[logbook::field::OwnCall] = "ZZ9ZZ";
    r[logbook::field::Call] = call;
    r[logbook::field::QsoDateTime] = stamp;
    r[logbook::field::Freq] = hz;
    r[logbook::field::Mode] = mode;
    r[logbook::field::RstSent] = "599";
    r[logbook::field::RstRcvd] = "599";
    return logbook::JoinLogItems(r);
}

}  // namespace log_test
