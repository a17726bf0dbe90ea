// The cluster's small dialogs: the node chooser, the login message and the
// spot to send.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "cluster/cluster_list.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace cluster {

class TfrmClusterSelect : public ui::Form {
public:
    TfrmClusterSelect(ui::Application& app, std::string listFile);

    ui::ListBox lbClusterData{*this, "lbClusterData"};
    ui::Button btnOK{*this, "btnOK", "OK"};
    ui::Button btnCancel{*this, "btnCancel", "Cancel"};

    void FormShow();
    void lbClusterDataClick();

private:
    std::string listFile_;
};

// The chooser behind the settings dialog's "..." button: whether it can be
// offered (the list file exists), and the host and port of the node chosen.
bool ClusterListAvailable(const std::string& dataFolder);
// Shows the chooser modally, centred on owner when one is given; nothing when
// it was cancelled or no line was chosen.
std::optional<NodeAddress> ChooseClusterNode(ui::Application& app, const std::string& dataFolder,
                                             const ui::Form* owner = nullptr);

class TfrmClusterMsg : public ui::Form {
public:
    explicit TfrmClusterMsg(ui::Application& app);

    ui::Memo Memo1{*this, "Memo1"};
    ui::Button btnOK{*this, "btnOK", "OK"};
};

class TfrmClusterSpot : public ui::Form {
public:
    // What BuildSpotComment reads besides the dialog's fields.
    struct Context {
        std::function<std::string()> MyLocator;
        std::function<int()> ModeClass;
    };
    TfrmClusterSpot(ui::Application& app, Context context, int propModeIndex);

    ui::Label Label11{*this, "Label11", "Freq"};
    ui::Label Label12{*this, "Label12", "Call"};
    ui::Label Label13{*this, "Label13", "Comment"};
    ui::Edit edFreq{*this, "edFreq"};
    ui::Edit edCall{*this, "edCall"};
    ui::Edit edComment{*this, "edComment"};
    ui::Label Label1{*this, "Label1", "Propagation mode:"};
    ui::ComboBox cbPropMode{*this, "cbPropMode"};
    ui::Button btnSend{*this, "btnSend", "Send"};
    ui::Button btnCancel{*this, "btnCancel", "Cancel"};

    std::string SpotName, SpotMode, SpotReport, SpotGrid;
    // The choice at close, whichever button closed the dialog.
    int PropModeIndex = 0;

    std::string BuildSpotComment() const;
    void FormShow();
    void FormClose();
    void edFreqChange();
    void cbPropModeChange();
    void edCallKeyPress(char32_t& ch);

private:
    Context context_;
};

}  // namespace cluster
