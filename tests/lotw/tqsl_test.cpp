// tqsl's command line and final status, and the upload through the whole
// program with a stand-in tqsl given as TQSL_Path.
#include <chrono>
#include <filesystem>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "app/main_form.h"
#include "fldigi/real_fldigi.h"
#include "logbook/log_record.h"
#include "logbook/logbook_support.h"
#include "lotw/lotw.h"
#include "lotw/tqsl.h"

namespace {

using lotw::ParseTqslStatus;
using lotw::ProcessResult;
using lotw::TqslStatus;
namespace f = logbook::field;

// The arguments are a list and no shell command, so blanks, semicolons and $(x) reach tqsl
// unchanged. The location follows -l directly, which is why even -u stands there as a value.
TEST(TqslCommandLine, EveryValueIsOneArgumentAsGiven) {
    struct Case {
        std::string location, file;
    } cases[] = {
        {"Home", "/tmp/a.adi"},
        {"Field Day; rm -rf ~", "/tmp/with space/$(x).adi"},
        {"-u", "--"},  // looks like an option, still the location's value
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lotw::TqslArguments("tqsl", c.location, c.file),
                  (std::vector<std::string>{"tqsl", "-x", "-d", "-u", "-a", "compliant", "-l",
                                            c.location, c.file}));
    }
}

// The number is taken from the last pair of brackets, so "Error (connection refused) (11)" gives
// the text up to the 11. Time stamps before the words, CR line ends and blanks after the number do
// not matter, but the words must be spelled exactly and the brackets must hold a number.
TEST(TqslStatusLine, TheLastFinalStatusCounts) {
    struct Case {
        const char* text;
        // Empty when the text holds no complete status line.
        std::optional<TqslStatus> want;
    } cases[] = {
        {"10:00:01 Final Status: Success (0)\n", TqslStatus{"Success", 0}},
        {"Signing...\r\n10:00:01 Final Status: No QSOs processed (8)\r\n",
         TqslStatus{"No QSOs processed", 8}},
        {"12:00:00 Final Status: Success (0)\n12:00:05 Final Status: Some QSOs were duplicates "
         "or out of date range (9)\n",
         TqslStatus{"Some QSOs were duplicates or out of date range", 9}},
        {"Final Status: Error (connection refused) (11)  \n",
         TqslStatus{"Error (connection refused)", 11}},
        {"Final Status: Rejected (2)", TqslStatus{"Rejected", 2}},
        // What is not a final status line.
        {"", std::nullopt},
        {"All done, exiting\n", std::nullopt},
        {"Final Status: Success\n", std::nullopt},
        {"Final Status: Success (x)\n", std::nullopt},
        {"Final Status: Success ()\n", std::nullopt},
        {"Final status: Success (0)\n", std::nullopt},
        // A broken last line leaves the one before it.
        {"Final Status: Rejected (2)\nFinal Status: cut off (1", TqslStatus{"Rejected", 2}},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseTqslStatus(c.text), c.want) << c.text;
}

