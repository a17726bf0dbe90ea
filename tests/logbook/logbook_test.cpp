#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ftp_server.h"
#include "backup/log_backup.h"
#include "logbook/logbook_support.h"
#include "support/file_size_limit.h"

namespace {

using log_test::LogbookApp;
using log_test::RecordLine;

class Logbook : public LogbookApp {};

TEST_F(Logbook, LoadingStopsAtTheFirstEmptyLineAndTheGridShowsTheRest) {
    const std::string text = RecordLine("DL1ABC", "20120101100000") + "\r\n" +
                             RecordLine("G4XYZ", "201201021000", "7030000", "SSB") + "\n" +
                             RecordLine("ZZ1ZZ", "20120103100000") + "\n" + "   \n" +
                             RecordLine("W1AW", "20120104100000") + "\n";
    StartWith("", text, true);
    const ui::StringGrid& g = main().sgLog;
    ASSERT_EQ(log().RecordCount(), 5u);
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.ColCount(), 10);
    EXPECT_EQ(g.Row(0), (std::vector<std::string>{"Date", "Time", "Freq", "Mode", "Call", "RSTS",
                                                  "RSTR", "Name", "QTH", "Notes"}));
    EXPECT_EQ(g.ColWidth(9), 253);
    EXPECT_EQ(g.Row(2), (std::vector<std::string>{"2012-01-02", "10:00", "7.030", "SSB", "G4XYZ",
                                                  "599", "599", "", "", ""}));
    EXPECT_EQ(g.Cell(4, 3), "ZZ1ZZ");
    EXPECT_EQ(g.Cell(4, 5), "");  // after the empty line: no row texts
    EXPECT_EQ(g.SelectedRow(), 3);
    EXPECT_EQ(g.TopRow(), 3);  // the last three rows in view

    // The cache has entries for the loaded records only.
    EXPECT_EQ(log().Index().CountryEntryCount(), 3u);
    EXPECT_EQ(log().CountryOf(0)->CountryKeys, "EU;Fed. Rep. of Germany;DL1;");
    EXPECT_EQ(log().CountryOf(1)->ItuZone, "27");
    EXPECT_EQ(log().CountryOf(2)->CountryKeys, ";;;");
    EXPECT_EQ(log().CountryOf(2)->CqZone, "--");
    EXPECT_FALSE(log().CountryOf(4));
    EXPECT_FALSE(log().IsLoaded(4));

    // A contact saved now is a record like the loaded ones, and the file
    // keeps every line it had.
    FillValidContact("W1AW");
    main().btnLogSave.Click();
    EXPECT_EQ(g.RowCount(), 7);
    EXPECT_EQ(g.Cell(4, 6), "W1AW");
    EXPECT_EQ(g.TopRow(), 4);  // the saved contact is the last of three in view
    EXPECT_EQ(log().CountryOf(5)->CountryKeys, "NA;United States;W1;");
    const logbook::CheckSettings cs;
    EXPECT_EQ(log().CheckCall("W1AW", "20m", "CW", {}, cs).WorkedText,
              "Last QSO on 2012-04-05 at 14:30 on 20m CW.");
    EXPECT_EQ(logbook::SplitFileLines(LogText()).size(), 6u);
    EXPECT_EQ(LogText().find('\r'), std::string::npos);
}

