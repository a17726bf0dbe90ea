#include "logbook/log_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "logbook/log_record.h"
#include "platform/atomic_file.h"
#include "support/file_size_limit.h"

namespace logbook {
namespace {

namespace fs = std::filesystem;

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "logfile_test.XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    void Put(const std::string& path, const std::string& content) const {
        ASSERT_TRUE(platform::WriteFileAtomically(path, content).ok);
    }
    std::string Get(const std::string& path) const {
        std::string s;
        EXPECT_TRUE(platform::ReadFile(path, s)) << path;
        return s;
    }

    fs::path dir_;
};

using test_support::FileSizeLimit;

TEST_F(LogFileTest, LoadsFilesOfEveryShape) {
    struct Case {
        const char* what;
        std::string content;
        LogList lines;
        std::size_t records;
    };
    const std::string longLine = "AB1CD;" + std::string(1 << 20, 'x') + ";";
    const std::string semis(500, ';');
    const Case cases[] = {
        {"LF", "a;\nb;\n", {"a;", "b;"}, 2},
        {"CR LF", "a;\r\nb;\r\n", {"a;", "b;"}, 2},
        {"CR", "a;\rb;\r", {"a;", "b;"}, 2},
        {"no final line end", "a;\nb;", {"a;", "b;"}, 2},
        {"mixed ends", "a;\r\r\nb;\n\rc", {"a;", "", "b;", "", "c"}, 1},
        {"empty line", "a;\n\nb;\n", {"a;", "", "b;"}, 1},
        {"all-blank line", "a;\n \t \nb;\n", {"a;", " \t ", "b;"}, 1},
        {"only a line end", "\n", {""}, 0},
        {"empty line first", "\na;\n", {"", "a;"}, 0},
        {"NUL bytes",
         std::string("a\0;b\n\0\0\nc;\n", 11),
         {std::string("a\0;b", 4), std::string(2, '\0'), "c;"},
         1},
        {"no ';' and many ';'", "plain text\n" + semis + "\n", {"plain text", semis}, 2},
        {"very long line", longLine + "\nz;\n", {longLine, "z;"}, 2},
    };
    for (const auto& c : cases) {
        const std::string path = Path("shape.log");
        Put(path, c.content);
        const LogReadResult r = ReadLogFile(path);
        EXPECT_EQ(r.status, LogReadStatus::Ok) << c.what;
        EXPECT_EQ(r.lines, c.lines) << c.what;
        EXPECT_EQ(LoadedRecordCount(r.lines), c.records) << c.what;
        for (const auto& l : r.lines) SplitLogLine(l);  // every shape splits
    }
}

TEST_F(LogFileTest, EmptyAndMissingFiles) {
    const std::string empty = Path("empty.log");
    Put(empty, "");
    const LogReadResult e = ReadLogFile(empty);
    EXPECT_EQ(e.status, LogReadStatus::Empty);
    EXPECT_TRUE(e.lines.empty());

    const LogReadResult m = ReadLogFile(Path("missing.log"));
    EXPECT_EQ(m.status, LogReadStatus::ReadError);
    EXPECT_NE(m.error.find("missing.log"), std::string::npos) << m.error;
}

TEST_F(LogFileTest, RewriteUsesLfAndRoundTrips) {
    const std::string path = Path("tarvo.log");
    Put(path, "a;\r\nb;\rc;");
    const LogList lines = ReadLogFile(path).lines;
    ASSERT_TRUE(WriteLogFile(path, lines).ok);
    EXPECT_EQ(Get(path), "a;\nb;\nc;\n");
    EXPECT_EQ(ReadLogFile(path).lines, lines);

    ASSERT_TRUE(WriteLogFile(path, {}).ok);
    EXPECT_EQ(Get(path), "");
}

TEST_F(LogFileTest, AppendAddsOneWholeLine) {
    struct Case {
        const char* what;
        std::string before;  // "<none>": no file
        std::string after;
    };
    const Case cases[] = {
        {"no file yet", "<none>", "n;\n"}, {"empty file", "", "n;\n"},
        {"LF file", "a;\n", "a;\nn;\n"},   {"last line without end", "a;", "a;\nn;\n"},
        {"CR file", "a;\r", "a;\rn;\n"},
    };
    for (const auto& c : cases) {
        const std::string path = Path("append.log");
        fs::remove(path);
        if (c.before != "<none>") Put(path, c.before);
        const auto r = AppendLogLine(path, "n;");
        EXPECT_TRUE(r.ok) << c.what << ": " << r.error;
        EXPECT_EQ(Get(path), c.after) << c.what;
    }
    const auto bad = AppendLogLine(Path("no/such/folder/x.log"), "n;");
    EXPECT_FALSE(bad.ok);
    EXPECT_NE(bad.error.find("x.log"), std::string::npos) << bad.error;
}