TEST(TqslVerdict, MarksOnlyOnZeroOrNine) {
    // A run that started and ended by itself, with the code and output given. The special cases
    // below are built on it.
    const auto exited = [](int code, std::string out) {
        ProcessResult r;
        r.Started = true;
        r.ExitCode = code;
        r.Output = std::move(out);
        return r;
    };
    ProcessResult timedOut = exited(-1, "");
    timedOut.TimedOut = true;
    // Started is not set here; the reason in StartError is what the message must pass on.
    ProcessResult notStarted;
    notStarted.StartError = "tqsl: No such file or directory";
    ProcessResult killed = exited(-1, "");
    // Here 9 is a signal. It must not be taken for the status 9, which would mark the contacts.
    killed.Signal = 9;
    struct Case {
        ProcessResult run;
        bool mark;
        std::string message;
    } cases[] = {
        {exited(0, "Final Status: Success (0)\n"), true, "Success (0)"},
        {exited(9, "Final Status: Some QSOs were duplicates (9)\n"), true,
         "Some QSOs were duplicates (9)"},
        {exited(2, "Final Status: Rejected by LoTW (2)\n"), false,
         "LoTW upload failed: Rejected by LoTW (2)"},
        {exited(8, "Final Status: No QSOs processed (8)\n"), false,
         "LoTW upload failed: No QSOs processed (8)"},
        // The code of the status line, whatever the exit code says.
        {exited(0, "Final Status: LoTW connection error (11)\n"), false,
         "LoTW upload failed: LoTW connection error (11)"},
        {exited(0, "signed 3 QSOs\n"), false,
         "LoTW upload failed: tqsl ended without a final status (exit 0)"},
        {timedOut, false, "LoTW upload failed: tqsl did not finish within 120 s and was ended"},
        {notStarted, false,
         "LoTW upload failed: tqsl could not be started: tqsl: No such file or directory"},
        {killed, false, "LoTW upload failed: tqsl ended by signal 9"},
    };
    for (const Case& c : cases) {
        // 120 is the time limit in seconds, which the message for the run that timed out quotes.
        const lotw::UploadVerdict v = lotw::JudgeUpload(c.run, 120);
        EXPECT_EQ(v.Mark, c.mark) << c.message;
        EXPECT_EQ(v.Message, c.message);
    }
}

// The program with a log of three contacts, one uploaded before, and a
// stand-in tqsl that writes down how it was called.
class LotwUpload : public log_test::LogbookApp {
protected:
    // The third contact already has a sent date, so an upload without a selection takes the other
    // two. Only lines is filled here; StartLog writes the log, and a test may change lines before
    // that.
    void SetUp() override {
        lines = {log_test::RecordLine("DL1ABC", "20120405143000"),
                 log_test::RecordLine("G4XYZ", "20120405150000", "7030000"),
                 log_test::RecordLine("F5AAA", "20120405160000", "3530000")};
        logbook::TLogItems done = logbook::SplitLogLine(lines[2]);
        done[f::LotwSent] = "20120401";
        lines[2] = logbook::JoinLogItems(done);
    }

    // A tqsl that records its arguments and the file it was given, says
    // status and exits with code.
    std::string StandIn(const std::string& body) {
        const std::string path = home.File("tqsl-stand-in");
        // The file is the eighth argument, after -x -d -u -a compliant -l and the location. It is
        // copied at once, since the program removes its own after a successful upload. The body
        // comes last and decides the output and the exit code.
        home.Write("tqsl-stand-in", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + home.File("args") +
                                        "'\ncp \"$8\" '" + home.File("given.adi") + "'\n" + body);
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // Starts the program on the log in lines with the given tqsl. The timeout is in seconds; an
    // empty location stands for a setting never made.
    void StartLog(const std::string& tqsl, int timeout = 120,
                  const std::string& location = "Home") {
        std::string text;
        for (const std::string& l : lines) text += l + "\n";
        StartWith("<My_Call Value=\"DL9TST\"/><TQSL_Path Value=\"" + tqsl +
                      "\"/><LoTW_Location Value=\"" + location + "\"/><LoTW_Timeout Value=\"" +
                      std::to_string(timeout) + "\"/>",
                  text, !lines.empty());
    }

    // Goes the way of a user: opens the menu, finds the item enabled and clicks it. A failed
    // ASSERT leaves only this helper and not the test that called it.
    void ClickUpload() {
        ui::MenuItem* item = main().LogPopupMenu.Find("mnuUploadLoTW");
        ASSERT_NE(item, nullptr);
        main().LogPopupMenu.OnPopup();
        ASSERT_TRUE(item->Enabled);
        item->OnClick();
    }

    // False when the upload is still running after ms milliseconds.
    bool WaitForUpload(unsigned ms = 10000) {
        return ui.PumpUntil([&] { return !app->Lotw->Uploading(); }, ms);
    }

    // Reads the sent date from the log file and not from the program's memory, so a mark never
    // written to disk is noticed. A line that is not there gives "?", which cannot pass for the
    // empty date of an unmarked contact.
    std::string Uploaded(std::size_t i) {
        std::string text = LogText();
        std::vector<std::string> got;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t nl = text.find('\n', at);
            // Without a final line end nl is npos, and the length is then large enough to take the
            // rest of the text.
            got.push_back(text.substr(at, nl - at));
            at = nl == std::string::npos ? text.size() : nl + 1;
        }
        return i < got.size() ? logbook::SplitLogLine(got[i])[f::LotwSent] : "?";
    }