TEST_F(Logbook, BlankLinesAtTheEndGoWithTheNextSaveSoTheRecordIsShownAtTheNextStart) {
    const std::string text = RecordLine("DL1ABC", "20120101100000") + "\n" + "\n" +
                             RecordLine("G4XYZ", "20120102100000") + "\n" + "\n \n\n";
    StartWith("", text, true);
    ASSERT_EQ(log().RecordCount(), 6u);
    FillValidContact("W1AW");
    main().btnLogSave.Click();

    // The blank line inside the log stays; the three at the end are gone.
    const logbook::LogList lines = logbook::SplitFileLines(LogText());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(logbook::SplitLogLine(lines[3])[logbook::field::Call], "W1AW");
    EXPECT_EQ(log().Lines(), lines);
    const ui::StringGrid& g = main().sgLog;
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.Cell(4, 4), "W1AW");
    EXPECT_TRUE(log().IsLoaded(3));
    EXPECT_EQ(log().CountryOf(3)->CountryKeys, "NA;United States;W1;");

    // A log that ends in a record is appended to as before.
    home.Write("tarvo/tarvo.log", RecordLine("DL1ABC", "20120101100000") + "\n\n");
    log().LoadLog();
    FillValidContact("G4XYZ");
    main().btnLogSave.Click();
    FillValidContact("W1AW");
    main().btnLogSave.Click();
    log().LoadLog();
    EXPECT_EQ(log().RecordCount(), 3u);
    EXPECT_TRUE(log().IsLoaded(2));
    EXPECT_EQ(main().sgLog.Cell(4, 3), "W1AW");
}

TEST_F(Logbook, ProgressAndEmptyFiles) {
    std::string text;
    for (int i = 0; i < 25; ++i) text += RecordLine("DL1ABC", "20120101100000") + "\n";
    StartWith("", text, true);
    EXPECT_EQ(log().RecordCount(), 25u);
    EXPECT_EQ(main().StatusBar.Caption(), "");  // no progress text left behind
    EXPECT_TRUE(ui.Messages.empty());

    app.reset();
    ui.Messages.clear();
    StartWith("", "", true);
    EXPECT_EQ(Texts(ui::MsgType::Warning), std::vector<std::string>{"Error opening log file"});
    EXPECT_EQ(log().RecordCount(), 0u);
    EXPECT_EQ(main().sgLog.RowCount(), 1);
    // The next save overwrites the empty file.
    FillValidContact();
    main().btnLogSave.Click();
    EXPECT_EQ(logbook::SplitFileLines(LogText()).size(), 1u);
}

TEST_F(Logbook, ASaveAppendsWhileTheFileIsAsWrittenAndRewritesOtherwise) {
    StartWith("", RecordLine("DL1ABC", "20120101100000") + "\n", true);
    struct stat before {};
    ASSERT_EQ(::stat(LogPath().c_str(), &before), 0);
    FillValidContact("G4XYZ");
    main().btnLogSave.Click();
    struct stat after {};
    ASSERT_EQ(::stat(LogPath().c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);  // appended in place
    EXPECT_EQ(LogText(), logbook::LogFileText(log().Lines()));

    // Someone else changed the file: the save writes the whole list.
    home.Write("tarvo/tarvo.log", "garbage\n");
    FillValidContact("W1AW");
    main().btnLogSave.Click();
    EXPECT_EQ(LogText(), logbook::LogFileText(log().Lines()));
    EXPECT_EQ(log().RecordCount(), 3u);

    // A new log file name that does not exist yet gets every record.
    log().SetLogFileName(home.File("tarvo/other.log"));
    FillValidContact("KH6AB");
    main().btnLogSave.Click();
    EXPECT_EQ(home.Read("tarvo/other.log"), logbook::LogFileText(log().Lines()));
    EXPECT_EQ(log().RecordCount(), 4u);
}

TEST_F(Logbook, AFailedWriteLeavesTheListAsTheFileIs) {
    StartWith("");
    log().SetLogFileName(home.File("no/such/folder/tarvo.log"));
    FillValidContact("G4XYZ");
    app->Entry->SaveContact();
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Error);
    EXPECT_NE(ui.LastMessage().find("no/such/folder/tarvo.log"), std::string::npos);
    EXPECT_EQ(log().RecordCount(), 0u);
    EXPECT_EQ(main().sgLog.RowCount(), 1);
    EXPECT_EQ(main().edCall.Text(), "G4XYZ");  // the save stopped there
    EXPECT_FALSE(entry().SavingRecord);

    log().SetLogFileName(LogPath());
    app->Entry->SaveContact();
    EXPECT_EQ(logbook::SplitFileLines(LogText()).size(), 1u);
    EXPECT_EQ(log().RecordCount(), 1u);
}

