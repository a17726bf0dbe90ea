/*
 * Keeps at most one current cluster window and carries it from login to deletion. Open builds the
 * form, connects its callbacks, then shows it and starts the login. When the form closes, its
 * OnReleased leads to Released, which moves it from window_ to closed_ and queues a Sweep to
 * delete it.
 */
#include "cluster/cluster_window.h"

#include <algorithm>

#include "config/settings.h"

namespace cluster {

Login LoginOf(const config::Settings& settings) {
    std::string user = settings.DX_Cluster_Login;
    // A login name from the settings goes out unchanged; only the fallback is lowered, so "AB1C/P"
    // becomes "ab1c/p".
    if (user.empty()) {
        user = settings.My_Call;
        for (char& c : user)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return Login{settings.DX_Cluster_Host, settings.DX_Cluster_Port, user,
                 settings.DX_Cluster_Password};
}

ClusterWindow::ClusterWindow(ui::Application& ui, const ClusterSeams& seams)
    : Seams(seams), ui_(ui) {}

ClusterWindow::~ClusterWindow() {
    *alive_ = false;
    if (window_) {
        // Cleared before Close, which would otherwise call Released and queue a sweep during
        // destruction.
        window_->OnReleased = nullptr;
        window_->Close();
    }
}

void ClusterWindow::Open() {
    if (window_) {
        window_->Show();
        return;
    }
    window_ = std::make_unique<TfrmClusterClient>(ui_, Seams);
    TfrmClusterClient* form = window_.get();
    form->LoginTimeout = LoginTimeout;
    form->OnReleased = [this, form] { Released(form); };
    form->OnSpot = [this](const Spot& spot, const FrequencyClass& fc) {
        if (OnSpot) OnSpot(spot, fc);
    };
    if (OnWindowCreated) OnWindowCreated(*form);
    if (MainFont) ApplyFont(MainFont());
    form->OnLoginFailed = [this, form](const std::string& reason) {
        // The node's own words (a node says why it refuses a login) follow
        // the message on a line of their own.
        std::string text = "Login to DX Cluster failed";
        if (!reason.empty()) text += "\n" + reason;
        ui_.MessageDlg(text, ui_.Title, ui::MsgType::Error, ui::mbOK);
        form->Close();
    };
    form->Show();
    const Login login = LoginOf(Seams.Settings);
    form->LoginToCluster(login.Host, login.Port, login.User, login.Password);
}

void ClusterWindow::CloseIfShowing() {
    if (window_ && window_->Visible()) window_->Close();
}

void ClusterWindow::Close() {
    if (window_) window_->Close();
}

void ClusterWindow::ApplyFont(const ui::Font& font) {
    if (!window_) return;
    window_->SetFont(font);
    // With an empty name the grid keeps its own font; otherwise only name and size change and its
    // other font attributes stay.
    if (!font.Name.empty()) {
        ui::Font f = window_->sgCluster.GetFont();
        f.Name = font.Name;
        f.Size = font.Size;
        window_->sgCluster.SetFont(f);
    }
}

void ClusterWindow::SendSpot(const std::string& freqKHz, const std::string& call,
                             const std::string& name, const std::string& mode,
                             const std::string& report, const std::string& locator) {
    if (!window_) return;
    window_->SendSpot(freqKHz, call, name, mode, report, locator);
}

// May run twice for one form. The second time window_ is empty or holds a newer window, so the
// comparison fails and only another sweep is queued.
void ClusterWindow::Released(TfrmClusterClient* form) {
    // frmClusterClient is empty from the moment the window closed; the object
    // itself is freed once no handler of it is running.
    if (window_.get() == form) closed_.push_back(std::move(window_));
    // The queued call can outlive this object; the weak pointer and flag then make it skip Sweep.
    std::weak_ptr<bool> alive = alive_;
    ui_.QueueAsync([this, alive] {
        if (auto a = alive.lock(); a && *a) Sweep();
    });
}

void ClusterWindow::Sweep() {
    // A form still in use stays listed until its next OnReleased queues another sweep.
    std::erase_if(closed_, [](const std::unique_ptr<TfrmClusterClient>& f) { return !f->InUse(); });
}

}  // namespace cluster