    std::vector<std::string> lines;
};

TEST_F(LotwUpload, StatusZeroOrNineMarksTheContactsSent) {
    for (int code : {0, 9}) {
        // Ends the program of the round before, so that StartLog can begin again with the unmarked
        // log.
        app.reset();
        ui.Messages.clear();
        // The status goes to the error output, so the program has to read that stream as well.
        StartLog(StandIn("echo '10:00:00 Final Status: Done (" + std::to_string(code) +
                         ")' >&2\nexit " + std::to_string(code) + "\n"));
        ClickUpload();
        // Seen directly after the click, before the program has been pumped and could show the
        // result.
        EXPECT_EQ(main().StatusBar.Caption(), "Uploading 2 contacts to LoTW...");
        ASSERT_TRUE(WaitForUpload());
        EXPECT_EQ(main().StatusBar.Caption(),
                  "LoTW: 2 contacts uploaded, Done (" + std::to_string(code) + ")");
        EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
        // Only the two not uploaded before went, and they are marked today.
        EXPECT_EQ(Uploaded(0), "20120405");
        EXPECT_EQ(Uploaded(1), "20120405");
        EXPECT_EQ(Uploaded(2), "20120401");
        const std::string given = home.Read("given.adi");
        EXPECT_NE(given.find("<CALL:6>DL1ABC"), std::string::npos);
        EXPECT_NE(given.find("<CALL:5>G4XYZ"), std::string::npos);
        EXPECT_EQ(given.find("F5AAA"), std::string::npos);
        // One argument a line, in the order tqsl was given them.
        EXPECT_EQ(home.Read("args"),
                  "-x\n-d\n-u\n-a\ncompliant\n-l\nHome\n" + app->DataFolder + "lotw-upload.adi\n");
        EXPECT_FALSE(std::filesystem::exists(app->DataFolder + "lotw-upload.adi"));
        // Nothing left to send.
        ClickUpload();
        // All three contacts have a date now, so nothing is planned, and the status bar says so
        // without a message box.
        EXPECT_EQ(main().StatusBar.Caption(), "LoTW: no contacts to upload");
    }
}

// A refusal, a lost connection, an end without a status and a hang: none of them may mark a
// contact, and each message has to name its own reason.
TEST_F(LotwUpload, EveryOtherEndMarksNothingAndSaysWhy) {
    struct Case {
        std::string script;
        int timeout;
        std::string message;
    } cases[] = {
        {"echo 'Final Status: Rejected by LoTW (2)' >&2\nexit 2\n", 120,
         "LoTW upload failed: Rejected by LoTW (2)"},
        {"echo 'Final Status: LoTW connection error (11)' >&2\nexit 11\n", 120,
         "LoTW upload failed: LoTW connection error (11)"},
        {"echo 'Signing 2 QSOs' >&2\nexit 0\n", 120,
         "LoTW upload failed: tqsl ended without a final status (exit 0)"},
        {"exec sleep 30\n", 1, "LoTW upload failed: tqsl did not finish within 1 s and was ended"},
    };
    // By reference, because the address of c is compared with that of the first case below; a copy
    // would never be equal to it.
    for (const Case& c : cases) {
        app.reset();
        ui.Messages.clear();
        // The first failure's file is kept when asked, the others are not.
        ui.MessageAnswers.push_back(&c == &cases[0] ? ui::ModalResult::Yes : ui::ModalResult::No);
        StartLog(StandIn(c.script), c.timeout);
        const auto start = std::chrono::steady_clock::now();
        ClickUpload();
        if (c.timeout == 1) {
            // The window stays live while tqsl hangs.
            ui.Advance(500);
            EXPECT_EQ(main().StatusBar.Caption(), "Uploading 2 contacts to LoTW...");
        }
        ASSERT_TRUE(WaitForUpload());
        // The hanging script would sleep for 30 seconds, so ending within 8 shows that it was
        // stopped at its limit of 1 second.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
        ASSERT_EQ(ui.Messages.size(), 1u) << c.message;
        // The reason and the question come in one message, so exactly one box may appear.
        EXPECT_EQ(ui.Messages[0].Text, c.message + "\n\nKeep the file " + app->DataFolder +
                                           "lotw-upload.adi" + " for a later try?");
        EXPECT_EQ(Uploaded(0), "");
        EXPECT_EQ(Uploaded(1), "");
        // Kept after Yes, in the first case, and removed after No in the others.
        EXPECT_EQ(std::filesystem::exists(app->DataFolder + "lotw-upload.adi"), &c == &cases[0]);
    }
}

