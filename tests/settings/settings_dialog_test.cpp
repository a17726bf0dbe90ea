/*
 * Works the settings dialog through its controls and checks what it shows, stores and announces. A
 * test fills values and, with Put, single keys of the store; Run then opens the dialog, lets a
 * callback act as the operator and closes it with OK unless told to cancel. After that, Value and
 * HasKey look at the keys, and stored at the settings that OK handed on. The same dialog object
 * serves several openings within a test, so subscriptions stay in place and state left from an
 * earlier opening would show.
 */
#include <algorithm>

#include "exchange/eqsl.h"
#include "settings_fixture.h"

namespace {

using settings::TfrmSettings;
using settings_test::DialogFixture;
using settings_test::kNow;

class SettingsDialog : public DialogFixture {};

TEST_F(SettingsDialog, PagesComeInTheirOrderWithTheirGroups) {
    std::vector<std::string> pages, groups;
    for (ui::TabSheet* p : dlg->PageControl1.Pages()) {
        pages.push_back(p->Caption());
        // Only the direct children of a sheet are visited, so the list follows the order in which
        // the groups were put on their pages.
        for (ui::Control* c : p->Controls())
            if (c->GetKind() == ui::Kind::GroupBox) groups.push_back(c->Caption());
    }
    EXPECT_EQ(pages, (std::vector<std::string>{"Logging", "Radio control", "Contest", "eQSL",
                                               "Soundcard", "DX Cluster", "Digimode software",
                                               "Lookups", "Misc", "Online", "Network"}));
    EXPECT_EQ(groups, (std::vector<std::string>{
                          " Log settings ", " Radio control settings ", " Contest settings ",
                          " eQSL settings ", " Soundcard and Datamode settings  ",
                          "DX Cluster settings ", " Fldigi ", " WSJT-X ", " Call Lookup URLs ",
                          " Font ", " Open URLs ", " Character Encoding ", " Propagation ",
                          " Logbook of the World ", " Call-book look-up ", " Network "}));
    EXPECT_EQ(dlg->Caption(), "Settings");
    EXPECT_EQ(dlg->btnOK.ModalRes, ui::ModalResult::Ok);
    EXPECT_EQ(dlg->btnCancel.ModalRes, ui::ModalResult::Cancel);
    EXPECT_FALSE(dlg->cbTxSoundCard.Enabled());
    EXPECT_EQ(dlg->lbTxSoundCard.Caption(), "");
    // A box that can never be used and says nothing is not shown at all.
    EXPECT_FALSE(dlg->cbTxSoundCard.Visible());
    EXPECT_FALSE(dlg->lbTxSoundCard.Visible());
    // PasswordChar is what hides the typed text, so each box that takes a password must have it
    // set.
    EXPECT_TRUE(dlg->edPassword.PasswordChar);
    EXPECT_TRUE(dlg->edEQSLPassword.PasswordChar);
    for (const char* name : {"edLoTWPassword", "edLookupPassword", "edNetPassword"})
        EXPECT_TRUE(static_cast<ui::Edit*>(dlg->FindControl(name))->PasswordChar) << name;
    EXPECT_EQ(dlg->edLocator.MaxLength, 6);
}

TEST_F(SettingsDialog, OpensFromTheKeysAndTheCurrentValues) {
    values.My_Call = "PA3XYZ";
    values.Log_File = "/home/op/tarvo/tarvo.log";
    values.My_Locator = "JO22ab";
    values.Ant_1 = "Dipole";
    values.RadioModel = config::Model::K3;
    values.Real_Reports = true;
    values.eQSL_Call = "PA3XYZ";
    values.eQSL_Password = "secret";
    values.Auto_eQSL = 2;
    values.DX_Cluster_Host = "dx.example.net";
    values.DX_Cluster_Port = "7300";
    values.TX_Charset = 5;
    values.Use_Soundcard = true;
    values.Sound_Device = "/dev/dsp2";
    // These five are read from the store's keys when the dialog opens, while the entries above
    // come from the values structure. A test has to fill the right source or the control shows a
    // default.
    Put("Speed", "19200");
    Put("Com_Port", "/dev/ttyUSB1");
    Put("Comm_Trace", "True");
    Put("Power", "50");
    Put("Web_Browser", "/usr/bin/firefox");

    // With an empty callback nothing is touched, so after the close the controls still hold what
    // the opening put into them.
    ASSERT_FALSE(Run({}, ui::ModalResult::Cancel));
    EXPECT_EQ(dlg->edMyCall.Text(), "PA3XYZ");
    EXPECT_EQ(dlg->edLogFile.Text(), "/home/op/tarvo/tarvo.log");
    EXPECT_EQ(dlg->edBackupFile.Text(), "/home/op/tarvo/tarvo.bak");  // the key's default
    EXPECT_EQ(dlg->edLocator.Text(), "JO22ab");
    EXPECT_EQ(dlg->edPwr.Text(), "50");
    EXPECT_EQ(dlg->edAnt1.Text(), "Dipole");
    EXPECT_TRUE(dlg->cbRpts.Checked());
    // The box follows RadioModel; the Radio name was not set here.
    EXPECT_EQ(dlg->cbRadio.Text(), "Elecraft K3");
    EXPECT_EQ(dlg->cbSpeed.Text(), "19200");
    EXPECT_TRUE(dlg->cbSpeed.Enabled());
    EXPECT_EQ(dlg->cbComPort.Text(), "/dev/ttyUSB1");
    EXPECT_EQ(dlg->cbComPort.Items(), (std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyUSB1"}));
    EXPECT_TRUE(dlg->cbCommTrace.Checked());
    EXPECT_EQ(dlg->edEQSLPassword.Text(), "secret");
    // The number is the position in the box: 2 is Ask. The box is enabled because both the user
    // and the password are filled in.
    EXPECT_EQ(dlg->cbAutoEQSL.Text(), "Ask");
    EXPECT_TRUE(dlg->cbAutoEQSL.Enabled());
    EXPECT_EQ(dlg->cbRxSoundCard.Text(), "/dev/dsp2");
    EXPECT_EQ(dlg->edHost.Text(), "dx.example.net");
    EXPECT_EQ(dlg->edPort.Text(), "7300");
    EXPECT_EQ(dlg->edLookupURL1.Text(), config::defaults::LookupURL1);
    EXPECT_EQ(dlg->edLookupHint2.Text(), config::defaults::LookupHint2);
    EXPECT_EQ(dlg->edWebBrowser.Text(), "/usr/bin/firefox");
    EXPECT_EQ(dlg->cbEncoding.Text(), "CP1252 (US, W. Europe)");
    EXPECT_FALSE(dlg->cbAutoSpot.Visible());
    EXPECT_FALSE(dlg->cbRev204.Visible());
    EXPECT_TRUE(dlg->cbUseK3DSP.Visible());
    EXPECT_EQ(dlg->edEQSLURL->Text(), exchange::kDefaultEqslUrl);
    // No key was set for the port, so the box shows the built-in default.
    EXPECT_EQ(dlg->edRigServerPort->Text(), "4532");
    EXPECT_EQ(ui.ModalForms, (std::vector<std::string>{"frmSettings"}));
}

TEST_F(SettingsDialog, OkStoresEveryKey) {
    values.My_Call = "PA3XYZ";
    values.Log_File = dir.File("tarvo.log");
    values.RadioModel = config::Model::KX3;
    values.Radio = "Elecraft KX3";
    values.Use_Soundcard = true;
    values.CW_Waterfall = true;
    values.CW_Center_Freq = 650;
    values.TX_Charset = 12;
    ASSERT_TRUE(Run([](TfrmSettings& d) {
        d.edLocator.SetText("JO22ab");
        d.edPwr.SetText("100");
        d.edAnt1.SetText("Yagi");
        d.cbComPort.SetText("/dev/ttyUSB0");
        // Item 6 is 115200, as the Speed row below confirms.
        d.cbSpeed.PeerSelect(6);
        d.cbPowerMate.SetChecked(true);
        d.cbCWRev.SetChecked(true);
        d.edEQSLUser.SetText("PA3XYZ");
        d.edEQSLPassword.SetText("pw");
        // SetText does not move the focus, so the exit handler is called by hand. It enables the
        // automatic eQSL box, which needs a user and a password, before the next line picks from
        // it.
        d.edEQSLUserExit();
        d.cbAutoEQSL.PeerSelect(3);
        d.edHost.SetText("dx.example.net");
        d.edPort.SetText("7300");
        d.edUserID.SetText("pa3xyz");
        d.edPassword.SetText("clusterpw");
        d.cbShowInfo.SetChecked(true);
        d.edLookupHint1.SetText("Look up");
        d.edWebBrowser.SetText("/usr/bin/firefox");
        d.edUpdateHost->SetText("prop.example.org");
        d.cbRigServer->SetChecked(true);
        d.cbSCPShow->SetChecked(true);
        d.edCallHistoryFile->SetText("/srv/contest/history.txt");
        d.edBandMapAge->SetText("15");
    }));
    // Value gives (none) for a key that does not exist: an empty antenna box leaves no key, and
    // Rev_2.04 belongs to the K2 alone. Many rows, such as Rig_Server_Port, were not touched by
    // the callback, which shows that OK writes the defaults on display too.
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"My_Call", "PA3XYZ"},
        {"My_Locator", "JO22ab"},
        {"Power", "100"},
        {"Ant_1", "Yagi"},
        {"Ant_2", "(none)"},
        {"Log_File", "(none)"},  // unchanged: not written
        {"Backup_Log", "False"},
        {"Backup_File", dir.File("tarvo.bak")},
        {"Real_Reports", "False"},
        {"Auto_Parse", "False"},
        {"Contest_mode", "False"},
        {"Radio", "Elecraft KX3"},
        {"Rev_2.04", "(none)"},
        {"Com_Port", "/dev/ttyUSB0"},
        {"Speed", "115200"},
        {"Enable_PowerMate", "True"},
        {"CW_Rev", "True"},
        {"Comm_Trace", "False"},
        {"Use_Soundcard", "True"},
        {"CW_Waterfall", "True"},
        {"CW_Center_Freq", "650"},
        {"PSK_Waterfall", "False"},
        {"Sound_Device", "/dev/dsp"},
        {"Use_Fldigi", "False"},
        {"eQSL_Call", "PA3XYZ"},
        {"eQSL_Password", "pw"},
        {"Auto_eQSL", "3"},
        {"DX_Cluster_Host", "dx.example.net"},
        {"DX_Cluster_Port", "7300"},
        {"DX_Cluster_Login", "pa3xyz"},
        {"DX_Cluster_Password", "clusterpw"},
        {"DX_Cluster_ShowInfo", "True"},
        {"LookupURL1", config::defaults::LookupURL1},
        {"LookupHint1", "Look up"},
        {"TX_Charset", "12"},
        {"Web_Browser", "/usr/bin/firefox"},
        {"eQSL_URL", exchange::kDefaultEqslUrl},
        {"Update_Host", "prop.example.org"},
        {"Rig_Server", "True"},
        {"Rig_Server_Port", "4532"},
        {"Rig_Server_Address", "127.0.0.1"},
        {"SCP_Show", "True"},
        {"SCP_File", "/usr/share/hamradio-files/MASTER.SCP"},
        {"Call_History_File", "/srv/contest/history.txt"},
        {"Band_Map_Age", "15"}};
    for (const auto& [key, value] : keys) EXPECT_EQ(Value(key), value) << key;
    EXPECT_TRUE(stored.SCP_Show);
    EXPECT_EQ(stored.Call_History_File, "/srv/contest/history.txt");
    EXPECT_EQ(stored.Band_Map_Age, 15);

    EXPECT_EQ(stored.My_Locator, "JO22ab");
    EXPECT_TRUE(stored.Enable_PowerMate);
    EXPECT_TRUE(stored.CW_Rev);
    EXPECT_TRUE(stored.ComPortSet);
    EXPECT_EQ(stored.Auto_eQSL, 3);
    EXPECT_EQ(stored.DX_Cluster_Password, "clusterpw");
    // The settings handed on by OK and those the dialog keeps must not differ in any field,
    // including those not listed above.
    EXPECT_EQ(stored, dlg->Current());
}

TEST_F(SettingsDialog, ACallTypedInLowerCaseAppearsInCapitals) {
    ASSERT_TRUE(Run([](TfrmSettings& d) {
        // Emptied first, so that the typed characters are the whole text.
        d.edMyCall.SetText("");
        // TypeText goes through the box's key handling, where each letter is turned into a
        // capital. SetText passes that by, so the second call stays in lower case until OK.
        ui::TypeText(d.edMyCall, "pa3xyz/p");
        EXPECT_EQ(d.edMyCall.Text(), "PA3XYZ/P");
        // Pasted text is not typed; OK still stores the call in capitals.
        d.edMyCall.SetText("on4abc");
    }));
    EXPECT_EQ(Value("My_Call"), "ON4ABC");
    EXPECT_EQ(stored.My_Call, "ON4ABC");
}

TEST_F(SettingsDialog, TheK2HasAFixedSpeedAndTheK3KeepsWhatTheBoxHolds) {
    values.RadioModel = config::Model::K3;
    Put("Speed", "19200");
    ASSERT_TRUE(Run([](TfrmSettings& d) {
        // The items are K2, K3 and KX3 in that order, so 0 picks the K2. Choosing it replaces the
        // 19200 from the key with 4800 and locks the box.
        d.cbRadio.PeerSelect(0);
        EXPECT_EQ(d.cbSpeed.Text(), "4800");
        EXPECT_FALSE(d.cbSpeed.Enabled());
        EXPECT_TRUE(d.cbRev204.Visible());
        EXPECT_FALSE(d.cbUseK3DSP.Visible());
        d.cbRadio.PeerSelect(1);
        EXPECT_EQ(d.cbSpeed.Text(), "4800");  // enabled again, the value left alone
        EXPECT_TRUE(d.cbSpeed.Enabled());
        EXPECT_FALSE(d.cbRev204.Visible());
        EXPECT_TRUE(d.cbUseK3DSP.Visible());
        d.cbRadio.PeerSelect(0);
        d.cbRev204.SetChecked(true);
    }));
    EXPECT_EQ(Value("Radio"), "Elecraft K2");
    EXPECT_EQ(Value("Speed"), "4800");
    EXPECT_EQ(Value("Rev_2.04"), "True");
    EXPECT_EQ(stored.RadioModel, config::Model::K2);

    // Opening with the K2 shows 4800 whatever the key holds; the K3 stores
    // Rev_2.04 never.
    values = stored;
    // Removed so that (none) after the next OK proves that the key was not written for the KX3.
    store.ConfigDeletePath(config::kSettingsSection, "Rev_2.04");
    ASSERT_TRUE(Run([](TfrmSettings& d) {
        EXPECT_EQ(d.cbSpeed.Text(), "4800");
        EXPECT_FALSE(d.cbSpeed.Enabled());
        d.cbRadio.PeerSelect(2);
    }));
    EXPECT_EQ(Value("Rev_2.04"), "(none)");
    EXPECT_EQ(stored.Radio, "Elecraft KX3");
}

TEST_F(SettingsDialog, WithoutTheSoundCardBothWaterfallsAreOffAndStoredOff) {
    values.Use_Soundcard = true;
    values.CW_Waterfall = true;
    values.PSK_Waterfall = true;
    values.RadioModel = config::Model::K3;
    ASSERT_TRUE(Run([](TfrmSettings& d) {
        EXPECT_TRUE(d.cbCWWaterfall.Checked());
        EXPECT_TRUE(d.cbPSKWaterfall.Enabled());
        EXPECT_TRUE(d.cbCWCenterFreq.Enabled());
        // The box was checked at opening, so this click clears it and runs the handler that
        // switches off everything depending on the sound card.
        d.cbUseSoundcard.Click();
        for (ui::CheckBox* cb : {&d.cbCWWaterfall, &d.cbPSKWaterfall}) {
            // Disabling alone would not do: OK stores the checked state, and a waterfall left
            // checked would be stored as on without a sound card.
            EXPECT_FALSE(cb->Checked()) << cb->Name();
            EXPECT_FALSE(cb->Enabled()) << cb->Name();
        }
        for (ui::Control* c : std::initializer_list<ui::Control*>{
                 &d.cbRxSoundCard, &d.lbRxSoundCard, &d.cbCWCenterFreq, &d.lbHz})
            EXPECT_FALSE(c->Enabled()) << c->Name();
    }));
    EXPECT_EQ(Value("Use_Soundcard"), "False");
    EXPECT_EQ(Value("CW_Waterfall"), "False");
    EXPECT_EQ(Value("PSK_Waterfall"), "False");
    EXPECT_FALSE(stored.CW_Waterfall || stored.PSK_Waterfall);
}

TEST_F(SettingsDialog, ACentreFrequencyIsPickedWhenTheCWWaterfallComesOn) {
    values.Use_Soundcard = true;
    values.CW_Center_Freq = 555;  // not in the list: the box starts empty
    ASSERT_TRUE(Run([](TfrmSettings& d) {
        // The box is usable only while the CW waterfall is on.
        EXPECT_FALSE(d.cbCWCenterFreq.Enabled());
        EXPECT_EQ(d.cbCWCenterFreq.Text(), "");
        d.cbCWWaterfall.Click();
        EXPECT_TRUE(d.cbCWCenterFreq.Enabled());
        // The empty box gets 800 when the waterfall comes on, so that OK has a number to store in
        // place of the 555 that is not offered.
        EXPECT_EQ(d.cbCWCenterFreq.Text(), "800");
    }));
    EXPECT_EQ(Value("CW_Center_Freq"), "800");
    EXPECT_EQ(stored.CW_Center_Freq, 800);
}

TEST_F(SettingsDialog, ThePskWaterfallAndFldigiExcludeEachOther) {
    values.Use_Soundcard = true;
    values.RadioModel = config::Model::K3;
    Put("Use_Fldigi", "True");
    ASSERT_FALSE(Run(
        [](TfrmSettings& d) {
            EXPECT_TRUE(d.cbUseFldigi.Checked());
            EXPECT_TRUE(d.edFldigiPath.Enabled());
            // Each of the two boxes clears the other when it is switched on. The Fldigi path and
            // its browse button follow the Fldigi box, even when it was changed by the waterfall's
            // handler and not by the operator.
            d.cbPSKWaterfall.Click();
            EXPECT_TRUE(d.cbPSKWaterfall.Checked());
            EXPECT_FALSE(d.cbUseFldigi.Checked());
            EXPECT_FALSE(d.edFldigiPath.Enabled());
            EXPECT_FALSE(d.btnBrwseFldigi.Enabled());
            // The same in the other direction, so at no point are both checked.
            d.cbUseFldigi.Click();
            EXPECT_TRUE(d.cbUseFldigi.Checked());
            EXPECT_FALSE(d.cbPSKWaterfall.Checked());
            EXPECT_TRUE(d.edFldigiPath.Enabled());
        },
        ui::ModalResult::Cancel));
}

TEST_F(SettingsDialog, ThePskWaterfallIsOfferedForTheK3Only) {
    // The waterfall also needs the sound card. With that on for every pass, the radio model is the
    // only thing that can change the result.
    values.Use_Soundcard = true;
    for (config::Model model :
         {config::Model::None, config::Model::K2, config::Model::K3, config::Model::KX3}) {
        values.RadioModel = model;
        Run({}, ui::ModalResult::Cancel);
        // Even the KX3, which the program otherwise treats much like the K3, does not get it.
        EXPECT_EQ(dlg->cbPSKWaterfall.Enabled(), model == config::Model::K3)
            << static_cast<int>(model);
    }
}

TEST_F(SettingsDialog, ContestModeOffRemovesTheStartKeysAndLeavesTheOthers) {
    values.Contest_mode = true;
    // The start date, the start time and the duplicate rule are read from keys, so they are put
    // into the store and not into values.
    Put("Contest_start_date", "2026-11-28");
    Put("Contest_start_time", "00:00");
    Put("Duplicate_check", "2");
    ASSERT_TRUE(Run([](TfrmSettings& d) {
        EXPECT_EQ(d.edContestStartDate.Text(), "2026-11-28");
        EXPECT_TRUE(d.rgDuplicates.Enabled());
        // Contest mode was on at opening, so this click turns it off and disables all that belongs
        // to it.
        d.cbContest.Click();
        for (ui::Control* c : std::initializer_list<ui::Control*>{
                 &d.lbContestStart, &d.edContestStartDate, &d.edContestStartTime, &d.rgDuplicates,
                 &d.cgAlerts, &d.cbIncExch})
            EXPECT_FALSE(c->Enabled()) << c->Name();
        d.rgDuplicates.SetItemIndex(1);  // not stored outside contest mode
    }));
    // The start keys are removed, not written empty. Duplicate_check stays at 2 although the group
    // was moved to 1, because the contest options are written only while the mode is on.
    EXPECT_FALSE(HasKey("Contest_start_date"));
    EXPECT_FALSE(HasKey("Contest_start_time"));
    EXPECT_EQ(Value("Duplicate_check"), "2");
    EXPECT_EQ(Value("Contest_mode"), "False");
    EXPECT_FALSE(stored.Contest_mode);
}

TEST_F(SettingsDialog, ContestModeOnWithAnEmptyDateTakesTheUtcMoment) {
    ASSERT_TRUE(Run([](TfrmSettings& d) {
        EXPECT_EQ(d.edContestStartDate.Text(), "");
        EXPECT_FALSE(d.edContestStartDate.Enabled());
        d.cbContest.Click();
        // The fixture's clock stands still, so the date and time filled in are fixed and can be
        // compared exactly.
        EXPECT_EQ(d.edContestStartDate.Text(), "2026-12-21");
        EXPECT_EQ(d.edContestStartTime.Text(), "05:07");
        d.rgDuplicates.SetItemIndex(1);
        d.cbIncExch.SetChecked(false);
        // The place in cbAlert is the number in the key's name: entry 2 is stored as Alert_2.
        d.cbAlert[2]->SetChecked(true);
    }));
    EXPECT_EQ(Value("Contest_start_date"), "2026-12-21");
    EXPECT_EQ(Value("Contest_start_time"), "05:07");
    EXPECT_EQ(Value("Duplicate_check"), "1");
    EXPECT_EQ(Value("Increment_exchange"), "False");
    EXPECT_EQ(Value("Alert_0"), "False");
    EXPECT_EQ(Value("Alert_2"), "True");
    EXPECT_TRUE(stored.Contest_mode);
    // ContestStart joins date and time without separators and adds 00 seconds: 2026-12-21 and
    // 05:07 become 20261221050700.
    EXPECT_EQ(stored.ContestStart, "20261221050700");
    EXPECT_EQ(stored.Duplicate_check, 1);
    EXPECT_TRUE(stored.Alert_2);

    // A date already there is kept when the mode is checked.
    values = config::Settings{};
    ASSERT_TRUE(Run([](TfrmSettings& d) {
        d.edContestStartDate.SetText("2027-01-01");
        d.cbContest.Click();
        // Only the date decides. As one is present, the time is left empty as well and is not
        // filled from the clock.
        EXPECT_EQ(d.edContestStartDate.Text(), "2027-01-01");
        EXPECT_EQ(d.edContestStartTime.Text(), "");
    }));
}

// A warning is shown on leaving the box, but the text is neither changed nor refused. The cases
// cover too short a locator, a wrong separator, month 13 and hour 25; an empty locator or time
// passes, and the case of a locator's letters does not matter.
TEST_F(SettingsDialog, LeavingABoxWarnsOfABadTextButStoresIt) {
    struct Case {
        // Pointers to members let one loop work on different boxes of whichever dialog object Run
        // passes in.
        ui::Edit TfrmSettings::*box;
        std::string text;
        std::string warning;  // empty: none
    };
    const Case cases[] = {
        {&TfrmSettings::edLocator, "JO2", "Invalid locator"},
        {&TfrmSettings::edLocator, "", ""},
        {&TfrmSettings::edLocator, "jo22AB", ""},
        {&TfrmSettings::edContestStartDate, "2026/12/21", "Invalid date format"},
        {&TfrmSettings::edContestStartDate, "2026-13-01", "Invalid date format"},
        {&TfrmSettings::edContestStartDate, "2026-12-21", ""},
        {&TfrmSettings::edContestStartTime, "25:00", "Invalid time format"},
        {&TfrmSettings::edContestStartTime, "", ""},
        {&TfrmSettings::edContestStartTime, "23:59", ""},
    };
    // The date and time boxes are disabled and their keys removed outside contest mode, so it has
    // to be on for the text to be stored.
    values.Contest_mode = true;
    for (const Case& c : cases) {
        // The messages of the pass before would otherwise be counted again.
        ui.Messages.clear();
        ASSERT_TRUE(Run([&](TfrmSettings& d) {
            ui::Edit& box = d.*c.box;
            box.SetText(c.text);
            // Setting the text checks nothing; the check runs when the box loses the focus.
            Leave(box);
            EXPECT_EQ(box.Text(), c.text);
        }));
        SCOPED_TRACE(c.text);
        if (c.warning.empty()) {
            EXPECT_TRUE(ui.Messages.empty()) << ui.LastMessage();
        } else {
            ASSERT_EQ(ui.Messages.size(), 1u);
            EXPECT_EQ(ui.Messages[0].Text, c.warning);
            EXPECT_EQ(ui.Messages[0].Caption, "Tarvo");
            EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Warning);
        }
        const std::string key = c.box == &TfrmSettings::edLocator            ? "My_Locator"
                                : c.box == &TfrmSettings::edContestStartDate ? "Contest_start_date"
                                                                             : "Contest_start_time";
        // The default is the empty string here, so an emptied box matches whether its key is
        // absent or holds nothing.
        EXPECT_EQ(store.ConfigGetString(config::kSettingsSection, key, ""), c.text);
    }
}