TEST_F(LogFileTest, FullDiskNeverLeavesHalfARecordOrAShortLog) {
    const std::string path = Path("tarvo.log");
    const std::string before = "a;\nb;\n";
    Put(path, before);
    const std::string record = JoinLogItems(SplitLogLine("ZZ9ZZ;AB1CD;20130405143000;0;"));
    platform::WriteResult appended, rewritten;
    {
        // Room for part of the line only. Nothing is reported inside this
        // scope: the test's own output may be a file under the same limit.
        FileSizeLimit limit(before.size() + 10);
        appended = AppendLogLine(path, record);
        rewritten = WriteLogFile(path, {"a;", "b;", record, record});
    }
    EXPECT_FALSE(appended.ok);
    EXPECT_NE(appended.error.find(path), std::string::npos) << appended.error;
    // The limit, not a full disk, stopped the write, and the message says so.
    EXPECT_NE(appended.error.find(std::strerror(EFBIG)), std::string::npos) << appended.error;
    EXPECT_FALSE(rewritten.ok);
    EXPECT_EQ(Get(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

TEST(LogSortTest, OrdersByStampThenLine) {
    const LogList lines = {
        "X;Zed;20130405143000;",
        "X;late;20130406000000;",
        "X;adif;201304051430;",     // same minute, no seconds: before the 14-digit stamps
        "X;alpha;20130405143000;",  // same stamp: by the rest of the line, any case
        "X;early;20130405142900;",
        "",
        "no stamp at all",
        "X;same;20130405143000;",
        "X;SAME;20130405143000;",  // equal but for case: file order kept
        "   ",
        "X;adif2;201304051429;",
    };
    const LogList expected = {
        "no stamp at all",
        "X;adif2;201304051429;",
        "X;early;20130405142900;",
        "X;adif;201304051430;",
        "X;alpha;20130405143000;",
        "X;same;20130405143000;",
        "X;SAME;20130405143000;",
        "X;Zed;20130405143000;",
        "X;late;20130406000000;",
        "",  // blank lines last, so the records behind them still load
        "   ",
    };
    const LogList sorted = SortLogLines(lines);
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(LoadedRecordCount(sorted), 9u);
}

TEST_F(LogFileTest, SortLogKeepsABackupOfTheUnsortedLog) {
    const std::string path = Path("tarvo.log");
    const std::string bak = Path("tarvo.bak");
    // Every record shares one stamp: nothing may get lost.
    const LogList unsorted = {"X;c;20130405143000;", "X;a;20130405143000;", "X;b;20130405143000;",
                              "X;a;20130405143000;"};
    Put(path, LogFileText(unsorted));
    Put(bak, "old backup\n");
    LogList logList = ReadLogFile(path).lines;

    const auto r = SortLog(path, logList);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(Get(bak), LogFileText(unsorted));
    const LogList sorted = {"X;a;20130405143000;", "X;a;20130405143000;", "X;b;20130405143000;",
                            "X;c;20130405143000;"};
    EXPECT_EQ(logList, sorted);
    EXPECT_EQ(ReadLogFile(path).lines, sorted);
}

TEST_F(LogFileTest, SortLogStopsWhenTheBackupCannotBeWritten) {
    const std::string path = Path("tarvo.log");
    const LogList unsorted = {"X;b;2;", "X;a;1;"};
    Put(path, LogFileText(unsorted));
    fs::create_directory(Path("tarvo.bak"));  // a folder where the backup should go
    LogList logList = unsorted;

    EXPECT_FALSE(SortLog(path, logList).ok);
    EXPECT_EQ(logList, unsorted);
    EXPECT_EQ(Get(path), LogFileText(unsorted));
}

TEST(LogBackupNameTest, ReplacesTheExtension) {
    EXPECT_EQ(BackupFileName("/home/op/.tarvo/tarvo.log"), "/home/op/.tarvo/tarvo.bak");
    EXPECT_EQ(BackupFileName("/home/op/log.2013.txt"), "/home/op/log.2013.bak");
    EXPECT_EQ(BackupFileName("/home/op.d/mylog"), "/home/op.d/mylog.bak");
    EXPECT_EQ(BackupFileName("mylog"), "mylog.bak");
}

}  // namespace
}  // namespace logbook
