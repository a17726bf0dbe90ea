// The cluster window inside the whole program: the status bar's button, the
// login values of the settings, the radio's disconnect and the main window's
// close, against a telnet node on 127.0.0.1.
#include <chrono>
#include <thread>

#include "cluster/cluster_window.h"
#include "cluster/spot_lines.h"
#include "cluster/test_node.h"
#include "settings/settings_form.h"
#include "support/app_fixture.h"

namespace {

class ClusterWiringTest : public test_support::AppFixture {
protected:
    void StartWith(clustertest::TestNode& node) {
        programDir.Write("dxclusters.dat", "\"Test node\",127.0.0.1," + node.Port() + ",\n");
        Start(
            Conf("<My_Call Value=\"W1ABC\"/><DX_Cluster_Host Value=\"127.0.0.1\"/>"
                 "<DX_Cluster_Port Value=\"" +
                 node.Port() + "\"/>"));
        ASSERT_TRUE(created);
    }
    cluster::TfrmClusterClient* Window() { return app->Cluster->Window(); }
    // Runs the loop until the login has ended either way (bounded).
    cluster::TfrmClusterClient* LoggedIn() {
        for (int i = 0; i < 2000 && Window() && !Window()->btnChat.Enabled(); ++i) {
            ui.Advance(10);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return Window() && Window()->btnChat.Enabled() ? Window() : nullptr;
    }
};

TEST_F(ClusterWiringTest, TheButtonLogsInWithTheOwnCallAndASecondClickOnlyBringsTheWindowUp) {
    clustertest::TestNode node({});
    StartWith(node);
    EXPECT_TRUE(main().btnDXCluster.Visible());
    // The shipped list was put into the data folder.
    EXPECT_FALSE(home.Read("tarvo/dxclusters.dat").empty());

    main().btnDXCluster.Click();
    ASSERT_NE(LoggedIn(), nullptr);
    EXPECT_EQ(Window()->StatusBar.Caption(), "Connected to 127.0.0.1");
    EXPECT_EQ(node.Received(), "w1abc\r\n");
    main().btnDXCluster.Click();
    EXPECT_EQ(node.Connections(), 1);

    // A spot goes through the log's check into the grid.
    node.Send(clustertest::SpotText("W3LPL:", "14025.5", "DL1ABC", "CQ", "1234") + "\r\n");
    ASSERT_TRUE(node.WaitSent());
    for (int i = 0; i < 400 && Window()->sgCluster.RowCount() < 2; ++i) {
        ui.Advance(1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(Window()->sgCluster.RowCount(), 2);
    EXPECT_EQ(Window()->sgCluster.Cell(1, 1), "DL1ABC");
    EXPECT_EQ(Window()->StatusBar.Caption(), "DL1ABC: <unknown>");
}

TEST_F(ClusterWiringTest, TheLoginIsTheCallAsItIsWhenTheWindowOpens) {
    clustertest::TestNode node({});
    StartWith(node);
    // A new call in the settings; the login was never set apart from it.
    ui.OnShowModal = [this](ui::Form&) {
        app->frmSettings->edMyCall.SetText("K1XYZ");
        return ui::ModalResult::Ok;
    };
    main().btnSettings.Click();
    ui.OnShowModal = nullptr;
    ASSERT_EQ(app->Settings.My_Call, "K1XYZ");
    main().btnDXCluster.Click();
    ASSERT_NE(LoggedIn(), nullptr);
    EXPECT_EQ(node.Received(), "k1xyz\r\n");
}

TEST_F(ClusterWiringTest, TheWindowIsScaledToTheScreenLikeTheOthers) {
    clustertest::TestNode node({});
    ui.ScreenData.PixelsPerInchX = ui.ScreenData.PixelsPerInchY = 144;
    StartWith(node);
    main().btnDXCluster.Click();
    ASSERT_NE(Window(), nullptr);
    // The design's 540 and 524 pixels at 144 dpi.
    EXPECT_EQ(Window()->Width(), 810);
    EXPECT_EQ(Window()->sgCluster.Width(), 786);
}

TEST_F(ClusterWiringTest, DisconnectingTheRadioClosesTheWindow) {
    clustertest::TestNode node({});
    StartWith(node);
    ConnectAndAnswer();
    ASSERT_TRUE(app->Link.Connected);
    main().btnDXCluster.Click();
    ASSERT_NE(LoggedIn(), nullptr);
    link().DisconnectRadio();
    Tick(4);
    EXPECT_EQ(Window(), nullptr);
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(ClusterWiringTest, ClosingTheProgramWritesTheWindowsSettings) {
    clustertest::TestNode node({});
    StartWith(node);
    main().btnDXCluster.Click();
    ASSERT_NE(LoggedIn(), nullptr);
    Window()->cb20m.Click();
    main().Close();
    app.reset();
    const std::string conf = home.Read("tarvo/tarvo.conf");
    EXPECT_NE(conf.find("<DXCluster_Show_20m Value=\"False\""), std::string::npos) << conf;
    EXPECT_NE(conf.find("<DXCluster_Show_All Value=\"False\""), std::string::npos);
    EXPECT_NE(conf.find("<DXClusterWinPos"), std::string::npos);
    EXPECT_EQ(conf.find("DX_Cluster_Password"), std::string::npos);
}

}  // namespace