TEST_F(SettingsDialog, TheEncodingBoxMapsToTheTransmitCodePage) {
    struct Case {
        // Code pages count from 1 and the items of the box from 0. A stored 1 shows the first
        // item, and picking item 12, the last of 13, stores 13. With 0 nothing is selected, and 0
        // is stored again.
        int stored;
        int pick;  // -1: leave the box alone
        std::string shown;
        int expect;
    };
    const Case cases[] = {
        {12, 12, "ISO-8859-1 (European)", 13},  // picks KOI8, the last item
        {0, -1, "", 0},
        {1, -1, "CP866 (Cyrillic)", 1},
        {13, -1, "KOI8 (Cyrillic)", 13},
    };
    for (const Case& c : cases) {
        values.TX_Charset = c.stored;
        ASSERT_TRUE(Run([&](TfrmSettings& d) {
            EXPECT_EQ(d.cbEncoding.Text(), c.shown) << c.stored;
            EXPECT_EQ(d.cbEncoding.Count(), 13);
            if (c.pick >= 0) d.cbEncoding.PeerSelect(c.pick);
        }));
        EXPECT_EQ(Value("TX_Charset"), std::to_string(c.expect)) << c.stored;
        EXPECT_EQ(stored.TX_Charset, c.expect);
    }
}