TEST_F(LotwUpload, WithoutALocationTqslIsNotStarted) {
    StartLog(StandIn("exit 0\n"), 120, "");
    ClickUpload();
    EXPECT_EQ(ui.LastMessage(), lotw::kNoLocation);
    EXPECT_FALSE(app->Lotw->Uploading());
    EXPECT_FALSE(std::filesystem::exists(home.File("args")));
}

TEST_F(LotwUpload, SelectedRowsGoEvenWhenUploadedBefore) {
    // The script has no exit line; it ends with the 0 of its echo.
    StartLog(StandIn("echo 'Final Status: Success (0)' >&2\n"));
    main().sgLog.SetSelectedRow(2);
    // Grid rows 2 and 3 are the second and third contact, G4XYZ and F5AAA, as the file sent below
    // shows.
    main().sgLog.SetSelection(2, 3);
    ClickUpload();
    ASSERT_TRUE(WaitForUpload());
    const std::string given = home.Read("given.adi");
    EXPECT_EQ(given.find("DL1ABC"), std::string::npos);
    EXPECT_NE(given.find("<CALL:5>G4XYZ"), std::string::npos);
    EXPECT_NE(given.find("<CALL:5>F5AAA"), std::string::npos);
    EXPECT_EQ(Uploaded(0), "");
    EXPECT_EQ(Uploaded(1), "20120405");
    EXPECT_EQ(Uploaded(2), "20120401");  // the first upload's date stays
}

// The log starts empty and nobody clicks: saving the contact has to start the upload itself, and a
// success must not open a message box.
TEST_F(LotwUpload, AfterEachContactTheNewOneGoesQuietly) {
    lines.clear();
    StartLog(StandIn("echo 'Final Status: Success (0)' >&2\n"));
    app->Settings.LoTW_Auto_Upload = true;
    FillValidContact("OK1XYZ");
    app->Entry->SaveContact();
    ASSERT_TRUE(WaitForUpload());
    EXPECT_EQ(Uploaded(0), "20120405");
    EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
}

