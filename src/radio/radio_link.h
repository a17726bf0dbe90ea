// The serial link to the radio: the one channel every command goes through,
// connecting and disconnecting, the receive and poll steps of the main tick.
#pragma once

#include <memory>
#include <cstddef>
#include <string>

class Tarvo;
namespace platform { class SerialPort; }

namespace radio {

class ReplyParser;

// Bytes of unparsed input kept at most; a TB frame is at most 105 bytes, so
// this only ever trims a radio (or line noise) that stopped sending ";".
constexpr size_t kReceiveBufferCap = 64 * 1024;

class RadioLink {
public:
    explicit RadioLink(Tarvo& app);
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
    // The model's strings sent after the radio answers and at disconnect.
    std::string InitString() const;
    std::string ShutdownString() const;

    platform::SerialPort& Port() { return *port_; }
    bool PortOpen() const;
    ReplyParser& Parser() { return *parser_; }
    // Resets the radio state to "unknown", as at a connect.
    void ResetRadioState();

private:
    void WriteBatch(const std::string& batch);
    Tarvo& app_;
    std::unique_ptr<platform::SerialPort> port_;
    std::unique_ptr<ReplyParser> parser_;
};

// The K3 and the KX3 share their command set and reply formats.
bool IsK3Family(int radioModel);

}  // namespace radio
