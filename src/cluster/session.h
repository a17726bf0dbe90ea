// A connection to a cluster node: the socket and its telnet side, the login
// dialogue as steps driven by what arrives and by the clock, then the node's
// lines handed on as events. No call ever waits: the socket is read when it
// has data, until it is empty or a turn's time is used up, and written from
// a bounded queue when it has room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cluster/cluster_seams.h"
#include "cluster/spot_line.h"
#include "cluster/telnet_codec.h"
#include "platform/job_runner.h"
#include "platform/tcp_socket.h"
#include "ui/fd_watch.h"
#include "ui/form.h"

namespace cluster {

class Session {
public:
    // The session's timer belongs to owner; the connect runs through jobs.
    // Tests may give a socket that stands in for the network; else a plain
    // TCP socket.
    Session(ui::Form& owner, platform::JobRunner& jobs,
            std::unique_ptr<platform::TcpSocket> socket = nullptr);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Each wait of the login gives up after this many milliseconds: the
    // login prompt's fails the login, the others go on with the next step.
    unsigned Timeout = 5000;
    // Bytes we may have waiting for a node that does not read, and how long
    // it may take none of them, before the connection is given up.
    static constexpr std::size_t kMaxOutput = 64 * 1024;
    static constexpr unsigned kOutputStallMs = 5000;
    // Wall-clock milliseconds a turn may spend on the node's lines before it
    // lets the window run; the rest follows in the next turn.
    static constexpr unsigned kTurnMs = 20;

    enum class Step {
        Idle,
        Connecting,
        WaitPrompt,    // the node's login prompt, whatever its wording, ends in ':'
        LoginPause,    // 50 ms before the login goes out
        WaitPassword,  // "password:"
        WaitWelcome,   // the text up to the node's '>' prompt
        FinalPause,    // 50 ms after the login
        Online,        // the node's lines are handed on
        Closed,
    };
    Step State() const { return step_; }

    // Starts the login; the steps follow as the node answers and the clock
    // moves. The status texts, then OnLoggedIn or OnLoginFailed, tell how it
    // goes.
    void Connect(const Login& login);
    // Queues text for the node (after the login).
    void Send(std::string_view text);
    // Ends the connection; raises no event. Lines already read are still
    // handed on in the turn that is running.
    void Close();

    // The node's text after the login up to its first prompt.
    const std::string& LoginMessage() const { return loginMessage_; }
    // Received text not handed on yet, and bytes waiting to go out.
    std::size_t Buffered() const { return codec_.Text().size(); }
    std::size_t Unsent() const { return codec_.Output().size(); }

    // "Connecting to %s:%s", "Logging in as %s", "Connected to %s", ...
    std::function<void(const std::string&)> OnStatus;
    std::function<void()> OnLoggedIn;
    // The node's own words when it said why (it closed after the login), or
    // what went wrong.
    std::function<void(const std::string& reason)> OnLoginFailed;
    // A line that begins "DX DE" and reads as a spot.
    std::function<void(const Spot&)> OnSpot;
    // Every other line with text, trimmed.
    std::function<void(const std::string&)> OnLine;
    // The connection ended after the login. `reason` is empty when the node
    // closed it, else why we gave it up.
    std::function<void(const std::string& reason)> OnClosed;

    // One turn: the login steps, reading and writing. The socket's watch
    // and the session's timer call it.
    void Turn();

private:
    std::uint64_t Now() const;
    void Status(const std::string& text);
    void Enter(Step step, unsigned waitMs);
    bool LoginStep();
    void Deliver(const std::string& raw);
    void Flush();
    void Fail(const std::string& reason);
    void Lost(const std::string& reason);
    std::string NodeReason() const;
    void Schedule();
    void End();
    void Connected(bool ok);

    ui::Form& owner_;
    platform::JobRunner& jobs_;
    std::unique_ptr<platform::TcpSocket> socket_;  // with the connect job while it runs
    platform::Job connectJob_;
    TelnetCodec codec_{"dumb"};
    ui::Timer timer_;
    std::uint64_t timerDue_ = 0;
    std::unique_ptr<ui::FdWatch> watch_;
    Login login_;
    Step step_ = Step::Idle;
    std::uint64_t deadline_ = 0;
    std::uint64_t lastOutput_ = 0;  // when the queue last moved or filled from empty
    std::string loginMessage_;
    bool inTurn_ = false;
    bool more_ = false;  // a turn stopped with lines left
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace cluster
