/*
 * Runs ConfigStore against XML files in temporary folders to pin down how it reads, changes and
 * saves settings under a CONFIG root. Most tests open a store on a file that is present or absent,
 * change values through the setters, then check the getters, Text(), Modified() or the bytes on
 * disk. Changes stay in memory, flagged by Modified(), until Flush() or the end of the store's
 * life writes them. A test that looks at the disk therefore closes or flushes the store first.
 */
#include "config/config_store.h"

#include <climits>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/temp_dir.h"

namespace {

using app_test::TempDir;
using config::ConfigStore;

// A plain setting is an element with one Value attribute, while WindowPos carries several named
// ones. Later tests write DL1ABC, 38400 and Top 10 again and expect no change, so these values and
// those tests must be edited together.
const char kStored[] = R"(<?xml version="1.0" encoding="utf-8"?>
<CONFIG>
  <Settings>
    <My_Call Value="DL1ABC"/>
    <Speed Value="38400"/>
    <WindowPos Top="10" Left="20" WindowState="2"/>
  </Settings>
</CONFIG>
)";

// Sends each text through a real file and reads it back as integer, boolean and string. An integer
// may have blanks around it and a sign, but the whole text must be a decimal number that fits an
// int. A boolean is just True or False in whatever case, with no blanks trimmed.
TEST(ConfigStoreRead, IntegersAndBooleansOfTheWrongKindReadAsTheDefault) {
    struct Case {
        const char* text;
        int integer;  // read with default 7
        int boolean;  // read with default true (1) and with default false (0): -1 = the default
    };
    // 2147483648 is INT_MAX + 1 and gives the default 7 instead of wrapping around. "1" is a good
    // integer but not a boolean, and " True" fails although " 42 " passes.
    const Case cases[] = {
        {"42", 42, -1},
        {" 42 ", 42, -1},
        {"+5", 5, -1},
        {"-12", -12, -1},
        {"4x", 7, -1},
        {"", 7, -1},
        {"0x1F", 7, -1},
        {"2147483647", INT_MAX, -1},
        {"2147483648", 7, -1},
        {"-2147483648", INT_MIN, -1},
        {"99999999999999999999", 7, -1},
        {"True", 7, 1},
        {"true", 7, 1},
        {"TRUE", 7, 1},
        {"False", 7, 0},
        {"fAlSe", 7, 0},
        {"yes", 7, -1},
        {"1", 1, -1},
        {" True", 7, -1},
    };
    TempDir dir;
    std::string xml = "<CONFIG><S>";
    // Keys are numbered k0, k1 and so on because texts such as "4x" or "" are no element names.
    // The texts are pasted in unescaped, so a new row must not contain a quote, an ampersand or an
    // angle bracket.
    for (size_t i = 0; i < std::size(cases); ++i)
        xml += "<k" + std::to_string(i) + " Value=\"" + cases[i].text + "\"/>";
    xml += "</S></CONFIG>";
    dir.Write("c.conf", xml);
    ConfigStore store;
    ASSERT_TRUE(store.ConfigOpen(dir.File("c.conf")));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string key = "k" + std::to_string(i);
        SCOPED_TRACE(std::string("text \"") + cases[i].text + "\"");
        EXPECT_EQ(store.ConfigGetInteger("S", key, 7), cases[i].integer);
        // The string comes back as stored, blanks included. For the empty row this means "" and
        // not "def": an attribute that is present but empty differs from a missing one.
        EXPECT_EQ(store.ConfigGetString("S", key, "def"), cases[i].text);
        // Reading with both defaults proves the fallback, since a fixed answer would pass one
        // check and fail the other.
        if (cases[i].boolean < 0) {
            EXPECT_TRUE(store.ConfigGetBoolean("S", key, true));
            EXPECT_FALSE(store.ConfigGetBoolean("S", key, false));
        } else {
            // The default passed is the opposite of the expected answer: a row with boolean 1 is
            // read with default false, so falling back to the default would fail.
            EXPECT_EQ(store.ConfigGetBoolean("S", key, cases[i].boolean == 0),
                      cases[i].boolean == 1);
        }
    }
    EXPECT_EQ(store.ConfigGetString("S", "missing", "def"), "def");
    EXPECT_EQ(store.ConfigGetString("Nope", "k0", "def"), "def");
    // Reading must not create elements for missing keys or mark a change, or a later flush would
    // rewrite the file for nothing.
    EXPECT_FALSE(store.Modified());
}