TEST_F(Logbook, ASaveRetriedAfterAFullDiskLogsTheContactOnce) {
    const std::string first = RecordLine("DL1ABC", "20120101100000") + "\n";
    StartWith("", first, true);
    FillValidContact("G4XYZ");
    {
        test_support::FileSizeLimit full(first.size() + 10);
        main().btnLogSave.Click();
    }
    ASSERT_EQ(Texts(ui::MsgType::Error).size(), 1u);
    EXPECT_EQ(LogText(), first);
    EXPECT_EQ(log().RecordCount(), 1u);
    EXPECT_EQ(main().edCall.Text(), "G4XYZ");

    // Space was freed; Save again.
    main().btnLogSave.Click();
    EXPECT_EQ(Texts(ui::MsgType::Error).size(), 1u);
    const logbook::LogList lines = logbook::SplitFileLines(LogText());
    ASSERT_EQ(lines.size(), 2u) << LogText();
    EXPECT_EQ(lines[0] + "\n", first);
    EXPECT_EQ(logbook::SplitLogLine(lines[1])[logbook::field::Call], "G4XYZ");
    EXPECT_EQ(log().RecordCount(), 2u);
    EXPECT_EQ(main().sgLog.RowCount(), 3);
}

TEST_F(Logbook, StaleTemporaryFilesOfAKilledRewriteAreRemovedAtStart) {
    namespace fs = std::filesystem;
    fs::create_directories(home.File("tarvo/elsewhere"));
    home.Write("tarvo/elsewhere/target", "kept");
    struct File {
        std::string name;
        bool removed;
        enum { Old, New, OtherUser, Folder, Link } kind = Old;
    };
    const File files[] = {
        {"tarvo.log.Ab3xYz", true},
        {"tarvo.bak.Q1w2E3", true},
        {"tarvo.conf.zzzzzz", true},
        {"tarvo.log.Ab3xY", false},    // too short
        {"tarvo.log.Ab3xYz9", false},  // too long
        {"tarvo.log.Ab-xYz", false},   // not a mkstemp letter
        {"tarvo.logAb3xYz", false},    // no dot
        {"other.log.Ab3xYz", false},   // not one of our files
        {"tarvo.log.Fresh1", false, File::New},
        {"tarvo.log.Nobody", false, File::OtherUser},
        {"tarvo.log.Folder", false, File::Folder},
        {"tarvo.log.Linked", false, File::Link},
    };
    const bool root = ::geteuid() == 0;
    const auto now = fs::file_time_type::clock::now();
    for (const File& f : files) {
        const std::string path = home.File("tarvo/" + f.name);
        if (f.kind == File::Folder) fs::create_directory(path);
        else if (f.kind == File::Link)
            fs::create_symlink(home.File("tarvo/elsewhere/target"), path);
        else home.Write("tarvo/" + f.name, "half a log");
        if (f.kind == File::OtherUser && root) {
            ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0);
        }
        // Written by an earlier run; the fresh one by a run still going.
        if (f.kind != File::Link)
            fs::last_write_time(
                path, now + (f.kind == File::New ? std::chrono::hours(1) : -std::chrono::hours(1)));
    }
    const std::string logText = RecordLine("DL1ABC", "20120101100000") + "\n";
    StartWith("", logText, true);
    for (const File& f : files) {
        if (f.kind == File::OtherUser && !root) continue;  // cannot be made without root
        EXPECT_EQ(!fs::exists(fs::symlink_status(home.File("tarvo/" + f.name))), f.removed)
            << f.name;
    }
    EXPECT_EQ(LogText(), logText);
    EXPECT_EQ(home.Read("tarvo/elsewhere/target"), "kept");
    EXPECT_EQ(log().RecordCount(), 1u);
}

