// The cluster window: the connection to a node, its spots in a grid with
// band, mode and distance filters, and the buttons of its status bar.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "cluster/cluster_seams.h"
#include "cluster/session.h"
#include "cluster/spot_filter.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace cluster {

// What a double click on a spot does, for any window that lists spots: tunes
// the radio (or fldigi) to the spot's frequency (kHz text), waits a second,
// gives the main window the focus and puts the call into the entry. A
// frequency without a decimal point or that is no number does nothing.
void TuneToSpot(ui::Application& app, const ClusterSeams& seams, const std::string& call,
                const std::string& freqKHz);

class TfrmClusterClient : public ui::Form {
public:
    TfrmClusterClient(ui::Application& app, const ClusterSeams& seams);
    ~TfrmClusterClient() override;

    // The newest rows kept: a busy node sends about 100,000 spots a day.
    static constexpr int kMaxSpotRows = 5000;

    ui::StringGrid sgCluster{*this, "sgCluster"};
    ui::GroupBox GroupBox1{*this, "GroupBox1", " Filters "};
    ui::GroupBox GroupBox2{GroupBox1, "GroupBox2", " By Band "};
    ui::CheckBox cbAllBands{GroupBox2, "cbAllBands", "All bands"};
    ui::CheckBox cb160m{GroupBox2, "cb160m", "160m"};
    ui::CheckBox cb80m{GroupBox2, "cb80m", "80m"};
    ui::CheckBox cb60m{GroupBox2, "cb60m", "60m"};
    ui::CheckBox cb40m{GroupBox2, "cb40m", "40m"};
    ui::CheckBox cb30m{GroupBox2, "cb30m", "30m"};
    ui::CheckBox cb20m{GroupBox2, "cb20m", "20m"};
    ui::CheckBox cb17m{GroupBox2, "cb17m", "17m"};
    ui::CheckBox cb15m{GroupBox2, "cb15m", "15m"};
    ui::CheckBox cb12m{GroupBox2, "cb12m", "12m"};
    ui::CheckBox cb10m{GroupBox2, "cb10m", "10m"};
    ui::CheckBox cb6m{GroupBox2, "cb6m", "6m"};
    ui::CheckBox cb4m{GroupBox2, "cb4m", "4m"};
    ui::CheckBox cb2m{GroupBox2, "cb2m", "2m"};
    ui::CheckBox cb70cm{GroupBox2, "cb70cm", "70cm"};
    ui::GroupBox GroupBox3{GroupBox1, "GroupBox3", "By Mode "};
    ui::CheckBox cbAllModes{GroupBox3, "cbAllModes", "All modes"};
    ui::CheckBox cbCW{GroupBox3, "cbCW", "CW"};
    ui::CheckBox cbData{GroupBox3, "cbData", "Data"};
    ui::CheckBox cbSSB{GroupBox3, "cbSSB", "Phone"};
    ui::GroupBox GroupBox4{GroupBox1, "GroupBox4", " By Region "};
    ui::CheckBox cbAllSpots{GroupBox4, "cbAllSpots", "All spots"};
    ui::Label Label1{GroupBox4, "Label1", "Within"};
    ui::SpinEdit seDistance{GroupBox4, "seDistance"};
    ui::Label Label2{GroupBox4, "Label2", "km"};
    ui::Panel pnStatusBar{*this, "pnStatusBar"};
    ui::Label StatusBar{pnStatusBar, "StatusBar"};
    ui::Button btnPin{pnStatusBar, "btnPin", "P"};
    ui::Button btnChat{pnStatusBar, "btnChat", "S"};
    ui::Button btnShowMsg{pnStatusBar, "btnShowMsg", "M"};
    ui::Button btnFilters{pnStatusBar, "btnFilters", "v"};
    // Runs once logged in and closes the window when its session has ended;
    // the session itself reads whenever the node sends.
    ui::Timer Timer{*this, "Timer", 1000, false};

    // The fourteen band boxes in the order of kFilterBands.
    const std::array<ui::CheckBox*, kBandBoxes>& BandBoxes() const { return bandBoxes_; }

    // Starts the login; the session's steps follow by themselves. Its end
    // comes as OnLoginFailed, or the buttons and the receive timer come on.
    void LoginToCluster(const std::string& host, const std::string& port, const std::string& login,
                        const std::string& password);
    void SetFilterPanel(int state);
    // One trimmed line that begins "DX DE".
    void HandleSpot(const std::string& line);
    // A spot the node sent.
    void AddSpot(const Spot& spot);
    void SendSpot(const std::string& freqKHz, const std::string& call, const std::string& name,
                  const std::string& mode, const std::string& report, const std::string& locator);

    void FormShow();
    void FormClose();
    void TimerTimer();
    void sgClusterClick();
    void sgClusterDblClick();
    void cbAllBandsClick();
    void cbBandFilterClick(ui::CheckBox& box);
    void cbAllModesClick();
    void cbModeFilterClick(ui::CheckBox& box);
    void cbAllSpotsClick();
    void btnShowMsgClick();
    void btnFiltersClick();
    void btnChatClick();

    // Per-window state. The node's connection, made by LoginToCluster.
    std::unique_ptr<Session> Telnet;
    int FilterPanelState = 0;
    bool ShowInfo = false;
    std::string LoginMessage;
    bool Busy = false;
    // The propagation-mode choice last made in the spot dialog.
    int PropModeIndex = 0;

    // Tests may shorten the login's waits; the node is given Timeout ms each.
    unsigned LoginTimeout = 5000;
    // Each spot with a valid DX call as it arrives, whatever the filters
    // show, with its band and mode (the band map takes them).
    std::function<void(const Spot& spot, const FrequencyClass& fc)> OnSpot;
    // The login failed: the node's reason or what went wrong.
    std::function<void(const std::string& reason)> OnLoginFailed;
    // Set once FormClose has run.
    bool Closed() const { return closed_; }
    // One of its handlers is running (a session event, a handler that
    // processes events): the window must not be freed yet.
    bool InUse() const { return inUse_ > 0; }
    // Runs when the window closes, and again when it stops being in use after
    // that; the window may be freed once it is closed and not InUse().
    std::function<void()> OnReleased;

private:
    FilterState Filters() const;
    void AddSpotRow(const Spot& spot);
    void LineArrived(const std::string& line);
    void ConnectionClosed(const std::string& reason);
    void EmptyGrid();
    void SetStatus(const std::string& text);
    struct UseScope;

    ClusterSeams seams_;
    std::array<ui::CheckBox*, kBandBoxes> bandBoxes_;
    bool guard_ = false;  // a single box handler is at work: the "All" handlers hold off
    bool closed_ = false;
    int inUse_ = 0;
};

}  // namespace cluster
