/*
 * Joins the local log to the station's other positions through an MQTT broker, where each contact
 * is a retained message with keeper, number and version. Start matches the identity file to the
 * log and connects; Connected subscribes and sends a marker; Message passes contacts to
 * ContactArrived, and the marker's return lets CaughtUp publish what the broker lacks. Local
 * contacts go out through RecordAdded. known_ (identities), ids_ (record index to identity),
 * indexOf_ (the reverse) and unnamed_ (records without identity) must stay in step with the log.
 * Records reach the log before their identities reach the file.
 */
#include "stationnet/station_net.h"

#include <fmt/format.h>

#include <ctime>
#include <set>

#include "logbook/log_file.h"
#include "logbook/log_record.h"
#include "logbook/logbook.h"
#include "platform/atomic_file.h"

namespace stationnet {

namespace {

// The leading digits of a sent exchange: the serial of a contest contact.
std::uint64_t SerialOf(std::string_view exch) {
    std::uint64_t n = 0;
    std::size_t i = 0;
    while (i < exch.size() && exch[i] == ' ') ++i;
    // Stops after nine digits, so a long run of digits cannot overflow. " 012 A" gives 12; text
    // that does not begin with a digit after its spaces gives 0.
    for (std::size_t k = 0; i < exch.size() && exch[i] >= '0' && exch[i] <= '9' && k < 9; ++i, ++k)
        n = n * 10 + static_cast<std::uint64_t>(exch[i] - '0');
    return n;
}

// Takes YYYYMMDDHHMM with optional SS as UTC and gives unix seconds, or 0 when the text is too
// short or not all digits where it is read.
std::int64_t StampSeconds(std::string_view s) {
    if (s.size() < 12) return 0;
    std::tm t{};
    auto num = [&](std::size_t at, std::size_t len) {
        int v = 0;
        for (std::size_t k = at; k < at + len; ++k) {
            if (s[k] < '0' || s[k] > '9') return -1;
            v = v * 10 + (s[k] - '0');
        }
        return v;
    };
    t.tm_year = num(0, 4) - 1900;
    t.tm_mon = num(4, 2) - 1;
    t.tm_mday = num(6, 2);
    t.tm_hour = num(8, 2);
    t.tm_min = num(10, 2);
    t.tm_sec = s.size() >= 14 ? num(12, 2) : 0;
    // num gives -1 for a non-digit, which leaves the field negative even after the year and month
    // offsets. Month "00" ends at -1 too and is refused the same way.
    if (t.tm_year < 0 || t.tm_mon < 0 || t.tm_mday < 0 || t.tm_hour < 0 || t.tm_min < 0 ||
        t.tm_sec < 0)
        return 0;
    return static_cast<std::int64_t>(timegm(&t));
}

}  // namespace

StationNet::StationNet(ui::Application& app, logbook::Logbook& log)
    : app_(app), log_(log), client_(app) {
    client_.OnConnected = [this] { Connected(); };
    client_.OnDisconnected = [this](const std::string& why) { Disconnected(why); };
    client_.OnMessage = [this](const std::string& t, const std::string& p, bool) { Message(t, p); };
    // ContactArrived only collects new contacts; the end of a batch is one of the points where
    // they are written to the log together.
    client_.OnBatchEnd = [this] { FlushAdds(); };
}

StationNet::~StationNet() { Stop(); }

bool StationNet::Start(const NetSettings& s) {
    Stop();
    lastError_.clear();
    // Both names become topic levels and part of the client id, so they are checked before any
    // state is replaced. Stop has already run, so a refused start leaves the network stopped.
    if (!ValidName(s.Station)) {
        lastError_ =
            "the position's name \"" + s.Station + "\" is not usable (letters, digits, . _ -)";
        return false;
    }
    if (!ValidName(s.Log)) {
        lastError_ =
            "the shared log's name \"" + s.Log + "\" is not usable (letters, digits, . _ -)";
        return false;
    }
    settings_ = s;
    topics_ = std::make_unique<Topics>(s.Log);
    serials_ = SerialReserve(s.Station);
    pendingRequests_.clear();
    positions_.clear();
    counters_ = {};

    identityFile_ = IdentityFileName(log_.LogFileName());
    std::string text;
    // Without a readable file there are no identities, and Rebind then puts each non-empty record
    // into unnamed_, where the broker's copies can claim them by fingerprint.
    known_ = platform::ReadFile(identityFile_, text) ? ParseIdentityFile(text) : IdentityFileData{};
    issuer_ = SerialIssuer();
    issuer_.Restore(known_.HighestIssued);
    // Needs known_ filled and must precede the rewrite below, so that identities without a record
    // in the log are not written back.
    Rebind();
    // One line per identity from here on.
    if (!platform::WriteFileAtomically(identityFile_, FormatIdentityFile(known_)).ok)
        Trace("Net: cannot write " + identityFile_);

    BrokerOptions o;
    o.Host = s.Broker.empty() ? "127.0.0.1" : s.Broker;
    o.Port = s.Port;
    o.User = s.User;
    o.Password = s.Password;
    o.Tls = s.Tls;
    o.CaFile = s.CaFile;
    o.ClientId = "tarvo-" + s.Log + "-" + s.Station;
    // The Last Will: the broker publishes this retained-topic status for the position when its
    // connection is lost without a proper disconnect.
    o.WillTopic = topics_->Position(s.Station);
    o.WillPayload = Encode(OwnStatus(false));
    if (!client_.Start(o)) {
        lastError_ = client_.LastError();
        // Without topics_ the publishing methods return at once, and state_ is still Stopped, so a
        // failed start leaves nothing half running.
        topics_.reset();
        return false;
    }
    // Entered as off line so that the first PublishStatus(true) counts as a change of state and
    // takes a fresh Since.
    positions_[s.Station] = OwnStatus(false);
    SetState(NetState::Connecting);
    Trace(fmt::format("Net: joining {} at {}:{} as {}", s.Log, o.Host, o.Port, s.Station));
    return true;
}

void StationNet::Stop() {
    if (state_ == NetState::Stopped) return;
    // The order matters: collected contacts are saved first, and the off-line status goes out
    // while the client is still connected, because a proper MQTT disconnect does not trigger the
    // Last Will.
    FlushAdds();
    if (client_.Connected()) PublishStatus(false);
    client_.Stop();
    topics_.reset();
    SetState(NetState::Stopped);
}

std::string StationNet::StateText() const {
    switch (state_) {
        case NetState::Stopped: return {};
        case NetState::Connecting:
            return fmt::format("Net: connecting to {}:{}", settings_.Broker, settings_.Port);
        case NetState::CatchingUp: return "Net: catching up";
        case NetState::Offline: return "Net: off line, logging locally";
        case NetState::Online: break;
    }
    int online = 0;
    for (const auto& [name, p] : positions_) online += p.State == PositionState::Online;
    std::string text = fmt::format("Net: on line, {} position{}", online, online == 1 ? "" : "s");
    if (!MasterOnline()) text += ", no serial master";
    return text;
}

void StationNet::SetState(NetState s) {
    state_ = s;
    if (OnStateChanged) OnStateChanged();
}

void StationNet::Trace(const std::string& text) {
    if (OnTrace) OnTrace(text);
}

void StationNet::Connected() {
    if (!topics_) return;
    const Topics& t = *topics_;
    // Contacts at QoS 0: the retained copies arrive whole however many there
    // are, and a lost connection is followed by a new catch-up anyway.
    client_.Subscribe(t.Contacts(), 0);
    client_.Subscribe(t.Positions(), 1);
    client_.Subscribe(t.SerialAnswer(settings_.Station), 1);
    if (settings_.Master) client_.Subscribe(t.SerialRequests(), 1);
    client_.Subscribe(t.Chat(), 1);
    client_.Subscribe(t.Spots(), 0);
    client_.Subscribe(t.Pass(settings_.Station), 1);
    // The marker is published unretained, so this subscription has to come before it; a marker
    // that is missed would leave the state at CatchingUp.
    client_.Subscribe(t.Sync(settings_.Station), 0);
    // Filled by ContactArrived from this position's own retained contacts during the catch-up,
    // then compared with known_ in CaughtUp. Entries from an earlier connection would hide what a
    // restarted broker has lost.
    brokerHasOwn_.clear();
    PublishStatus(true);
    // The broker sends a new subscription's retained messages before anything
    // published after it: this marker coming back ends the catch-up.
    client_.Publish(t.Sync(settings_.Station), "v=1\n", 0, false);
    SetState(NetState::CatchingUp);
    Trace("Net: connected, catching up");
}

void StationNet::Disconnected(const std::string& why) {
    if (state_ == NetState::Stopped) return;
    FlushAdds();
    // Nothing is known of the others without the broker, so they count as off line, and
    // MasterOnline no longer finds a master among them. Their retained statuses come again after a
    // reconnect.
    for (auto& [name, p] : positions_)
        if (name != settings_.Station) p.State = PositionState::Offline;
    // Open requests are given up so that AskSerials asks anew after the next catch-up; a late
    // answer to an old id is then ignored.
    pendingRequests_.clear();
    SetState(NetState::Offline);
    Trace("Net: " + why);
}

void StationNet::Message(const std::string& topic, const std::string& payload) {
    if (!topics_) return;
    const TopicParts parts = ParseTopic(*topics_, topic);
    auto refuse = [&] {
        ++counters_.Refused;
        Trace(fmt::format("Net: ignored a message on {} ({} bytes)", topic.substr(0, 120),
                          payload.size()));
    };
    switch (parts.Kind) {
        case TopicKind::Contact: {
            if (payload.empty()) return;  // a retained copy removed by hand
            auto m = ReadContact(parts, payload);
            if (!m) return refuse();
            ContactArrived(*m);
            return;
        }
        case TopicKind::Sync:
            if (parts.Station == settings_.Station && state_ == NetState::CatchingUp) CaughtUp();
            return;
        case TopicKind::Position: {
            if (payload.empty()) {
                positions_.erase(parts.Station);
            } else {
                auto m = ReadPosition(parts, payload);
                if (!m) return refuse();
                // Only this position speaks for itself; a Will of an earlier
                // run of it must not mark it off line.
                if (m->Station == settings_.Station) return;
                positions_[m->Station] = *m;
            }
            if (OnStateChanged) OnStateChanged();
            // Requests may have been held back for want of a master, so a change of position is
            // the moment to send them. AskSerials still does nothing before the catch-up has
            // ended.
            if (MasterOnline()) AskSerials();
            return;
        }
        case TopicKind::SerialRequest: {
            auto m = ReadSerialRequest(payload);
            if (!m) return refuse();
            SerialRequested(*m);
            return;
        }
        case TopicKind::SerialAnswer: {
            auto m = ReadSerialAnswer(payload);
            if (!m) return refuse();
            // Erasing the id lets each request be granted once: QoS 1 may deliver the same answer
            // twice, and the second finds no id.
            if (pendingRequests_.erase(m->Id) == 0)
                return;  // not asked, or asked before a reconnect
            serials_.Granted(m->Serial);
            if (OnStateChanged) OnStateChanged();
            return;
        }
        case TopicKind::Chat: {
            auto m = ReadChat(payload);
            if (!m) return refuse();
            // A line to one position is shown to its addressee and its sender only. The sender
            // sees its own line here, when the broker sends it back, since SendChat does not show
            // it.
            if (!m->To.empty() && m->To != settings_.Station && m->From != settings_.Station)
                return;
            if (OnChat) OnChat(*m);
            return;
        }
        case TopicKind::Spot: {
            auto m = ReadSpot(payload);
            if (!m) return refuse();
            if (m->From != settings_.Station && OnSpot) OnSpot(*m);
            return;
        }
        case TopicKind::Pass: {
            auto m = ReadPass(payload);
            if (!m) return refuse();
            if (OnPass) OnPass(*m);
            return;
        }
        case TopicKind::Unknown: return refuse();
    }
}

// Compares the message with what known_ holds for that identity and lets DecideMerge choose the
// action. Adds are collected for one write to the log; other changes are applied at once, and
// their identity is remembered only when the log accepted them.
void StationNet::ContactArrived(const ContactMessage& m) {
    const bool own = m.Id.Keeper == settings_.Station;
    if (own) brokerHasOwn_[m.Id.Seq] = m.Id.Version;
    const auto key = std::make_pair(m.Id.Keeper, m.Id.Seq);
    // DecideMerge sees only known_, which has no collected adds yet. If versions 1 and 2 of a new
    // contact arrive in one batch, version 2 would look new as well and the contact would be added
    // twice.
    if (pendingKeys_.count(key)) FlushAdds();
    auto it = known_.Entries.find(key);
    KnownRecord k;
    if (it != known_.Entries.end()) k = {it->second.Id.Version, it->second.Deleted};
    const MergeAction action =
        DecideMerge(settings_.Station, it == known_.Entries.end() ? nullptr : &k, m);
    IdentityEntry e{m.Id, m.Deleted, m.Deleted ? 0 : Fingerprint(m.Line)};
    // Only a line the log does not already hold without identity is collected; a match in unnamed_
    // goes to the Add case below, which adds no record.
    if (action == MergeAction::Add && unnamed_.find(e.Print) == unnamed_.end()) {
        pending_.push_back({m, e});
        pendingKeys_.insert(key);
        if (pending_.size() >= 10000) FlushAdds();
        return;
    }
    // The actions below use record indexes and append to the identity file, so the collected adds,
    // which arrived earlier, have to be in place first.
    if (action != MergeAction::Ignore) FlushAdds();
    switch (action) {
        case MergeAction::Ignore: ++counters_.Ignored; return;
        case MergeAction::RememberGone: Remember(e); return;
        case MergeAction::PublishOwn: {
            IdentityEntry mine = it->second;
            // Goes one past both versions so that the republished copy is the newer one: with 3
            // here and 5 at the broker it becomes 6.
            mine.Id.Version = std::max(mine.Id.Version, m.Id.Version) + 1;
            Remember(mine);
            if (!mine.Deleted) {
                auto at = indexOf_.find(key);
                if (at != indexOf_.end()) ids_[at->second] = mine.Id;
            }
            PublishContact(mine);
            ++counters_.Republished;
            return;
        }
        case MergeAction::Add: {
            // The log holds it without identity: appended just before a
            // crash, or the same contact logged here before the network.
            auto found = unnamed_.find(e.Print);
            const std::size_t index = found->second;
            // Each unnamed record can be claimed once; with two equal lines, the next identity
            // with that fingerprint takes the other one.
            unnamed_.erase(found);
            if (ids_.size() <= index) ids_.resize(index + 1);
            ids_[index] = m.Id;
            indexOf_[key] = index;
            Remember(e);
            issuer_.SeenInLog(SerialOf(logbook::SplitLogLine(m.Line)[logbook::field::ExchSent]));
            ++counters_.Added;
            return;
        }
        case MergeAction::Replace: {
            auto at = indexOf_.find(key);
            if (at == indexOf_.end()) return;
            applying_ = true;
            const bool ok = log_.ReplaceRecord(at->second, logbook::SplitLogLine(m.Line)).ok;
            applying_ = false;
            // Nothing is remembered after a failed write, so known_ keeps the old version and the
            // same message leads to the same replacement when it comes again.
            if (!ok) return;
            ids_[at->second] = m.Id;
            Remember(e);
            ++counters_.Replaced;
            return;
        }
        case MergeAction::Remove: {
            auto at = indexOf_.find(key);
            if (at == indexOf_.end()) return;
            applying_ = true;
            const bool ok = log_.RemoveRecord(at->second).ok;
            applying_ = false;
            if (!ok) return;
            // Remembered as deleted before Rebind, which leaves tombstones out of its matching and
            // therefore keeps them. Rebind then works out all indexes again, since a removal can
            // shift the records behind it.
            Remember(e);
            Rebind();
            ++counters_.Removed;
            return;
        }
    }
}

void StationNet::FlushAdds() {
    if (pending_.empty()) return;
    std::vector<PendingAdd> batch;
    // Emptied before the log is touched, so a call that comes back here during the write finds
    // nothing to add twice.
    batch.swap(pending_);
    pendingKeys_.clear();
    std::vector<std::string> lines;
    lines.reserve(batch.size());
    for (const PendingAdd& p : batch) lines.push_back(p.Msg.Line);
    // The new records follow the present ones in batch order: with 120 records and three adds,
    // they get indexes 120, 121 and 122.
    const std::size_t first = log_.RecordCount();
    // RecordAdded returns at once while this is set; otherwise contacts from other keepers could
    // be numbered and published as this position's own.
    applying_ = true;
    const bool ok = log_.AddRecords(lines).ok;
    applying_ = false;
    if (!ok) return;  // the next catch-up brings them again
    ids_.resize(log_.RecordCount());
    std::string text;
    for (std::size_t k = 0; k < batch.size(); ++k) {
        const IdentityEntry& e = batch[k].Entry;
        ids_[first + k] = e.Id;
        indexOf_[{e.Id.Keeper, e.Id.Seq}] = first + k;
        known_.Entries[{e.Id.Keeper, e.Id.Seq}] = e;
        issuer_.SeenInLog(SerialOf(logbook::SplitLogLine(lines[k])[logbook::field::ExchSent]));
        // The identities go out in a single append, with line breaks between them and none after
        // the last.
        if (!text.empty()) text += '\n';
        text += IdentityLine(e);
    }
    // Written after the log: a crash between leaves records without identity,
    // which the next catch-up finds again by their lines (never doubled).
    if (!logbook::AppendLogLine(identityFile_, text).ok)
        Trace("Net: cannot write " + identityFile_);
    counters_.Added += batch.size();
}

void StationNet::CaughtUp() {
    // The last collected contacts must be in known_ and in the log before the two sides are
    // compared.
    FlushAdds();
    // Own contacts the broker lacks (a broker restarted empty, contacts
    // logged while away) go out now; the others have them from the broker.
    for (const auto& [key, e] : known_.Entries) {
        if (key.first != settings_.Station) continue;
        auto b = brokerHasOwn_.find(key.second);
        // Skipped only when the broker holds exactly this version; a missing or different one is
        // published again, tombstones included.
        if (b != brokerHasOwn_.end() && b->second == e.Id.Version) continue;
        PublishContact(e);
        ++counters_.Republished;
    }
    brokerHasOwn_.clear();
    // Has to come before AskSerials, which returns in any state but Online.
    SetState(NetState::Online);
    Trace(fmt::format("Net: caught up, {} records of the station", known_.Entries.size()));
    AskSerials();
}

void StationNet::RecordAdded(std::size_t index) {
    if (applying_ || state_ == NetState::Stopped) return;
    // The next number of this keeper: past every one it ever used.
    std::uint64_t seq = 1;
    // '\x01' sorts below each character a valid name may hold, so this finds the first key after
    // all those of this station, and the one before it has its highest number. With 1, 2 and 5 in
    // use the next is 6; tombstones count as used.
    auto next = known_.Entries.lower_bound({settings_.Station + '\x01', 0});
    if (next != known_.Entries.begin()) {
        --next;
        if (next->first.first == settings_.Station) seq = next->first.second + 1;
    }
    const std::string& line = log_.Lines()[index];
    IdentityEntry e{{settings_.Station, seq, 1}, false, Fingerprint(line)};
    // Equal lines share a fingerprint, so the index decides which entry goes; a twin without
    // identity keeps its place.
    for (auto it = unnamed_.find(e.Print); it != unnamed_.end() && it->first == e.Print; ++it)
        if (it->second == index) {
            unnamed_.erase(it);
            break;
        }
    // Written down before it is published, so that a number the others have seen is already on
    // file here.
    Remember(e);
    if (ids_.size() <= index) ids_.resize(index + 1);
    ids_[index] = e.Id;
    indexOf_[{e.Id.Keeper, e.Id.Seq}] = index;
    issuer_.SeenInLog(SerialOf(logbook::SplitLogLine(line)[logbook::field::ExchSent]));
    // When off line it is not sent now: CaughtUp finds it missing at the broker and publishes it
    // then.
    if (client_.Connected()) PublishContact(e);
    ++counters_.Published;
    PublishStatus(true);
}

void StationNet::Reloaded() {
    if (state_ == NetState::Stopped) return;
    // Records that appeared with the new list (an import rewrites the file
    // and reads it again) are this position's own, like a saved contact;
    // those without identity before stay local.
    std::multiset<std::uint64_t> before;
    for (const auto& [print, index] : unnamed_) before.insert(print);
    Rebind();
    // Collected first, because RecordAdded erases from unnamed_ and would upset a loop running
    // over it.
    std::vector<std::size_t> added;
    for (const auto& [print, index] : unnamed_) {
        auto it = before.find(print);
        if (it != before.end()) before.erase(it);
        else added.push_back(index);
    }
    for (std::size_t index : added) RecordAdded(index);
}

void StationNet::Rebind() {
    // Each record takes the identity whose fingerprint it has; identities
    // whose record the log does not hold are forgotten, so the broker's copy
    // brings them back.
    std::multimap<std::uint64_t, std::pair<std::string, std::uint64_t>> byPrint;
    // A tombstone has no record to match, so it stays in known_ untouched.
    for (const auto& [key, e] : known_.Entries)
        if (!e.Deleted) byPrint.emplace(e.Print, key);
    ids_.assign(log_.RecordCount(), NetIdentity{});
    indexOf_.clear();
    unnamed_.clear();
    std::uint64_t highest = 0;
    for (std::size_t i = 0; i < log_.RecordCount(); ++i) {
        const std::string& line = log_.Lines()[i];
        // An empty line keeps its blank identity and is not listed as unnamed, so neither a
        // message nor Reloaded takes it for a contact.
        if (line.empty()) continue;
        highest =
            std::max(highest, SerialOf(logbook::SplitLogLine(line)[logbook::field::ExchSent]));
        auto it = byPrint.find(Fingerprint(line));
        if (it == byPrint.end()) {
            unnamed_.emplace(Fingerprint(line), i);
            continue;
        }
        ids_[i] = known_.Entries[it->second].Id;
        indexOf_[it->second] = i;
        // Used up once matched, so two equal lines take two different identities; whatever is left
        // at the end has no record.
        byPrint.erase(it);
    }
    // Forgotten in memory only; its line stays in the identity file until Start writes that file
    // anew.
    for (const auto& [print, key] : byPrint) known_.Entries.erase(key);
    issuer_.SeenInLog(highest);
}

// Appends instead of rewriting, so an identity can have several lines in the file until the next
// Start. If the append fails, the identity still holds in memory for this run.
void StationNet::Remember(const IdentityEntry& e) {
    known_.Entries[{e.Id.Keeper, e.Id.Seq}] = e;
    if (!logbook::AppendLogLine(identityFile_, IdentityLine(e)).ok)
        Trace("Net: cannot write " + identityFile_);
}

// Takes the line from the log as it stands now, so the log and indexOf_ must be up to date before
// the call. A live identity without a record is not sent; a tombstone goes out with an empty line.
// Retained, so later subscribers get it too.
void StationNet::PublishContact(const IdentityEntry& e) {
    if (!topics_ || !client_.Connected()) return;
    ContactMessage m{e.Id, e.Deleted, {}};
    if (!e.Deleted) {
        auto at = indexOf_.find({e.Id.Keeper, e.Id.Seq});
        if (at == indexOf_.end()) return;
        m.Line = log_.Lines()[at->second];
    }
    client_.Publish(topics_->Contact(e.Id.Keeper, e.Id.Seq), Encode(m), 1, true);
}

PositionStatus StationNet::OwnStatus(bool online) const {
    PositionStatus p;
    p.Station = settings_.Station;
    p.State = online ? PositionState::Online : PositionState::Offline;
    p.Master = settings_.Master;
    p.Band = band_;
    p.Mode = mode_;
    p.Freq = freq_;
    p.Running = running_;
    for (const auto& [key, e] : known_.Entries)
        p.Contacts += key.first == settings_.Station && !e.Deleted;
    p.Rate10 = Rate10(settings_.Station, std::time(nullptr));
    p.Since = std::time(nullptr);
    return p;
}

void StationNet::PublishStatus(bool online) {
    if (!topics_) return;
    PositionStatus p = OwnStatus(online);
    auto old = positions_.find(p.Station);
    // Since marks the last change of State, not the last message: on line at 12:00 and a new band
    // at 12:30 still gives 12:00.
    if (old != positions_.end() && old->second.State == p.State) p.Since = old->second.Since;
    positions_[p.Station] = p;
    if (client_.Connected()) client_.Publish(topics_->Position(p.Station), Encode(p), 1, true);
    if (OnStateChanged) OnStateChanged();
}

void StationNet::SetOwnActivity(const std::string& band, const std::string& mode,
                                const std::string& freqHz, bool running) {
    // Without a change nothing is sent, so this can be called often without filling the network
    // with equal statuses.
    if (band == band_ && mode == mode_ && freqHz == freq_ && running == running_) return;
    band_ = band;
    mode_ = mode;
    freq_ = freqHz;
    running_ = running;
    if (state_ != NetState::Stopped) PublishStatus(true);
}

int StationNet::Rate10(const std::string& station, std::int64_t nowUtc) const {
    int n = 0;
    // ids_ can be shorter than the log while a new record has no identity yet, so both sizes limit
    // the loop.
    for (std::size_t i = 0; i < ids_.size() && i < log_.RecordCount(); ++i) {
        if (ids_[i].Keeper != station) continue;
        const std::int64_t t =
            StampSeconds(logbook::SplitLogLine(log_.Lines()[i])[logbook::field::QsoDateTime]);
        // Counts the last 600 seconds up to now: at 10000, the stamps 9401 to 10000. An unreadable
        // stamp gives 0 and falls outside, as does one in the future.
        n += t > nowUtc - 600 && t <= nowUtc;
    }
    return n;
}

bool StationNet::MasterOnline() const {
    // A master is its own issuer and needs no connection for that, so only a stopped network rules
    // it out.
    if (settings_.Master && state_ != NetState::Stopped) return true;
    for (const auto& [name, p] : positions_)
        if (p.Master && p.State == PositionState::Online && name != settings_.Station) return true;
    return false;
}

void StationNet::AskSerials() {
    if (state_ != NetState::Online) return;
    if (settings_.Master) {
        // The master takes its own numbers by the same rule, without the round trip.
        while (serials_.Wanted() > 0) {
            const std::uint64_t n = issuer_.Issue();
            // A number that could not be written down is not used; the loop ends here and the next
            // call tries again.
            if (!NoteIssued(n)) return;
            serials_.Granted(n);
        }
        return;
    }
    if (!MasterOnline() || !topics_) return;
    // Requests still open count towards the need: with 3 wanted and 1 open, two more go out.
    // Without this, each call would ask again for the same numbers.
    for (int k = static_cast<int>(pendingRequests_.size()); k < serials_.Wanted(); ++k) {
        const std::uint64_t id = nextRequest_++;
        pendingRequests_[id] = true;
        client_.Publish(topics_->SerialRequests(), Encode(SerialRequest{settings_.Station, id}), 1,
                        false);
    }
}

// Gives false when the number could not be recorded; the callers then drop it, since a gap does
// less harm than a serial given out twice.
bool StationNet::NoteIssued(std::uint64_t n) {
    // Written down before it is used or answered: a master restarted never
    // issues it again.
    known_.HighestIssued = n;
    if (logbook::AppendLogLine(identityFile_, "S;" + std::to_string(n)).ok) return true;
    Trace("Net: cannot write " + identityFile_ + "; no serial issued");
    return false;
}

void StationNet::SerialRequested(const SerialRequest& r) {
    if (!settings_.Master || !topics_) return;
    // Each delivery takes a new number, even of a repeated request. The asker has erased the id by
    // then and drops the second answer, so this costs a gap and not a duplicate.
    const std::uint64_t n = issuer_.Issue();
    if (!NoteIssued(n)) return;  // unanswered: the position goes on with its reserve
    client_.Publish(topics_->SerialAnswer(r.From), Encode(SerialAnswer{r.Id, n}), 1, false);
    Trace(fmt::format("Net: serial {} to {}", n, r.From));
}

void StationNet::SerialUsed() {
    serials_.Used();
    AskSerials();
}

void StationNet::SendChat(const std::string& to, const std::string& text) {
    if (!topics_ || !client_.Connected()) return;
    client_.Publish(topics_->Chat(), Encode(ChatLine{settings_.Station, to, text}), 1, false);
}

void StationNet::ShareSpot(const std::string& line) {
    if (!topics_ || !client_.Connected()) return;
    client_.Publish(topics_->Spots(), Encode(SpotShare{settings_.Station, line}), 0, false);
}

void StationNet::Pass(const std::string& to, const std::string& call, const std::string& freqHz) {
    // The addressee becomes a topic level, so an empty name or one with '/', '+' or '#' is not
    // sent.
    if (!topics_ || !client_.Connected() || !ValidName(to)) return;
    client_.Publish(topics_->Pass(to), Encode(PassMessage{settings_.Station, call, freqHz}), 1,
                    false);
}

}  // namespace stationnet
