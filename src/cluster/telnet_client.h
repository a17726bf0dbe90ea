// The cluster node's telnet connection: option negotiation through libtelnet,
// the received text without option bytes, and the waits of the login dialogue.
// Every wait runs the caller's Delay in short turns, so the window keeps
// processing events, and gives up after Timeout milliseconds of its clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/tcp_socket.h"

struct telnet_t;
union telnet_event_t;

namespace cluster {

// What the waits need of the window's event loop.
struct WaitHooks {
    std::function<std::uint64_t()> Now;   // monotonic milliseconds
    std::function<void(unsigned)> Delay;  // waits that long while processing events
};

class TelnetClient {
public:
    // The socket is given so that tests can watch it; the client owns it.
    TelnetClient(WaitHooks hooks, std::unique_ptr<platform::TcpSocket> socket = nullptr);
    ~TelnetClient();
    TelnetClient(const TelnetClient&) = delete;
    TelnetClient& operator=(const TelnetClient&) = delete;

    std::string TargetHost;
    std::string TargetPort;   // as text, as the settings hold it
    std::string TermType;     // answered to the node's terminal-type request
    unsigned Timeout = 5000;  // milliseconds, for the connect and every wait

    // Text received but not yet taken is capped: a node that never ends its
    // line cannot grow memory without bound; the oldest bytes go first.
    static constexpr std::size_t kMaxPending = 64 * 1024;

    bool Connect();
    // Waits until text has arrived; drops everything before it and the text
    // itself. False on time-out (what came is kept).
    bool WaitFor(std::string_view text);
    // Waits for the terminator; returns what came before it and removes both.
    // Empty on time-out, the text kept.
    std::string RecvTerminated(std::string_view terminator);
    // The text before the next terminator if a whole line has arrived,
    // removing both; never waits.
    std::optional<std::string> NextLine(char terminator);
    // Sends text; a byte 0xFF goes out twice, as telnet requires.
    void Send(std::string_view text);
    // Reads what the socket holds without waiting and returns the number of
    // bytes of text waiting to be taken.
    std::size_t WaitingData();
    // The errno of the connection's failure, 0 while it is sound.
    int LastError() const;
    std::string LastErrorText() const;
    void Close();

    platform::TcpSocket& Socket() { return *socket_; }

private:
    static void EventHandler(telnet_t* t, telnet_event_t* ev, void* self);
    void OnEvent(telnet_event_t& ev);
    // Reads the socket once without waiting and feeds the bytes to libtelnet.
    void Pump();
    // One turn of a wait: a short look at the socket, then the caller's Delay.
    void WaitTurn();
    void AddText(const char* data, std::size_t size);

    WaitHooks hooks_;
    std::unique_ptr<platform::TcpSocket> socket_;
    telnet_t* telnet_ = nullptr;
    std::string pending_;
};

}  // namespace cluster
