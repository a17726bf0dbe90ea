/*
 * Keeps a list of running WSJT-X instances and acts on what each one sends. Receive takes
 * datagrams from the socket and HandleMessage reads each, finds or adds its instance and passes
 * the fields on: a Status sets the band and mode, a Decode may lead to a coloured call, a logged
 * contact goes to SaveRecord. A Status must come before decodes are answered, since marks depend
 * on its band and mode. The handling_ flag is shared by Receive, Handle and Expire, and keeps the
 * list steady while a handler runs the main loop again.
 */
#include "wsjtx/wsjtx_link.h"

#include <algorithm>
#include <ctime>

#include <fmt/format.h>

#include "logbook/country_data.h"
#include "platform/text.h"
#include "ui/application.h"

namespace wsjtx {

namespace {

constexpr int kStatusTicks = 15;
constexpr unsigned kExpireEveryMs = 1000;

std::string BandOf(std::uint64_t hz) { return logbook::BandOfFreq(std::to_string(hz)); }

// What local time is ahead of UTC now: a date-time WSJT-X sends as local
// time was made on this machine.
std::int32_t LocalOffsetSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // Positive east of UTC, with summer time included: 7200 for a clock two hours ahead.
    // UnixSeconds subtracts it.
    return static_cast<std::int32_t>(tm.tm_gmtoff);
}

std::string Trimmed(const std::string& s) { return platform::Trim(s, platform::Blank::Control); }

}  // namespace

// Empty until the first Status. TakeStatus compares two of these texts to see a change, so a move
// from 14074000 to 14074100 Hz, both "14.074", is not announced.
std::string DialText(const Instance& i) {
    if (!i.HasStatus) return {};
    return fmt::format("{:.3f} {}", static_cast<double>(i.Last.DialFrequency) / 1e6, i.Last.Mode);
}

// The form, log, settings, position and status line are held by reference: they must outlive the
// link, and later changes to them are seen. The timer is switched on in Start and off in Stop.
Link::Link(ui::Form& owner, const logbook::Logbook& log, const config::Settings& settings,
           const logbook::LatLon& ownPosition, ui::StatusLine& status)
    : owner_(owner), log_(log), settings_(settings), own_(ownPosition), status_(status),
      timer_(owner, "WsjtxTimer", kExpireEveryMs, false) {
    timer_.OnTimer = [this] { Expire(); };
}

Link::~Link() {
    // As Stop, without telling anyone: the program is going.
    for (Instance& inst : instances_) ClearMarks(inst);
    // Dropped after the last send, so that no readiness call can reach a link that is being
    // destroyed.
    watch_.reset();
}

bool Link::Start(const LinkSettings& s) {
    // Comes before the new settings are stored, so the old marks are cleared through the old
    // socket. After a failed open the link therefore stays stopped, with no instances.
    Stop();
    settings_now_ = s;
    if (!socket_.Open(s.Address, s.Port)) {
        lastError_ = socket_.LastError();
        return false;
    }
    lastError_.clear();
    watch_ = owner_.App().WatchFd(socket_.Fd(), ui::kIoIn, [this](unsigned) { Receive(); });
    timer_.SetEnabled(true);
    Trace("listening on " + s.Address + ":" + std::to_string(socket_.Port()));
    return true;
}

void Link::Stop() {
    // WSJT-X keeps a call's colours until told otherwise.
    for (Instance& inst : instances_) ClearMarks(inst);
    const bool had = !instances_.empty();
    instances_.clear();
    watch_.reset();
    socket_.Close();
    timer_.SetEnabled(false);
    // Told last, when the list is empty and the port closed, and only if there was an instance to
    // lose.
    if (had) OnInstancesChanged();
}

