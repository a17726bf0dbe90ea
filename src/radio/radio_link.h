// The serial link to the radio: the one channel every command goes through,
// connecting and disconnecting, the receive and poll steps of the main tick,
// and the link's answers to what the radio reports (the initialisation after
// "PS", the "DS" re-poll while the front panel shows a menu).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "config/config_store.h"
#include "config/settings.h"
#include "radio/radio_state.h"
#include "radio/reply_parser.h"
#include "ui/application.h"
#include "ui/event.h"
#include "ui/status_line.h"

namespace platform {
class SerialPort;
}

namespace radio {

// Bytes of unparsed input kept at most; a TB frame is at most 105 bytes, so
// this only ever trims a radio (or line noise) that stopped sending ";".
constexpr size_t kReceiveBufferCap = 64 * 1024;

class RadioLink {
public:
    // portName gives the device name the connect opens ("COM 2" style or a path).
    RadioLink(ui::Application& ui, config::ConfigStore& config, config::Settings& settings,
              LinkState& link, RadioState& radio, ui::StatusLine& status,
              std::unique_ptr<platform::SerialPort> port, std::function<std::string()> portName);
    ~RadioLink();

    // Sends one or more commands, each ended by ";", as one write ("WT;" pauses
    // 500 ms between writes; "FA"/"FB" follow the receive VFO).
    void SendCommand(const std::string& commands);
    void btnConnectClick();
    void ConnectRadio();
    void DisconnectRadio();
    // Steps of the main tick.
    void ReceiveStep();
    void PollStep();
    // Builds the poll string for the current state (empty: nothing to send).
    std::string PollString();

    // Answers to radio events: the radio answered "PS" (the link is up and
    // the model's initialisation goes out); the front panel was decoded.
    void RadioAnswered();
    void FrontPanelShown(const FrontPanel& fp);

    platform::SerialPort& Port() { return *port_; }
    bool PortOpen() const;
    ReplyParser& Parser() { return parser_; }
    RadioEvents& Events() { return parser_.Events; }
    // Resets the radio state to "unknown", as at a connect.
    void ResetRadioState();

    // True while another modem (fldigi) carries the text: the poll then asks
    // nothing about transmit state. Unset: no other modem.
    std::function<bool()> ExternalModemActive;

    // Lines for the trace window ("-> " sent, "<- " received), only while
    // tracing is on; OnTraceStarted when a connect turns it on.
    ui::Event<const std::string&> OnTrace;
    ui::Event<> OnTraceStarted;
    // The radio state was reset at a connect.
    ui::Event<> OnRadioStateReset;
    // "PS" has gone out and the state is reset; the radio's answer follows.
    ui::Event<> OnConnecting;
    // A disconnect starts; then the shutdown string has gone out (the port
    // closes next); then the port is closed; last the link is down and the
    // radio state idle.
    ui::Event<> OnDisconnecting;
    ui::Event<> OnShutdownSent;
    ui::Event<> OnPortClosed;
    ui::Event<> OnDisconnected;

private:
    void WriteBatch(const std::string& batch);
    bool ExternalModem() const { return ExternalModemActive && ExternalModemActive(); }
    ui::Application& ui_;
    config::ConfigStore& config_;
    config::Settings& settings_;
    LinkState& link_;
    RadioState& radio_;
    ui::StatusLine& status_;
    std::unique_ptr<platform::SerialPort> port_;
    std::function<std::string()> port_name_;
    ReplyParser parser_;
    bool display_again_ = false;  // a front panel without a frequency asks for "DS" again
};

}  // namespace radio