TEST_F(Logbook, AReplacedRecordIsWrittenAndCheckedAsChanged) {
    StartWith("",
              RecordLine("DL1ABC", "20120101100000") + "\n" +
                  RecordLine("G4XYZ", "20120102100000") + "\n",
              true);
    logbook::TLogItems r = logbook::SplitLogLine(log().Lines()[0]);
    r[logbook::field::Call] = "K1ABC";
    r[logbook::field::Name] = "Al;";
    ASSERT_TRUE(log().ReplaceRecord(0, r).ok);
    EXPECT_TRUE(log().LogChanged);
    EXPECT_EQ(LogText(), logbook::LogFileText(log().Lines()));
    EXPECT_EQ(logbook::SplitLogLine(log().Lines()[0])[logbook::field::Name], "Al");
    const logbook::CheckSettings cs;
    EXPECT_EQ(log().CheckCall("DL1ABC", "20m", "CW", {}, cs).WorkedText, "");
    EXPECT_EQ(log().CheckCall("K1ABC", "20m", "CW", {}, cs).PrevName, "Al");
    EXPECT_EQ(log().CountryOf(0)->CountryKeys, "NA;United States;K1;");
}

TEST_F(Logbook, ReSortKeepsEveryRecordAndTheUnsortedCopy) {
    const std::string a = RecordLine("DL1ABC", "20120103100000");
    const std::string b = RecordLine("G4XYZ", "201201021000");
    const std::string c = RecordLine("W1AW", "20120102100000");
    StartWith("", a + "\n\n" + b + "\n" + c + "\n", true);
    log().LogChanged = false;
    log().SortLog();
    EXPECT_EQ(home.Read("tarvo/tarvo.bak"), a + "\n\n" + b + "\n" + c + "\n");
    EXPECT_EQ(LogText(), b + "\n" + c + "\n" + a + "\n\n");
    EXPECT_EQ(main().sgLog.Cell(4, 1), "G4XYZ");
    EXPECT_EQ(main().sgLog.Cell(4, 3), "DL1ABC");
    EXPECT_FALSE(log().LogChanged);

    // Records of one stamp all stay.
    const std::string same = RecordLine("K1ABC", "20120101100000");
    app.reset();
    StartWith("", a + "\n" + same + "\n" + a + "\n", true);
    log().SortLog();
    EXPECT_EQ(logbook::SplitFileLines(LogText()).size(), 3u);
    EXPECT_EQ(home.Read("tarvo/tarvo.bak"), a + "\n" + same + "\n" + a + "\n");
}

TEST(BackupTarget, FtpTargetsAreSplitAtTheirSeparators) {
    using Kind = logbook::BackupTarget::Kind;
    struct Case {
        const char* target;
        Kind kind;
        const char *user = "", *password = "", *host = "", *path = "";
    };
    const Case cases[] = {
        {"ftp://op:pa:ss@ftp.example.org/logs/tarvo.log", Kind::Ftp, "op", "pa:ss",
         "ftp.example.org", "logs/tarvo.log"},
        {"FTP://op:x@127.0.0.1:2121/a b.log", Kind::Ftp, "op", "x", "127.0.0.1:2121", "a b.log"},
        {"ftp://:@host/f", Kind::Ftp, "", "", "host", "f"},
        {"ftp://host/path", Kind::Invalid},   // no user part
        {"ftp://op:pw/host", Kind::Invalid},  // no '@'
        {"ftp://op:pw@host", Kind::Invalid},  // no '/'
        {"ftp://op:pw@ho?st/f", Kind::Invalid},
        {"/home/op/tarvo.bak", Kind::Local},
        {"ftp:/x", Kind::Local},
    };
    for (const Case& c : cases) {
        const logbook::BackupTarget t = logbook::ParseBackupTarget(c.target);
        EXPECT_EQ(t.What, c.kind) << c.target;
        if (c.kind == Kind::Local) {
            EXPECT_EQ(t.LocalPath, c.target);
        }
        if (c.kind != Kind::Ftp) continue;
        EXPECT_EQ(t.Ftp.User, c.user);
        EXPECT_EQ(t.Ftp.Password, c.password);
        EXPECT_EQ(t.Ftp.Host, c.host);
        EXPECT_EQ(t.Ftp.Path, c.path);
        EXPECT_EQ(t.Ftp.Display().find(std::string(":") + c.password + "@"), std::string::npos);
    }
}