TEST_F(SettingsDialog, TheFldigiLinkIsStoredOnOnlyWithAProgramThatExists) {
    // The test needs a program file that exists; it is never started.
    dir.Write("fldigi", "#!/bin/sh\n");
    // An existing program has its path stored whether the box is checked or not. If the file is
    // missing or the path empty, the old path stays in its key and the link is stored as off,
    // although the box was checked.
    struct Case {
        std::string path;
        bool box;
        std::string fldigiKey;  // what the key holds after OK
        bool useFldigi;
    };
    const std::string exe = dir.File("fldigi");
    const Case cases[] = {
        {exe, true, exe, true},
        {exe, false, exe, false},
        {dir.File("missing"), true, "/old/fldigi", false},
        {"", true, "/old/fldigi", false},
        // Arguments after the program, as the start button reads them.
        {exe + " --wfall-only", true, exe + " --wfall-only", true},
        // The program file of a path holding ".EXE" ends there.
        {dir.File("fldigi.exe --wfall-only"), true, "/old/fldigi", false},
    };
    for (const Case& c : cases) {
        // Both keys are set again for each case, so that a value left alone by OK can be told from
        // one it wrote.
        Put("Fldigi", "/old/fldigi");
        Put("Use_Fldigi", "True");
        ASSERT_TRUE(Run([&](TfrmSettings& d) {
            d.edFldigiPath.SetText(c.path);
            d.cbUseFldigi.SetChecked(c.box);
        }));
        EXPECT_EQ(Value("Fldigi"), c.fldigiKey) << c.path;
        EXPECT_EQ(Value("Use_Fldigi"), c.useFldigi ? "True" : "False") << c.path;
        EXPECT_EQ(stored.Use_Fldigi, c.useFldigi);
        // The operator gets no message when the link is refused.
        EXPECT_TRUE(ui.Messages.empty());  // silently
    }
    // The name before the argument ends at .EXE, so this file must exist for the path below to be
    // accepted. The key keeps the whole text, argument included.
    dir.Write("fldigi.EXE", "");
    ASSERT_TRUE(Run([&](TfrmSettings& d) {
        d.edFldigiPath.SetText(dir.File("fldigi.EXE --wfall-only"));
        d.cbUseFldigi.SetChecked(true);
    }));
    EXPECT_EQ(Value("Fldigi"), dir.File("fldigi.EXE --wfall-only"));
    EXPECT_EQ(Value("Use_Fldigi"), "True");
}

