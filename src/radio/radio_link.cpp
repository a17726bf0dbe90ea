#include "radio/radio_link.h"

#include <cctype>

#include "app/main_form.h"
#include "app/main_shell.h"
#include "app/tarvo.h"
#include "platform/serial_port.h"
#include "radio/reply_parser.h"
#include "radio/trace_form.h"

namespace radio {

bool IsK3Family(int radioModel) { return radioModel == 1 || radioModel == 2; }

RadioLink::RadioLink(Tarvo& app) : app_(app), parser_(std::make_unique<ReplyParser>(app)) {
    port_ = app_.Args.MakePort ? app_.Args.MakePort() : std::make_unique<platform::SerialPort>();
}

RadioLink::~RadioLink() = default;

bool RadioLink::PortOpen() const { return port_ && port_->IsOpen(); }

void RadioLink::WriteBatch(const std::string& batch) {
    if (batch.size() <= 2) return;
    if (PortOpen()) port_->Write(batch);
    if (app_.Link.TraceOn && app_.frmTrace) app_.frmTrace->TraceLine("-> " + batch);
}

void RadioLink::SendCommand(const std::string& commands) {
    std::string rest = commands;
    std::string batch;
    while (!rest.empty()) {
        const size_t semi = rest.find(';');
        // A command shorter than two letters ends the batch; the rest is dropped.
        if (semi == std::string::npos || semi < 2) break;
        std::string cmd = rest.substr(0, semi + 1);
        rest.erase(0, semi + 1);
        std::string code{static_cast<char>(std::toupper(static_cast<unsigned char>(cmd[0]))),
                         static_cast<char>(std::toupper(static_cast<unsigned char>(cmd[1])))};
        if (code == "WT") {
            WriteBatch(batch);
            batch.clear();
            app_.UI.Delay(500);
            continue;
        }
        if ((code == "FA" || code == "FB") && app_.Radio.RxVfo == 1) {
            cmd[1] = code == "FA" ? 'B' : 'A';
        } else if (code == "DS") {
            app_.Link.StatusHold = 0;
        }
        batch += cmd;
    }
    WriteBatch(batch);
}

std::string RadioLink::InitString() const {
    switch (app_.Settings.RadioModel) {
        case 0: return "K22;AI1;";
        case 1:
        case 2: return "TT0;K22;K31;AI1;";
        default: return "";
    }
}

std::string RadioLink::ShutdownString() const {
    switch (app_.Settings.RadioModel) {
        case 0: return "RX;AI0;";
        case 1:
        case 2: return "RX;AI0;TT0;";
        default: return "";
    }
}

void RadioLink::btnConnectClick() {
    if (app_.Link.Connected) DisconnectRadio();
    else ConnectRadio();
}

void RadioLink::ResetRadioState() {
    RadioState& r = app_.Radio;
    const int subMode = r.DataSubMode;  // kept across connects
    r = RadioState{};
    r.DataSubMode = subMode;
    r.Transmitting = true;
    r.PowerWatts = app::PowerWattsOf(app_.Config.ConfigGetString(app::kSettingsSection, "Power",
                                                                    app::defaults::Power));
    app_.OnRadioStateReset();
    app_.Link.KnobStep = 2;
    app_.Link.StatusHold = kHoldForever;
}

void RadioLink::ConnectRadio() {
    TfrmMain& f = *app_.frmMain;
    app_.Link.Disconnecting = false;
    f.StatusBar.SetCaption("Connecting...");
    app_.UI.ProcessMessages();
    app_.Link.TraceOn = app_.Config.ConfigGetBoolean("Settings", "Comm_Trace", false);
    app_.Link.PollingDisabled = false;

    // A port whose device went away is opened afresh (a re-plugged adapter).
    if (port_->IsOpen() && port_->Failed()) port_->Close();
    if (!port_->IsOpen()) {
        const std::string name = app_.ComPortName();
        if (!port_->Open(platform::DeviceForComPort(name))) {
            app_.UI.MessageDlg("Cannot open serial port", "Error", ui::MsgType::Error, ui::mbOK);
            return;
        }
    }
    port_->Configure(app_.Config.ConfigGetInteger("Settings", "Speed", 38400));

    if (app_.Link.TraceOn && app_.frmTrace) {
        app_.frmTrace->StartTrace();
        app_.UI.Delay(10);
    }
    SendCommand("PS;");
    ResetRadioState();
    app_.Link.ParserEnabled = true;
    if (app_.Settings.Contest_mode)
        f.edExchs.SetText(app_.Config.ConfigGetString("Settings", "Contest_exchange", ""));
}

void RadioLink::DisconnectRadio() {
    TfrmMain& f = *app_.frmMain;
    app_.CloseClusterWindow();
    f.StatusBar.SetCaption("Disconnecting...");
    app_.Link.Disconnecting = true;
    app_.Link.PollingDisabled = true;
    app_.Link.StatusHold = kHoldForever;
    app_.UI.ProcessMessages();

    SendCommand(ShutdownString());
    app_.CloseWaterfallsForDisconnect();

    port_->Close();
    app_.ClearShortcuts();

    f.SetCaption(app_.FldigiActive() ? "Tarvo - using Fldigi" : "Tarvo - not connected");
    f.btnConnect.SetCaption("Connect");
    f.btnSettings.SetEnabled(true);
    app_.Link.Connected = false;
    app_.UI.Delay(1000);

    if (IsK3Family(app_.Settings.RadioModel) && app_.Settings.Use_K3_DSP && app_.Radio.DataSubMode > 0)
        app_.Config.ConfigSetInteger("Settings", "Last_DMode", app_.Radio.DataSubMode);
    if (app_.Settings.Contest_mode)
        app_.Config.ConfigSetString("Settings", "Contest_exchange", f.edExchs.Text());

    // The clock keeps running while disconnected: only the radio's labels go idle.
    const std::string clock = f.lbTime.Caption();
    app_.ShowIdleDisplay();
    f.lbTime.SetCaption(clock);
    app_.Radio.FrequencyText.clear();
    app_.Radio.ModeClass = 0;
    for (ui::Control* c : std::initializer_list<ui::Control*>{&f.WaterfallPanel, &f.btnSpot, &f.cbRxUpperCase,
                                                              &f.cbCWUpperCase, &f.cbTXLock})
        c->SetVisible(false);

    f.StatusBar.SetCaption("Disconnected");
    app_.UpdateBandModeButtons();
    app_.shell().LayoutStatusButtons();
    app_.shell().ArrangePanels(app_.FormState);
}

void RadioLink::ReceiveStep() {
    if (!PortOpen()) return;
    if (port_->Failed()) {
        // The device went away (an adapter pulled): the read that found out
        // handed over what came before, so the link is let go now.
        if (app_.Link.Disconnecting) return;
        const std::string reason = port_->LastError();
        DisconnectRadio();
        app_.frmMain->StatusBar.SetCaption("Lost connection to the radio: " + reason);
        return;
    }
    std::string data = port_->ReadAvailable();
    if (data.empty()) return;
    if (app_.Link.TraceOn && app_.frmTrace) app_.frmTrace->TraceLine("<- " + data);
    std::string& buf = app_.Link.ReceiveBuffer;
    buf += data;
    if (app_.Link.ParserEnabled) {
        // A radio that never sends ";" must not make the buffer grow for ever:
        // keep the newest bytes, which is where the next complete reply will be.
        // (Not while the parser runs below us: it holds a place in the buffer.)
        if (buf.size() > kReceiveBufferCap) buf.erase(0, buf.size() - kReceiveBufferCap);
        app_.Link.ParserEnabled = false;
        try {
            parser_->ParseReplies();
        } catch (...) {
            app_.Link.ParserEnabled = true;
            throw;
        }
        app_.Link.ParserEnabled = true;
        // At most one re-ask a tick, however long the burst was.
        if (parser_->TakeDisplayRequest()) SendCommand("DS;");
    }
}

std::string RadioLink::PollString() {
    const app::Settings& s = app_.Settings;
    std::string poll;
    if (!app_.FldigiActive()) {
        if (s.RadioModel == 0) poll = s.Rev_2_04 ? "TQ;" : "IF;";
        else if (IsK3Family(s.RadioModel)) poll = "TQ;";
    }
    if (!app_.Radio.Transmitting) {
        --app_.Link.StatusHold;
        poll += "BG;";
        if (app_.Link.StatusHold <= 0) {
            poll += "PC;GT;DS;";
            if (app_.Radio.ModeClass == 2) poll += "KS;";
        }
        if (IsK3Family(s.RadioModel) &&
            (app_.Radio.ModeClass == 2 || (app_.Radio.ModeClass == 3 && s.Use_K3_DSP)))
            poll += "TB;";
    }
    return poll;
}

void RadioLink::PollStep() {
    if (!app_.Link.Connected || app_.Link.Disconnecting || app_.Link.PollingDisabled) return;
    std::string poll = PollString();
    if (!poll.empty()) SendCommand(poll);
}

}  // namespace radio
