/*
 * Runs a line-based TCP server from one timer: each step accepts waiting connections, serves the
 * clients in turn and then removes the closed ones. A line goes from the client's input buffer
 * through ParseCommand and, when it changes the radio, a rate limit shared by the clients, to
 * Execute, whose answer is written back. Drop marks a client as gone by resetting its connection;
 * the entry itself stays until Step or Stop removes it.
 */
#include "rigserver/rig_server.h"

#include <algorithm>

#include "ui/application.h"

namespace rigserver {

namespace {
// Fast while someone is connected; a waiting connection is taken within this.
constexpr unsigned kBusyInterval = 20;
constexpr unsigned kIdleInterval = 100;
}  // namespace

RigServer::RigServer(ui::Form& owner, Rig& rig)
    : timer_(owner, "RigServerTimer", kIdleInterval, false), rig_(rig) {
    timer_.OnTimer = [this] { Step(); };
}

RigServer::~RigServer() { Stop(); }

bool RigServer::Start(const std::string& address, int port) {
    Stop();
    if (!listener_.Listen(address, port)) {
        lastError_ = listener_.LastError();
        return false;
    }
    lastRefill_ = timer_.Owner().App().TickCount();
    timer_.SetInterval(kIdleInterval);
    timer_.SetEnabled(true);
    return true;
}

void RigServer::Stop() {
    for (Client& c : clients_) Drop(c);
    clients_.clear();
    listener_.Close();
    timer_.SetEnabled(false);
}

void RigServer::Drop(Client& c) {
    // A client that keyed the transmitter and went away must not leave it on.
    if (c.State.HoldsPtt && rig_.Connected() && !rig_.OwnTransmission()) rig_.Send("RX;");
    c.State.HoldsPtt = false;
    if (c.Conn) {
        c.Conn->Flush();
        const std::string peer = c.Conn->Peer();
        c.Conn.reset();
        if (OnClient) OnClient(peer, false);
    }
}

bool RigServer::TakeRadioChange() {
    const std::uint64_t now = timer_.Owner().App().TickCount();
    // Tokens grow with elapsed time and stop at 10, the largest burst. From empty, 250 ms give
    // 2.5: two commands pass and the remaining 0.5 counts towards the next.
    tokens_ =
        std::min<double>(kRadioChangesPerSecond, tokens_ + static_cast<double>(now - lastRefill_) *
                                                               kRadioChangesPerSecond / 1000.0);
    lastRefill_ = now;
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
}

void RigServer::Serve(Client& c) {
    // Read only while little is waiting: a flood stays in the client's socket.
    if (c.Input.size() < 4 * kMaxLineBytes && !c.Conn->Read(c.Input, 4 * kMaxLineBytes)) {
        Drop(c);
        return;
    }
    for (int n = 0; n < kLinesPerStep && c.Conn; ++n) {
        const size_t eol = c.Input.find('\n');
        if (eol == std::string::npos) {
            if (c.Input.size() > kMaxLineBytes) Drop(c);
            return;
        }
        if (eol > kMaxLineBytes) {
            Drop(c);
            return;
        }
        // The line is erased after the rate check, so a held line is parsed again next step and
        // the client's answers stay in order. The check goes by command name: set_vfo takes a
        // token too, although it changes just the session.
        const Command cmd = ParseCommand(std::string_view(c.Input).substr(0, eol));
        if (ChangesRadio(cmd) && !TakeRadioChange()) return;  // the line waits for the next step
        c.Input.erase(0, eol + 1);
        if (cmd.Name.empty() && cmd.Args.empty()) continue;
        c.Conn->Write(Execute(cmd, rig_, c.State));
        if (c.State.Quit || c.Conn->Closed()) {
            Drop(c);
            return;
        }
    }
}

void RigServer::Step() {
    while (auto conn = listener_.Accept()) {
        const std::string peer = conn->Peer();
        clients_.push_back(Client{std::move(conn), {}, {}});
        if (OnClient) OnClient(peer, true);
    }
    for (Client& c : clients_)
        if (c.Conn) Serve(c);
    // Erasing waits until the loop is over, because Serve may drop the very client the loop holds
    // a reference to.
    std::erase_if(clients_, [](const Client& c) { return !c.Conn; });
    timer_.SetInterval(clients_.empty() ? kIdleInterval : kBusyInterval);
}

}  // namespace rigserver