TEST_F(SettingsDialog, AutoEqslNeedsBothTheUserAndThePassword) {
    values.Auto_eQSL = 1;
    values.eQSL_Call = "PA3XYZ";
    ASSERT_TRUE(Run([](TfrmSettings& d) {
        // Locked despite the stored 1, because the password is still missing.
        EXPECT_FALSE(d.cbAutoEQSL.Enabled());
        d.edEQSLPassword.SetText("pw");
        // Moving the focus into the password box and out again runs its exit handler, which
        // decides anew whether both fields are filled. SetText alone would leave the automatic box
        // locked.
        d.SetActiveControl(&d.edEQSLPassword);
        d.SetActiveControl(&d.edEQSLUser);
        EXPECT_TRUE(d.cbAutoEQSL.Enabled());
        d.edEQSLUser.SetText("");
        // Leaving the emptied user box locks the automatic box again.
        d.SetActiveControl(&d.btnOK);
        EXPECT_FALSE(d.cbAutoEQSL.Enabled());
    }));
    EXPECT_EQ(Value("Auto_eQSL"), "0");  // no user: never automatic
    EXPECT_EQ(Value("eQSL_Call"), "(none)");
    EXPECT_EQ(stored.Auto_eQSL, 0);
}

TEST_F(SettingsDialog, CancelStoresNothingButAChosenFont) {
    values.My_Call = "PA3XYZ";
    Put("Power", "10");
    // The whole store as text, so that any key written by Cancel would show, not only those named
    // here.
    const std::string before = store.Text();
    // Queued for the font dialog, which takes one answer for each time it opens.
    ui.FontAnswers.push_back(ui::Font{"DejaVu Sans", 11});
    bool raised = false;
    dlg->OnOwnPositionChanged.Subscribe(
        [&](const std::string&, const std::string&) { raised = true; });
    dlg->OnFontChanged.Subscribe([&](const ui::Font&) { raised = true; });
    ASSERT_FALSE(Run(
        [](TfrmSettings& d) {
            d.edMyCall.SetText("ON4ABC");
            d.cbContest.Click();
            d.edPwr.SetText("100");
            d.btnFont.Click();
            EXPECT_EQ(d.GetFont().Name, "DejaVu Sans");  // the preview
            EXPECT_EQ(d.edMyCall.GetFont().Name, "DejaVu Sans");
        },
        ui::ModalResult::Cancel));
    EXPECT_EQ(store.ConfigGetAttribute(config::kSettingsSection, "Font", "Name", ""),
              "DejaVu Sans");
    EXPECT_EQ(store.ConfigGetAttribute(config::kSettingsSection, "Font", "Size", ""), "11");
    // The font is written as soon as it is chosen and so outlives Cancel. With its entry taken
    // out, the rest of the store must equal the copy made before.
    store.ConfigDeletePath(config::kSettingsSection, "Font");
    EXPECT_EQ(store.Text(), before);
    // Even the font is not announced: it is in the store, but the handlers hear of it only with
    // OK.
    EXPECT_FALSE(raised);
    EXPECT_EQ(dlg->Current().My_Call, "PA3XYZ");
}

