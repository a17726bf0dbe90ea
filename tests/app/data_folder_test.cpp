#include "app/data_folder.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "app/temp_dir.h"

namespace {

using app_test::TempDir;

TEST(ConfigFileName, FirstWordThatIsNoOptionNamesTheConfiguration) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{}, "tarvo.conf"},
        {{"contest"}, "contest.conf"},
        {{"--simulate"}, "tarvo.conf"},
        {{"--simulate", "contest"}, "contest.conf"},
        {{"contest", "--simulate", "other"}, "contest.conf"},
        {{"-x"}, "-x.conf"},
        {{"field.day"}, "field.day.conf"},
    };
    for (const auto& [args, expected] : cases) EXPECT_EQ(app::ConfigFileName(args), expected);
}

struct Install {
    TempDir root;
    std::string bin = root.File("opt/tarvo");
    std::string home = root.File("home/op");
    Install() {
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(home);
    }
    app::StartEnvironment Env() const { return {home, bin + "/tarvo", "UTF-8"}; }
};

TEST(ShippedFiles, BesideTheProgramElseInTheInstallationsShareFolder) {
    TempDir root;
    const std::string bin = root.File("usr/bin/"), share = root.File("usr/share/tarvo/");
    std::filesystem::create_directories(bin);
    // Neither there: the program folder, so the missing-data warning names it.
    EXPECT_EQ(app::ShippedFilesFolder(bin, "UTF-8"), bin);
    std::filesystem::create_directories(share);
    EXPECT_EQ(app::ShippedFilesFolder(bin, "UTF-8"), root.File("usr/share/tarvo/"));
    EXPECT_EQ(app::DecidePaths({root.File("home"), bin + "tarvo", "UTF-8"}, {}).ShippedFiles,
              share);
    // A build folder or a portable installation holds its own copies.
    root.Write("usr/bin/prefix.dat", "");
    EXPECT_EQ(app::ShippedFilesFolder(bin, "UTF-8"), bin);
}

TEST(DataFolder, HomeFolderUnlessAConfigurationLiesBesideTheProgram) {
    Install in;
    app::AppPaths p = app::DecidePaths(in.Env(), {});
    EXPECT_EQ(p.ProgramFolder, in.bin + "/");
    EXPECT_EQ(p.DataFolder, in.home + "/tarvo/");
    EXPECT_FALSE(p.Portable());
    EXPECT_EQ(p.ConfigFile, in.home + "/tarvo/tarvo.conf");
    EXPECT_EQ(p.ShortcutsFileName, in.home + "/tarvo/tarvo.shortcuts");
    EXPECT_EQ(p.DefaultLogFile, in.home + "/tarvo/tarvo.log");
    EXPECT_EQ(p.DefaultMacroFile, in.home + "/tarvo/default.macro");

    app::AppPaths c = app::DecidePaths(in.Env(), {"--simulate", "contest"});
    EXPECT_EQ(c.ConfigFile, in.home + "/tarvo/contest.conf");
    EXPECT_EQ(c.ShortcutsFileName, in.home + "/tarvo/contest.shortcuts");
    EXPECT_EQ(c.DefaultLogFile, in.home + "/tarvo/tarvo.log");

    ASSERT_TRUE(platform::WriteFileAtomically(in.bin + "/tarvo.conf", "<CONFIG/>"));
    app::AppPaths portable = app::DecidePaths(in.Env(), {});
    EXPECT_TRUE(portable.Portable());
    EXPECT_EQ(portable.DataFolder, in.bin + "/");
    EXPECT_EQ(portable.ConfigFile, in.bin + "/tarvo.conf");
    EXPECT_EQ(portable.ShortcutsFileName, in.bin + "/tarvo.shortcuts");
    EXPECT_EQ(portable.DefaultLogFile, in.bin + "/tarvo.log");
    EXPECT_EQ(portable.DefaultMacroFile, in.bin + "/default.macro");
    // Only the configuration that was asked for makes the installation portable.
    EXPECT_EQ(app::DecidePaths(in.Env(), {"contest"}).DataFolder, in.home + "/tarvo/");

    app::StartEnvironment slash = in.Env();
    slash.Home += "/";
    EXPECT_EQ(app::DecidePaths(slash, {"contest"}).DataFolder, in.home + "/tarvo/");
}

TEST(DataFolder, CreatedOnceWhenMissingAndReportedWhenImpossible) {
    Install in;
    app::AppPaths p = app::DecidePaths(in.Env(), {});
    app::FolderResult first = app::CreateDataFolder(p);
    EXPECT_TRUE(first.ok);
    EXPECT_TRUE(first.created);
    EXPECT_TRUE(platform::DirectoryExists(in.home + "/tarvo"));
    app::FolderResult second = app::CreateDataFolder(p);
    EXPECT_TRUE(second.ok);
    EXPECT_FALSE(second.created);

    app::StartEnvironment lost = in.Env();
    lost.Home = in.root.File("no/such/home");
    app::FolderResult failed = app::CreateDataFolder(app::DecidePaths(lost, {}));
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.error.find("no/such/home/tarvo"), std::string::npos) << failed.error;

    ASSERT_TRUE(platform::WriteFileAtomically(in.bin + "/tarvo.conf", "<CONFIG/>"));
    app::FolderResult portable = app::CreateDataFolder(app::DecidePaths(lost, {}));
    EXPECT_TRUE(portable.ok);
    EXPECT_FALSE(portable.created);
}

TEST(DataFolder, NamesInAnotherFileNameCharsetAreShownInUtf8AndCreatedInTheirOwnBytes) {
    Install in;
    const std::string latin1Home = in.home + "/J\xF6rg";  // "Jörg" in ISO-8859-1
    const std::string latin1Bin = in.bin + "/\xE9t\xE9";  // "été"
    std::filesystem::create_directories(latin1Home);
    std::filesystem::create_directories(latin1Bin);
    app::StartEnvironment env{latin1Home, latin1Bin + "/tarvo", "ISO-8859-1"};

    app::AppPaths p = app::DecidePaths(env, {});
    EXPECT_EQ(p.ProgramFolder, in.bin + "/\xC3\xA9t\xC3\xA9/");
    EXPECT_EQ(p.DataFolder, in.home + "/J\xC3\xB6rg/tarvo/");
    ASSERT_TRUE(app::CreateDataFolder(p).created);
    EXPECT_TRUE(platform::DirectoryExists(latin1Home + "/tarvo"));

    ASSERT_TRUE(platform::WriteFileAtomically(latin1Bin + "/tarvo.conf", "<CONFIG/>"));
    EXPECT_TRUE(app::DecidePaths(env, {}).Portable());

    // Bytes that are not UTF-8 under a UTF-8 charset stay as they are both ways.
    EXPECT_EQ(app::FileNameToUtf8("/a\xFF", "UTF-8"), "/a\xFF");
    EXPECT_EQ(app::Utf8ToFileName("/a\xFF", "ISO-8859-1"), "/a\xFF");
}

}  // namespace
