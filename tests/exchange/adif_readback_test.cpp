// Our ADIF export read back by an independent reader (the npm package
// adif-parser-ts, which the test command installs into the build folder).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "exchange/adif_export.h"
#include "exchange/adif_reader.h"
#include "exchange_support.h"
#include "platform/atomic_file.h"
#include "ui/headless.h"

namespace exchange {
namespace {

namespace f = logbook::field;
using exchange_test::FileLogStore;
using exchange_test::Line;

const std::string kModules = TARVO_BINARY_DIR "/npm/node_modules";
const std::string kScript = TARVO_SOURCE_DIR "/tests/exchange/adif_readback.js";

using FieldMap = std::map<std::string, std::string>;

// What the reader script reported, with values already turned back from hex. The field names are
// in lower case, as the script gives them.
struct ReadBack {
    FieldMap Header;
    std::vector<FieldMap> Records;
};

// The script sends values as hex, so tabs, line breaks and UTF-8 bytes cannot be mistaken for its
// own separators. Two digits make one byte: 4a4f gives JO. The bound i + 1 < size skips a lone
// last digit and also holds for an empty string.
std::string FromHex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Tries fixed paths because posix_spawn takes a path and does not search PATH. An empty result
// makes SetUp skip the tests.
std::string NodeProgram() {
    for (const char* p : {"/usr/bin/node", "/usr/bin/nodejs", "/usr/local/bin/node"})
        if (platform::FileExists(p)) return p;
    return {};
}

// Runs the reader on the file with a time limit; empty error on success.
std::string RunReader(const std::string& node, const std::string& file, const std::string& outFile,
                      ReadBack& rb) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Standard output goes to the file, emptied first so that no earlier result is read, and
    // standard input is empty, so the child cannot wait for a terminal.
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    const std::string modules = kModules;
    // The pointers refer to the strings above, which must stay alive until posix_spawn returns.
    // The script gets the modules folder first and the ADIF file second.
    char* argv[] = {const_cast<char*>(node.c_str()), const_cast<char*>(kScript.c_str()),
                    const_cast<char*>(modules.c_str()), const_cast<char*>(file.c_str()), nullptr};
    // An empty environment keeps settings such as NODE_PATH from changing which modules are
    // loaded.
    char* envp[] = {nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, node.c_str(), &fa, nullptr, argv, envp);
    // Released before rc is looked at, so the failed start frees it too.
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return "cannot start " + node;
    // The reader is known to hang on some input: never wait for it long.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child is still running. After a kill, the second
    // waitpid blocks until the child is collected, so no zombie is left.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return "the reader did not finish within 30 s";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Being ended by a signal counts as failure like a nonzero exit code, so half-written output
    // is not parsed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the reader failed";
    std::string text;
    platform::ReadFile(outFile, text);
    FieldMap current;
    // Each line is a name, a tab and the value in hex; a leading # marks a header field and --
    // closes a record. For example "#adif_ver", a tab and 322e3030 sets Header["adif_ver"] to
    // 2.00.
    for (const std::string& line : logbook::SplitFileLines(text)) {
        if (line == "--") {
            rb.Records.push_back(std::move(current));
            // A map that was moved from is valid but its content is unspecified, so it is cleared
            // before the next record.
            current.clear();
            continue;
        }
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        if (line[0] == '#') rb.Header[line.substr(1, tab - 1)] = FromHex(line.substr(tab + 1));
        else current[line.substr(0, tab)] = FromHex(line.substr(tab + 1));
    }
    return {};
}

class AdifReadBackTest : public ::testing::Test {
protected:
    // The tests need node and the npm package. Where either is missing they are skipped with the
    // reason rather than failed.
    void SetUp() override {
        node_ = NodeProgram();
        if (node_.empty())
            GTEST_SKIP() << "node is not installed (the test command installs nodejs)";
        if (!platform::DirectoryExists(kModules + "/adif-parser-ts"))
            GTEST_SKIP() << "adif-parser-ts is not in " << kModules
                         << " (the test command installs it)";
    }