TEST_F(SettingsDialog, FontButtonsWriteAtOnceAndOkHandsTheFontOn) {
    std::vector<ui::Font> handed;
    dlg->OnFontChanged.Subscribe([&](const ui::Font& f) { handed.push_back(f); });
    // An empty answer stands for a cancelled font dialog; it must leave no key and announce
    // nothing, even though the settings dialog itself ends with OK.
    ui.FontAnswers.push_back(std::nullopt);  // the font dialog cancelled
    ASSERT_TRUE(Run([](TfrmSettings& d) { d.btnFont.Click(); }));
    EXPECT_FALSE(HasKey("Font"));
    EXPECT_TRUE(handed.empty());

    ui.FontAnswers.push_back(ui::Font{"DejaVu Serif", 12});
    ASSERT_TRUE(Run([](TfrmSettings& d) { d.btnFont.Click(); }));
    EXPECT_EQ(store.ConfigGetAttribute(config::kSettingsSection, "Font", "Name", ""),
              "DejaVu Serif");
    EXPECT_EQ(store.ConfigGetAttribute(config::kSettingsSection, "Font", "Size", ""), "12");
    // Only one font so far: the cancelled choice was not handed on.
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].Name, "DejaVu Serif");

    ASSERT_TRUE(Run([](TfrmSettings& d) {
        // Going back to the default removes the key and hands on a default Font, so the other
        // windows change back as well.
        d.btnFontDefault.Click();
        EXPECT_EQ(d.GetFont(), ui::Font{});
    }));
    EXPECT_FALSE(HasKey("Font"));
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[1], ui::Font{});

    // The mark is cleared at every opening.
    ASSERT_TRUE(Run());
    EXPECT_EQ(handed.size(), 2u);
}

