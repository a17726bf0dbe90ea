// Shares the radio with other programs: a server of the rig-control network
// protocol on its own port, answering from the program's radio state and
// sending changes through the program's one command channel. It runs on the
// main loop (a short timer watches the sockets), never on a thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/tcp_server.h"
#include "rigserver/rigctl_commands.h"
#include "ui/form.h"

namespace rigserver {

// A longer line closes its client: no command of the protocol comes near it.
constexpr size_t kMaxLineBytes = 1024;
// Commands that change the radio, per second over all clients; what comes
// faster waits in the client's socket, so the poll keeps its cadence.
constexpr int kRadioChangesPerSecond = 10;
// Answers per client and step, so one flooding client cannot starve the rest.
constexpr int kLinesPerStep = 32;

class RigServer {
public:
    // The timer belongs to owner (the main window).
    RigServer(ui::Form& owner, Rig& rig);
    ~RigServer();

    // Listens on address:port; false with LastError() ("listening on
    // 127.0.0.1:4532: Address already in use").
    bool Start(const std::string& address, int port);
    // Closes every client (releasing a PTT one of them holds) and the port.
    void Stop();
    bool Running() const { return listener_.Listening(); }
    int Port() const { return listener_.Port(); }
    size_t ClientCount() const { return clients_.size(); }
    const std::string& LastError() const { return lastError_; }

    // Accepts, reads and answers what is waiting; the timer calls it.
    void Step();

    // A client came or went ("127.0.0.1:40122").
    std::function<void(const std::string& peer, bool connected)> OnClient;

private:
    struct Client {
        std::unique_ptr<platform::TcpConnection> Conn;
        std::string Input;
        Session State;
    };
    void Serve(Client& c);
    void Drop(Client& c);
    bool TakeRadioChange();

    ui::Timer timer_;
    Rig& rig_;
    platform::TcpListener listener_;
    std::vector<Client> clients_;
    std::string lastError_;
    double tokens_ = kRadioChangesPerSecond;
    std::uint64_t lastRefill_ = 0;
};

}  // namespace rigserver
