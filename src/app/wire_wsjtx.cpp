// The WSJT-X link: the contacts WSJT-X logs go into the log the way a save
// does, a DX call of WSJT-X into an empty entry, the link's state onto the
// status bar, and the trace lines into the trace window.
#include <algorithm>

#include "app/main_form.h"
#include "app/main_shell.h"
#include "app/tarvo.h"
#include "entry/contact_entry.h"
#include "logbook/logbook.h"
#include "radio/trace_form.h"
#include "wsjtx/wsjtx_link.h"

void Tarvo::CreateWsjtx() {
    Wsjtx = std::make_unique<wsjtx::Link>(*frmMain, *Log, Settings, OwnPosition, *Status);
}

void Tarvo::WireWsjtx() {
    wsjtx::Link& w = *Wsjtx;
    w.CheckSettingsNow = [this] { return logbook::CheckSettingsOf(Settings); };
    w.SaveRecord = [this](const logbook::TLogItems& record, std::int64_t startUnix) {
        return Entry->AddContact(record, logbook::DateTimeFromUnix(static_cast<double>(startUnix)));
    };
    w.OnInstancesChanged.Subscribe([this] { ShowWsjtxState(); });
    w.OnDxCall.Subscribe([this](const wsjtx::Instance& i) { WsjtxDxCall(i); });
    w.OnLogged.Subscribe([this](const logbook::TLogItems& record) {
        // The call the link put into the entry is done with once it is logged.
        TfrmMain& f = *frmMain;
        const std::string& call = record[logbook::field::Call];
        if (!wsjtx_call_.empty() && call == wsjtx_call_ && f.edCall.Text() == call &&
            !Entry->QsoInProgress) {
            f.edCall.SetText("");
            if (f.edGrid.Text() == wsjtx_grid_) f.edGrid.SetText("");
        }
        if (call == wsjtx_call_) wsjtx_call_.clear();
    });
    w.OnTrace.Subscribe([this](const std::string& line) {
        if (frmTrace) frmTrace->TraceLine(line);
    });
}

void Tarvo::StartWsjtx() {
    Wsjtx->Stop();
    const config::Settings& c = Settings;
    if (c.WSJTX_UDP) {
        wsjtx::LinkSettings s;
        s.Address =
            c.WSJTX_UDP_Address.empty() ? config::defaults::WSJTX_UDP_Address : c.WSJTX_UDP_Address;
        s.Port = c.WSJTX_UDP_Port;
        s.Colors = wsjtx::MarkColorsOf(c.WSJTX_Color_New_Country, c.WSJTX_Color_New_Band_Country,
                                       c.WSJTX_Color_Worked);
        if (!Wsjtx->Start(s)) Status->Show("WSJT-X link not started: " + Wsjtx->LastError(), 15);
    }
    ShowWsjtxState();
}

void Tarvo::ShowWsjtxState() {
    TfrmMain& f = *frmMain;
    ui::Label& l = f.lbWSJTX;
    const bool running = Wsjtx->Running();
    const bool wasVisible = l.Visible();
    l.SetVisible(running);
    const auto& list = Wsjtx->Instances();
    if (!running) {
        l.SetHint("");
    } else if (list.empty()) {
        l.SetCaption("WSJT-X");
        l.SetEnabled(false);
        l.SetHint("Waiting for WSJT-X on " + Wsjtx->Address() + ":" +
                  std::to_string(Wsjtx->Port()));
    } else {
        // The one heard last, when several run.
        const wsjtx::Instance& i = *std::max_element(
            list.begin(), list.end(), [](const wsjtx::Instance& a, const wsjtx::Instance& b) {
                return a.LastHeard < b.LastHeard;
            });
        const std::string dial = wsjtx::DialText(i);
        l.SetCaption(dial.empty() ? "WSJT-X" : "WSJT-X " + dial);
        l.SetEnabled(true);
        std::string hint = i.Id + (i.Version.empty() ? "" : " " + i.Version);
        if (!dial.empty()) hint += ": " + dial;
        if (!i.Last.DxCall.empty()) hint += ", DX " + i.Last.DxCall;
        if (!i.Last.DxGrid.empty()) hint += " " + i.Last.DxGrid;
        if (list.size() > 1) hint += " (" + std::to_string(list.size()) + " running)";
        l.SetHint(hint);
    }
    if (running != wasVisible) Shell->LayoutStatusButtons();
}

void Tarvo::WsjtxDxCall(const wsjtx::Instance& instance) {
    ShowWsjtxState();
    TfrmMain& f = *frmMain;
    const std::string& call = instance.Last.DxCall;
    // What the operator is doing in Tarvo comes first: a call in the entry,
    // or a transmission of Tarvo's own under way.
    if (call.empty() || !f.edCall.Text().empty()) return;
    if (Link.Connected && Terminal.SendState != terminal::kIdle) return;
    f.edCall.SetText(call);
    wsjtx_call_ = call;
    wsjtx_grid_.clear();
    if (!instance.Last.DxGrid.empty() && f.edGrid.Text().empty()) {
        f.edGrid.SetText(instance.Last.DxGrid);
        wsjtx_grid_ = instance.Last.DxGrid;
    }
}