TEST_F(SettingsDialog, OkRaisesItsEventsInOrderWithTheNewValues) {
    // The file must exist: OK announces a log to load only when it is there, and the expected list
    // contains that event.
    dir.Write("other.log", "");
    values.Log_File = dir.File("tarvo.log");
    std::vector<std::string> events;
    dlg->OnOwnPositionChanged.Subscribe([&](const std::string& call, const std::string& loc) {
        events.push_back("position " + call + " " + loc);
    });
    dlg->OnLoadLog.Subscribe([&](const std::string& f) { events.push_back("log " + f); });
    dlg->OnContestModeChanged.Subscribe(
        [&](bool on) { events.push_back(on ? "contest on" : "contest off"); });
    dlg->OnRadioChanged.Subscribe([&](config::Model m, const std::string& n) {
        events.push_back("radio " + std::to_string(static_cast<int>(m)) + " " + n);
    });
    dlg->OnComPortChanged.Subscribe(
        [&](bool set) { events.push_back(set ? "port set" : "port empty"); });
    dlg->OnLookupHintsChanged.Subscribe([&](const std::string& a, const std::string& b) {
        events.push_back("hints " + a + "|" + b);
    });
    dlg->OnSettingsChanged.Subscribe(
        [&](const config::Settings&, const config::ChangedKeys&) { events.push_back("changed"); });
    ASSERT_TRUE(Run([&](TfrmSettings& d) {
        d.edMyCall.SetText("pa3xyz");
        d.edLocator.SetText("JO22");
        d.edLogFile.SetText(dir.File("other.log"));
        d.cbRadio.PeerSelect(1);
        d.cbComPort.SetText("/dev/ttyUSB0");
    }));
    // The order is part of what handlers may rely on, with the general change event last. The
    // contest and hint events come although the callback touched neither, so a handler cannot take
    // them as a sign of a change. The call arrives already in capitals.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "position PA3XYZ JO22", "log " + dir.File("other.log"), "contest off",
                          "radio 1 Elecraft K3", "port set",
                          "hints Lookup call at HamCall.net|Lookup call at QRZ.com", "changed"}));
    EXPECT_EQ(Value("Log_File"), dir.File("other.log"));
}