void Link::Receive() {
    // Set while a datagram is being handled, possibly further up this same call stack. Returning
    // here keeps a second one from changing the list under the first.
    if (handling_) return;
    handling_ = true;
    // While a handler runs the loop again (a dialog), the socket is not
    // watched: what arrives meanwhile waits for the next turn.
    if (watch_) watch_->SetEvents(0);
    // The socket is asked again each time because a handler may have called Stop. At most 64
    // datagrams are taken, so a busy sender cannot hold up the window.
    for (int n = 0; n < kDatagramsPerTurn && socket_.IsOpen(); ++n) {
        std::optional<platform::Datagram> d = socket_.Receive(kMaxDatagram);
        if (!d) break;
        // A cut datagram is counted and dropped unread, but it still uses one of the 64 turns.
        if (d->Cut) {
            ++counts_.Datagrams;
            ++counts_.Ignored;
            Trace(fmt::format("ignored a datagram from {}: too long ({} ignored)", d->From.Text(),
                              counts_.Ignored));
            continue;
        }
        HandleMessage(d->Bytes, d->From);
    }
    // Tested again, as a handler that called Stop has removed the watch.
    if (watch_) watch_->SetEvents(ui::kIoIn);
    handling_ = false;
}

void Link::Handle(const std::string& datagram, const platform::UdpEndpoint& from) {
    // Only the outermost call may lower the flag; a nested one would otherwise open the list to
    // Expire while the outer handler still uses it.
    const bool outer = !handling_;
    handling_ = true;
    HandleMessage(datagram, from);
    if (outer) handling_ = false;
}

void Link::HandleMessage(const std::string& datagram, const platform::UdpEndpoint& from) {
    ++counts_.Datagrams;
    ReadResult r = ReadMessage(datagram);
    if (!r.Value) {
        ++counts_.Ignored;
        Trace(fmt::format("ignored {} bytes from {}: {} ({} ignored)", datagram.size(), from.Text(),
                          ReadErrorText(r.Error), counts_.Ignored));
        return;
    }
    const Message& m = *r.Value;
    // Handled before InstanceOf, which would add an unknown sender only for it to be removed
    // again.
    if (m.Type == MessageType::Close) {
        // A WSJT-X that ends normally says so; one never heard of needs no word.
        const auto it = std::find_if(instances_.begin(), instances_.end(),
                                     [&](const Instance& i) { return i.Id == m.Id; });
        if (it != instances_.end())
            Forget(static_cast<std::size_t>(it - instances_.begin()), "closed");
        return;
    }
    Instance& inst = InstanceOf(m, from);
    switch (m.Type) {
        case MessageType::Heartbeat: {
            const Heartbeat& h = std::get<Heartbeat>(m.Fields);
            inst.Version = h.Version;
            inst.Revision = h.Revision;
            // Brings the sender's number into 1 to 3: 0 becomes 1, 2 stays, 7 becomes 3. It is set
            // before the answer goes out, so the answer already uses it.
            inst.Schema = std::clamp(h.MaxSchema, 1u, kSchema);
            // Our own heartbeat tells WSJT-X the newest schema we speak.
            Send(inst, MessageType::Heartbeat, Heartbeat{kSchema, TARVO_VERSION, ""});
            break;
        }
        case MessageType::Status: TakeStatus(inst, std::get<Status>(m.Fields)); break;
        case MessageType::Decode: TakeDecode(inst, std::get<Decode>(m.Fields)); break;
        // The sender has emptied its window; with the marks forgotten, a later decode of the same
        // call is answered again.
        case MessageType::Clear: ClearMarks(inst); break;
        // The instance is not used past the save: a dialog it shows may change the list.
        case MessageType::QSOLogged:
            TakeContact(ContactOf(std::get<QSOLogged>(m.Fields), LocalOffsetSeconds()),
                        "QSOLogged");
            break;
        case MessageType::LoggedADIF:
            TakeContact(ContactOfAdif(std::get<LoggedADIF>(m.Fields).Text), "LoggedADIF");
            break;
        default: break;
    }
}

