#include "cluster/session.h"

#include <algorithm>
#include <chrono>

#include <fmt/printf.h>

#include "platform/text.h"
#include "ui/application.h"

namespace cluster {

namespace {

// What one read takes at most; the lines of it are handed on before the next.
constexpr std::size_t kReadChunk = 16 * 1024;
// The login dialogue's text is kept up to this much (the newest).
constexpr std::size_t kMaxLoginText = 64 * 1024;
// The pauses the login makes before and after sending the login name.
constexpr unsigned kPauseMs = 50;
// The node's reason for a failed login, as much as a message box shows.
constexpr std::size_t kMaxReason = 400;

}  // namespace

Session::Session(ui::Form& owner, platform::JobRunner& jobs,
                 std::unique_ptr<platform::TcpSocket> socket)
    : owner_(owner), jobs_(jobs), socket_(std::move(socket)),
      timer_(owner, "ClusterSession", 1, false) {
    if (!socket_) socket_ = std::make_unique<platform::TcpSocket>();
    timer_.OnTimer = [this] { Turn(); };
}

Session::~Session() {
    *alive_ = false;
    watch_.reset();
    timer_.SetEnabled(false);
}

std::uint64_t Session::Now() const { return owner_.App().TickCount(); }

void Session::Status(const std::string& text) {
    if (OnStatus) OnStatus(text);
}

void Session::Enter(Step step, unsigned waitMs) {
    step_ = step;
    deadline_ = Now() + waitMs;
}

void Session::Connect(const Login& login) {
    login_ = login;
    loginMessage_.clear();
    step_ = Step::Connecting;
    Status(fmt::sprintf("Connecting to %s:%s", login.Host, login.Port));
    if (step_ != Step::Connecting) return;  // closed meanwhile
    // The name look-up and the connect may take up to the time-out: a worker
    // does them with the socket, which comes back with the answer.
    struct Attempt {
        std::unique_ptr<platform::TcpSocket> Socket;
        bool Connected = false;
    };
    connectJob_ = jobs_.Run<Attempt>(
        [socket = std::move(socket_), host = login.Host, port = login.Port,
         timeout = Timeout](const platform::CancelToken&) mutable {
            Attempt a;
            a.Connected = socket->Connect(host, port, timeout);
            a.Socket = std::move(socket);
            return a;
        },
        [this](Attempt a) {
            socket_ = std::move(a.Socket);
            Connected(a.Connected);
        });
}

void Session::Connected(bool ok) {
    if (step_ != Step::Connecting) return;
    if (!ok) {
        Status(fmt::sprintf("Failed to connect to %s:%s", login_.Host, login_.Port));
        if (step_ == Step::Connecting) Fail(socket_->LastError());
        return;
    }
    const std::shared_ptr<bool> alive = alive_;
    Status(fmt::sprintf("Logging in as %s", login_.User));
    if (!*alive || step_ != Step::Connecting) return;
    Enter(Step::WaitPrompt, Timeout);
    Turn();
}

void Session::Send(std::string_view text) {
    if (step_ == Step::Closed || step_ == Step::Idle) return;
    if (codec_.Output().empty()) lastOutput_ = Now();
    codec_.Send(text);
    Flush();
}

void Session::End() {
    step_ = Step::Closed;
    connectJob_.Cancel();
    // The watch goes before the descriptor it watches.
    watch_.reset();
    if (socket_) socket_->Close();
    codec_.Output().clear();
    timer_.SetEnabled(false);
}

void Session::Close() { End(); }

void Session::Fail(const std::string& reason) {
    End();
    codec_.ClearText();
    if (OnLoginFailed) OnLoginFailed(reason);
}

void Session::Lost(const std::string& reason) {
    End();
    codec_.ClearText();
    if (OnClosed) OnClosed(reason);
}

std::string Session::NodeReason() const {
    // The node's last words, one line each, as a node says why it closes.
    std::string out;
    bool gap = false;
    for (char c : codec_.Text()) {
        const auto b = static_cast<unsigned char>(c);
        if (b < ' ' || b == 0x7f) {
            gap = !out.empty();
            continue;
        }
        if (gap) out += '\n';
        gap = false;
        out += c;
    }
    out = platform::Trim(out, platform::Blank::Control);
    if (out.size() > kMaxReason) out.erase(0, out.size() - kMaxReason);
    if (!out.empty()) return out;
    return socket_->LastErrorCode() != 0 && !socket_->IsOpen()
               ? std::string("The node closed the connection.")
               : socket_->LastError();
}

void Session::Flush() {
    std::string& out = codec_.Output();
    if (out.empty()) {
        lastOutput_ = Now();
        return;
    }
    if (!socket_ || !socket_->IsOpen()) return;
    const std::size_t n = socket_->WriteSome(out);
    if (n > 0) {
        out.erase(0, n);
        lastOutput_ = Now();
    }
}

bool Session::LoginStep() {
    const bool due = Now() >= deadline_;
    const bool gone = !socket_->IsOpen();
    auto sendLine = [this](const std::string& text) {
        if (codec_.Output().empty()) lastOutput_ = Now();
        codec_.Send(text + "\r\n");
    };
    switch (step_) {
        case Step::WaitPrompt:
            if (codec_.Skip(":")) {
                Enter(Step::LoginPause, kPauseMs);
                return true;
            }
            if (gone) Fail(NodeReason());
            else if (due) Fail("The node sent no login prompt.");
            return false;
        case Step::LoginPause:
            if (gone) {
                Fail(NodeReason());
                return false;
            }
            if (!due) return false;
            sendLine(login_.User);
            Enter(login_.Password.empty() ? Step::WaitWelcome : Step::WaitPassword, Timeout);
            return true;
        case Step::WaitPassword:
            // Without the prompt the password goes out once the wait is over,
            // as the login always did.
            if (codec_.Skip("password:") || (due && !gone)) {
                sendLine(login_.Password);
                Enter(Step::WaitWelcome, Timeout);
                return true;
            }
            if (gone) Fail(NodeReason());
            return false;
        case Step::WaitWelcome: {
            std::optional<std::string> message = codec_.Take(">");
            if (!message && gone) {
                Fail(NodeReason());
                return false;
            }
            if (!message && !due) return false;
            loginMessage_ = message ? *message : std::string();
            Enter(Step::FinalPause, kPauseMs);
            Status(fmt::sprintf("Connected to %s", login_.Host));
            if (OnLoggedIn) OnLoggedIn();
            return true;
        }
        case Step::FinalPause:
            if (!due && !gone) return false;
            step_ = Step::Online;
            return true;
        default: return false;
    }
}

void Session::Deliver(const std::string& raw) {
    const std::string line = TrimLine(raw);
    if (line.empty()) return;
    if (IsSpotLine(line)) {
        // A "DX DE" line too short for a spot is dropped, as it always was.
        if (std::optional<Spot> spot = ParseSpotLine(line); spot && OnSpot) OnSpot(*spot);
    } else if (OnLine) {
        OnLine(line);
    }
}

void Session::Turn() {
    if (inTurn_ || step_ == Step::Idle || step_ == Step::Connecting || step_ == Step::Closed)
        return;
    inTurn_ = true;
    const std::shared_ptr<bool> alive = alive_;
    struct Reset {
        Session* s;
        std::shared_ptr<bool> alive;
        ~Reset() {
            if (*alive) s->inTurn_ = false;
        }
    } reset{this, alive};

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    auto spent = [&] { return Clock::now() - start >= std::chrono::milliseconds(kTurnMs); };
    more_ = false;

    for (;;) {
        while (step_ != Step::Online && step_ != Step::Closed && LoginStep())
            if (!*alive) return;
        if (step_ == Step::Closed && !socket_->IsOpen() && codec_.Text().empty()) return;
        if (step_ == Step::Online || step_ == Step::Closed) {
            // Lines already read are handed on even when the connection was
            // closed by a handler meanwhile: a burst that arrived finishes.
            while (std::optional<std::string> line = codec_.Take("\r")) {
                Deliver(*line);
                if (!*alive) return;
                if (spent()) {
                    more_ = step_ != Step::Closed;
                    break;
                }
            }
            if (step_ == Step::Closed) return;
            if (more_) break;
        } else if (step_ == Step::FinalPause) {
            // What comes meanwhile waits in the socket for the first lines.
            break;
        } else if (codec_.Text().size() > kMaxLoginText) {
            codec_.KeepNewest(kMaxLoginText);
        }
        if (!socket_->IsOpen()) break;
        const std::string bytes = socket_->ReadAvailable(kReadChunk);
        if (!bytes.empty()) codec_.Receive(bytes);
        Flush();
        if (bytes.empty() && socket_->IsOpen()) break;
        if (spent()) {
            more_ = true;
            break;
        }
    }
    if (step_ == Step::Closed) return;

    Flush();
    const std::string& out = codec_.Output();
    const bool online = step_ == Step::Online || step_ == Step::FinalPause;
    if (!out.empty() && (out.size() > kMaxOutput || Now() - lastOutput_ >= kOutputStallMs)) {
        const std::string why = "The node does not read what we send.";
        if (online) Lost(why);
        else Fail(why);
        return;
    }
    if (!socket_->IsOpen() && !more_) {
        // Whatever came before the end has been handed on.
        if (online) Lost("");
        else if (step_ != Step::Closed) LoginStep();
        return;
    }
    Schedule();
}

void Session::Schedule() {
    if (step_ == Step::Idle || step_ == Step::Closed) {
        watch_.reset();
        timer_.SetEnabled(false);
        return;
    }
    // The socket wakes a turn when the node sends (not in the pause after
    // the welcome: that text waits for the first lines), and when there is
    // room for what waits to go out.
    if (step_ != Step::Connecting && socket_->IsOpen()) {
        const unsigned events = (step_ == Step::FinalPause ? 0u : ui::kIoIn) |
                                (codec_.Output().empty() ? 0u : ui::kIoOut);
        if (!watch_)
            watch_ = owner_.App().WatchFd(socket_->Fd(), events, [this](unsigned) { Turn(); });
        else if (watch_->Events() != events) watch_->SetEvents(events);
    }
    // The clock wakes one for the rest of a turn, a step's time-out, and a
    // node that stops taking what we send.
    const std::uint64_t now = Now();
    constexpr std::uint64_t kNever = ~std::uint64_t{0};
    std::uint64_t due = kNever;
    auto sooner = [&due](std::uint64_t t) { due = std::min(due, t); };
    if (more_) sooner(now + 1);
    else if (step_ != Step::Online) sooner(deadline_);
    if (!codec_.Output().empty()) sooner(lastOutput_ + kOutputStallMs);
    if (due == kNever) {
        timer_.SetEnabled(false);
        return;
    }
    const unsigned interval = static_cast<unsigned>(due > now ? due - now : 1);
    if (timer_.Enabled() && timerDue_ == due) return;
    timerDue_ = due;
    timer_.SetEnabled(false);
    timer_.SetInterval(interval);
    timer_.SetEnabled(true);
}

}  // namespace cluster
