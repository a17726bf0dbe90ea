/*
 * Carries a telnet conversation in both directions and lets callers wait for text in it. Pump
 * hands the socket's bytes to libtelnet, which calls back through EventHandler into OnEvent, where
 * plain text joins pending_ and option requests are answered at once. WaitFor, RecvTerminated and
 * NextLine all cut from the front of that one buffer, so text taken by one is gone for the others.
 * Connect comes before any exchange, since it empties the buffer and replaces the libtelnet state.
 */
#include "cluster/telnet_client.h"

#include <cerrno>

#include <libtelnet.h>

namespace cluster {

namespace {

// A wait looks at the socket this long, then lets the window run as long.
constexpr unsigned kTurnMs = 5;

}  // namespace

TelnetClient::TelnetClient(WaitHooks hooks, std::unique_ptr<platform::TcpSocket> socket)
    : hooks_(std::move(hooks)), socket_(std::move(socket)) {
    if (!socket_) socket_ = std::make_unique<platform::TcpSocket>();
    // Proxy mode: libtelnet reports each option request and sends nothing by
    // itself, so every request gets exactly the answer below, including the
    // ones its RFC 1143 bookkeeping would leave unanswered.
    telnet_ = telnet_init(nullptr, &TelnetClient::EventHandler, TELNET_FLAG_PROXY, this);
}

TelnetClient::~TelnetClient() {
    Close();
    if (telnet_) telnet_free(telnet_);
}

// libtelnet takes a plain function, so the object travels as the user pointer given to
// telnet_init.
void TelnetClient::EventHandler(telnet_t*, telnet_event_t* ev, void* self) {
    static_cast<TelnetClient*>(self)->OnEvent(*ev);
}

void TelnetClient::OnEvent(telnet_event_t& ev) {
    switch (ev.type) {
        case TELNET_EV_DATA: AddText(ev.data.buffer, ev.data.size); break;
        // Outgoing bytes also pass here: Send and the negotiation replies reach the socket only
        // through this event.
        case TELNET_EV_SEND: socket_->Write(std::string_view(ev.data.buffer, ev.data.size)); break;
        case TELNET_EV_WILL:
            // Only SGA is accepted from the node; an offer of ECHO, for instance, is answered
            // DONT.
            telnet_negotiate(telnet_, ev.neg.telopt == TELNET_TELOPT_SGA ? TELNET_DO : TELNET_DONT,
                             ev.neg.telopt);
            break;
        case TELNET_EV_WONT: telnet_negotiate(telnet_, TELNET_DONT, ev.neg.telopt); break;
        case TELNET_EV_DO:
            telnet_negotiate(telnet_,
                             ev.neg.telopt == TELNET_TELOPT_TTYPE ? TELNET_WILL : TELNET_WONT,
                             ev.neg.telopt);
            break;
        case TELNET_EV_DONT: telnet_negotiate(telnet_, TELNET_WONT, ev.neg.telopt); break;
        case TELNET_EV_TTYPE:
            if (ev.ttype.cmd == TELNET_TTYPE_SEND) telnet_ttype_is(telnet_, TermType.c_str());
            break;
        default: break;  // other sub-negotiations and protocol warnings are the node's affair
    }
}

void TelnetClient::AddText(const char* data, std::size_t size) {
    pending_.append(data, size);
    // The limit is 65536 bytes: with 65530 held, 10 more make 65540 and the 4 oldest are dropped.
    if (pending_.size() > kMaxPending) pending_.erase(0, pending_.size() - kMaxPending);
}

bool TelnetClient::Connect() {
    pending_.clear();
    // A fresh tracker for a fresh connection: no option state carries over.
    if (telnet_) telnet_free(telnet_);
    telnet_ = telnet_init(nullptr, &TelnetClient::EventHandler, TELNET_FLAG_PROXY, this);
    return socket_->Connect(TargetHost, TargetPort, Timeout, [this] { hooks_.Delay(0); });
}

void TelnetClient::Pump() {
    if (!socket_->IsOpen()) return;
    const std::string bytes = socket_->ReadAvailable();
    if (!bytes.empty()) telnet_recv(telnet_, bytes.data(), bytes.size());
}

void TelnetClient::WaitTurn() {
    // A quiet turn spends up to 5 ms on the socket and then 5 ms in the window. When bytes came,
    // Delay(0) processes events without adding a pause.
    if (socket_->WaitReadable(static_cast<int>(kTurnMs))) {
        Pump();
        hooks_.Delay(0);
    } else {
        hooks_.Delay(kTurnMs);
    }
}

bool TelnetClient::WaitFor(std::string_view text) {
    const std::uint64_t start = hooks_.Now();
    Pump();
    for (;;) {
        // The search comes before the error and time checks, so text that arrived just ahead of a
        // failure is still found.
        const std::size_t at = pending_.find(text);
        if (at != std::string::npos) {
            pending_.erase(0, at + text.size());
            return true;
        }
        if (LastError() != 0 || hooks_.Now() - start >= Timeout) return false;
        WaitTurn();
    }
}

std::string TelnetClient::RecvTerminated(std::string_view terminator) {
    const std::uint64_t start = hooks_.Now();
    Pump();
    for (;;) {
        const std::size_t at = pending_.find(terminator);
        if (at != std::string::npos) {
            std::string line = pending_.substr(0, at);
            pending_.erase(0, at + terminator.size());
            return line;
        }
        // An empty result also arises when the terminator is the first thing waiting; in that case
        // the terminator has been removed.
        if (LastError() != 0 || hooks_.Now() - start >= Timeout) return {};
        WaitTurn();
    }
}

// Looks only at text already received and does not read the socket, so WaitingData or one of the
// waits has to fetch it first. With '\n' as terminator, "ab\r\ncd" gives "ab\r" and leaves "cd".
std::optional<std::string> TelnetClient::NextLine(char terminator) {
    const std::size_t at = pending_.find(terminator);
    if (at == std::string::npos) return std::nullopt;
    std::string line = pending_.substr(0, at);
    pending_.erase(0, at + 1);
    return line;
}

void TelnetClient::Send(std::string_view text) {
    // Text sent while the socket is closed is dropped without an error.
    if (!socket_->IsOpen()) return;
    telnet_send(telnet_, text.data(), text.size());
}

std::size_t TelnetClient::WaitingData() {
    Pump();
    return pending_.size();
}

int TelnetClient::LastError() const { return socket_->LastErrorCode(); }

std::string TelnetClient::LastErrorText() const { return socket_->LastError(); }

void TelnetClient::Close() { socket_->Close(); }

}  // namespace cluster