TEST_F(SettingsDialog, ALogFileThatDoesNotExistIsStoredButNotLoaded) {
    values.Log_File = dir.File("tarvo.log");
    int loads = 0;
    dlg->OnLoadLog.Subscribe([&](const std::string&) { ++loads; });
    // The file is never created. The name is stored all the same, but no handler is told to load
    // it.
    ASSERT_TRUE(Run([&](TfrmSettings& d) { d.edLogFile.SetText(dir.File("new.log")); }));
    EXPECT_EQ(Value("Log_File"), dir.File("new.log"));
    EXPECT_EQ(stored.Log_File, dir.File("new.log"));
    EXPECT_EQ(loads, 0);
}

TEST_F(SettingsDialog, TheBrowseButtonsStartFromTheirBoxAndPutTheChoiceBack) {
    struct Case {
        ui::Button TfrmSettings::*button;
        ui::Edit TfrmSettings::*box;
        // Selects whether the save or the open dialog is expected, and with it the queue from
        // which the answers are taken.
        bool save;
        std::string title, defaultExt, initialDir, startName;
    };
    const std::string filter = "Log files (*.log)|*.log|All files (*.*)|*.*";
    const Case cases[] = {
        {&TfrmSettings::btnBrwse, &TfrmSettings::edLogFile, true, "Save log file as", ".log", "",
         "/log/a.log"},
        {&TfrmSettings::btnBrwse1, &TfrmSettings::edBackupFile, true, "Backup log file as", ".log",
         "", "/log/a.log"},
        {&TfrmSettings::btnBrwse2, &TfrmSettings::edWebBrowser, false, "Locate web browser", "",
         "/", "/log/a.log"},
        {&TfrmSettings::btnBrwseFldigi, &TfrmSettings::edFldigiPath, false, "Locate Fldigi", "", "",
         "fldigi"},
    };
    for (const Case& c : cases) {
        ui.FileDialogs.clear();
        (c.save ? ui.SaveAnswers : ui.OpenAnswers).push_back("/chosen/file");
        (c.save ? ui.SaveAnswers : ui.OpenAnswers).push_back(std::nullopt);
        Run(
            [&](TfrmSettings& d) {
                d.cbBackupLog.SetChecked(true);
                // The Fldigi browse button is disabled while this box is off, so it must be
                // checked before the button is clicked.
                d.cbUseFldigi.SetChecked(true);
                (d.*c.box).SetText("/log/a.log");
                (d.*c.button).Click();
                EXPECT_EQ((d.*c.box).Text(), "/chosen/file") << c.title;
                (d.*c.button).Click();  // cancelled: the box keeps its text
                EXPECT_EQ((d.*c.box).Text(), "/chosen/file") << c.title;
            },
            ui::ModalResult::Cancel);
        ASSERT_EQ(ui.FileDialogs.size(), 2u) << c.title;
        // Only the dialog of the first click is examined. Most start from the name in their box,
        // while Fldigi's starts from the plain name fldigi. Filters go with a default extension,
        // so the two program dialogs have none.
        const ui::FileDialog& fd = ui.FileDialogs[0];
        EXPECT_EQ(fd.Title, c.title);
        EXPECT_EQ(fd.DefaultExt, c.defaultExt);
        EXPECT_EQ(fd.InitialDir, c.initialDir);
        EXPECT_EQ(fd.FileName, c.startName);
        EXPECT_EQ(fd.Filter, c.defaultExt.empty() ? "" : filter);
    }
}

