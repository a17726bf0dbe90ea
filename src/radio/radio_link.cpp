#include "radio/radio_link.h"

#include <cctype>
#include <utility>
#include <fmt/format.h>

#include "config/settings_table.h"
#include "platform/serial_port.h"

namespace radio {

RadioLink::RadioLink(ui::Application& ui, config::ConfigStore& config, config::Settings& settings,
                     LinkState& link, RadioState& radio, ui::StatusLine& status,
                     std::unique_ptr<platform::SerialPort> port,
                     std::function<std::string()> portName)
    : ui_(ui), config_(config), settings_(settings), link_(link), radio_(radio), status_(status),
      port_(port ? std::move(port) : std::make_unique<platform::SerialPort>()),
      port_name_(std::move(portName)), parser_(radio, link, settings) {
    parser_.Events.OnReplyDropped.Subscribe(
        [this](const std::string& reply, const std::string& why) {
            if (link_.TraceOn) OnTrace("!! reply dropped: " + reply + ": " + why);
        });
}

// Defaulted here, where platform::SerialPort is a complete type, as deleting it through the
// unique_ptr requires.
RadioLink::~RadioLink() = default;

bool RadioLink::PortOpen() const { return port_ && port_->IsOpen(); }

void RadioLink::WriteBatch(const std::string& batch) {
    // The shortest command SendCommand lets through has two letters and a semicolon, so this drops
    // just the empty batch, for example when "WT;" comes first.
    if (batch.size() <= 2) return;
    const bool open = PortOpen();
    if (open) port_->Write(batch);
    if (!link_.TraceOn) return;
    OnTrace("-> " + batch);
    if (open && port_->Failed()) OnTrace("!! " + port_->LastError());
}

// Gathers commands into one write and splits it only at "WT", a local pause that is not sent to
// the radio. "FA00007030500;WT;MD3;" writes the FA command, waits 500 ms and then writes "MD3;".
// Letters are raised to upper case for the comparison only. Text after the last semicolon is
// dropped, but the commands before it still go out.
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
            ui_.Delay(500);
            continue;
        }
        // With RxVfo at 1 the two VFO letters are exchanged, so callers can write "FA" for the VFO
        // in use without checking which one that is.
        if ((code == "FA" || code == "FB") && radio_.RxVfo == 1) {
            cmd[1] = code == "FA" ? 'B' : 'A';
        } else if (code == "DS") {
            // A zero hold lets the reply to this request pass the Hold() test in
            // DisplayPresenter::ShowFrontPanel.
            status_.SetHold(0);
        }
        batch += cmd;
    }
    WriteBatch(batch);
}

void RadioLink::btnConnectClick() {
    if (link_.Connected) DisconnectRadio();
    else ConnectRadio();
}

void RadioLink::ResetRadioState() {
    RadioState& r = radio_;
    const int subMode = r.DataSubMode;  // kept across connects
    r = RadioState{};
    r.DataSubMode = subMode;
    r.Transmitting = true;
    r.PowerWatts = settings_.PowerWatts;
    OnRadioStateReset();
    link_.KnobStep = 2;
    status_.SetHold(ui::StatusLine::kHoldForever);
}

void RadioLink::ConnectRadio() {
    link_.Disconnecting = false;
    status_.Show("Connecting...");
    ui_.ProcessMessages();
    link_.TraceOn = settings_.Comm_Trace;
    link_.PollingDisabled = false;

    // A port whose device went away is opened afresh (a re-plugged adapter).
    if (port_->IsOpen() && port_->Failed()) port_->Close();
    if (!port_->IsOpen()) {
        const std::string name =
            port_name_ ? port_name_() : std::string(config::defaults::Com_Port);
        if (!port_->Open(platform::DeviceForComPort(name))) {
            // The port's own reason goes to the trace, beside the message.
            if (link_.TraceOn) {
                OnTraceStarted();
                OnTrace("!! " + port_->LastError());
            }
            ui_.MessageDlg("Cannot open serial port", "Error", ui::MsgType::Error, ui::mbOK);
            return;
        }
    }
    const bool configured = port_->Configure(settings_.Speed);

    if (link_.TraceOn) {
        OnTraceStarted();
        ui_.Delay(10);
        if (!configured) OnTrace("!! " + port_->LastError());
    }
    SendCommand("PS;");
    ResetRadioState();
    link_.ParserEnabled = true;
    OnConnecting();
}

