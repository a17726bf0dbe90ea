#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

#include "settings/settings_form.h"
#include "support/app_fixture.h"
#include "terminal/macros.h"

namespace {

using test_support::AppFixture;

class MainWindow : public AppFixture {};

TEST_F(MainWindow, FirstRunCreatesTheDataFolderAndWritesTheConfigurationAtTheEnd) {
    Start();
    ASSERT_TRUE(created);
    EXPECT_EQ(app->DataFolder, home.Folder() + "tarvo/");
    EXPECT_TRUE(platform::DirectoryExists(home.File("tarvo")));
    EXPECT_FALSE(platform::FileExists(home.File("tarvo/tarvo.conf")));  // only at termination
    EXPECT_EQ(main().Caption(), "Tarvo - not connected");
    EXPECT_EQ(main().lbFreq.Caption(), "--.---");
    EXPECT_EQ(main().lbFreq2.Caption(), "---");
    EXPECT_FALSE(main().btnConnect.Visible());  // no Com_Port yet

    EXPECT_TRUE(main().Close());
    app->Shutdown();
    const std::string conf = home.Read("tarvo/tarvo.conf");
    EXPECT_NE(conf.find("<WindowPos"), std::string::npos) << conf;
    EXPECT_NE(conf.find("<FormState Value=\"2\""), std::string::npos) << conf;
    struct stat st {};
    ASSERT_EQ(::stat(home.File("tarvo/tarvo.conf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(MainWindow, ABrokenConfigurationFileStopsTheProgramAndIsLeftAsItWas) {
    const std::string path = home.Folder() + "tarvo/tarvo.conf";
    struct Case {
        std::string text;
        std::string reason;  // on the message's second line
    };
    const Case cases[] = {
        {"", ""},
        {"this is not xml", ""},
        {"<?xml version=\"1.0\"?><OTHER/>", "wrong root element"},
        {"<folder>", std::strerror(EISDIR)},  // a folder in the file's place
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui.Messages.clear();
        app.reset();
        std::filesystem::remove_all(home.File("tarvo"));
        std::filesystem::create_directories(home.File("tarvo"));
        if (c.text == "<folder>") std::filesystem::create_directory(path);
        else std::ofstream(path, std::ios::trunc) << c.text;
        Start();
        EXPECT_FALSE(created);
        EXPECT_EQ(app->ExitCode(), 0);
        ASSERT_FALSE(ui.Messages.empty());
        const std::string& text = ui.Messages.back().Text;
        const std::size_t nl = text.find('\n');
        ASSERT_NE(nl, std::string::npos) << text;
        EXPECT_EQ(text.substr(0, nl), "Unable to open configuration file " + path);
        EXPECT_GT(text.size(), nl + 1) << "a reason follows";
        EXPECT_NE(text.find(c.reason, nl + 1), std::string::npos) << text;
        EXPECT_EQ(ui.Messages.back().Type, ui::MsgType::Error);
        app->Shutdown();
        if (c.text != "<folder>") {
            EXPECT_EQ(home.Read("tarvo/tarvo.conf"), c.text);
        }
    }
}

TEST_F(MainWindow, AConfigurationThatCannotBeSavedAtTheEndIsReported) {
    Start();
    ASSERT_TRUE(created);
    EXPECT_TRUE(main().Close());
    // The data folder went away and a file took its name: no temporary file can be made.
    std::filesystem::remove_all(home.File("tarvo"));
    home.Write("tarvo", "not a folder");
    ui.Messages.clear();
    app->Shutdown();
    ASSERT_EQ(ui.Messages.size(), 1u);
    const std::string& text = ui.Messages[0].Text;
    EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Error);
    EXPECT_NE(text.find(home.Folder() + "tarvo/tarvo.conf"), std::string::npos) << text;
    EXPECT_NE(text.find(std::strerror(ENOTDIR)), std::string::npos) << text;
}

TEST_F(MainWindow, ADataFolderThatCannotBeMadeStopsTheProgram) {
    home.Write("tarvo", "a file where the folder should be");
    Start();
    EXPECT_FALSE(created);
    EXPECT_EQ(app->ExitCode(), 0);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].Text, "Unable to create data folder in " + home.Folder() + "tarvo/");
    EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Error);
    EXPECT_EQ(ui.Messages[0].Caption, "Tarvo");
    app->Shutdown();
    EXPECT_EQ(home.Read("tarvo"), "a file where the folder should be");
}