TEST_F(SettingsDialog, TheClusterChooserFillsHostAndPort) {
    EXPECT_FALSE(dlg->btnDXBrwse.Enabled());  // no cluster list
    // Written before the next opening, because the button is enabled only when there is a cluster
    // list to choose from.
    dir.Write("dxclusters.dat", "\"Example node\",\"dx.example.net\",\"7300\"\n");
    const std::vector<std::optional<settings::ClusterNode>> answers = {
        settings::ClusterNode{"dx.example.net", "7300"}, std::nullopt,
        settings::ClusterNode{"nodeonly.example", std::nullopt}};
    // Each click on the button takes the next answer. at would throw if the dialog asked more
    // often than planned.
    size_t next = 0;
    dlg->OnChooseCluster = [&] { return answers.at(next++); };
    ASSERT_TRUE(Run([](TfrmSettings& d) {
        EXPECT_TRUE(d.btnDXBrwse.Enabled());
        d.btnDXBrwse.Click();
        EXPECT_EQ(d.edHost.Text(), "dx.example.net");
        EXPECT_EQ(d.edPort.Text(), "7300");
        d.btnDXBrwse.Click();  // cancelled
        EXPECT_EQ(d.edHost.Text(), "dx.example.net");
        d.btnDXBrwse.Click();
        EXPECT_EQ(d.edHost.Text(), "nodeonly.example");
        // The third node has no port, so the host is replaced while the port of the first choice
        // stays.
        EXPECT_EQ(d.edPort.Text(), "7300");
    }));
    EXPECT_EQ(Value("DX_Cluster_Host"), "nodeonly.example");
}

TEST_F(SettingsDialog, TheLookupDefaultButtonsRestoreTheBuiltInAddresses) {
    Put("LookupURL1", "https://example.org/?call=");
    Put("LookupHint1", "Example");
    Put("LookupURL2", "https://example.com/");
    ASSERT_TRUE(Run([](TfrmSettings& d) {
        // Each button restores the address and the hint of its own pair only, so the second
        // address must still be the one set above.
        d.btnDefault1.Click();
        EXPECT_EQ(d.edLookupURL2.Text(), "https://example.com/");
    }));
    EXPECT_EQ(Value("LookupURL1"), config::defaults::LookupURL1);
    EXPECT_EQ(Value("LookupHint1"), config::defaults::LookupHint1);
    EXPECT_EQ(Value("LookupURL2"), "https://example.com/");
    // Now the second button, after which the key holds the built-in address again.
    ASSERT_TRUE(Run([](TfrmSettings& d) { d.btnDefault2.Click(); }));
    EXPECT_EQ(Value("LookupURL2"), config::defaults::LookupURL2);
}

TEST_F(SettingsDialog, EveryOpeningReloadsTheControls) {
    values.My_Call = "PA3XYZ";
    // The cancelled text is still in the control when the dialog closes, so the next opening has
    // to load the call from values again.
    ASSERT_FALSE(Run([](TfrmSettings& d) { d.edMyCall.SetText("JUNK"); }, ui::ModalResult::Cancel));
    ASSERT_FALSE(Run([](TfrmSettings& d) { EXPECT_EQ(d.edMyCall.Text(), "PA3XYZ"); },
                     ui::ModalResult::Cancel));
    // A sound device that is not in the list shows the first entry; sound
    // server inputs are offered after the four devices.
    values.Sound_Device = "/dev/nothing";
    // Stands in for the search for sound server inputs, so the list does not depend on the machine
    // running the test.
    dlg->ListSoundInputs = [] { return std::vector<std::string>{"pulse", "pulse:monitor"}; };
    ASSERT_FALSE(Run(
        [](TfrmSettings& d) {
            EXPECT_EQ(d.cbRxSoundCard.Text(), "/dev/dsp");
            EXPECT_EQ(d.cbRxSoundCard.Items(),
                      (std::vector<std::string>{"/dev/dsp", "/dev/dsp1", "/dev/dsp2", "/dev/dsp3",
                                                "pulse", "pulse:monitor"}));
        },
        ui::ModalResult::Cancel));
}

}  // namespace