// Returns a reference into instances_, good only until the list grows or shrinks. Note that found
// is true when the sender was not in the list and has just been added.
Instance& Link::InstanceOf(const Message& m, const platform::UdpEndpoint& from) {
    auto it = std::find_if(instances_.begin(), instances_.end(),
                           [&](const Instance& i) { return i.Id == m.Id; });
    const bool found = it == instances_.end();
    if (found) {
        Instance inst;
        inst.Id = m.Id;
        instances_.push_back(std::move(inst));
        it = instances_.end() - 1;
    }
    Instance& inst = *it;
    inst.From = from;  // a restarted WSJT-X sends from a new port
    inst.LastHeard = owner_.App().TickCount();
    // Only ever raises the schema: from 2, a message at 3 makes it 3, and one at 2 leaves 3 alone.
    // A Heartbeat may set it lower.
    inst.Schema = std::max(inst.Schema, std::min(m.Schema, kSchema));
    if (found) {
        Trace("found " + inst.Id + " at " + from.Text());
        status_.Show("WSJT-X found: " + inst.Id, kStatusTicks);
        // Raised once the address, the time and the schema are filled in, so a handler sees a
        // complete entry.
        OnInstancesChanged();
    }
    return inst;
}

void Link::Forget(std::size_t i, const std::string& why) {
    // Copied because the erase destroys the entry, and the trace and status line still need the
    // id.
    const std::string id = instances_[i].Id;
    instances_.erase(instances_.begin() + static_cast<std::ptrdiff_t>(i));
    Trace(id + " " + why);
    status_.Show("WSJT-X gone: " + id, kStatusTicks);
    OnInstancesChanged();
}

void Link::Expire() {
    // A dialog of a handler runs the loop: the list is left alone meanwhile.
    if (handling_) return;
    const std::uint64_t now = owner_.App().TickCount();
    // Runs from the back, since Forget erases: the entries still to be visited keep their index.
    for (std::size_t i = instances_.size(); i-- > 0;) {
        if (now - instances_[i].LastHeard >= kInstanceTimeoutMs) Forget(i, "not heard for 30 s");
    }
}

void Link::TakeStatus(Instance& inst, const Status& s) {
    // Worked out before Last is overwritten, as is the text below. The first Status always counts
    // as a change, even with an empty DX call.
    const bool dxChanged =
        !inst.HasStatus || s.DxCall != inst.Last.DxCall || s.DxGrid != inst.Last.DxGrid;
    const std::string before = DialText(inst);
    inst.Last = s;
    inst.HasStatus = true;
    // Marks are for one band and mode: on another, each call is new again.
    const std::string band = BandOf(s.DialFrequency);
    if (band != inst.MarkBand || s.Mode != inst.MarkMode) {
        ClearMarks(inst);
        inst.MarkBand = band;
        inst.MarkMode = s.Mode;
    }
    if (DialText(inst) != before) OnInstancesChanged();
    if (dxChanged) OnDxCall(inst);
}

void Link::TakeDecode(Instance& inst, const Decode& d) {
    // Without a Status there is no band or mode to check the call against.
    if (!inst.HasStatus) return;
    if (const std::optional<std::string> call = CallToAnswer(d.Message, MyCallOf(inst)))
        MarkCall(inst, *call);
}

// The call the instance itself reports goes first; the program's own is used when that is empty,
// as with a sender that leaves the field out.
std::string Link::MyCallOf(const Instance& inst) const {
    return inst.Last.DeCall.empty() ? settings_.My_Call : inst.Last.DeCall;
}

