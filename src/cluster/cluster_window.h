// The one cluster window of the program: opened by the main window's button,
// logged in with the current connection values, closed by the operator, by a
// failed login, by a dropped connection or when the radio disconnects.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cluster/cluster_form.h"
#include "cluster/cluster_seams.h"
#include "ui/application.h"

namespace cluster {

class ClusterWindow {
public:
    ClusterWindow(ui::Application& ui, const ClusterSeams& seams);
    ~ClusterWindow();
    ClusterWindow(const ClusterWindow&) = delete;
    ClusterWindow& operator=(const ClusterWindow&) = delete;

    ClusterSeams Seams;
    // Each spot of the open window's node with a valid DX call, whatever the
    // window's filters show.
    std::function<void(const Spot& spot, const FrequencyClass& fc)> OnSpot;
    // The main window's font, applied to a new window.
    std::function<ui::Font()> MainFont;
    // Runs for each new window before it is shown (the program scales it to
    // the screen's resolution).
    std::function<void(ui::Form&)> OnWindowCreated;
    // The login's waits; tests shorten them.
    unsigned LoginTimeout = 5000;

    // btnDXClusterClick: brings an open window up, or opens one and logs in
    // with the settings' connection values of this moment; a failed login
    // shows "Login to DX Cluster failed" with the node's reason and closes
    // the window.
    void Open();
    // The open window, or null (frmClusterClient).
    TfrmClusterClient* Window() const { return window_.get(); }
    // When the radio link disconnects: an open, visible window closes.
    void CloseIfShowing();
    // The program ends: an open window closes and writes its settings.
    void Close();
    // A changed main window font reaches an open window.
    void ApplyFont(const ui::Font& font);
    // "Spot to DX Cluster" of the log: only while the window is open.
    void SendSpot(const std::string& freqKHz, const std::string& call, const std::string& name,
                  const std::string& mode, const std::string& report, const std::string& locator);

private:
    void Released(TfrmClusterClient* form);
    void Sweep();

    ui::Application& ui_;
    std::unique_ptr<TfrmClusterClient> window_;
    // Closed windows wait here until nothing on the stack uses them.
    std::vector<std::unique_ptr<TfrmClusterClient>> closed_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace cluster