// Checks the file text as well as the values read back, because a round trip alone would also pass
// if writer and reader agreed on some other spelling.
TEST(ConfigStoreWrite, ValuesRoundTripThroughTheFileInTheirStoredForm) {
    TempDir dir;
    const std::string path = dir.File("tarvo.conf");
    {
        ConfigStore store;
        ASSERT_TRUE(store.ConfigOpen(path));
        store.ConfigSetBoolean("Settings", "Use_K3_DSP", true);
        store.ConfigSetBoolean("Settings", "CW_Rev", false);
        store.ConfigSetInteger("Settings", "Speed", -4800);
        store.ConfigSetString("Settings", "My_Call", "OH2XYZ");
        // Quote, ampersand and angle brackets need escaping in an attribute. Tab and newline need
        // character references, since an XML parser turns raw ones in an attribute value into
        // spaces.
        store.ConfigSetString("Settings", "Odd", "a\"b&c<d>\te\nf ä");
        store.ConfigSetAttribute("Band", "btnB01", "QRP-SSB", "7.040");
        ASSERT_TRUE(store.Flush());
    }
    const std::string text = dir.Read("tarvo.conf");
    EXPECT_NE(text.find("<Use_K3_DSP Value=\"True\""), std::string::npos) << text;
    EXPECT_NE(text.find("<CW_Rev Value=\"False\""), std::string::npos) << text;
    EXPECT_NE(text.find("<Speed Value=\"-4800\""), std::string::npos) << text;
    EXPECT_NE(text.find("QRP-SSB=\"7.040\""), std::string::npos) << text;

    ConfigStore again;
    ASSERT_TRUE(again.ConfigOpen(path));
    // The defaults here differ from the stored values, so a key lost on the way to disk cannot
    // pass unnoticed.
    EXPECT_TRUE(again.ConfigGetBoolean("Settings", "Use_K3_DSP", false));
    EXPECT_FALSE(again.ConfigGetBoolean("Settings", "CW_Rev", true));
    EXPECT_EQ(again.ConfigGetInteger("Settings", "Speed", 0), -4800);
    EXPECT_EQ(again.ConfigGetString("Settings", "My_Call", ""), "OH2XYZ");
    EXPECT_EQ(again.ConfigGetString("Settings", "Odd", ""), "a\"b&c<d>\te\nf ä");
    EXPECT_EQ(again.ConfigGetAttribute("Band", "btnB01", "QRP-SSB", ""), "7.040");
}

// A name that is already valid in XML stays as it is. Other names get a leading underscore, and
// each byte that is not allowed becomes an underscore with two hex digits.
TEST(ConfigStoreNames, InvalidNamesAreEscapedBytewiseAndRoundTrip) {
    // In "x_y!" the "!" forces escaping, so the result starts with "_", the old underscore becomes
    // _5F to stay distinct from the escape sign, and "!" becomes _21: "_x_5Fy_21". The é of "Café"
    // is two bytes in UTF-8 and gives _C3_A9.
    const std::pair<const char*, const char*> cases[] = {
        {"My_Call", "My_Call"},
        {"Rev_2.04", "Rev_2.04"},
        {"QRP-SSB", "QRP-SSB"},
        {"_x", "_x"},
        {"1st", "_1st"},
        {"a b", "_a_20b"},
        {"x_y!", "_x_5Fy_21"},
        {"-x", "_-x"},
        {"a/b", "_a_2Fb"},
        {"Café", "_Caf_C3_A9"},
        {"", "_"},
    };
    TempDir dir;
    const std::string path = dir.File("n.conf");
    {
        ConfigStore store;
        ASSERT_TRUE(store.ConfigOpen(path));
        for (auto [name, escaped] : cases) {
            EXPECT_EQ(config::EscapeName(name), escaped);
            // One name serves as section, key and attribute, which tests the escaping in all three
            // places. The "v:" prefix keeps the value from being empty for the empty name, as an
            // empty value would remove the attribute.
            store.ConfigSetAttribute(name, name, name, std::string("v:") + name);
        }
        ASSERT_TRUE(store.Flush());
    }
    const std::string text = dir.Read("n.conf");
    EXPECT_NE(text.find("<_Caf_C3_A9 _Caf_C3_A9=\"v:Café\""), std::string::npos) << text;
    ConfigStore again;
    ASSERT_TRUE(again.ConfigOpen(path));
    for (auto [name, escaped] : cases)
        EXPECT_EQ(again.ConfigGetAttribute(name, name, name, "missing"), std::string("v:") + name)
            << name;
}