// An X server of the test's own for Debian's tqsl, which needs a display
// even in batch mode; nothing is started when it cannot run here.
class PrivateDisplay {
public:
    // Starts Xvfb and waits for its display number. Gives an empty text when Display is ready,
    // otherwise the reason, which the test uses to skip.
    std::string Start(const app_test::TempDir& dir) {
        if (::access("/usr/bin/Xvfb", X_OK) != 0) return "Xvfb is not installed";
        const std::string displayFile = dir.File("display"), log = dir.File("xvfb.log");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // These actions run in the child in the order added. Output has to be opened before the
        // error stream is made a copy of it, so that both end in the log. Descriptor 3 is the file
        // for the display number.
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        posix_spawn_file_actions_addopen(&fa, 3, displayFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        // With group 0 the child leads a process group of its own, numbered by its pid. The
        // destructor can then signal the group without reaching the test.
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        // With -displayfd the server picks a free display itself and writes its number to
        // descriptor 3, so it cannot collide with a display already in use.
        const char* argv[] = {"/usr/bin/Xvfb", "-nolisten", "tcp",     "-noreset",
                              "-displayfd",    "3",         "-screen", "0",
                              "800x600x24",    nullptr};
        char* envp[] = {nullptr};
        const int rc = posix_spawn(&pid_, argv[0], &fa, &attr, const_cast<char**>(argv), envp);
        // Both are needed only for the call above and are released before its result is looked at,
        // so no way out leaves them behind.
        posix_spawn_file_actions_destroy(&fa);
        posix_spawnattr_destroy(&attr);
        if (rc != 0) return "Xvfb does not start";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            const std::string d = dir.Read("display");
            // The line end shows that the number is complete. Without this check a 1 could be read
            // where 12 is being written.
            if (!d.empty() && d.back() == '\n') {
                Display = d.substr(0, d.size() - 1);
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "Xvfb gave no display: " + dir.Read("xvfb.log");
    }
    // Ends the server's group and waits for the server, so that no zombie is left.
    ~PrivateDisplay() {
        // Nothing to end when no server was started. A pid of 0 would turn the signal on the
        // test's own group.
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    std::string Display;

private:
    pid_t pid_ = -1;
};

TEST_F(LotwUpload, DebiansTqslRefusesWhatItCannotSign) {
    // What the machine cannot offer skips the test instead of failing it: tqsl, a private network,
    // Xvfb.
    if (::access("/usr/bin/tqsl", X_OK) != 0) GTEST_SKIP() << "trustedqsl is not installed";
    // tqsl asks the service at start: it runs where no network reaches.
    if (const std::string why = fldigi_test::EnterPrivateNetwork(); !why.empty())
        GTEST_SKIP() << why;
    // Declared before the display, so it is destroyed after it: the server has ended before the
    // folder with its files goes.
    app_test::TempDir tq;
    PrivateDisplay x;
    if (const std::string why = x.Start(tq); !why.empty()) GTEST_SKIP() << why;
    // A station location written by hand, without a certificate for its call.
    std::filesystem::create_directories(tq.File(".tqsl"));
    // Holds one location, Home. The case Nowhere asks for a name that is not in it.
    tq.Write(".tqsl/station_data",
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<StationDataFile>\n"
             "<StationData name=\"Home\">\n<CALL>DL9TST</CALL>\n<DXCC>230</DXCC>\n"
             "<GRIDSQUARE>JO62</GRIDSQUARE>\n<CQZ>14</CQZ>\n<ITUZ>28</ITUZ>\n</StationData>\n"
             "</StationDataFile>\n");
    // tqsl itself, with the display and home of this test.
    const std::string wrapper = tq.File("tqsl");
    // exec puts tqsl in the place of the shell, so the process the program started is tqsl itself.
    // "$@" hands the arguments on unchanged, blanks included.
    tq.Write("tqsl", "#!/bin/sh\nexec env DISPLAY=:" + x.Display + " HOME=" + tq.Folder() +
                         " /usr/bin/tqsl \"$@\"\n");
    ::chmod(wrapper.c_str(), 0755);
    struct Case {
        std::string location, message;
    } cases[] = {
        {"Nowhere", "LoTW upload failed: Command Syntax Error (10)"},
        {"Home", "LoTW upload failed: No QSOs written (8)"},
    };
    // Two different ends from the real program: an unknown location is refused with 10, while Home
    // is known but has no certificate to sign with, so nothing is written and the code is 8.
    for (const Case& c : cases) {
        app.reset();
        ui.Messages.clear();
        StartLog(wrapper, 60, c.location);
        ClickUpload();
        ASSERT_TRUE(WaitForUpload(60000));
        ASSERT_EQ(ui.Messages.size(), 1u);
        // Only the first line is compared; the question whether to keep the file follows after it.
        EXPECT_EQ(ui.Messages[0].Text.substr(0, ui.Messages[0].Text.find('\n')), c.message);
        EXPECT_EQ(Uploaded(0), "");
        EXPECT_EQ(Uploaded(1), "");
    }
}

}  // namespace
