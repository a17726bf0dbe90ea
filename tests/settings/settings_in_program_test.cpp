// The settings dialog inside the whole program: the Settings button opens
// it, and what OK changes shows in the main window at once.
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "logbook/logbook_support.h"
#include "radio/trace_form.h"
#include "rigserver/rig_server.h"
#include "settings/settings_form.h"

namespace {

using settings::TfrmSettings;

class SettingsInProgram : public log_test::LogbookApp {
protected:
    TfrmSettings& dlg() { return *app->frmSettings; }

    // Clicks Settings; edit acts on the dialog while it shows; then OK.
    void ChangeSettings(const std::function<void(TfrmSettings&)>& edit,
                        ui::ModalResult result = ui::ModalResult::Ok) {
        ui.OnShowModal = [&](ui::Form& form) {
            EXPECT_EQ(&form, &dlg());
            edit(dlg());
            return result;
        };
        main().btnSettings.Click();
        ui.OnShowModal = nullptr;
    }
};

TEST_F(SettingsInProgram, TheDialogIsMadeSecondAndOpensFromTheSettingsButton) {
    StartWith("<My_Call Value=\"PA3XYZ\"/>");
    ASSERT_GE(app->Windows().size(), 2u);
    EXPECT_EQ(app->Windows()[1], app->frmSettings.get());
    ChangeSettings([](TfrmSettings& d) { EXPECT_EQ(d.edMyCall.Text(), "PA3XYZ"); },
                   ui::ModalResult::Cancel);
    EXPECT_EQ(ui.ModalForms, (std::vector<std::string>{"frmSettings"}));
}

TEST_F(SettingsInProgram, CallAndLocatorMoveTheOwnPositionAtOnce) {
    StartWith("<My_Call Value=\"DL1ABC\"/>");
    EXPECT_DOUBLE_EQ(app->OwnPosition.Latitude, 51.0);  // Germany, from the call
    ChangeSettings([](TfrmSettings& d) {
        d.edMyCall.SetText("g4abc");
        d.edLocator.SetText("IO91wm");
    });
    EXPECT_EQ(app->Settings.My_Call, "G4ABC");
    EXPECT_NEAR(app->OwnPosition.Latitude, 51.52, 0.05);
    EXPECT_NEAR(app->OwnPosition.Longitude, 0.13, 0.05);  // positive to the west
    // Without a locator the country of the new call decides.
    ChangeSettings([](TfrmSettings& d) { d.edLocator.SetText(""); });
    EXPECT_DOUBLE_EQ(app->OwnPosition.Latitude, 52.77);
}

TEST_F(SettingsInProgram, AnotherExistingLogFileIsLoadedIntoTheGrid) {
    StartWith("", log_test::RecordLine("DL1ABC", "20120101100000") + "\n", true);
    EXPECT_EQ(log().RecordCount(), 1u);
    const std::string other = home.File("tarvo/other.log");
    home.Write("tarvo/other.log", log_test::RecordLine("G4XYZ", "20120102100000") + "\n" +
                                      log_test::RecordLine("W1AW", "20120103100000") + "\n");
    ChangeSettings([&](TfrmSettings& d) { d.edLogFile.SetText(other); });
    EXPECT_EQ(log().RecordCount(), 2u);
    EXPECT_EQ(main().sgLog.RowCount(), 3);
    EXPECT_EQ(log().LogFileName(), other);
    EXPECT_EQ(app->Config.ConfigGetString("Settings", "Log_File", ""), other);

    // A name without a file: stored, and the log in memory goes there next.
    const std::string fresh = home.File("tarvo/fresh.log");
    ChangeSettings([&](TfrmSettings& d) { d.edLogFile.SetText(fresh); });
    EXPECT_EQ(log().RecordCount(), 2u);
    EXPECT_EQ(log().LogFileName(), fresh);
    EXPECT_FALSE(platform::FileExists(fresh));
}

TEST_F(SettingsInProgram, TheRadioFollowsInTheBandButtonsAndTheCaption) {
    StartWith(
        "<Radio Value=\"Elecraft K3\"/><Com_Port Value=\"/dev/ttyUSB0\"/><My_Call "
        "Value=\"DL1ABC\"/>");
    ChangeSettings([](TfrmSettings& d) {
        d.edMyCall.SetText("pa3xyz");
        d.cbRadio.PeerSelect(0);
    });
    EXPECT_EQ(app->Settings.RadioModel, config::Model::K2);
    EXPECT_EQ(app->Settings.Radio, "Elecraft K2");
    ConnectAndAnswer();
    EXPECT_EQ(main().Caption(), "Tarvo - connected to PA3XYZ\u00b4s Elecraft K2");
    EXPECT_TRUE(main().btnCWR.Enabled());
    EXPECT_FALSE(main().btnAM.Enabled());  // the K2 has no AM or FM here
    EXPECT_FALSE(main().btnFM.Enabled());
    EXPECT_TRUE(main().Band(5).Enabled());

    // Connected, the button is off and a click opens nothing.
    EXPECT_FALSE(main().btnSettings.Enabled());
    ui.ModalForms.clear();
    main().btnSettings.OnClick();  // even a click that gets through
    EXPECT_TRUE(ui.ModalForms.empty());
}

TEST_F(SettingsInProgram, ContestModeEnablesTheExchangeFields) {
    StartWith("");
    EXPECT_FALSE(main().edExchs.Enabled());
    ChangeSettings([](TfrmSettings& d) { d.cbContest.Click(); });
    EXPECT_TRUE(main().edExchs.Enabled());
    EXPECT_TRUE(main().edExchr.Enabled());
    EXPECT_EQ(app->Settings.ContestStart.size(), 14u);
    ChangeSettings([](TfrmSettings& d) { d.cbContest.Click(); });
    EXPECT_FALSE(main().edExchs.Enabled());
    EXPECT_EQ(app->Settings.ContestStart, "");
    EXPECT_EQ(app->Config.ConfigGetString("Settings", "Contest_start_date", "none"), "none");
}

TEST_F(SettingsInProgram, APortSetOnTheFirstRunShowsTheConnectButton) {
    StartWith("");
    EXPECT_FALSE(main().btnConnect.Visible());
    ChangeSettings([](TfrmSettings& d) { d.cbComPort.SetText("/dev/ttyUSB0"); });
    EXPECT_TRUE(main().btnConnect.Visible());
    EXPECT_TRUE(main().btnConnect.Enabled());
    ChangeSettings([](TfrmSettings& d) { d.cbComPort.SetText(""); });
    EXPECT_FALSE(main().btnConnect.Enabled());
}

TEST_F(SettingsInProgram, HintsCodePageKeyPreviewAndFldigiButtonFollowAtOnce) {
    StartWith("");
    dlg().ListSerialPorts = [] { return std::vector<std::string>{}; };
    programDir.Write("fldigi", "");
    ChangeSettings([&](TfrmSettings& d) {
        d.edLookupHint1.SetText("First site");
        d.edLookupHint2.SetText("Second site");
        d.cbEncoding.PeerSelect(12);
        d.cbPowerMate.SetChecked(true);
        d.cbUseFldigi.SetChecked(true);
        d.edFldigiPath.SetText(programDir.File("fldigi"));
    });
    EXPECT_EQ(main().txLookup.Hint(), "First site");
    EXPECT_EQ(main().txLookup2.Hint(), "Second site");
    EXPECT_EQ(app->Terminal.TxCharset, 13);
    EXPECT_TRUE(main().KeyPreview);
    EXPECT_TRUE(app->Settings.Use_Fldigi);
    EXPECT_TRUE(main().btnFldigi.Visible());
    EXPECT_TRUE(main().Fl_Timer.Enabled());  // the fldigi poll starts
}

TEST_F(SettingsInProgram, TheRigServerFollowsItsBoxesAndOnlyThem) {
    StartWith("");
    EXPECT_FALSE(app->RigServer->Running());
    ChangeSettings([](TfrmSettings& d) {
        d.cbRigServer->SetChecked(true);
        d.edRigServerPort->SetText("0");  // any free port
    });
    ASSERT_TRUE(app->RigServer->Running());
    const int port = app->RigServer->Port();
    // Another change leaves the server and its clients alone.
    ChangeSettings([](TfrmSettings& d) { d.edAnt1.SetText("Dipole"); });
    EXPECT_TRUE(app->RigServer->Running());
    EXPECT_EQ(app->RigServer->Port(), port);
    ChangeSettings([](TfrmSettings& d) { d.cbRigServer->SetChecked(false); });
    EXPECT_FALSE(app->RigServer->Running());
}

// fldigi listens where its own configuration says: the poll goes to the port
// of the setting, and to the dialog's new one from OK on.
TEST_F(SettingsInProgram, TheFldigiPollGoesToThePortOfTheSetting) {
    std::vector<std::string> urls;
    fldigiTransport = [&urls](const std::string& url, const std::string&,
                              std::string& error) -> std::optional<std::string> {
        urls.push_back(url);
        error = "Couldn't connect to server";
        return std::nullopt;
    };
    StartWith("<Use_Fldigi Value=\"True\"/><Fldigi_Port Value=\"7400\"/>");
    ui.Advance(1200);
    ASSERT_FALSE(urls.empty());
    EXPECT_EQ(urls.back(), "http://127.0.0.1:7400/RPC2");
    ChangeSettings([](TfrmSettings& d) {
        EXPECT_EQ(d.edFldigiPort->Text(), "7400");
        d.edFldigiPort->SetText("7401");
    });
    urls.clear();
    ui.Advance(1200);
    ASSERT_FALSE(urls.empty());
    EXPECT_EQ(urls.back(), "http://127.0.0.1:7401/RPC2");
}

TEST_F(SettingsInProgram, AChosenFontReachesTheMainWindowOnOkAndTheNextStartOnCancel) {
    StartWith("");
    ui.FontAnswers.push_back(ui::Font{"DejaVu Sans", 11});
    ChangeSettings([](TfrmSettings& d) { d.btnFont.Click(); });
    EXPECT_EQ(main().GetFont().Name, "DejaVu Sans");
    EXPECT_EQ(main().btnLogSave.GetFont().Size, 10);  // the small size
    EXPECT_EQ(app->frmTrace->GetFont().Name, "DejaVu Sans");

    ChangeSettings([](TfrmSettings& d) { d.btnFontDefault.Click(); }, ui::ModalResult::Cancel);
    EXPECT_EQ(main().GetFont().Name, "DejaVu Sans");  // until the next start
    EXPECT_EQ(app->Config.ConfigGetAttribute("Settings", "Font", "Name", "none"), "none");
}

TEST_F(SettingsInProgram, TheFileKeepsTheChangesPrivatelyAndNoPasswordIsShown) {
    StartWith("");
    ChangeSettings([](TfrmSettings& d) {
        d.edMyCall.SetText("PA3XYZ");
        d.edEQSLUser.SetText("PA3XYZ");
        d.edEQSLPassword.SetText("eqsl-secret");
        d.edPassword.SetText("cluster-secret");
        d.edLocator.SetText("XX");
        d.SetActiveControl(&d.edLocator);
        d.SetActiveControl(&d.btnOK);
    });
    for (const auto& m : ui.Messages) EXPECT_EQ(m.Text.find("secret"), std::string::npos) << m.Text;
    EXPECT_EQ(main().StatusBar.Caption().find("secret"), std::string::npos);
    EXPECT_TRUE(main().Close());
    app->Shutdown();
    const std::string conf = home.Read("tarvo/tarvo.conf");
    EXPECT_NE(conf.find("<My_Call Value=\"PA3XYZ\""), std::string::npos) << conf;
    EXPECT_NE(conf.find("eqsl-secret"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(home.File("tarvo/tarvo.conf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A crash or a power cut after OK loses nothing: the program is killed
// (SIGKILL, so nothing of ours runs) once OK and one idle tick are over.
TEST_F(SettingsInProgram, OkAndAMovedWindowReachTheDiskBeforeTheProgramIsKilled) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        StartWith("<My_Call Value=\"DL1ABC\"/>");
        ChangeSettings([](TfrmSettings& d) {
            d.edMyCall.SetText("on4abc");
            d.edAnt2.SetText("Beam");
        });
        // Said only after the dialog: OK alone must have written the file.
        const std::string afterOk = home.Read("tarvo/tarvo.conf");
        main().SetBounds(123, 45, main().Width(), main().Height());
        main().cbRxUpperCase.SetChecked(true);
        Tick(2);
        const char state = afterOk.find("\"ON4ABC\"") != std::string::npos ? 'y' : 'n';
        if (::write(ready[1], &state, 1) != 1) ::_exit(2);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char state = 0;
    const bool told = ::read(ready[0], &state, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(told) << "the program ended before it was killed";
    EXPECT_EQ(state, 'y') << "OK did not write the configuration at once";
    const std::string conf = home.Read("tarvo/tarvo.conf");
    EXPECT_NE(conf.find("<My_Call Value=\"ON4ABC\""), std::string::npos) << conf;
    EXPECT_NE(conf.find("<Ant_2 Value=\"Beam\""), std::string::npos) << conf;
    EXPECT_NE(conf.find("Left=\"123\""), std::string::npos) << conf;
    EXPECT_NE(conf.find("Top=\"45\""), std::string::npos) << conf;
    EXPECT_NE(conf.find("<CW_Uppercase_1 Value=\"True\""), std::string::npos) << conf;
    struct stat st {};
    ASSERT_EQ(::stat(home.File("tarvo/tarvo.conf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