TEST(ConfigStoreWrite, EmptyValueRemovesTheAttributeAndUnchangedWritesMarkNothing) {
    TempDir dir;
    dir.Write("c.conf", kStored);
    ConfigStore store;
    ASSERT_TRUE(store.ConfigOpen(dir.File("c.conf")));

    // Writing the value already held is no change, and neither is clearing or deleting something
    // that does not exist. The searches in Text() below show that no empty element was created on
    // the way.
    store.ConfigSetString("Settings", "My_Call", "DL1ABC");
    store.ConfigSetInteger("Settings", "Speed", 38400);
    store.ConfigSetAttributeInteger("Settings", "WindowPos", "Top", 10);
    store.ConfigSetString("Settings", "Absent", "");
    store.ConfigSetAttribute("Nowhere", "Absent", "Name", "");
    store.ConfigDeletePath("Settings", "Absent");
    EXPECT_FALSE(store.Modified());
    EXPECT_EQ(store.Text().find("Absent"), std::string::npos);
    EXPECT_EQ(store.Text().find("Nowhere"), std::string::npos);

    store.ConfigSetString("Settings", "My_Call", "");
    EXPECT_TRUE(store.Modified());
    EXPECT_EQ(store.ConfigGetString("Settings", "My_Call", "MYCALL"), "MYCALL");
    EXPECT_EQ(store.Text().find("DL1ABC"), std::string::npos) << store.Text();
    // An empty Value attribute must not stay behind: it would read as "" and hide the caller's
    // default.
    EXPECT_EQ(store.Text().find("Value=\"\""), std::string::npos) << store.Text();

    store.ConfigDeletePath("Settings", "WindowPos");
    EXPECT_EQ(store.ConfigGetAttributeInteger("Settings", "WindowPos", "Top", -1), -1);
    EXPECT_EQ(store.ConfigGetInteger("Settings", "Speed", 0), 38400);
}

// A strict XML parser refuses a repeated attribute, but this store has to open such a file and
// treat all copies as one value.
TEST(ConfigStoreWrite, AHandEditedFilesSecondCopyNeverComesBack) {
    // Reads take the first of two attributes or elements of one name; a
    // change or removal must not let the second take its place.
    TempDir dir;
    dir.Write("c.conf", R"(<?xml version="1.0"?>
<CONFIG><Macro09 Caption="CQ test" Macro="" Macro="old text"/>
<Settings><My_Call Value="DL1ABC" Value="XX1XX"/></Settings>
<Band><B20 F="14.0"/><B20 F="7.0"/></Band></CONFIG>
)");
    ConfigStore store;
    ASSERT_TRUE(store.ConfigOpen(dir.File("c.conf")));
    // The last part of the path names the attribute, the parts before it the elements. The first
    // Macro is present and empty, so the answer is "" and neither the default nor "old text".
    EXPECT_EQ(store.GetValue("Macro09/Macro", "none"), "");
    // Writing "" here is a real removal although the value already reads as "". Both copies must
    // go, or "old text" would appear at the next read.
    store.SetValue("Macro09/Macro", "");
    EXPECT_EQ(store.GetValue("Macro09/Macro", "none"), "none");
    store.ConfigSetString("Settings", "My_Call", "OH2XX");
    store.ConfigSetString("Settings", "My_Call", "");
    EXPECT_EQ(store.ConfigGetString("Settings", "My_Call", "MYCALL"), "MYCALL");
    // Both B20 elements must go; with just the first one deleted, F would read as 7.0.
    store.DeletePath("Band/B20");
    EXPECT_EQ(store.GetValue("Band/B20/F", "none"), "none");
}

