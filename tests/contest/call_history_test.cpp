// Call-history files: the order line, files without one, quoted fields,
// missing columns and comments; the shipped WAG file; what the entry takes.
#include <gtest/gtest.h>

#include "contest/call_history.h"
#include "platform/atomic_file.h"

namespace {

using contest::HistoryEntry;

// Feeds call-history text through the steps it takes on its way to the entry: a line is split into
// fields, the whole text becomes a table searched by call, and a found entry is offered to the
// entry's fields. Most cases are small texts written here; one test reads the installed WAG file
// and is skipped without it. The splitter trims blanks around fields, keeps commas inside quotes,
// reads a doubled quote as one, and lets an unclosed quote run to the end of the line.
TEST(SplitHistoryLine, CommasQuotesAndBlanks) {
    const struct {
        const char* line;
        std::vector<std::string> fields;
    } cases[] = {
        {"DL1ABC,Hans,B01", {"DL1ABC", "Hans", "B01"}},
        {" DL1ABC , Hans ,", {"DL1ABC", "Hans", ""}},
        {"K3LR,\"Tim, jr\",PA", {"K3LR", "Tim, jr", "PA"}},
        {"K3LR,\"say \"\"hi\"\"\",PA", {"K3LR", "say \"hi\"", "PA"}},
        {"K3LR,\"open", {"K3LR", "open"}},
        {",,", {"", "", ""}},
        {"", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(contest::SplitHistoryLine(c.line), c.fields) << c.line;
}

TEST(ReadCallHistory, TheOrderLineNamesTheColumns) {
    const struct {
        const char* what;
        const char* text;
        const char* call;
        // Qth can come from different columns: State gives "PA" for K3LR, a qth column gives
        // "Newington" although Sect is there too, and Loc1 serves when neither QTH nor state is
        // present.
        HistoryEntry entry;  // Name, Qth, Exch
        // When false, Find must return null and the entry beside it is not compared.
        bool found;
    } cases[] = {
        {"without an order line: Call, Exch1",
         "# DOK list\nDA0AA,B06\n",
         "DA0AA",
         {"", "", "B06"},
         true},
        {"order line",
         "!!Order!!,Call,Name,Exch1,State\nk3lr,TIM,599,PA\n",
         "K3LR",
         {"TIM", "PA", "599"},
         true},
        {"any case, other columns between",
         "!!ORDER!!,call,CK,name,Sect,qth,exch1\nW1AW,72,Hiram,CT,Newington,5\n",
         "W1AW",
         {"Hiram", "Newington", "5"},
         true},
        {"Loc1 when there is no QTH or state",
         "!!Order!!,Call,Loc1\nDL1ABC,JO62\n",
         "DL1ABC",
         {"", "JO62", ""},
         true},
        {"missing columns at the end",
         "!!Order!!,Call,Name,State,Exch1\nN1MM,Tom\n",
         "N1MM",
         {"Tom", "", ""},
         true},
        {"quoted name",
         "!!Order!!,Call,Name,Exch1\nG4ABC,\"Smith, John\",12\n",
         "G4ABC",
         {"Smith, John", "", "12"},
         true},
        {"comments and blank lines",
         "!!Order!!,Call,Name\n# K1AR,Ignored\n\n  \nK1AR,John\n",
         "K1AR",
         {"John", "", ""},
         true},
        {"a later line replaces", "K1AR,1\nK1AR,2\n", "K1AR", {"", "", "2"}, true},
        {"CR LF line ends", "!!Order!!,Call,Name\r\nK1AR,John\r\n", "K1AR", {"John", "", ""}, true},
        {"portable call finds the home call", "DL1ABC,B01\n", "DL1ABC/P", {"", "", "B01"}, true},
        {"prefixed call finds the home call", "DL1ABC,B01\n", "EA8/DL1ABC", {"", "", "B01"}, true},
        {"an order line without Call keeps nothing",
         "!!Order!!,Name,Exch1\nTom,5\n",
         "TOM",
         {},
         false},
        {"a comment line is no call", "#K1AR,5\n", "#K1AR", {}, false},
    };
    for (const auto& c : cases) {
        const contest::CallHistory h = contest::ReadCallHistory(c.text);
        const HistoryEntry* e = h.Find(c.call);
        // An assert, so a wrong result ends the test here; the check below then runs only for
        // calls that were expected and found.
        ASSERT_EQ(e != nullptr, c.found) << c.what;
        if (e) {
            EXPECT_EQ(*e, c.entry) << c.what;
        }
    }
}

TEST(ReadCallHistory, TheShippedWagFileGivesEachStationsDok) {
    std::string text;
    if (!platform::ReadFile("/usr/share/hamradio-files/WAG_call_history.txt", text))
        GTEST_SKIP() << "WAG_call_history.txt is missing: install hamradio-files";
    const contest::CallHistory h = contest::ReadCallHistory(text);
    EXPECT_GT(h.Size(), 4000u);
    // Stops the test when the call is absent, since the next line reads through the pointer.
    ASSERT_NE(h.Find("DA0AA"), nullptr);
    EXPECT_EQ(h.Find("DA0AA")->Exch, "B06");
    // The lookup ignores case, so a call typed in lower case finds its line.
    EXPECT_EQ(h.Find("da0apollo")->Exch, "APOLLO");
}

TEST(FillFromHistory, OnlyEmptyFieldsAndTheExchangeOnlyWhereItIsUsed) {
    const HistoryEntry h{"Hans", "Berlin", "D01"};
    using contest::EntryTexts;
    using contest::HistoryFill;
    // The texts are name, QTH and exchange as they stand in the entry; the last value says whether
    // the exchange is in use.
    EXPECT_EQ(contest::FillFromHistory(h, EntryTexts{"", "", "", true}),
              (HistoryFill{"Hans", "Berlin", "D01"}));
    // "Otto" and "X99" are already there, so only the QTH is offered. An unset value means the
    // field is to be left alone.
    EXPECT_EQ(contest::FillFromHistory(h, EntryTexts{"Otto", "", "X99", true}),
              (HistoryFill{std::nullopt, "Berlin", std::nullopt}));
    EXPECT_EQ(contest::FillFromHistory(h, EntryTexts{"", "", "", false}),
              (HistoryFill{"Hans", "Berlin", std::nullopt}));
    // A blank history field gives an unset value, not an empty text to write.
    EXPECT_EQ(contest::FillFromHistory(HistoryEntry{}, EntryTexts{"", "", "", true}),
              HistoryFill{});
}

}  // namespace
