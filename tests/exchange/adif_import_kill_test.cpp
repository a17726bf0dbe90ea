// An ADIF import killed at any moment (SIGKILL, so nothing of ours runs
// after it) leaves the log file as it was or with every contact of the file,
// never with a part of them.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "exchange/adif_import.h"
#include "exchange_support.h"
#include "logbook/log_file.h"
#include "ui/headless.h"

namespace {

using exchange_test::FileLogStore;
using exchange_test::Line;
namespace f = logbook::field;

constexpr int kOld = 50;
constexpr int kImported = 20000;

std::string OldLog() {
    std::string text;
    for (int i = 0; i < kOld; ++i)
        text += Line({{f::OwnCall, "OH2XX"},
                      {f::Call, "OLD" + std::to_string(i)},
                      {f::QsoDateTime, "20200101120000"},
                      {f::Freq, "14025000"},
                      {f::Mode, "CW"}}) +
                "\n";
    return text;
}

std::string AdifFile() {
    std::string text = "made for the test\n<EOH>\n";
    for (int i = 0; i < kImported; ++i) {
        const std::string call = "K" + std::to_string(i) + "AB";
        text += "<CALL:" + std::to_string(call.size()) + ">" + call +
                "<QSO_DATE:8>20230101<TIME_ON:4>1200<FREQ:6>14.074<MODE:2>CW<NAME:4>Jane<EOR>\n";
    }
    return text;
}

// Runs the import in a child; kills it after delay unless it is done by then.
// Gives the microseconds the child ran.
long ImportInChild(FileLogStore& log, const std::string& adif, std::chrono::microseconds delay) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ui::HeadlessApplication ui;
        ui.MessageAnswers = {ui::ModalResult::No};  // keep the import file
        exchange::AdifImporter importer(ui, log, [] { return std::string("OH2XX"); });
        importer.ImportFile(adif);
        ::_exit(0);
    }
    if (delay.count() > 0) {
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

TEST(AdifImportKilled, TheLogIsAsItWasOrComplete) {
    const std::string old = OldLog();
    FileLogStore log(old);
    const std::string adif = log.Dir().File("import.adi");
    log.Dir().Write("import.adi", AdifFile());

    // One run to its end gives the time a kill can land in.
    const long whole = ImportInChild(log, adif, std::chrono::microseconds(0));
    const logbook::LogList complete = logbook::SplitFileLines(log.FileText());
    ASSERT_EQ(complete.size(), static_cast<std::size_t>(kOld + kImported));
    ASSERT_EQ(logbook::SplitLogLine(complete.back())[f::Call],
              "K" + std::to_string(kImported - 1) + "AB");

    int untouched = 0, done = 0;
    for (int step = 1; step <= 24; ++step) {
        SCOPED_TRACE(step);
        log.Dir().Write("tarvo.log", old);
        ImportInChild(log, adif, std::chrono::microseconds(whole * step / 20));
        const std::string text = log.FileText();
        if (text == old) {
            ++untouched;
        } else {
            ++done;
            EXPECT_EQ(logbook::SplitFileLines(text), complete)
                << "a partial log of " << text.size() << " bytes";
        }
    }
    // The kills landed on both sides of the rewrite.
    EXPECT_GT(untouched, 0);
    EXPECT_GT(done, 0);
}

}  // namespace