TEST_F(MainWindow, AConfigurationBesideTheProgramMakesItPortable) {
    programDir.Write("contest.conf", "<?xml version=\"1.0\"?><CONFIG/>");
    Start({}, {"--simulate", "contest"});
    ASSERT_TRUE(created);
    EXPECT_EQ(app->DataFolder, programDir.Folder());
    EXPECT_EQ(app->ShortcutsFileName, programDir.Folder() + "contest.shortcuts");
}

TEST_F(MainWindow, AFreshStartShowsAnIdleWindowWithOnlyWhatCanBeUsed) {
    Start();
    TfrmMain& f = main();
    EXPECT_EQ(f.Caption(), "Tarvo - not connected");
    EXPECT_EQ(f.lbMode.Caption(), "---");
    EXPECT_FALSE(f.btnConnect.Visible());  // no port to connect to
    EXPECT_FALSE(f.btnSaveMacros.Enabled());
    EXPECT_FALSE(f.edExchs.Enabled());
    EXPECT_FALSE(f.edExchr.Enabled());
    EXPECT_EQ(f.txLookup.Hint(), "Lookup call at HamCall.net");
    EXPECT_EQ(f.txLookup2.Hint(), "Lookup call at QRZ.com");
    EXPECT_EQ(f.btnProp.Hint(), "Propagation updates not enabled");
    for (ui::Control* hidden : std::initializer_list<ui::Control*>{
             &f.txLookup, &f.txLookup2, &f.imgSpot, &f.WaterfallPanel, &f.btnSpot, &f.cbRxUpperCase,
             &f.cbPSK31AFC, &f.cbTXLock, &f.cbCWUpperCase, &f.btnCWSkimmer, &f.btnMRP40,
             &f.btnPSKBrowser, &f.GroupBox8})
        EXPECT_FALSE(hidden->Visible()) << hidden->Name();
}

TEST_F(MainWindow, TheFirstStartOpensTheSettingsOnTheirFirstPageBeforeAnythingElse) {
    // Cancel: the built-in values stay.
    int page = -1;
    std::size_t messagesBefore = 99;
    ui.OnShowModal = [&](ui::Form& form) {
        EXPECT_EQ(&form, app->frmSettings.get());
        page = app->frmSettings->PageControl1.ActivePageIndex();
        messagesBefore = ui.Messages.size();
        return ui::ModalResult::Cancel;
    };
    Start();
    ASSERT_TRUE(created);
    EXPECT_EQ(ui.ModalForms, std::vector<std::string>{"frmSettings"});
    EXPECT_EQ(page, 0);
    EXPECT_EQ(messagesBefore, 0u);
    EXPECT_EQ(app->Settings.My_Call, config::defaults::My_Call);

    // OK: the call typed there is the one the program goes on with.
    app.reset();
    std::filesystem::remove_all(home.File("tarvo"));
    ui.ModalForms.clear();
    ui.OnShowModal = [&](ui::Form&) {
        app->frmSettings->edMyCall.SetText("OH2XX");
        app->frmSettings->btnOK.Click();
        return ui::ModalResult::Ok;
    };
    Start();
    EXPECT_EQ(ui.ModalForms.size(), 1u);
    EXPECT_EQ(app->Settings.My_Call, "OH2XX");

    // Once a configuration exists, the program starts without asking.
    app.reset();
    ui.ModalForms.clear();
    Start();
    EXPECT_TRUE(ui.ModalForms.empty());
    EXPECT_EQ(app->Settings.My_Call, "OH2XX");
}

