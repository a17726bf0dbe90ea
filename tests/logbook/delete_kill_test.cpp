// A delete killed at any moment (SIGKILL, so nothing of ours runs after it)
// leaves the log file as it was or with the records taken out, never cut.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "../app/temp_dir.h"
#include "logbook/log_file.h"
#include "logbook/logbook.h"
#include "ui/form.h"
#include "ui/headless.h"

namespace {

// Divisible by three, so removing every third record leaves exactly 40000.
constexpr int kRecords = 60000;

std::string Log() {
    std::string text;
    for (int i = 0; i < kRecords; ++i) {
        logbook::TLogItems r;
        r[logbook::field::OwnCall] = "K1ZZ";
        r[logbook::field::Call] = "K" + std::to_string(i) + "AB";
        r[logbook::field::QsoDateTime] = "20200101120000";
        r[logbook::field::Freq] = "14025000";
        r[logbook::field::Mode] = "CW";
        r[logbook::field::Notes] = "a note long enough to make the file take a while to write";
        text += logbook::JoinLogItems(r) + "\n";
    }
    return text;
}

// Every third record.
std::vector<std::size_t> Doomed() {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < kRecords; i += 3) out.push_back(i);
    return out;
}

// Loads the log and deletes in a forked child, then returns the microseconds from the fork until
// the child is gone. A delay of zero lets it finish. The child leaves through _exit, so it never
// returns into the test run it was copied from.
long DeleteInChild(const std::string& path, std::chrono::microseconds delay) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ui::HeadlessApplication ui;
        ui::Form main(ui, "frmMain");
        ui::StringGrid grid(main, "sgLog");
        ui::Label bar(main, "StatusBar");
        ui::StatusLine status(bar);
        logbook::Logbook log(ui, grid, status);
        log.SetUpGrid();
        log.SetLogFileName(path);
        // The positions to delete refer to loaded records, so the log must be read first.
        log.LoadLog();
        ::_exit(log.DeleteRecords(Doomed()).ok ? 0 : 1);
        ::_exit(0);
    }
    // A child that has already finished keeps its process id until waitpid, so a late kill cannot
    // hit another process.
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

TEST(DeleteKilled, TheLogIsAsItWasOrWithoutTheRecords) {
    app_test::TempDir dir;
    const std::string old = Log();
    const std::string path = dir.File("tarvo.log");
    dir.Write("tarvo.log", old);

    const long whole = DeleteInChild(path, std::chrono::microseconds(0));
    const std::string after = dir.Read("tarvo.log");
    // This undisturbed run sets the finished result that the killed runs are compared with.
    ASSERT_EQ(logbook::SplitFileLines(after).size(), static_cast<std::size_t>(kRecords) * 2 / 3);
    ASSERT_EQ(dir.Read("tarvo.bak"), old);

    int untouched = 0, done = 0;
    for (int step = 1; step <= 24; ++step) {
        SCOPED_TRACE(step);
        dir.Write("tarvo.log", old);
        // The delays run from 5 to 120 percent of the full time, so the last kills should come
        // after the work is done.
        DeleteInChild(path, std::chrono::microseconds(whole * step / 20));
        const std::string text = dir.Read("tarvo.log");
        if (text == old) ++untouched;
        else if (text == after) ++done;
        else ADD_FAILURE() << "a log of " << text.size() << " bytes";
    }
    // Both outcomes must occur; otherwise the kills all fell on one side of the change and the
    // test showed nothing about the moment between.
    EXPECT_GT(untouched, 0);
    EXPECT_GT(done, 0);
}

}  // namespace
