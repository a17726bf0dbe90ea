/*
 * Lets network clients read and change the radio from the main loop. A ready socket leads through
 * OnReady and Serve to RunLines, which executes each complete line against a ClientRig: reads come
 * from Answering, changes go through Submit. A change is sent at once or waits in its client's
 * queue, which Pace drains by timer within one budget shared by all clients. Drop closes a
 * connection but leaves the client's record in the list, so callers further up the stack can still
 * test it; Pace and Accept erase it once its queue is empty.
 */
#include "rigserver/rig_server.h"

#include <algorithm>
#include <limits>

#include "ui/application.h"

namespace rigserver {

namespace {
constexpr unsigned kAcceptRetryInterval = 1000;
// Waiting changes go out one per turn of this, within the budget.
constexpr unsigned kPaceInterval = 1000 / kRadioChangesPerSecond;

// The CAT commands of one change, each without its ";".
std::vector<std::string_view> CatCommands(std::string_view cat) {
    std::vector<std::string_view> out;
    while (!cat.empty()) {
        const size_t end = cat.find(';');
        // Text after the last ";" is no command and is left out. The views point into the caller's
        // string, which must outlive them.
        if (end == std::string_view::npos) break;
        if (end > 0) out.push_back(cat.substr(0, end));
        cat.remove_prefix(end + 1);
    }
    return out;
}

// Gives -1 when the position is missing or holds no digit: "MD3" at 2 gives 3, a bare "MD" gives
// -1.
int Digit(std::string_view cmd, size_t at) {
    return cmd.size() > at && cmd[at] >= '0' && cmd[at] <= '9' ? cmd[at] - '0' : -1;
}
}  // namespace

// The radio as one client's commands see it: answers from the radio's state
// with what clients set laid over it, changes through the server's queue.
class RigServer::ClientRig : public Rig {
public:
    ClientRig(RigServer& server, Client& client) : server_(server), client_(client) {}
    bool Connected() const override { return server_.rig_.Connected(); }
    // The result is the server's one shared copy, which the next call overwrites.
    const radio::RadioState& State() const override { return server_.Answering(); }
    int Model() const override { return server_.rig_.Model(); }
    void Send(const std::string& commands) override { server_.Submit(client_, commands); }
    bool OwnTransmission() const override { return server_.rig_.OwnTransmission(); }

private:
    RigServer& server_;
    Client& client_;
};

RigServer::RigServer(ui::Form& owner, Rig& rig)
    : app_(owner.App()), paceTimer_(owner, "RigServerPaceTimer", kPaceInterval, false),
      retryTimer_(owner, "RigServerRetryTimer", kAcceptRetryInterval, false), rig_(rig) {
    paceTimer_.OnTimer = [this] { Pace(); };
    retryTimer_.OnTimer = [this] {
        // Works as a one-shot: if descriptors are still short, Accept mutes the listener and
        // starts this timer again.
        retryTimer_.SetEnabled(false);
        if (listenWatch_) listenWatch_->SetEvents(ui::kIoIn);
        Accept();
    };
}

// Stop may still send "RX;", so the rig must outlive the server.
RigServer::~RigServer() { Stop(); }

std::uint64_t RigServer::Now() const { return app_.TickCount(); }

bool RigServer::Start(const std::string& address, int port) {
    // A second Start closes the old clients and port first; if listening then fails, the server
    // stays stopped.
    Stop();
    if (!listener_.Listen(address, port)) {
        lastError_ = listener_.LastError();
        return false;
    }
    lastRefill_ = Now();
    budget_ = kRadioChangesPerSecond;
    listenWatch_ = app_.WatchFd(listener_.Fd(), ui::kIoIn, [this](unsigned) { Accept(); });
    return true;
}

size_t RigServer::ClientCount() const {
    // Records without a connection are only sending off their last changes and do not count.
    return static_cast<size_t>(std::count_if(clients_.begin(), clients_.end(),
                                             [](const auto& c) { return c->Conn != nullptr; }));
}

void RigServer::Stop() {
    // The drops come before the list is cleared because releasing a held PTT looks through the
    // other clients. Changes still waiting are discarded with the list.
    for (auto& c : clients_) Drop(*c);
    clients_.clear();
    listenWatch_.reset();
    listener_.Close();
    retryTimer_.SetEnabled(false);
    paceTimer_.SetEnabled(false);
    // Cleared last, as dropping a holder sets the PTT hold anew.
    freq_.Active = mode_.Active = split_.Active = ptt_.Active = false;
}

size_t RigServer::HeldBytes() const {
    size_t n = 0;
    for (const auto& c : clients_)
        if (c->Conn) n += c->Input.size() + c->Conn->Pending();
    return n;
}

size_t RigServer::WaitingChanges() const {
    size_t n = 0;
    for (const auto& c : clients_) n += c->Waiting.size();
    return n;
}

bool RigServer::AnyPttHolder() const {
    return std::any_of(clients_.begin(), clients_.end(),
                       [](const auto& c) { return c->Conn && c->State.HoldsPtt; });
}

bool RigServer::HeldByOthers(const Client& c) const {
    return std::any_of(clients_.begin(), clients_.end(), [&](const auto& o) {
        return o.get() != &c && o->Conn && o->State.HoldsPtt;
    });
}

void RigServer::ReleasePttIfUnheld() {
    if (AnyPttHolder()) return;
    // With no holder left, a "TX;" still waiting would key the radio again after the release.
    for (auto& c : clients_)
        std::erase_if(c->Waiting, [](const Change& ch) { return ch.What == Kind::Ptt; });
    if (!rig_.Connected() || rig_.OwnTransmission()) return;
    Hold(ptt_, rig_.State().Transmitting, false);
    // Goes straight to the radio, past queue and budget, so unkeying never waits behind other
    // changes.
    rig_.Send("RX;");
}

void RigServer::Drop(Client& c) {
    // Its waiting changes still go out (a one-shot "F 7030000" call leaves
    // at once), all but a key it can no longer release.
    std::erase_if(c.Waiting, [](const Change& ch) { return ch.What == Kind::Ptt; });
    // Remembered and then cleared, so AnyPttHolder no longer counts this client, and a second Drop
    // of it releases nothing.
    const bool held = c.State.HoldsPtt;
    c.State.HoldsPtt = false;
    if (c.Conn) {
        c.Conn->Flush();
        const std::string peer = c.Conn->Peer();
        // The watch ends before its descriptor closes.
        c.Watch.reset();
        c.Conn.reset();
        if (OnClient) OnClient(peer, false);
    }
    // A client that keyed the transmitter and went away must not leave it on,
    // nor take it from another client still transmitting.
    if (held) ReleasePttIfUnheld();
}

bool RigServer::TakeBudget() {
    const std::uint64_t now = Now();
    // The budget refills with time and keeps fractions: with 0.3 left, 250 ms add 2.5 and the 2.8
    // allow two changes. The cap of 10 limits the burst after a long pause.
    budget_ =
        std::min<double>(kRadioChangesPerSecond, budget_ + static_cast<double>(now - lastRefill_) *
                                                               kRadioChangesPerSecond / 1000.0);
    lastRefill_ = now;
    if (budget_ < 1) return false;
    budget_ -= 1;
    return true;
}

template <class T>
void RigServer::Hold(Held<T>& h, const T& radioNow, const T& value) {
    h.Active = true;
    h.Before = radioNow;
    h.Value = value;
    h.Until = Now() + kSetValueHoldMs;
}

template <class T>
const T& RigServer::Read(Held<T>& h, const T& radioNow) {
    // If 00007030000 is set while the radio reports 00007000000, readers get the new value until
    // the radio reports anything but 00007000000 or the time is up. An ended hold stays ended,
    // even if the radio returns to the old value.
    if (h.Active && (radioNow != h.Before || Now() >= h.Until)) h.Active = false;
    return h.Active ? h.Value : radioNow;
}

const radio::RadioState& RigServer::Answering() {
    const radio::RadioState& st = rig_.State();
    answering_ = st;
    answering_.FrequencyText = Read(freq_, st.FrequencyText);
    const auto mode = Read(mode_, std::pair(st.RadioMode, st.DataSubMode));
    answering_.RadioMode = mode.first;
    answering_.DataSubMode = mode.second;
    answering_.SplitOn = Read(split_, st.SplitOn);
    answering_.Transmitting = Read(ptt_, st.Transmitting);
    return answering_;
}

void RigServer::RememberSet(const std::string& cat) {
    const radio::RadioState& st = rig_.State();
    // Starts from what the radio reports, so "MD3;" alone keeps the present sub-mode in the pair.
    // "MD6;DT1;" holds 6 and 1; a "DT" without an "MD" holds nothing.
    std::pair<int, int> mode(st.RadioMode, st.DataSubMode);
    bool modeSet = false;
    for (std::string_view cmd : CatCommands(cat)) {
        // Two letters and eleven characters of frequency; a bare "FA" sets nothing and is passed
        // over.
        if (cmd.starts_with("FA") && cmd.size() == 13) {
            Hold(freq_, st.FrequencyText, std::string(cmd.substr(2)));
        } else if (cmd.starts_with("MD") && Digit(cmd, 2) >= 0) {
            mode.first = Digit(cmd, 2);
            modeSet = true;
        } else if (cmd.starts_with("DT") && Digit(cmd, 2) >= 0) {
            mode.second = Digit(cmd, 2);
        } else if (cmd.starts_with("FT") && Digit(cmd, 2) >= 0) {
            Hold(split_, st.SplitOn, Digit(cmd, 2));
        }
    }
    if (modeSet) Hold(mode_, std::pair(st.RadioMode, st.DataSubMode), mode);
}

void RigServer::Submit(Client& c, const std::string& cat) {
    // The start of the text decides the kind of the whole change, so "MD6;DT1;" is a Mode change
    // and stays together.
    Kind kind = Kind::Other;
    if (cat.starts_with("FA")) kind = Kind::ReceiveFreq;
    else if (cat.starts_with("FB")) kind = Kind::OtherFreq;
    else if (cat.starts_with("MD")) kind = Kind::Mode;
    else if (cat.starts_with("FT")) kind = Kind::Split;
    else if (cat == "TX;" || cat == "RX;") kind = Kind::Ptt;
    if (kind == Kind::Ptt) {
        const bool on = cat == "TX;";
        // Another client still transmitting keeps the transmitter.
        if (!on && HeldByOthers(c)) {
            // The client's own "TX;" may still be waiting and would key the radio after it has let
            // go.
            std::erase_if(c.Waiting, [](const Change& ch) { return ch.What == Kind::Ptt; });
            return;
        }
        // Held before the radio is told, so a client that reads back at once sees what it set.
        Hold(ptt_, rig_.State().Transmitting, on);
    } else {
        RememberSet(cat);
    }
    // Removed before the count below, so a change that replaces the only waiting one can still go
    // out at once.
    std::erase_if(c.Waiting, [&](const Change& ch) { return ch.What == kind; });
    const Change change{kind, cat};
    // The queue is tested first, so a change that has to wait takes nothing from the budget.
    if (WaitingChanges() == 0 && TakeBudget()) {
        SendChange(change, c);
        return;
    }
    c.Waiting.push_back(change);
    paceTimer_.SetEnabled(true);
}

void RigServer::SendChange(const Change& ch, const Client& from) {
    if (!rig_.Connected()) return;
    // Asked again at sending: while the change waited, the program may have begun its own
    // transmission or another client taken a hold. The change is then dropped, not queued again.
    if (ch.What == Kind::Ptt) {
        if (rig_.OwnTransmission()) return;
        if (ch.Cat == "RX;" && HeldByOthers(from)) return;
    }
    // The hold of what it sets runs from now: the radio reports it after this.
    const std::uint64_t until = Now() + kSetValueHoldMs;
    // Only the end time moves; a hold that has already ended is not revived.
    switch (ch.What) {
        case Kind::ReceiveFreq: freq_.Until = until; break;
        case Kind::Mode: mode_.Until = until; break;
        case Kind::Split: split_.Until = until; break;
        case Kind::Ptt: ptt_.Until = until; break;
        default: break;
    }
    rig_.Send(ch.Cat);
}

void RigServer::Pace() {
    const std::uint64_t now = Now();
    // A holder that has gone silent (a frozen program) loses its hold.
    bool lapsed = false;
    for (auto& c : clients_) {
        // Any command but a blank line restarts the 10000 ms, so a client that keeps polling keeps
        // its hold. The connection stays open after a lapse.
        if (c->Conn && c->State.HoldsPtt && now - c->LastCommand >= kPttWatchdogMs) {
            c->State.HoldsPtt = false;
            lapsed = true;
            if (OnPttLapsed) OnPttLapsed(c->Conn->Peer());
        }
    }
    // Done once after the loop, so that of two frozen clients neither counts as a holder for the
    // other.
    if (lapsed) ReleasePttIfUnheld();
    // Waiting changes, one client after another; a key or unkey first, as
    // the start of a transmission must not wait behind tuning.
    while (!clients_.empty() && WaitingChanges() > 0 && TakeBudget()) {
        Client* next = nullptr;
        size_t at = 0;
        for (size_t k = 0; k < clients_.size() && !next; ++k) {
            // The remainder also brings nextTurn_ back into range after it has passed the end or
            // the list has shrunk: with 3 clients, 3 becomes 0.
            const size_t i = (nextTurn_ + k) % clients_.size();
            for (auto it = clients_[i]->Waiting.begin(); it != clients_[i]->Waiting.end(); ++it)
                if (it->What == Kind::Ptt) {
                    // Moves the key to the front and keeps the order of the rest: frequency, mode,
                    // PTT becomes PTT, frequency, mode.
                    std::rotate(clients_[i]->Waiting.begin(), it, std::next(it));
                    next = clients_[i].get();
                    at = i;
                    break;
                }
        }
        for (size_t k = 0; k < clients_.size() && !next; ++k) {
            const size_t i = (nextTurn_ + k) % clients_.size();
            if (!clients_[i]->Waiting.empty()) {
                next = clients_[i].get();
                at = i;
            }
        }
        // next is set here, since the loop condition found at least one waiting change.
        const Change ch = next->Waiting.front();
        next->Waiting.pop_front();
        nextTurn_ = at + 1;
        SendChange(ch, *next);
    }
    std::erase_if(clients_, [](const auto& c) { return !c->Conn && c->Waiting.empty(); });
    // Keeps running for a holder with nothing waiting, as the silence check above depends on this
    // timer.
    paceTimer_.SetEnabled(WaitingChanges() > 0 || AnyPttHolder());
}

void RigServer::RunLines(Client& c) {
    // When too many answers are unsent, the remaining lines stay in Input until the socket has
    // taken some.
    while (c.Conn && c.Conn->Pending() < kMaxUnsentBytes) {
        const size_t eol = c.Input.find('\n');
        if (eol == std::string::npos) {
            // A line that never ends must close the client too, or Input would keep growing.
            if (c.Input.size() > kMaxLineBytes) Drop(c);
            return;
        }
        if (eol > kMaxLineBytes) {
            Drop(c);
            return;
        }
        const Command cmd = ParseCommand(std::string_view(c.Input).substr(0, eol));
        c.Input.erase(0, eol + 1);
        if (cmd.Name.empty() && cmd.Args.empty()) continue;
        c.LastCommand = Now();
        ClientRig rig(*this, c);
        // Taken before Execute, which may change it: a new hold needs the timer for the silence
        // check, and a released one may let it stop.
        const bool heldPtt = c.State.HoldsPtt;
        c.Conn->Queue(Execute(cmd, rig, c.State));
        if (heldPtt != c.State.HoldsPtt || c.State.HoldsPtt)
            paceTimer_.SetEnabled(WaitingChanges() > 0 || AnyPttHolder());
        if (c.State.Quit) {
            // The answer is already queued, and Drop flushes it before closing.
            Drop(c);
            return;
        }
    }
}

void RigServer::Serve(Client& c, bool readable, bool writable) {
    // Flushing first can bring the unsent answers under the limit, so that RunLines can go on.
    if (writable && c.Conn->Pending() > 0) c.Conn->Flush();
    // Lines left over while the client was not taking its answers.
    RunLines(c);
    if (readable && c.Conn && c.Conn->Pending() < kMaxUnsentBytes) {
        if (!c.Conn->Read(c.Input, kReadBytesPerTurn)) {
            Drop(c);
            return;
        }
        RunLines(c);
    }
    if (!c.Conn) return;
    c.Conn->Flush();
    if (c.Conn->Closed()) Drop(c);
}

void RigServer::OnReady(Client& c, unsigned revents) {
    if (!c.Conn) return;
    // An error or hang-up shows in the read.
    Serve(c, revents & (ui::kIoIn | ui::kIoErr), revents & ui::kIoOut);
    // Serve may have dropped the client, and its watch went with the connection.
    if (!c.Conn) return;
    const size_t unsent = c.Conn->Pending();
    // Nothing unsent asks for reading only, 100 bytes for both, 65536 or more for writing only.
    // Asking to write with nothing to send would wake the loop again and again.
    c.Watch->SetEvents((unsent < kMaxUnsentBytes ? ui::kIoIn : 0u) |
                       (unsent > 0 ? ui::kIoOut : 0u));
}

void RigServer::Accept() {
    // Clients gone, their last changes sent: never from inside their own handler.
    std::erase_if(clients_, [](const auto& c) { return !c->Conn && c->Waiting.empty(); });
    while (auto conn = listener_.Accept()) {
        const std::string peer = conn->Peer();
        auto c = std::make_unique<Client>();
        // The pointer stays good when the list grows, because the list owns the record by pointer;
        // Drop ends the watch before the record is erased.
        Client* client = c.get();
        c->Conn = std::move(conn);
        c->LastCommand = Now();
        c->Watch = app_.WatchFd(c->Conn->Fd(), ui::kIoIn,
                                [this, client](unsigned revents) { OnReady(*client, revents); });
        clients_.push_back(std::move(c));
        if (OnClient) OnClient(peer, true);
    }
    // Out of descriptors: the waiting connection keeps the listener ready,
    // so wait a moment rather than spin.
    if (listener_.AcceptFailed() && listenWatch_) {
        listenWatch_->SetEvents(0);
        retryTimer_.SetEnabled(true);
    }
}

}  // namespace rigserver