class LogBackup : public LogbookApp {
protected:
    void StartBackingUpTo(const std::string& target) {
        StartWith("<Backup_Log Value=\"True\"/><Backup_File Value=\"" + target + "\"/>",
                  RecordLine("DL1ABC", "20120101100000") + "\n", true);
    }
    void SaveOne() {
        FillValidContact("G4XYZ");
        main().btnLogSave.Click();
        ui.Messages.clear();
    }
    // Closes the window; the backup runs in the close step.
    void CloseWindow() {
        EXPECT_TRUE(main().Close());
        statusAtClose = main().StatusBar.Caption();
        app->Shutdown();
    }
    std::string statusAtClose;
    void ExpectNoSecretShown(const std::string& secret) {
        for (const auto& m : ui.Messages)
            EXPECT_EQ(m.Text.find(secret), std::string::npos) << m.Text;
    }
};

TEST_F(LogBackup, ALocalTargetGetsACopyOnlyWhenTheLogChanged) {
    StartBackingUpTo(home.File("copy.log"));
    CloseWindow();
    EXPECT_FALSE(platform::FileExists(home.File("copy.log")));

    app.reset();
    StartBackingUpTo(home.File("copy.log"));
    SaveOne();
    const std::string logText = LogText();
    CloseWindow();
    EXPECT_EQ(home.Read("copy.log"), logText);
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(LogBackup, AnFtpTargetIsUploadedToTheServer) {
    log_test::FtpServer server;
    if (const std::string why = server.Start(); !why.empty()) GTEST_SKIP() << why;
    StartBackingUpTo("ftp://anonymous:s3cret@127.0.0.1:" + std::to_string(server.Port()) +
                     "/up/tarvo.log");
    SaveOne();
    const std::string logText = LogText();
    CloseWindow();
    EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
    EXPECT_EQ(server.Uploaded("tarvo.log"), logText);
    EXPECT_EQ(statusAtClose, "Backing up log data...");
    server.Stop();
}

TEST_F(LogBackup, BadTargetsAndUnreachableServersWarnAndTheProgramStillCloses) {
    struct Case {
        std::string target, message;
    };
    const Case cases[] = {
        {"ftp://127.0.0.1/up/tarvo.log", "Invalid path"},
        {"ftp://op:s3cret@127.0.0.1:" + std::to_string(log_test::FtpServer::FreePort()) +
             "/up/tarvo.log",
         "Backup failed"},
    };
    for (const Case& c : cases) {
        app.reset();
        ui.Messages.clear();
        StartBackingUpTo(c.target);
        SaveOne();
        CloseWindow();
        ASSERT_EQ(ui.Messages.size(), 1u) << c.target;
        EXPECT_EQ(ui.Messages[0].Text, c.message);
        EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Warning);
        ExpectNoSecretShown("s3cret");
    }
    // The upload's own error text names the target without its password.
    const logbook::BackupTarget t = logbook::ParseBackupTarget(cases[1].target);
    const logbook::UploadResult r = logbook::FtpUpload(t.Ftp, LogPath());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("ftp://op@127.0.0.1"), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find("s3cret"), std::string::npos) << r.error;
}

}  // namespace