TEST_F(MainWindow, StatusBarButtonsShowShippedPicturesOrCaptions) {
    Start(
        Conf("<Use_Fldigi Value=\"True\"/><DX_Cluster_Host Value=\"dx.example.net\"/>"
             "<DX_Cluster_Port Value=\"7300\"/>"));
    TfrmMain& f = main();
    for (ui::Button* b : {&f.btnProp, &f.btnDXCluster, &f.btnFldigi, &f.btnSndProps}) {
        SCOPED_TRACE(b->Name());
        EXPECT_TRUE(b->Visible());
        if (!b->Caption().empty()) continue;
        // A path among the shipped files, whatever the working folder, of a
        // picture the program ships.
        const std::string& picture = b->Picture();
        ASSERT_EQ(picture.rfind(app->ShippedFiles, 0), 0u) << picture;
        ASSERT_FALSE(app->ShippedFiles.empty());
        EXPECT_EQ(app->ShippedFiles[0], '/');
        EXPECT_TRUE(platform::FileExists(TARVO_SOURCE_DIR "/data/" +
                                         picture.substr(app->ShippedFiles.size())))
            << picture;
    }
}

TEST_F(MainWindow, TabGoesFromTheRadioButtonsStraightIntoTheEntryInReadingOrder) {
    Start(Conf(""), {"--simulate"});
    TfrmMain& f = main();
    const std::vector<ui::Control*> order = ui::TabOrder(f);
    const std::vector<ui::Control*> entry = {
        &f.btnConnect, &f.btnSettings, &f.edDate, &f.edTime,  &f.edFreq, &f.cbMode, &f.edCall,
        &f.edRSTs,     &f.edExchs,     &f.edRSTr, &f.edExchr, &f.edName, &f.edQTH};
    // The exchange fields are disabled outside contest mode: Tab passes them by.
    std::vector<ui::Control*> expected;
    for (ui::Control* c : entry)
        if (c->Enabled()) expected.push_back(c);
    ASSERT_GE(order.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(order[i]->Name(), expected[i]->Name()) << "Tab stop " << i;
    for (ui::Control* c : order) {
        EXPECT_TRUE(c->Enabled() && c->Visible()) << c->Name();
        if (c->GetKind() == ui::Kind::Button) {
            EXPECT_TRUE(!c->Caption().empty() || !static_cast<ui::Button*>(c)->Picture().empty())
                << c->Name();
        }
    }
    // The blank band buttons exist and are passed by.
    EXPECT_TRUE(std::any_of(f.btnB.begin(), f.btnB.end(),
                            [](const auto& b) { return b->Visible() && b->Caption().empty(); }));
}

TEST_F(MainWindow, TheSettingsShapeWhatTheOperatorFindsAtStart) {
    Start(
        Conf("<Com_Port Value=\"/dev/ttyUSB0\"/><Contest_mode Value=\"True\"/>"
             "<CW_Uppercase_1 Value=\"True\"/><CW_Uppercase_2 Value=\"True\"/>"
             "<RX_Charset Value=\"4\"/><Power Value=\"25\"/><Update_Check Value=\"True\"/>"
             "<LookupHint1 Value=\"Look it up\"/>"));
    TfrmMain& f = main();
    EXPECT_TRUE(f.btnConnect.Visible());
    EXPECT_TRUE(f.edExchs.Enabled());
    EXPECT_TRUE(f.edExchr.Enabled());
    EXPECT_TRUE(f.cbRxUpperCase.Checked());
    EXPECT_TRUE(f.cbCWUpperCase.Checked());
    EXPECT_EQ(f.txLookup.Hint(), "Look it up");
    EXPECT_EQ(f.btnProp.Hint(), "Waiting for update");
    // The receive pane reads CP1251 and its menu says so.
    for (const auto& item : f.mnuCharset->Items()) EXPECT_EQ(item->Checked, item->Tag == 4);
    app->Terminal.RxPending = "\xC0\xC1";
    Tick();
    EXPECT_EQ(f.RxPanel.Text(), "\xD0\x90\xD0\x91");  // "АБ"
    // Before the radio reports its power, macros use the configured one.
    app->MacroSet->Expand("%p");
    EXPECT_EQ(f.TypeAhead.Text(), "25");
}

TEST_F(MainWindow, RollUpWalksThePanelStatesAndBack) {
    Start();
    TfrmMain& f = main();
    EXPECT_EQ(app->FormState, 2);
    EXPECT_TRUE(f.GroupBox3.Visible());
    EXPECT_TRUE(f.GroupBox4.Visible());
    EXPECT_EQ(f.GroupBox4.Top(), f.GroupBox3.Bottom());
    EXPECT_EQ(f.Height(), f.GroupBox4.Bottom() + 26);
    EXPECT_EQ(f.Width(), f.GroupBox1.Width() + 16);

    struct Step {
        int state;
        std::string caption;
        bool rx, tx;
        std::string hint;
    };
    const Step steps[] = {
        {1, "^", false, true, "Hide receive panel"},
        {0, "v", false, false, "Show receive and transmit panels"},
        {1, "v", false, true, "Show receive panel"},
        {2, "^", true, true, "Hide receive and transmit panels"},
    };
    for (const Step& s : steps) {
        f.btnRollUp.Click();
        EXPECT_EQ(app->FormState, s.state);
        EXPECT_EQ(f.btnRollUp.Caption(), s.caption);
        EXPECT_EQ(f.btnRollUp.Hint(), s.hint);
        EXPECT_EQ(f.GroupBox3.Visible(), s.rx) << s.state;
        EXPECT_EQ(f.GroupBox4.Visible(), s.tx) << s.state;
        EXPECT_TRUE(f.GroupBox7.Visible());
        EXPECT_EQ(f.lbShortcuts.Height(), f.GroupBox7.Height() - 25);
        EXPECT_EQ(f.pnStatusBar.Top(), f.Height() - 24);
        EXPECT_EQ(f.btnRollUp.Left(), f.pnStatusBar.Width() - 22);
    }
}

TEST_F(MainWindow, StateZeroPutsTheShortcutsBesideTheRadioGroup) {
    Start(Conf("<FormState Value=\"0\"/>"));
    TfrmMain& f = main();
    EXPECT_EQ(f.GroupBox7.Left(), f.GroupBox1.Right() + 8);
    EXPECT_EQ(f.GroupBox7.Top(), f.GroupBox1.Top());
    EXPECT_EQ(f.GroupBox7.Height(), f.GroupBox2.Bottom() - f.GroupBox1.Top());
    EXPECT_EQ(f.Height(), f.GroupBox2.Bottom() + 26);
    EXPECT_EQ(f.Width(), f.GroupBox7.Right() + 8);
}

TEST_F(MainWindow, AStoredStateOutsideTheRangeLaysOutAsTwo) {
    Start(Conf("<FormState Value=\"7\"/>"));
    EXPECT_TRUE(main().GroupBox3.Visible());
    EXPECT_TRUE(main().GroupBox4.Visible());
    EXPECT_EQ(main().btnRollUp.Caption(), "^");
    EXPECT_EQ(app->FormState, 7);
}

TEST_F(MainWindow, AWindowAgainstTheRightScreenEdgeStaysThere) {
    ui.ScreenData.Width = 1280;
    // The design window (798 wide) 4 px from the edge: within 10 px, so it moves 6 px in.
    Start(Conf("<WindowPos Left=\"" + std::to_string(1280 - 798 - 4) + "\" Top=\"10\"/>"));
    TfrmMain& f = main();
    ASSERT_EQ(f.Right(), 1280 - 6);
    f.btnRollUp.Click();
    f.btnRollUp.Click();  // state 0: wider
    EXPECT_EQ(f.Right(), 1280 - 6);
}

TEST_F(MainWindow, StatusButtonsMakeRoomForTheClusterButtonOnlyWithAUsableHostAndPort) {
    struct Case {
        std::string host, port;
        bool shown;
    };
    const Case cases[] = {{"dx.example.net", "7300", true},
                          {"", "7300", false},
                          {"dx.example.net", "0", false},
                          {"dx.example.net", "seven", false}};
    for (const Case& c : cases) {
        app.reset();
        std::string s;
        if (!c.host.empty()) s += "<DX_Cluster_Host Value=\"" + c.host + "\"/>";
        s += "<DX_Cluster_Port Value=\"" + c.port + "\"/>";
        std::filesystem::remove_all(home.File("tarvo"));
        Start(Conf(s));
        TfrmMain& f = main();
        const int roll = f.btnRollUp.Left();
        EXPECT_EQ(f.btnDXCluster.Visible(), c.shown) << c.host << ":" << c.port;
        // The band map of the cluster's spots comes and goes with the cluster.
        EXPECT_EQ(f.btnBandMap.Visible(), c.shown);
        const int shift = c.shown ? 40 : 0;
        if (c.shown) {
            EXPECT_EQ(f.btnDXCluster.Left(), roll - 20);
            EXPECT_EQ(f.btnBandMap.Left(), roll - 40);
        }
        EXPECT_FALSE(f.btnFldigi.Visible());
        EXPECT_EQ(f.btnProp.Left(), roll - 20 - shift);
        EXPECT_EQ(f.bmpIPC.Left(), roll - 40 - shift);
        EXPECT_EQ(f.btnMap.Left(), roll - 60 - shift);
        EXPECT_EQ(f.StatusBar.Width(), roll - 60 - shift - 10);
    }
}

TEST_F(MainWindow, CloseQueryAsksAboutUnsavedMacros) {
    Start();
    main().btnSaveMacros.SetEnabled(true);
    ui.MessageAnswers = {ui::ModalResult::No};
    EXPECT_FALSE(main().Close());
    EXPECT_EQ(ui.LastMessage(), "Discard unsaved macro changes?");
    EXPECT_TRUE(main().Visible());
    ui.MessageAnswers = {ui::ModalResult::Yes};
    EXPECT_TRUE(main().Close());
    EXPECT_FALSE(main().Visible());
}

TEST_F(MainWindow, ClosingDisconnectsAndWritesTheRememberedSettings) {
    Start(Conf("<Com_Port Value=\"/dev/ttyFAKE\"/><Radio Value=\"Elecraft K3\"/>"));
    TfrmMain& f = main();
    ConnectAndAnswer();
    ASSERT_TRUE(app->Link.Connected);
    f.btnRollUp.Click();
    f.cbRxUpperCase.SetChecked(true);
    f.cbCWUpperCase.SetChecked(true);
    const std::uint64_t before = ui.TickCount();
    EXPECT_TRUE(f.Close());
    EXPECT_FALSE(app->Link.Connected);
    EXPECT_GE(ui.TickCount() - before, 1000u);
    EXPECT_TRUE(app->Config.ConfigGetBoolean("Settings", "CW_Uppercase_1", false));
    EXPECT_TRUE(app->Config.ConfigGetBoolean("Settings", "CW_Uppercase_2", false));
    EXPECT_EQ(app->Config.ConfigGetInteger("Settings", "FormState", -1), 1);
    EXPECT_EQ(app->Config.ConfigGetAttributeInteger("Settings", "WindowPos", "WindowState", -1), 0);
    EXPECT_EQ(app->Config.ConfigGetAttributeInteger("Settings", "WindowPos", "Left", -1), f.Left());
}

TEST_F(MainWindow, MacroDialogsOpenInTheDataFolder) {
    Start();
    main().btnOpenMacros.Click();
    main().btnSaveMacros.SetEnabled(true);
    main().btnSaveMacros.Click();
    ASSERT_EQ(ui.FileDialogs.size(), 2u);
    for (const ui::FileDialog& d : ui.FileDialogs)
        EXPECT_EQ(d.InitialDir, home.Folder() + "tarvo") << d.Title;
}

TEST_F(MainWindow, RotaryKnobKeysNeedTheSettingAConnectionAndCtrlAlt) {
    Start(
        Conf("<Com_Port Value=\"/dev/ttyFAKE\"/><Enable_PowerMate Value=\"True\"/>"
             "<Radio Value=\"Elecraft K3\"/>"));
    TfrmMain& f = main();
    ui::PressKey(f.edCall, ui::VK_RIGHT, ui::ssCtrl | ui::ssAlt);
    EXPECT_TRUE(port.Writes.empty());  // not connected

    ConnectAndAnswer();
    port.Input += "TQ0;";
    Tick();
    port.Writes.clear();
    ui::PressKey(f.edCall, ui::VK_RIGHT, ui::ssCtrl);
    EXPECT_TRUE(port.Writes.empty());
    ui::PressKey(f.edCall, ui::VK_RIGHT, ui::ssCtrl | ui::ssAlt);
    ASSERT_EQ(port.Writes.size(), 1u);
    EXPECT_EQ(port.Writes[0], "UP2;");
    ui::PressKey(f.edCall, ui::VK_UP, ui::ssCtrl | ui::ssAlt);
    EXPECT_EQ(f.StatusBar.Caption(), "PowerMate step size: 50Hz");
    EXPECT_EQ(app->Status->Hold(), 5);
    ui::PressKey(f.edCall, ui::VK_UP, ui::ssCtrl | ui::ssAlt);
    ui::PressKey(f.edCall, ui::VK_UP, ui::ssCtrl | ui::ssAlt);
    EXPECT_EQ(f.StatusBar.Caption(), "PowerMate step size: 10Hz");  // wrapped from 4 to 1
    ui::PressKey(f.edCall, ui::VK_LEFT, ui::ssCtrl | ui::ssAlt);
    EXPECT_EQ(port.Writes.back(), "DN1;");
}

TEST_F(MainWindow, RunProgramPassesShellMetacharactersAsPlainWords) {
    Start();
    const std::string script = programDir.File("echoargs.sh");
    const std::string out = programDir.File("args.txt");
    programDir.Write("echoargs.sh",
                     "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " + out + "\n");
    ::chmod(script.c_str(), 0755);

    EXPECT_TRUE(app->Shell->RunProgram(script, "  x; rm -rf ~  $(id) `id` *  "));
    std::string got;
    for (int i = 0; i < 200 && got.empty(); ++i) {
        ::usleep(10000);
        platform::ReadFile(out, got);
    }
    EXPECT_EQ(got, "x;\nrm\n-rf\n~\n$(id)\n`id`\n*\n");
    EXPECT_FALSE(app->Shell->RunProgram(programDir.File("missing"), "a"));
}

TEST_F(MainWindow, OpenUrlWithoutABrowserWarns) {
    Start();
    app->Shell->OpenUrl("https://example.org/call?entry=DL1ABC");
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages.back().Text, "Web browser not specified in Settings -> Misc");
    EXPECT_EQ(ui.Messages.back().Type, ui::MsgType::Warning);
}