TEST(ConfigStoreOpen, RejectedFilesFailAndAreLeftExactlyAsTheyWere) {
    struct Case {
        const char* name;
        const char* content;
        // An empty string is found in every message, so those rows check just that the open fails
        // and that the message names the file.
        const char* error;  // part of the error text
    };
    const Case cases[] = {
        {"empty", "", "no root element"},
        {"not xml", "Speed=38400\nMy_Call=DL1ABC\n", ""},
        {"cut short", "<CONFIG><Settings><My_Call Value=\"X\"/>", ""},
        {"wrong root", "<?xml version=\"1.0\"?>\n<SETTINGS><My_Call Value=\"X\"/></SETTINGS>\n",
         "XML file has wrong root element name"},
        {"two roots", "<CONFIG/><CONFIG/>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.Write("bad.conf", c.content);
        {
            // The store has its own scope because its end writes pending changes; the file is
            // compared after that.
            ConfigStore store;
            config::StoreResult r = store.ConfigOpen(dir.File("bad.conf"));
            EXPECT_FALSE(r.ok);
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
            EXPECT_NE(r.error.find(dir.File("bad.conf")), std::string::npos) << r.error;
            EXPECT_FALSE(store.IsOpen());
            // After a failed open a setter must do no harm, and Flush has to report failure
            // instead of replacing the user's damaged file with a nearly empty one.
            store.ConfigSetString("Settings", "My_Call", "N0CALL");
            EXPECT_FALSE(store.Flush().ok);
        }
        EXPECT_EQ(dir.Read("bad.conf"), c.content);
    }
}

// A missing file opens as an empty store, so a folder at that path must not be mistaken for a
// missing file.
TEST(ConfigStoreOpen, AFolderInPlaceOfTheFileIsUnreadable) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("tarvo.conf"));
    ConfigStore store;
    config::StoreResult r = store.ConfigOpen(dir.File("tarvo.conf"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
}

TEST(ConfigStoreFlush, WritesOnlyWhenChangedAndThenPrivately) {
    TempDir dir;
    const std::string path = dir.File("tarvo.conf");
    {
        // A first run that changes nothing creates no file.
        ConfigStore store;
        ASSERT_TRUE(store.ConfigOpen(path));
        EXPECT_EQ(store.ConfigGetString("Settings", "My_Call", "MYCALL"), "MYCALL");
        EXPECT_TRUE(store.Flush());
    }
    EXPECT_FALSE(platform::FileExists(path));

    dir.Write("tarvo.conf", kStored);
    ::chmod(path.c_str(), 0644);
    ConfigStore store;
    ASSERT_TRUE(store.ConfigOpen(path));
    // Replaced behind the store's back: an unchanged store must not rewrite it.
    dir.Write("tarvo.conf", "<CONFIG/>");
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(dir.Read("tarvo.conf"), "<CONFIG/>");

    // One change makes the flush write the whole document from memory. DL1ABC therefore comes back
    // and "<CONFIG/>" is replaced; the store does not merge with what is on disk.
    store.ConfigSetString("Settings", "eQSL_Password", "secret");
    ASSERT_TRUE(store.Flush());
    EXPECT_FALSE(store.Modified());
    EXPECT_NE(dir.Read("tarvo.conf").find("DL1ABC"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The file was set to 0644 above and now holds a password, so the rewrite must narrow it to
    // its owner. The mask drops the file type bits that stat also returns.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ConfigStoreFlush, ReleaseWritesPendingChanges) {
    TempDir dir;
    const std::string path = dir.File("tarvo.conf");
    {
        ConfigStore store;
        ASSERT_TRUE(store.ConfigOpen(path));
        // Zero is a value to store, unlike the empty string. The default -1 below tells a stored 0
        // from a missing one.
        store.ConfigSetAttributeInteger("Settings", "WindowPos", "WindowState", 0);
    }
    ConfigStore again;
    ASSERT_TRUE(again.ConfigOpen(path));
    EXPECT_EQ(again.ConfigGetAttributeInteger("Settings", "WindowPos", "WindowState", -1), 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ConfigStoreFlush, AFolderGoneAtTheEndIsReportedAndTheChangesKept) {
    TempDir dir;
    const std::string sub = dir.File("data");
    std::filesystem::create_directory(sub);
    ConfigStore store;
    ASSERT_TRUE(store.ConfigOpen(sub + "/tarvo.conf"));
    store.ConfigSetString("Settings", "My_Call", "DL1ABC");
    // This remove works on an empty folder only, which holds here because opening and setting have
    // written nothing yet.
    std::filesystem::remove(sub);
    config::StoreResult r = store.Flush();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("tarvo.conf"), std::string::npos) << r.error;
    // The change flag must survive a failed write, otherwise the second Flush would find nothing
    // to do and the call sign would be lost.
    EXPECT_TRUE(store.Modified());

    std::filesystem::create_directory(sub);
    EXPECT_TRUE(store.Flush());
    EXPECT_TRUE(platform::FileExists(sub + "/tarvo.conf"));
}

TEST(ConfigStorePaths, ElementPathsOfAnyDepthShareTheRules) {
    ConfigStore store;
    // Opening succeeds although the folder is missing, because an absent file counts as an empty
    // store. The problem shows up at the Flush in the last line.
    ASSERT_TRUE(store.ConfigOpen("/nonexistent-folder-for-tarvo-tests/x.macro", 0644));
    store.SetValue("Macro01/Caption", "CQ");
    store.SetValue("Macro01/Macro", "CQ CQ de %m||");
    EXPECT_EQ(store.GetValue("Macro01/Caption", ""), "CQ");
    EXPECT_EQ(store.GetValue("Macro02/Caption", "none"), "none");
    EXPECT_NE(store.Text().find("<Macro01 Caption=\"CQ\""), std::string::npos) << store.Text();
    store.SetValue("Macro01/Caption", "");
    EXPECT_EQ(store.GetValue("Macro01/Caption", "gone"), "gone");
    store.DeletePath("Macro01");
    EXPECT_EQ(store.GetValue("Macro01/Macro", "gone"), "gone");
    EXPECT_FALSE(store.Flush().ok);  // the folder does not exist
}

}  // namespace