// Works out the mark from the log, compares it with the one remembered in Marked and sends only a
// difference. Marked never holds Mark::None: a call without a mark has no entry.
void Link::MarkCall(Instance& inst, const std::string& call) {
    const std::string band = BandOf(inst.Last.DialFrequency);
    const std::string& mode = inst.Last.Mode;
    if (band.empty() || mode.empty()) return;
    const logbook::CheckSettings cs =
        CheckSettingsNow ? CheckSettingsNow() : logbook::CheckSettings{};
    Mark mark = MarkOf(log_.CheckWorked(call, band, mode, cs), cs.Contest_mode);
    const MarkColors& colors = settings_now_.Colors;
    // A mark without a background colour is treated as no mark, so a call that was coloured before
    // is cleared.
    if (!BackgroundOf(mark, colors)) mark = Mark::None;
    const auto it = inst.Marked.find(call);
    const Mark shown = it == inst.Marked.end() ? Mark::None : it->second;
    if (mark == shown) return;
    // The limit stops new calls only; one already marked can still change or lose its colour.
    if (it == inst.Marked.end() && inst.Marked.size() >= kMaxMarkedCalls) return;
    Send(inst, MessageType::HighlightCallsign, HighlightOf(call, mark, colors));
    ++counts_.Marks;
    // The iterator is valid here: a call without an entry shows None, and None against None has
    // returned above.
    if (mark == Mark::None) inst.Marked.erase(it);
    else inst.Marked[call] = mark;
}

void Link::ClearMarks(Instance& inst) {
    for (const auto& [call, mark] : inst.Marked)
        Send(inst, MessageType::HighlightCallsign,
             HighlightOf(call, Mark::None, settings_now_.Colors));
    inst.Marked.clear();
}

void Link::TakeContact(const std::optional<Contact>& c, const char* from) {
    if (!c) {
        Trace(std::string(from) + " without a call or a start time: not logged");
        status_.Show("WSJT-X contact not logged: no call or start time", kStatusTicks);
        return;
    }
    const logbook::TLogItems record =
        RecordOf(*c, RecordContext{settings_.My_Call, settings_.Contest_mode, own_});
    namespace f = logbook::field;
    const std::string& call = record[f::Call];
    // WSJT-X sends each contact twice (QSOLogged and LoggedADIF) and can
    // send old ones again.
    if (AlreadyLogged(log_.Index(), record)) {
        ++counts_.Replays;
        Trace(std::string(from) + " " + call + " " + record[f::QsoDateTime] +
              ": already in the log");
        return;
    }
    const logbook::CheckSettings cs =
        CheckSettingsNow ? CheckSettingsNow() : logbook::CheckSettings{};
    const std::string band = logbook::BandOfFreq(record[f::Freq]);
    // The news of the contact as the log stood before it.
    const logbook::CheckCallResult news = log_.CheckCall(call, band, record[f::Mode], own_, cs);
    // The save may show a dialog and run the loop. Without a SaveRecord, or when it returns false,
    // nothing is counted or announced.
    if (!SaveRecord || !SaveRecord(record, c->Start)) return;
    ++counts_.Logged;
    Trace(std::string(from) + " " + call + " logged");
    status_.Show(Trimmed("Logged from WSJT-X: " + call + "  " + Trimmed(news.AlertText) + "  " +
                         news.WorkedText),
                 kStatusTicks);
    OnLogged(record);
    // The log changed: the marks shown may have too. A dialog during the
    // save may have changed the instances, so they are looked up again.
    for (Instance& inst : instances_) {
        // The calls are copied because MarkCall may add to or erase from Marked, which would upset
        // a loop over the map itself. The call just logged is added so that it is checked even if
        // it had no mark.
        std::vector<std::string> calls;
        for (const auto& [marked, m] : inst.Marked) calls.push_back(marked);
        if (std::find(calls.begin(), calls.end(), call) == calls.end()) calls.push_back(call);
        for (const std::string& k : calls) MarkCall(inst, k);
    }
}

// The fields must be the struct that belongs to the type. The message carries the instance's own
// id and schema and goes to its latest address; a failed send is traced and not repeated.
void Link::Send(const Instance& inst, MessageType type, Body fields) {
    Message m;
    m.Schema = inst.Schema;
    m.Type = type;
    m.Id = inst.Id;
    m.Fields = std::move(fields);
    if (!socket_.SendTo(inst.From, WriteMessage(m))) Trace(socket_.LastError());
}

void Link::Trace(const std::string& line) { OnTrace("WSJT-X: " + line); }

}  // namespace wsjtx
