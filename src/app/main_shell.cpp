#include "app/main_shell.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <fmt/format.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/main_form.h"
#include "app/tarvo.h"
#include "platform/atomic_file.h"
#include "radio/radio_link.h"

extern char** environ;

void MainShell::ArrangePanels(int state) {
    TfrmMain& f = *app_.frmMain;
    const int oldRight = f.Left() + f.Width();
    ui::Application& ui = app_.UI;

    f.GroupBox3.SetVisible(false);
    f.GroupBox4.SetVisible(false);
    f.GroupBox7.SetVisible(false);
    f.GroupBox8.SetVisible(false);
    ui.Delay(20);

    int width, height;
    if (state == 0) {
        f.GroupBox7.SetBounds(f.GroupBox1.Right() + 8, f.GroupBox1.Top(), f.GroupBox7.Width(),
                              f.GroupBox2.Bottom() - f.GroupBox1.Top());
        height = f.GroupBox2.Bottom() + 26;
        width = f.GroupBox7.Right() + 8;
        f.lbShortcuts.SetHeight(f.GroupBox7.Height() - 25);
        f.btnRollUp.SetCaption("v");
        f.btnRollUp.SetHint("Show receive and transmit panels");
    } else if (state == 1) {
        f.GroupBox4.SetTop(f.GroupBox3.Top());
        f.GroupBox7.SetBounds(f.GroupBox3.Right() + 8, f.GroupBox3.Top(), f.GroupBox7.Width(),
                              f.GroupBox4.Height());
        f.lbShortcuts.SetHeight(f.GroupBox4.Height() - 25);
        height = f.GroupBox4.Bottom() + 26;
        width = f.GroupBox1.Width() + 16;
        f.GroupBox4.SetVisible(true);
        f.btnRollUp.SetHint(f.btnRollUp.Caption() == "^" ? "Hide receive panel"
                                                         : "Show receive panel");
    } else {
        f.GroupBox4.SetTop(f.GroupBox3.Bottom());
        f.GroupBox7.SetBounds(f.GroupBox3.Right() + 8, f.GroupBox7.Top(), f.GroupBox7.Width(),
                              f.GroupBox4.Bottom() - f.GroupBox3.Top());
        f.lbShortcuts.SetHeight(f.GroupBox7.Height() - 25);
        height = f.GroupBox4.Bottom() + 26;
        width = f.GroupBox1.Width() + 16;
        f.GroupBox3.SetVisible(true);
        f.GroupBox4.SetVisible(true);
        f.btnRollUp.SetCaption("^");
        f.btnRollUp.SetHint("Hide receive and transmit panels");
    }
    f.SetBounds(f.Left(), f.Top(), width, height);
    // The status bar keeps to the bottom edge across the whole width.
    f.pnStatusBar.SetBounds(0, height - 24, width, 24);

    f.GroupBox7.SetVisible(true);
    f.btnRollUp.SetLeft(f.pnStatusBar.Width() - 22);
    LayoutStatusButtons();

    const int screenWidth = ui.Screen().Width;
    const int newRight = f.Left() + f.Width();
    if (oldRight >= screenWidth - 10 || newRight >= screenWidth)
        f.SetLeft(screenWidth - 6 - f.Width());

    app_.FormState = state;
}

void MainShell::btnRollUpClick() {
    TfrmMain& f = *app_.frmMain;
    ArrangePanels(f.btnRollUp.Caption() == "^" ? app_.FormState - 1 : app_.FormState + 1);
}

void MainShell::LayoutStatusButtons() {
    TfrmMain& f = *app_.frmMain;
    int x = f.btnRollUp.Left();
    const config::Settings& s = app_.Settings;
    int port = 0;
    const bool cluster =
        !s.DX_Cluster_Host.empty() && config::ParseInteger(s.DX_Cluster_Port, port) && port > 0;
    f.btnDXCluster.SetVisible(cluster);
    f.btnBandMap.SetVisible(cluster);
    if (cluster) {
        x -= 20;
        f.btnDXCluster.SetLeft(x);
        x -= 20;
        f.btnBandMap.SetLeft(x);
    }
    const bool fldigi = s.Use_Fldigi;
    f.btnFldigi.SetVisible(fldigi);
    if (fldigi) {
        x -= 20;
        f.btnFldigi.SetLeft(x);
    }
    x -= 20;
    f.btnProp.SetLeft(x);
    x -= 20;
    f.bmpIPC.SetLeft(x);
    x -= 20;
    f.btnMap.SetLeft(x);
    if (app_.Settings.Contest_mode) {
        x -= f.lbRate.Width() + 6;
        f.lbRate.SetLeft(x);
    }
    f.lbNet.SetVisible(s.Net_Enabled);
    if (s.Net_Enabled) {
        x -= 226;
        f.lbNet.SetLeft(x);
    }
    if (f.lbWSJTX.Visible()) {
        x -= f.lbWSJTX.Width() + 4;
        f.lbWSJTX.SetLeft(x);
    }
    f.StatusBar.SetWidth(x - 10);
}

