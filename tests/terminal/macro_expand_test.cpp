// Macro expansion against a small window state: each "%" value code, the
// "%?" prompts, the "^" action codes and the CW text rules.
#include <climits>
#include <ctime>

#include "terminal/chooser_form.h"
#include "terminal/macro_expand.h"
#include "terminal/terminal_state.h"
#include "terminal/transmit_fixture.h"

namespace {

using terminal::kEndMarker;
using terminal_test::TransmitApp;

class Expand : public TransmitApp {
protected:
    void SetUp() override {
        ConnectWith("<Ant_1 Value=\"Yagi\"/><Ant_2 Value=\"Dipole\"/>");
        app->Radio.PowerWatts = 100;
        app->Radio.Antenna = 2;
        main().edCall.SetText("EF2GH");
        main().edExchs.SetText("009");
    }
    // Expands text in a mode class from an empty queue; returns what was queued.
    std::string Queued(int modeClass, const std::string& text, int subMode = 0) {
        Mode(modeClass, subMode);
        queue().clear();
        main().TypeAhead.Clear();
        app->MacroSet->Expand(text);
        return queue();
    }
    static std::string Greeting() {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return local.tm_hour < 12 ? "GM" : local.tm_hour < 18 ? "GA" : "GE";
    }
};

TEST_F(Expand, ACqMacroQueuesItsTextAndEndAndShowsTheText) {
    EXPECT_EQ(Queued(2, "CQ CQ DE %m %m K^r"),
              "CQ CQ DE AB1CD AB1CD K" + std::string(1, kEndMarker));
    EXPECT_EQ(main().TypeAhead.Text(), "CQ CQ DE AB1CD AB1CD K");
    EXPECT_EQ(main().TypeAhead.SelStart(), -1);
    EXPECT_TRUE(main().TypeAhead.Focused());
    EXPECT_EQ(app->Terminal.SendState, 0);  // "^r" alone starts nothing
}

TEST_F(Expand, ValueCodes) {
    struct Case {
        int modeClass;
        std::string text, queued;
    };
    const Case cases[] = {
        {3, "%a %A", "Dipole Dipole"},
        {3, "%c", "EF2GH"},
        {3, "%g", Greeting()},
        {3, "%m/%Y", "AB1CD/AB1CD"},
        {3, "%n", "OM"},
        {3, "%p W", "100 W"},
        {3, "%q", "Elecraft K3"},
        {3, "%s", "Tarvo v2.03 by Pellam"},
        {3, "%x", "009"},
        {2, "%x", "TTN"},
        {3, "50% off", "50% off"},  // "%" before a space is a percent sign
        {3, "%d", "%d"},            // unknown codes pass through in data modes
        {2, "%d", ""},
        {2, "A%", "A%"},
        {3, "%??X", "X"},  // an empty question asks nothing
    };
    for (const Case& c : cases) EXPECT_EQ(Queued(c.modeClass, c.text), c.queued) << c.text;
    EXPECT_TRUE(ui.InputPrompts.empty());
}

TEST_F(Expand, ReportsAreCutAfterTheFirstOrInContests) {
    struct Case {
        int modeClass;
        bool contest;
        std::string rst, queued, left;
    };
    const Case cases[] = {
        {2, false, "", "599 5NN", "599"},
        {3, false, "", "599 599", "599"},
        {1, false, "", "", "59"},  // voice: nothing is sent, the field gets its default
        {2, false, "579", "579 57N", "579"},
    };
    for (const Case& c : cases) {
        app->Settings.Contest_mode = c.contest;
        main().edRSTs.SetText(c.rst);
        EXPECT_EQ(Queued(c.modeClass, "%r %r"), c.queued) << c.modeClass << c.rst;
        EXPECT_EQ(main().edRSTs.Text(), c.left);
    }
    app->Settings.Contest_mode = true;
    main().edRSTs.SetText("");
    EXPECT_EQ(Queued(2, "%r %r"), "5NN 5NN");
}

TEST_F(Expand, ValuesFollowTheRulesOfTypedText) {
    main().edName.SetText("jo;hn <x>");
    EXPECT_EQ(Queued(3, "%n"), "jo:hn x");
    EXPECT_EQ(main().TypeAhead.Text(), "jo;hn <x>");
    main().cbCWUpperCase.SetChecked(true);
    EXPECT_EQ(Queued(2, "hi %n"), "HI JO:HN X");
    main().cbCWUpperCase.SetChecked(false);
    EXPECT_EQ(Queued(3, "a;b <x>", 0), "a:b x");
    EXPECT_EQ(Queued(3, "ry %m", 2), "RY AB1CD");  // RTTY upper-cases the text
}

TEST_F(Expand, CwTextRules) {
    EXPECT_EQ(Queued(2, "QRL? AR "), "QRL? +");
    EXPECT_EQ(main().TypeAhead.Text(), "QRL? +");
    EXPECT_EQ(Queued(2, "TU SK "), "TU * ");
    // The radio's own characters for AS and VE reach it in CW.
    EXPECT_EQ(Queued(2, "QRX AS VE K"), "QRX % ! K");
    EXPECT_EQ(Queued(2, "CQ\r\nDE <%m>; K"), "CQ  DE AB1CD: K");
    EXPECT_EQ(main().TypeAhead.Text(), "CQ\nDE AB1CD; K");
    EXPECT_EQ(Queued(3, "CQ\r\nDE"), "CQ\r\nDE");
}

TEST_F(Expand, CallPromptAndCancelledCall) {
    main().edCall.SetText("");
    ui.InputAnswers.push_back(std::string("JA1XYZ"));
    EXPECT_EQ(Queued(3, "%c DE %m"), "JA1XYZ DE AB1CD");
    EXPECT_EQ(ui.InputPrompts, std::vector<std::string>{"Type station call below:"});
    EXPECT_EQ(main().edCall.Text(), "JA1XYZ");

    // Cancelled: the whole expansion is taken back and starts nothing.
    main().edCall.SetText("");
    Mode(3);
    queue() = "typed ";
    main().TypeAhead.SetText("typed ");
    ui.InputAnswers.push_back(std::nullopt);
    app->MacroSet->Expand("^tCQ %c DE %m");
    EXPECT_EQ(queue(), "typed ");
    EXPECT_EQ(main().TypeAhead.Text(), "typed ");
    EXPECT_EQ(app->Terminal.SendState, 0);
}

TEST_F(Expand, QuestionsWithAndWithoutChoices) {
    std::vector<std::string> seen;
    std::string caption;
    int pick = 1;
    ui.OnShowModal = [&](ui::Form& form) {
        auto& chooser = static_cast<TfrmChooser&>(form);
        caption = chooser.Caption();
        seen = chooser.lbChoices.Items();
        if (pick >= 0) chooser.lbChoices.PeerSelect(pick);  // a click answers
        return chooser.GetModalResult();
    };
    EXPECT_EQ(Queued(3, "QSY %?Band|80|40|20?M"), "QSY 40M");
    EXPECT_EQ(caption, "Choose Band");
    EXPECT_EQ(seen, (std::vector<std::string>{"80", "40", "20"}));

    pick = 8;  // beyond the first eight nothing is offered
    EXPECT_EQ(Queued(3, "%?N|1|2|3|4|5|6|7|8|9|10?"), "");
    EXPECT_EQ(seen.size(), 8u);
    pick = -1;
    EXPECT_EQ(Queued(3, "<%?N|a|b?>"), "");  // closed without a choice

    ui.InputAnswers.push_back(std::string("Leeds"));
    EXPECT_EQ(Queued(3, "QTH %?QTH? K"), "QTH Leeds K");
    ui.InputAnswers.push_back(std::nullopt);
    EXPECT_EQ(Queued(3, "%?Band|80?m"), "80m");  // cancelled: the default answer
    ui.InputAnswers.push_back(std::string("x"));
    EXPECT_EQ(Queued(3, "%?unclosed"), "x");
    EXPECT_EQ(ui.InputPrompts, (std::vector<std::string>{
                                   "Type QTH below:", "Type Band below:", "Type unclosed below:"}));
}

TEST_F(Expand, ActionCodes) {
    Mode(3);
    queue() = "OLD";
    main().TypeAhead.SetText("OLD");
    app->MacroSet->Expand("^cNEW");
    EXPECT_EQ(queue(), "NEW");
    EXPECT_EQ(main().TypeAhead.Text(), "NEW");

    app->Settings.Use_K3_DSP = true;
    EXPECT_EQ(Queued(3, "K^r"), "K\x04" + std::string(1, kEndMarker));
    EXPECT_EQ(Queued(2, "K^R"), "K" + std::string(1, kEndMarker));

    EXPECT_EQ(Queued(3, "^X"), "");
    EXPECT_TRUE(app->Terminal.EndQsoAfterSending);
    EXPECT_EQ(Queued(3, "^q^"), "^");  // unknown codes act not; a last "^" is a character

    const std::string text = "^z30 CQ ^T";
    EXPECT_EQ(Queued(2, text), " CQ ");
    EXPECT_EQ(macros().RepeatSeconds, 30);
    EXPECT_EQ(macros().RepeatText, text);
    EXPECT_EQ(app->Terminal.SendState, 1);  // "^t" started sending
    EXPECT_EQ(main().btnTxRx.Caption(), "Stop sending");

    EXPECT_EQ(Queued(2, "^z" + std::string(5000, '9') + "K"), "K");
    EXPECT_EQ(macros().RepeatSeconds, INT_MAX);
    EXPECT_EQ(Queued(2, "^zK"), "K");
    EXPECT_EQ(macros().RepeatSeconds, 0);
}

TEST_F(Expand, ContactCodesStartEndAndLogTheContact) {
    Mode(2);
    app->MacroSet->Expand("^s%c DE %m^x^r^t");
    EXPECT_TRUE(app->Entry->QsoInProgress);
    EXPECT_FALSE(main().edTime.Text().empty());
    EXPECT_TRUE(app->Terminal.EndQsoAfterSending);
    app->Radio.RadioBufferState = 2;
    Tick(2);  // the text goes out, then the radio reports its buffer empty
    port.Input = "KY2;";
    Tick();
    EXPECT_EQ(app->Terminal.SendState, 0);
    EXPECT_EQ(main().StatusBar.Caption().rfind("QSO ended at ", 0), 0u)
        << main().StatusBar.Caption();

    main().edFreq.SetText("14.025");
    main().cbMode.SetText("CW");
    main().edRSTr.SetText("599");
    app->MacroSet->Expand("TU^l");
    EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
    const std::string log = home.Read("tarvo/tarvo.log");
    EXPECT_NE(log.find(";EF2GH;"), std::string::npos) << log;
    EXPECT_FALSE(app->Entry->QsoInProgress);
    EXPECT_EQ(main().edCall.Text(), "");  // a new contact
    app->MacroSet->Expand("^l");          // no call: nothing to log
    EXPECT_EQ(home.Read("tarvo/tarvo.log"), log);
    EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
}

}  // namespace