    ReadBack Export(FileLogStore& log, AdifFieldSet set) {
        AdifExporter exporter(ui, log);
        // A fixed clock keeps the exported text the same from run to run.
        exporter.Now = [] { return std::time_t{1333636200}; };
        const std::string file = log.Dir().File("out.adi");
        // The last index is inclusive, so the log must hold at least one line; with none, size() -
        // 1 would wrap around.
        exporter.ExportADIF(0, log.Lines().size() - 1, set, AdifExclusions{false, false, false},
                            file);
        ReadBack rb;
        const std::string error = RunReader(node_, file, log.Dir().File("readback.txt"), rb);
        // An ASSERT cannot be used in a function that returns a value. After an error the callers
        // get whatever rb holds, and their own checks fail on it.
        EXPECT_EQ(error, "");
        return rb;
    }

    std::string node_;
    ui::HeadlessApplication ui;
};

TEST_F(AdifReadBackTest, EveryFieldReadsBackAsWritten) {
    FileLogStore log(Line({{f::OwnCall, "OH2XX"},
                           {f::Call, "DL1AB"},
                           {f::QsoDateTime, "20120314235830"},
                           {f::Duration, "120"},
                           {f::Freq, "14025000"},
                           {f::Mode, "CW"},
                           {f::RstSent, "599"},
                           {f::RstRcvd, "579"},
                           {f::ExchSent, "007"},
                           {f::ExchRcvd, "012"},
                           {f::Name, "J\xc3\xb6rg \xe2\x82\xac"},
                           {f::Qth, "K\xc3\xb6ln"},
                           {f::Notes, "tnx <fb> QSO, 73"},
                           {f::County, "Berlin, BE"},
                           {f::Iota, "EU-005"},
                           {f::Grid, "JO62qm"},
                           {f::QslVia, "DL0XX"},
                           {f::QslSent, "20120401"},
                           {f::QslRcvd, "20120501"}}) +
                     "\n" +
                     Line({{f::Call, "JA1XYZ"},
                           {f::QsoDateTime, "202303010915"},
                           {f::Duration, "30"},
                           {f::Freq, "21074000"},
                           {f::Mode, "FT4"},
                           {f::RstSent, "-10"}}) +
                     "\n" +
                     Line({{f::Call, "W1AW"},
                           {f::QsoDateTime, "20230301100000"},
                           {f::Duration, "0"},
                           {f::Freq, "7035500"},
                           {f::Mode, "BPSK31"},
                           {f::RstSent, "599"},
                           {f::Name, std::string(300, 'n')}}) +
                     "\n");
    const ReadBack rb = Export(log, AdifFieldSet::All);
    EXPECT_EQ(rb.Header.at("adif_ver"), "2.00");
    EXPECT_EQ(rb.Header.at("log_pgm"), "Tarvo");
    // Times are cut to minutes: 23:58:30 plus 120 seconds is 00:00:30, written as 0000, and 09:15
    // plus 30 seconds stays 0915. FT4 is split into MFSK with a submode, and BPSK31 is written as
    // PSK31. Items that are empty in the log have no entry at all, and neither does the own call
    // OH2XX.
    const std::vector<FieldMap> expected = {
        {{"call", "DL1AB"},
         {"qso_date", "20120314"},
         {"time_on", "2358"},
         {"time_off", "0000"},
         {"freq", "14.025000"},
         {"band", "20m"},
         {"mode", "CW"},
         {"rst_sent", "599"},
         {"rst_rcvd", "579"},
         {"stx", "007"},
         {"srx", "012"},
         {"name", "J\xc3\xb6rg \xe2\x82\xac"},
         {"qth", "K\xc3\xb6ln"},
         {"cnty", "Berlin, BE"},
         {"iota", "EU-005"},
         {"gridsquare", "JO62qm"},
         {"comment", "tnx <fb> QSO, 73"},
         {"qsl_via", "DL0XX"},
         {"qslsdate", "20120401"},
         {"qslrdate", "20120501"}},
        {{"call", "JA1XYZ"},
         {"qso_date", "20230301"},
         {"time_on", "0915"},
         {"time_off", "0915"},
         {"freq", "21.074000"},
         {"band", "15m"},
         {"mode", "MFSK"},
         {"submode", "FT4"},
         {"rst_sent", "-10"}},
        {{"call", "W1AW"},
         {"qso_date", "20230301"},
         {"time_on", "1000"},
         {"time_off", "1000"},
         {"freq", "7.035500"},
         {"band", "40m"},
         {"mode", "PSK31"},
         {"rst_sent", "599"},
         {"name", std::string(300, 'n')}},
    };
    // Compares whole maps, so a field too many fails just like a missing or changed one.
    EXPECT_EQ(rb.Records, expected);
}

TEST_F(AdifReadBackTest, AManyRecordExportReadsTheSameAsOurOwnReader) {
    std::string text;
    // The empty name makes every fifth record lack the field. With five names and seven modes, the
    // pairs repeat only after 35 records.
    const char* const names[] = {"Hans", "Jos\xc3\xa9", "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd", "",
                                 "O'Neil <Pat>"};
    const char* const modes[] = {"CW", "SSB", "FT8", "FT4", "RTTY", "BPSK63", "FM"};
    for (int i = 0; i < 500; ++i) {
        text += Line({{f::Call, "K" + std::to_string(i) + "AB"},
                      {f::QsoDateTime, "20230301" + std::to_string(1000 + i % 1400)},
                      {f::Duration, std::to_string(i * 7)},
                      {f::Freq, std::to_string(7000000 + i * 1500)},
                      {f::Mode, modes[i % 7]},
                      {f::RstSent, "599"},
                      {f::RstRcvd, "5" + std::to_string(i % 10)},
                      {f::ExchSent, std::to_string(i)},
                      {f::Name, names[i % 5]},
                      {f::Notes, std::string(i % 300, 'x')}}) +
                "\n";
    }
    // The notes above run from 0 to 299 characters, so their lengths have one, two and three
    // digits and some are empty.
    FileLogStore log(text);
    const ReadBack rb = Export(log, AdifFieldSet::All);
    std::string exported;
    ASSERT_TRUE(platform::ReadFile(log.Dir().File("out.adi"), exported));
    // The records point into exported, which must stay alive and unchanged while they are used.
    const AdifReadResult ours = ReadAdif(exported);
    ASSERT_FALSE(ours.Error);
    // These sizes are asserted because the loop below indexes both lists without further checks.
    ASSERT_EQ(rb.Records.size(), 500u);
    ASSERT_EQ(ours.Records.size(), 500u);
    for (std::size_t i = 0; i < 500; ++i) {
        SCOPED_TRACE(i);
        FieldMap mine;
        for (const AdifField& fld : ours.Records[i].Fields) {
            std::string name(fld.Name);
            // The other reader gives names in lower case. The cast to unsigned char is needed
            // because tolower is undefined for negative values other than EOF.
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            mine[name] = std::string(fld.Value);
        }
        EXPECT_EQ(rb.Records[i], mine);
        // Two readers could agree on an export that is wrong, so the main fields are also compared
        // with the log itself.
        const logbook::TLogItems r = logbook::SplitLogLine(log.Lines()[i]);
        EXPECT_EQ(rb.Records[i].at("call"), r[f::Call]);
        // An empty item is left out of the export, and at() would throw on the missing key, so
        // absence is compared as an empty string.
        EXPECT_EQ(rb.Records[i].count("name") ? rb.Records[i].at("name") : "", r[f::Name]);
        EXPECT_EQ(rb.Records[i].count("comment") ? rb.Records[i].at("comment") : "", r[f::Notes]);
    }
}

}  // namespace
}  // namespace exchange