void RadioLink::RadioAnswered() {
    link_.Connected = true;
    ui_.Delay(100);
    std::string cmd = InitString(settings_.RadioModel);
    if (IsK3Family(settings_.RadioModel)) {
        if (settings_.Use_K3_DSP) radio_.DataSubMode = settings_.Last_DMode;
        else if (settings_.Use_Soundcard) radio_.DataSubMode = 0;
        cmd += fmt::format("DT{};", radio_.DataSubMode);
    }
    SendCommand(cmd);
    status_.SetHold(5);
}

void RadioLink::FrontPanelShown(const FrontPanel& fp) {
    // A menu or a message is on the radio's display: asked again once the
    // parse is over, however many of these came.
    if (!fp.ShowsFrequency) display_again_ = true;
}

void RadioLink::DisconnectRadio() {
    OnDisconnecting();
    status_.Show("Disconnecting...");
    link_.Disconnecting = true;
    link_.PollingDisabled = true;
    status_.SetHold(ui::StatusLine::kHoldForever);
    ui_.ProcessMessages();

    SendCommand(ShutdownString(settings_.RadioModel));
    OnShutdownSent();

    port_->Close();
    OnPortClosed();
    link_.Connected = false;
    ui_.Delay(1000);

    if (IsK3Family(settings_.RadioModel) && settings_.Use_K3_DSP && radio_.DataSubMode > 0) {
        settings_.Last_DMode = radio_.DataSubMode;
        config::StoreSetting(config_, settings_, "Last_DMode");
    }
    radio_.FrequencyText.clear();
    radio_.ModeClass = ModeClass::None;
    OnDisconnected();
}

void RadioLink::ReceiveStep() {
    if (!PortOpen()) return;
    if (port_->Failed()) {
        // The device went away (an adapter pulled): the read that found out
        // handed over what came before, so the link is let go now.
        if (link_.Disconnecting) return;
        // Read before DisconnectRadio closes the port, and shown after it returns, so that the
        // disconnect's own texts do not cover the reason.
        const std::string reason = port_->LastError();
        if (link_.TraceOn) OnTrace("!! " + reason);
        DisconnectRadio();
        status_.Show("Lost connection to the radio: " + reason);
        return;
    }
    std::string data = port_->ReadAvailable();
    if (data.empty()) return;
    if (link_.TraceOn) OnTrace("<- " + data);
    std::string& buf = link_.ReceiveBuffer;
    buf += data;
    if (link_.ParserEnabled) {
        // A radio that never sends ";" must not make the buffer grow for ever:
        // keep the newest bytes, which is where the next complete reply will be.
        // (Not while the parser runs below us: it holds a place in the buffer.)
        if (buf.size() > kReceiveBufferCap) buf.erase(0, buf.size() - kReceiveBufferCap);
        // The flag also guards against re-entry: if a handler called by the parser pauses and this
        // step runs again, the inner call only appends its bytes. It is restored on an exception
        // too, since parsing would otherwise stop for the rest of the connection.
        link_.ParserEnabled = false;
        try {
            parser_.ParseReplies();
        } catch (...) {
            link_.ParserEnabled = true;
            throw;
        }
        link_.ParserEnabled = true;
        // At most one re-ask a tick, however long the burst was.
        if (std::exchange(display_again_, false)) SendCommand("DS;");
    }
}

// Builds the request for one tick. A K3 receiving CW with the countdown due and no external modem
// gets "TQ;BG;PC;GT;DS;KS;", plus "TB;" if the radio decodes the text itself; while transmitting
// it gets only "TQ;". CountDown is called only while receiving, so the hold does not advance
// during a transmission.
std::string RadioLink::PollString() {
    const config::Settings& s = settings_;
    std::string poll;
    if (!ExternalModem()) {
        if (s.RadioModel == Model::K2) poll = s.Rev_2_04 ? "TQ;" : "IF;";
        else if (IsK3Family(s.RadioModel)) poll = "TQ;";
    }
    if (!radio_.Transmitting) {
        poll += "BG;";
        if (status_.CountDown()) {
            poll += "PC;GT;DS;";
            if (radio_.ModeClass == ModeClass::CW) poll += "KS;";
        }
        if (RadioDecodes(s.RadioModel, radio_.ModeClass, s.Use_K3_DSP)) poll += "TB;";
    }
    return poll;
}

void RadioLink::PollStep() {
    if (!link_.Connected || link_.Disconnecting || link_.PollingDisabled) return;
    std::string poll = PollString();
    // The string is empty while transmitting with an external modem, and then nothing is sent.
    if (!poll.empty()) SendCommand(poll);
}

}  // namespace radio