void MainShell::FormKeyDown(ui::Key& key, ui::ShiftState shift) {
    if (!app_.Settings.Enable_PowerMate || !app_.Link.Connected || app_.Radio.Transmitting) return;
    if ((shift & ui::ssCtrl) == 0 || (shift & ui::ssAlt) == 0) return;
    static const char* const kStepNames[] = {"10", "20", "50", "1k"};
    int& step = app_.Link.KnobStep;
    switch (key) {
        case ui::VK_LEFT: app_.RadioLinkPtr->SendCommand(fmt::format("DN{};", step)); break;
        case ui::VK_RIGHT: app_.RadioLinkPtr->SendCommand(fmt::format("UP{};", step)); break;
        case ui::VK_UP:
            step = step >= 4 ? 1 : step + 1;
            app_.Status->Show(fmt::format("PowerMate step size: {}Hz", kStepNames[step - 1]), 5);
            break;
        case ui::VK_DOWN:
            step = 1;
            app_.Status->Show(fmt::format("PowerMate step size: {}Hz", kStepNames[step - 1]), 5);
            break;
        default: return;
    }
    key = 0;
}

void MainShell::ShowUtcTime() {
    ReapChildren();
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    app_.frmMain->lbTime.SetCaption(
        fmt::format("{:02}:{:02}:{:02}", utc.tm_hour, utc.tm_min, utc.tm_sec));
}

void MainShell::ModeClassChanged(radio::ModeClass from, radio::ModeClass to) {
    using radio::ModeClass;
    TfrmMain& f = *app_.frmMain;
    const config::Settings& st = app_.Settings;
    const bool k3 = radio::IsK3Family(st.RadioModel);
    if (to == ModeClass::CW) {
        if (st.CwWaterfallOn) {
            f.WaterfallPanel.SetVisible(true);
            f.cbRxUpperCase.SetVisible(true);
            f.cbCWUpperCase.SetVisible(true);
        }
        if (k3) {
            if (!st.CwWaterfallOn) f.btnSpot.SetVisible(true);
            f.cbRxUpperCase.SetVisible(true);
            f.cbCWUpperCase.SetVisible(true);
        }
    }
    if (from == ModeClass::CW && to != ModeClass::CW) {
        if (st.CwWaterfallOn) {
            f.WaterfallPanel.SetVisible(to == ModeClass::Data && st.PskWaterfallOn);
            f.cbRxUpperCase.SetVisible(false);
            f.cbCWUpperCase.SetVisible(false);
            f.RxPanel.Clear();
        }
        if (k3) {
            f.btnSpot.SetVisible(false);
            f.cbRxUpperCase.SetVisible(false);
            f.cbCWUpperCase.SetVisible(false);
        }
    }
    app_.UI.ProcessMessages();
    if (to == ModeClass::Data && k3 && !st.Use_Fldigi) {
        if (st.PskWaterfallOn) f.WaterfallPanel.SetVisible(true);
        else f.btnSpot.SetVisible(true);
    }
    if (from == ModeClass::Data && to != ModeClass::Data && k3) {
        if (st.PskWaterfallOn) f.WaterfallPanel.SetVisible(to == ModeClass::CW && st.CwWaterfallOn);
        else f.btnSpot.SetVisible(false);
    }
}

std::vector<std::string> SplitPlainWords(const std::string& text) {
    std::vector<std::string> words;
    std::string w;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            if (!w.empty()) words.push_back(std::move(w));
            w.clear();
        } else {
            w += c;
        }
    }
    if (!w.empty()) words.push_back(std::move(w));
    return words;
}

pid_t SpawnDetached(const std::string& path, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A session of its own: the program outlives us and gets no terminal signals.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF);
    sigset_t def;
    sigemptyset(&def);
    sigaddset(&def, SIGPIPE);
    sigaddset(&def, SIGCHLD);
    posix_spawnattr_setsigdefault(&attr, &def);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : -1;
}

void MainShell::ReapChildren() {
    for (auto it = children_.begin(); it != children_.end();) {
        int status;
        if (waitpid(*it, &status, WNOHANG) != 0) it = children_.erase(it);
        else ++it;
    }
}

bool MainShell::Spawn(const std::string& path, const std::vector<std::string>& args) {
    pid_t pid = SpawnDetached(path, args);
    if (pid <= 0) return false;
    children_.push_back(pid);
    return true;
}

bool MainShell::RunProgram(const std::string& path, const std::string& params) {
    if (!platform::FileExists(path)) return false;
    app_.UI.Delay(20);
    try {
        return Spawn(path, SplitPlainWords(params));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvo: starting %s: %s\n", path.c_str(), e.what());
        return false;
    }
}

void MainShell::OpenUrl(const std::string& url) {
    app_.UI.Delay(20);
    const std::string browser = app_.Settings.Web_Browser;
    if (browser.empty()) {
        app_.UI.WarningBox("Web browser not specified in Settings -> Misc");
        return;
    }
    // The address is one argument whatever it holds.
    if (!platform::FileExists(browser)) return;
    app_.UI.Delay(20);
    Spawn(browser, {url});
}
