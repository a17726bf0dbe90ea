// Shares the radio with other programs: a server of the rig-control network
// protocol on its own port, answering from the program's radio state and
// sending changes through the program's one command channel. It runs on the
// main loop, never on a thread: the sockets are read and answered as they
// become ready, and only the changes to the radio wait for their pace.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/tcp_server.h"
#include "radio/radio_state.h"
#include "rigserver/rigctl_commands.h"
#include "ui/fd_watch.h"
#include "ui/form.h"

namespace rigserver {

// A longer line closes its client: no command of the protocol comes near it.
constexpr size_t kMaxLineBytes = 1024;
// Changes sent to the radio per second over all clients, so the program's
// own poll keeps its cadence; up to this many go out at once after a pause.
constexpr int kRadioChangesPerSecond = 10;
// A client's answers not yet taken by its socket: past this its commands are
// not read until it takes them, so a client that never reads costs no more.
constexpr size_t kMaxUnsentBytes = 64 * 1024;
// What one wake-up reads of one client, so a flooding client cannot starve the rest.
constexpr size_t kReadBytesPerTurn = 4096;
// A client that keyed the transmitter and has sent no command for this long
// loses its hold: a frozen program must not leave the radio transmitting.
constexpr unsigned kPttWatchdogMs = 10000;
// How long a value set through the server is answered to readers when the
// radio has not reported anything new since it was sent.
constexpr unsigned kSetValueHoldMs = 2000;

class RigServer {
public:
    // The timers belong to owner (the main window).
    RigServer(ui::Form& owner, Rig& rig);
    ~RigServer();
    RigServer(const RigServer&) = delete;
    RigServer& operator=(const RigServer&) = delete;

    // Listens on address:port; false with LastError() ("listening on
    // 127.0.0.1:4532: Address already in use").
    bool Start(const std::string& address, int port);
    // Closes every client (releasing a PTT they hold) and the port.
    void Stop();
    bool Running() const { return listener_.Listening(); }
    int Port() const { return listener_.Port(); }
    size_t ClientCount() const;
    const std::string& LastError() const { return lastError_; }
    // Bytes the server holds for its clients: unread commands and unsent answers.
    size_t HeldBytes() const;
    // Changes accepted from clients and not yet sent to the radio.
    size_t WaitingChanges() const;

    // A client came or went ("127.0.0.1:40122").
    std::function<void(const std::string& peer, bool connected)> OnClient;
    // A client that keyed the transmitter went silent and lost its hold.
    std::function<void(const std::string& peer)> OnPttLapsed;

private:
    // What a waiting change sets: a newer one of the same kind replaces it.
    enum class Kind { ReceiveFreq, OtherFreq, Mode, Split, Ptt, Other };
    struct Change {
        Kind What;
        std::string Cat;
    };
    struct Client {
        std::unique_ptr<platform::TcpConnection> Conn;
        std::unique_ptr<ui::FdWatch> Watch;
        std::string Input;
        Session State;
        std::deque<Change> Waiting;  // at most one of each kind
        std::uint64_t LastCommand = 0;
    };
    // A value set through the server, answered until the radio reports a
    // change of it or the hold ends.
    template <class T>
    struct Held {
        bool Active = false;
        T Before{};  // what the radio reported when it was set
        T Value{};
        std::uint64_t Until = 0;
    };
    class ClientRig;

    template <class T>
    void Hold(Held<T>& h, const T& radioNow, const T& value);
    template <class T>
    const T& Read(Held<T>& h, const T& radioNow);
    bool HeldByOthers(const Client& c) const;
    void Accept();
    void OnReady(Client& c, unsigned revents);
    void Serve(Client& c, bool readable, bool writable);
    void RunLines(Client& c);
    void Drop(Client& c);
    // A change from a client's command: sent now if the budget allows and
    // nobody is waiting, else queued behind the others.
    void Submit(Client& c, const std::string& cat);
    // from: the client whose change it is (its own hold does not keep the transmitter).
    void SendChange(const Change& ch, const Client& from);
    void Pace();
    void ReleasePttIfUnheld();
    bool AnyPttHolder() const;
    bool TakeBudget();
    void RememberSet(const std::string& cat);
    // The radio's state with the values set through the server laid over it.
    const radio::RadioState& Answering();
    std::uint64_t Now() const;

    ui::Application& app_;
    ui::Timer paceTimer_;
    // Accepting again after the program ran out of descriptors.
    ui::Timer retryTimer_;
    Rig& rig_;
    platform::TcpListener listener_;
    std::unique_ptr<ui::FdWatch> listenWatch_;
    std::vector<std::unique_ptr<Client>> clients_;
    size_t nextTurn_ = 0;  // the client whose waiting change goes out next
    std::string lastError_;
    double budget_ = kRadioChangesPerSecond;
    std::uint64_t lastRefill_ = 0;
    Held<std::string> freq_;
    Held<std::pair<int, int>> mode_;  // radio mode, data sub-mode
    Held<int> split_;
    Held<bool> ptt_;
    radio::RadioState answering_;
};

}  // namespace rigserver