TEST_F(MainWindow, TheClockStepShowsUtcTime) {
    Start();
    Tick();
    const std::string t = main().lbTime.Caption();
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t[2], ':');
    EXPECT_EQ(t[5], ':');
}

}  // namespace

namespace {

class CountryAtStart : public test_support::AppFixture {};

TEST_F(CountryAtStart, MissingDataWarnsAndShippedDataGivesTheOwnPosition) {
    Start();
    EXPECT_FALSE(app->Countries.CountryDataLoaded());
    EXPECT_EQ(main().StatusBar.Caption(), "Warning: Country/prefix data not found");
    app.reset();

    std::string cty;
    ASSERT_TRUE(platform::ReadFile(TARVO_SOURCE_DIR "/tests/fixtures/country/wf1b.dat", cty));
    programDir.Write("wf1b.dat", cty);
    std::filesystem::remove_all(home.File("tarvo"));
    Start(Conf("<My_Locator Value=\"KP20\"/>"));
    EXPECT_TRUE(app->Countries.CountryDataLoaded());
    EXPECT_NE(main().StatusBar.Caption(), "Warning: Country/prefix data not found");
    EXPECT_NEAR(app->OwnPosition.Latitude, 60.5, 0.6);
    EXPECT_NEAR(app->OwnPosition.Longitude, -25.0, 1.1);  // east of Greenwich is negative
}

}  // namespace

