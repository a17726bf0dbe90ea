// The partial and one-off search: the index against a plain scan of the
// real MASTER.SCP of hamradio-files, the calls added one at a time as the
// log grows, and the merged answer with its marks.
#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "contest/call_index.h"
#include "contest/check_partial.h"
#include "platform/atomic_file.h"

namespace {

using contest::CallIndex;
using contest::CallMatches;

const char kMasterScp[] = "/usr/share/hamradio-files/MASTER.SCP";

class MasterScp : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string text;
        if (!platform::ReadFile(kMasterScp, text)) return;
        calls_ = new std::vector<std::string>(contest::ReadCallList(text));
        index_ = new CallIndex;
        index_->Build(*calls_);
    }
    static void TearDownTestSuite() {
        delete calls_;
        delete index_;
        calls_ = nullptr;
        index_ = nullptr;
    }
    void SetUp() override {
        if (!calls_) GTEST_SKIP() << kMasterScp << " is missing: install hamradio-files";
    }
    static std::vector<std::string>* calls_;
    static CallIndex* index_;
};
std::vector<std::string>* MasterScp::calls_ = nullptr;
CallIndex* MasterScp::index_ = nullptr;

TEST_F(MasterScp, TheFileReadsAsItsCallsWithoutTheCommentLines) {
    EXPECT_GT(calls_->size(), 80000u);
    EXPECT_EQ(index_->Size(), calls_->size());
    EXPECT_TRUE(index_->Contains("K3LR"));
    EXPECT_TRUE(index_->Contains("EA8/DL2DXA/P"));
    EXPECT_FALSE(index_->Contains("# by Stu Phillips, K6TU"));
}

// Texts of every kind a keystroke gives: two characters, common and rare
// pieces, portable calls, lower case, nothing found, one character too few.
TEST_F(MasterScp, PartialAnswersAreThoseOfAPlainScan) {
    const char* const texts[] = {"K1",  "DL", "3LR", "K3LR", "W1AW", "/P",  "DL2DXA", "9A1",
                                 "Q",   "ZZ", "0",   "k3lr", "XQ9",  "1A",  "E0",     "QQQQ",
                                 "HB0", "AA", "/",   "9A1A", "OH2B", "2E0", "/MM",    "K3LRX"};
    for (const char* t : texts) {
        for (std::size_t limit : {std::size_t{5}, std::size_t{50}, std::size_t{100000}}) {
            EXPECT_EQ(index_->Partial(t, limit), contest::PartialPlain(*calls_, t, limit))
                << t << " limit " << limit;
        }
    }
}

TEST_F(MasterScp, OneOffAnswersAreThoseOfAPlainScan) {
    const char* const texts[] = {"K3LR", "K3LQ", "K3L", "K3LRR", "W1AX", "DL1ABC",     "OH2BHH",
                                 "9A1",  "N1M",  "XYZ", "k3lrx", "ZZ",   "EA8/DL2DXA", "2E0AC"};
    for (const char* t : texts)
        EXPECT_EQ(index_->OneOff(t, 1000), contest::OneOffPlain(*calls_, t, 1000)) << t;
}

// The log's calls arrive one by one, unsorted, and now and then make the
// index build itself again: the answers stay those of the scan.
TEST_F(MasterScp, CallsAddedOneAtATimeAnswerAsIfBuiltAtOnce) {
    std::vector<std::string> sample(calls_->begin(), calls_->begin() + 3000);
    std::mt19937 rng(7);
    std::shuffle(sample.begin(), sample.end(), rng);
    CallIndex grown;
    grown.Build({sample.begin(), sample.begin() + 200});
    std::vector<std::string> held(sample.begin(), sample.begin() + 200);
    for (std::size_t i = 200; i < sample.size(); ++i) {
        grown.Add(sample[i]);
        held.push_back(sample[i]);
        if (i % 700 != 0 && i + 1 != sample.size()) continue;
        for (const char* t : {"K1", "DL", "E0", "/P", "2E0A", "A1"})
            ASSERT_EQ(grown.Partial(t, 20), contest::PartialPlain(held, t, 20)) << t << " at " << i;
        for (const std::string& c : {held[5], held[held.size() - 1]}) {
            ASSERT_EQ(grown.OneOff(c + "X", 50), contest::OneOffPlain(held, c + "X", 50)) << c;
            ASSERT_EQ(grown.OneOff(c.substr(1), 50), contest::OneOffPlain(held, c.substr(1), 50));
        }
    }
    EXPECT_EQ(grown.Size(), sample.size());
    grown.Add("k3lr");
    grown.Add("K3LR");
    EXPECT_EQ(grown.Size(), sample.size() + 1);  // the sample is the file's first calls
}

TEST(OneCharacterOff, ChangedAddedOrRemovedOnly) {
    const struct {
        const char *a, *b;
        bool off;
    } cases[] = {
        {"K3LR", "K3LQ", true},  {"K3LR", "K3L", true}, {"K3LR", "K3LRR", true},
        {"K3LR", "XK3LR", true}, {"K3LR", "3LR", true}, {"K3LR", "K3LR", false},
        {"K3LR", "K3RL", false}, {"K3LR", "K3", false}, {"K3LR", "K4LQ", false},
        {"", "A", true},         {"AB", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(contest::OneCharacterOff(c.a, c.b), c.off) << c.a << " " << c.b;
        EXPECT_EQ(contest::OneCharacterOff(c.b, c.a), c.off) << c.b << " " << c.a;
    }
}

TEST(ReadCallList, CommentsBlanksAndCase) {
    EXPECT_EQ(contest::ReadCallList("# header\r\n k3lr \r\n\n#K1AR\nW1AW\nDL1 ABC\nW1AW"),
              (std::vector<std::string>{"K3LR", "W1AW", "W1AW"}));
}

// The merged answer: list and log calls in one order without repeats, the
// one-off calls only while the text is no known call, worked calls marked.
TEST(LookupCall, MergesTheListAndTheLogAndMarksWorkedCalls) {
    CallIndex list, log;
    list.Build({"K3LR", "K3LRI", "K3LA", "DL1ABC"});
    log.Build({"K3LR", "K3LRX", "DL1ABD"});
    auto worked = [](std::string_view c) { return c == "K3LRX"; };

    const contest::ScpAnswer a = contest::LookupCall(list, log, "k3lr", 10, worked);
    EXPECT_EQ(a.Partial,
              (std::vector<contest::ScpItem>{{"K3LR", false}, {"K3LRI", false}, {"K3LRX", true}}));
    EXPECT_FALSE(a.PartialMore);
    EXPECT_TRUE(a.OneOff.empty());  // K3LR is a known call

    const contest::ScpAnswer b = contest::LookupCall(list, log, "DL1ABE", 10, worked);
    EXPECT_TRUE(b.Partial.empty());
    EXPECT_EQ(b.OneOff, (std::vector<contest::ScpItem>{{"DL1ABC", false}, {"DL1ABD", false}}));

    const contest::ScpAnswer c = contest::LookupCall(list, log, "K3", 2, worked);
    EXPECT_EQ(c.Partial.size(), 2u);
    EXPECT_TRUE(c.PartialMore);
    EXPECT_EQ(contest::ScpItemText({"K3LRX", true}), "K3LRX *");
}

}  // namespace