namespace {

class MainWindowFonts : public test_support::AppFixture {};

TEST_F(MainWindowFonts, TheStoredFontReachesLabelsButtonsAndTheOtherWindows) {
    struct Case {
        std::string conf;
        std::string name;
        int size, small;
    };
    const Case cases[] = {
        {"", "", 0, 7},
        {"<Font Name=\"DejaVu Serif\" Size=\"11\"/>", "DejaVu Serif", 11, 10},
        {"<Font Name=\"DejaVu Serif\"/>", "DejaVu Serif", 8, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.conf);
        app.reset();
        std::filesystem::remove_all(home.File("tarvo"));
        Start(c.conf.empty() ? std::string() : Conf(c.conf));
        TfrmMain& f = main();
        EXPECT_EQ(app->CustomFontName, c.name);
        EXPECT_EQ(f.GetFont().Size, c.size);

        EXPECT_EQ(f.lbCall.GetFont().Size, c.small);  // logging group: small
        EXPECT_EQ(f.lbCall.GetFont().Name, c.name);
        EXPECT_EQ(f.lbMode.GetFont().Size, c.size);  // display panel: window size
        EXPECT_EQ(f.StatusBar.GetFont().Name, c.name);
        EXPECT_EQ(f.btnLogSave.GetFont().Size, c.small);  // tag 20
        EXPECT_EQ(f.btnLogSave.GetFont().Name, c.name);
        EXPECT_TRUE(f.btnRollUp.GetFont().Bold);
        EXPECT_EQ(f.btnRollUp.GetFont().Size, c.small);

        EXPECT_EQ(f.lbFreq.GetFont().Size, 12);
        EXPECT_TRUE(f.lbFreq.GetFont().Bold);
        EXPECT_EQ(f.lbFreq2.GetFont().Size, 10);
        EXPECT_EQ(f.lbRIT.GetFont().Colour, ui::clRed);
        EXPECT_EQ(f.lbSplit.GetFont().Colour, ui::clRed);
        EXPECT_TRUE(f.lbTxRx.GetFont().Bold);
        EXPECT_EQ(f.cbMode.GetFont().Size, c.small);
        EXPECT_EQ(f.cbMode.Height(), f.edFreq.Height());

        EXPECT_EQ(f.btnConnect.GetFont().Bold, !c.name.empty());
        EXPECT_EQ(f.Macro(1).GetFont().Name, c.name);
        EXPECT_EQ(f.sgLog.GetFont().Name, c.name);
        for (ui::Form* w : app->Windows()) EXPECT_EQ(w->GetFont().Name, c.name) << w->Name();
    }
}

}  // namespace

namespace {

class Scaling : public test_support::AppFixture {};

TEST_F(Scaling, WindowsGrowWithTheScreenButTheRestoredPlaceStays) {
    ui.ScreenData.PixelsPerInchX = 120;
    ui.ScreenData.PixelsPerInchY = 120;
    Start(Conf("<WindowPos Left=\"200\" Top=\"100\"/>"));
    ASSERT_TRUE(created);
    EXPECT_EQ(main().Left(), 200);
    EXPECT_EQ(main().Top(), 100);
    EXPECT_EQ(main().GroupBox5.Left(), 800);  // 640 at 96 dpi
    main().Close();
    app->Shutdown();
    EXPECT_NE(home.Read("tarvo/tarvo.conf").find("Left=\"200\""), std::string::npos);
}

}  // namespace
