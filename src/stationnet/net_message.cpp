/*
 * Translates the station network's messages to and from MQTT topics and "key=value" payload text.
 * Each Encode starts with the version line and adds its values through Put. Each reader first has
 * Split check the payload as a whole, then fetches its keys with Get and tests them, giving
 * nullopt rather than a half-read message. Contact and position readers also take the result of
 * ParseTopic and insist that payload and topic name the same station. Keys a reader does not know
 * are ignored.
 */
#include "stationnet/net_message.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace stationnet {

namespace {

// Header writes this and Split demands it, so positions with different numbers drop each other's
// messages.
constexpr int kFormatVersion = 1;

// Leaves out '/', '+' and '#', which have a meaning in MQTT topics, and ';', which separates the
// fields of the identity file. A name can therefore stand as one topic level or one field.
bool NameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

// Texts a writer puts in a value: no line breaks or other control characters.
std::string OneLine(std::string_view text) {
    // One value may fill at most half a message, which leaves room for the keys and the other
    // values.
    std::string out(text.substr(0, kMaxMessageBytes / 2));
    // Split refuses a payload with control characters, so they become spaces here. The cast keeps
    // bytes from 0x80 up, as in UTF-8 text, from counting as negative and being blanked.
    for (char& c : out)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) c = ' ';
    return out;
}

bool ParseNumber(std::string_view text, std::uint64_t& out) {
    // Any 19 digits fit in 64 bits. Twenty are refused even where they would fit, such as
    // 18446744073709551615.
    if (text.empty() || text.size() > 19) return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool ParseSigned(std::string_view text, std::int64_t& out) {
    // One more than in ParseNumber, for a minus sign; from_chars itself reports a value out of
    // range.
    if (text.empty() || text.size() > 20) return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Takes exactly "1" or "0"; on anything else out keeps its value.
bool Flag(std::string_view text, bool& out) {
    if (text == "1") out = true;
    else if (text == "0") out = false;
    else return false;
    return true;
}

// The KEY=value lines of a payload; nullopt when it is not such text, or a
// key comes twice (which of the two a reader takes must never be a guess).
using Fields = std::map<std::string, std::string, std::less<>>;
std::optional<Fields> Split(std::string_view payload) {
    if (payload.empty() || payload.size() > kMaxMessageBytes) return std::nullopt;
    Fields f;
    while (!payload.empty()) {
        const std::size_t nl = payload.find('\n');
        std::string_view line = payload.substr(0, nl);
        payload = nl == std::string_view::npos ? std::string_view() : payload.substr(nl + 1);
        // Blank lines are passed over without ending the payload.
        if (line.empty()) continue;
        // A carriage return counts as a control character too, so text with CR LF line ends is
        // refused.
        for (char c : line)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f)
                return std::nullopt;
        // The first '=' divides the line, so "text=a=b" has the value "a=b". An empty value is
        // allowed, an empty key is not.
        const std::size_t eq = line.find('=');
        if (eq == 0 || eq == std::string_view::npos) return std::nullopt;
        if (!f.emplace(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1))).second)
            return std::nullopt;
    }
    auto v = f.find("v");
    std::uint64_t version = 0;
    if (v == f.end() || !ParseNumber(v->second, version) || version != kFormatVersion)
        return std::nullopt;
    return f;
}

const std::string* Get(const Fields& f, std::string_view key) {
    // The map's std::less<> lets a string_view be looked up without building a string.
    auto it = f.find(key);
    return it == f.end() ? nullptr : &it->second;
}

std::string Header() { return "v=" + std::to_string(kFormatVersion) + "\n"; }

// Only the value is cleaned; the key goes out as given, so it must hold no '=' or line break.
void Put(std::string& out, std::string_view key, std::string_view value) {
    out.append(key);
    out += '=';
    out += OneLine(value);
    out += '\n';
}

}  // namespace

bool ValidName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxNameLength &&
           std::all_of(name.begin(), name.end(), NameChar);
}

std::string NameFromHost(std::string_view host) {
    std::string out;
    // Cuts the host to the name limit and replaces what a name may not hold: "radio room" becomes
    // "radio-room".
    for (char c : host.substr(0, kMaxNameLength)) out += NameChar(c) ? c : '-';
    return out.empty() ? std::string("position") : out;
}

std::string Topics::Contact(std::string_view keeper, std::uint64_t seq) const {
    // No slash is added after Root, so Root has to bring its own.
    return Root + "qso/" + std::string(keeper) + "/" + std::to_string(seq);
}

TopicParts ParseTopic(const Topics& topics, std::string_view topic) {
    TopicParts p;
    // A topic outside Root, or one that fits no pattern below, returns the TopicParts as it was
    // made.
    if (topic.substr(0, topics.Root.size()) != topics.Root) return p;
    topic.remove_prefix(topics.Root.size());
    std::vector<std::string_view> levels;
    // Empty levels count: "chat/" has two, so it is not taken for "chat".
    while (true) {
        const std::size_t slash = topic.find('/');
        levels.push_back(topic.substr(0, slash));
        if (slash == std::string_view::npos) break;
        topic.remove_prefix(slash + 1);
    }
    // Sets kind and station together or not at all, so a bad station name leaves the topic
    // unrecognised.
    auto named = [&](TopicKind kind, std::string_view station) {
        if (!ValidName(station)) return;
        p.Kind = kind;
        p.Station = std::string(station);
    };
    if (levels.size() == 3 && levels[0] == "qso") {
        std::uint64_t seq = 0;
        if (!ParseNumber(levels[2], seq) || seq == 0) return p;
        named(TopicKind::Contact, levels[1]);
        // The station name may have been refused, and then no sequence number may be set either.
        if (p.Kind == TopicKind::Contact) p.Seq = seq;
    } else if (levels.size() == 2 && levels[0] == "pos") {
        named(TopicKind::Position, levels[1]);
    } else if (levels.size() == 2 && levels[0] == "sync") {
        named(TopicKind::Sync, levels[1]);
    } else if (levels.size() == 2 && levels[0] == "serial" && levels[1] == "req") {
        p.Kind = TopicKind::SerialRequest;
    } else if (levels.size() == 3 && levels[0] == "serial" && levels[1] == "ans") {
        named(TopicKind::SerialAnswer, levels[2]);
    } else if (levels.size() == 1 && levels[0] == "chat") {
        p.Kind = TopicKind::Chat;
    } else if (levels.size() == 1 && levels[0] == "spot") {
        p.Kind = TopicKind::Spot;
    } else if (levels.size() == 2 && levels[0] == "pass") {
        named(TopicKind::Pass, levels[1]);
    }
    return p;
}

std::string Encode(const ContactMessage& m) {
    std::string out = Header();
    Put(out, "keeper", m.Id.Keeper);
    Put(out, "seq", std::to_string(m.Id.Seq));
    Put(out, "ver", std::to_string(m.Id.Version));
    // A deletion carries no record line; ReadContact refuses a message that has both.
    if (m.Deleted) Put(out, "deleted", "1");
    else Put(out, "rec", m.Line);
    return out;
}

std::optional<ContactMessage> ReadContact(const TopicParts& topic, std::string_view payload) {
    if (topic.Kind != TopicKind::Contact) return std::nullopt;
    auto f = Split(payload);
    if (!f) return std::nullopt;
    ContactMessage m;
    const std::string *keeper = Get(*f, "keeper"), *seq = Get(*f, "seq"), *ver = Get(*f, "ver");
    // The keeper must match the topic, as the sequence number must below; otherwise a contact
    // could be filed under an identity its topic does not name.
    if (!keeper || !seq || !ver || *keeper != topic.Station) return std::nullopt;
    m.Id.Keeper = *keeper;
    if (!ParseNumber(*seq, m.Id.Seq) || m.Id.Seq != topic.Seq) return std::nullopt;
    // An accepted contact has at least version 1.
    if (!ParseNumber(*ver, m.Id.Version) || m.Id.Version == 0) return std::nullopt;
    if (const std::string* d = Get(*f, "deleted")) {
        if (!Flag(*d, m.Deleted)) return std::nullopt;
    }
    const std::string* rec = Get(*f, "rec");
    // "deleted=0" counts like a missing key, and the record line is then required.
    if (m.Deleted) return rec ? std::nullopt : std::optional(m);
    // A record line as the log writes it: 26 fields, each ended by ';', with a call.
    if (!rec || std::count(rec->begin(), rec->end(), ';') != 26 || rec->back() != ';')
        return std::nullopt;
    // The call is the second field: when it is empty, its ';' directly follows the first, as in
    // "a;;b".
    const std::size_t first = rec->find(';');
    if (rec->find(';', first + 1) == first + 1) return std::nullopt;  // no call
    m.Line = *rec;
    return m;
}

std::string Encode(const PositionStatus& m) {
    std::string out = Header();
    Put(out, "station", m.Station);
    Put(out, "state", m.State == PositionState::Online ? "on" : "off");
    if (m.Master) Put(out, "master", "1");
    Put(out, "band", m.Band);
    Put(out, "mode", m.Mode);
    Put(out, "freq", m.Freq);
    Put(out, "run", m.Running ? "1" : "0");
    Put(out, "qsos", std::to_string(m.Contacts));
    Put(out, "rate10", std::to_string(m.Rate10));
    Put(out, "since", std::to_string(m.Since));
    return out;
}

std::optional<PositionStatus> ReadPosition(const TopicParts& topic, std::string_view payload) {
    if (topic.Kind != TopicKind::Position) return std::nullopt;
    auto f = Split(payload);
    if (!f) return std::nullopt;
    // Only station and state are required. Another key may be missing and leaves its field as it
    // was made, but a flag or number that is present and malformed refuses the whole message.
    PositionStatus m;
    const std::string* station = Get(*f, "station");
    const std::string* state = Get(*f, "state");
    if (!station || *station != topic.Station || !state) return std::nullopt;
    m.Station = *station;
    if (*state == "on") m.State = PositionState::Online;
    else if (*state == "off") m.State = PositionState::Offline;
    else return std::nullopt;
    if (const std::string* v = Get(*f, "master"); v && !Flag(*v, m.Master)) return std::nullopt;
    if (const std::string* v = Get(*f, "run"); v && !Flag(*v, m.Running)) return std::nullopt;
    // Overlong band and mode texts are cut, not refused.
    if (const std::string* v = Get(*f, "band")) m.Band = v->substr(0, 16);
    if (const std::string* v = Get(*f, "mode")) m.Mode = v->substr(0, 16);
    if (const std::string* v = Get(*f, "freq")) {
        // Parsed only as a test; the text itself is kept, and an empty one passes.
        std::uint64_t hz = 0;
        if (!v->empty() && !ParseNumber(*v, hz)) return std::nullopt;
        m.Freq = *v;
    }
    if (const std::string* v = Get(*f, "qsos"); v && !ParseNumber(*v, m.Contacts))
        return std::nullopt;
    if (const std::string* v = Get(*f, "rate10")) {
        std::uint64_t r = 0;
        // The upper limit also makes the cast to int below lossless.
        if (!ParseNumber(*v, r) || r > 100000) return std::nullopt;
        m.Rate10 = static_cast<int>(r);
    }
    // Read as signed, so a negative value is accepted.
    if (const std::string* v = Get(*f, "since"); v && !ParseSigned(*v, m.Since))
        return std::nullopt;
    return m;
}

std::string Encode(const SerialRequest& m) {
    std::string out = Header();
    Put(out, "from", m.From);
    Put(out, "id", std::to_string(m.Id));
    return out;
}

std::optional<SerialRequest> ReadSerialRequest(std::string_view payload) {
    auto f = Split(payload);
    if (!f) return std::nullopt;
    const std::string *from = Get(*f, "from"), *id = Get(*f, "id");
    SerialRequest m;
    // The request's topic names no station, so the sender is known from this key alone and must be
    // a valid name.
    if (!from || !ValidName(*from) || !id || !ParseNumber(*id, m.Id)) return std::nullopt;
    m.From = *from;
    return m;
}

std::string Encode(const SerialAnswer& m) {
    std::string out = Header();
    Put(out, "id", std::to_string(m.Id));
    Put(out, "serial", std::to_string(m.Serial));
    return out;
}

std::optional<SerialAnswer> ReadSerialAnswer(std::string_view payload) {
    auto f = Split(payload);
    if (!f) return std::nullopt;
    const std::string *id = Get(*f, "id"), *serial = Get(*f, "serial");
    SerialAnswer m;
    // The null tests stand before the dereferences, and the numbers land in m while the condition
    // is evaluated. Serial 0 is not accepted as an answer.
    if (!id || !serial || !ParseNumber(*id, m.Id) || !ParseNumber(*serial, m.Serial) ||
        m.Serial == 0)
        return std::nullopt;
    return m;
}

std::string Encode(const ChatLine& m) {
    std::string out = Header();
    Put(out, "from", m.From);
    // Left out when empty, because ReadChat refuses a "to" that is not a valid name, and an empty
    // one is not.
    if (!m.To.empty()) Put(out, "to", m.To);
    Put(out, "text", m.Text);
    return out;
}

std::optional<ChatLine> ReadChat(std::string_view payload) {
    auto f = Split(payload);
    if (!f) return std::nullopt;
    const std::string *from = Get(*f, "from"), *to = Get(*f, "to"), *text = Get(*f, "text");
    if (!from || !ValidName(*from) || !text || (to && !ValidName(*to))) return std::nullopt;
    // A missing "to" becomes an empty To. Text past 512 bytes is cut, while ReadSpot refuses a
    // line that is too long.
    return ChatLine{*from, to ? *to : std::string(), text->substr(0, 512)};
}

std::string Encode(const SpotShare& m) {
    std::string out = Header();
    Put(out, "from", m.From);
    Put(out, "line", m.Line);
    return out;
}

std::optional<SpotShare> ReadSpot(std::string_view payload) {
    auto f = Split(payload);
    if (!f) return std::nullopt;
    const std::string *from = Get(*f, "from"), *line = Get(*f, "line");
    // An empty line or one over 256 bytes refuses the spot, since a cut line could read as a
    // different one.
    if (!from || !ValidName(*from) || !line || line->empty() || line->size() > 256)
        return std::nullopt;
    return SpotShare{*from, *line};
}

std::string Encode(const PassMessage& m) {
    std::string out = Header();
    Put(out, "from", m.From);
    Put(out, "call", m.Call);
    Put(out, "freq", m.Freq);
    return out;
}

std::optional<PassMessage> ReadPass(std::string_view payload) {
    auto f = Split(payload);
    if (!f) return std::nullopt;
    const std::string *from = Get(*f, "from"), *call = Get(*f, "call"), *freq = Get(*f, "freq");
    // Only proves that freq is a number; the text is passed on. Unlike in a position's status, an
    // empty frequency is refused here.
    std::uint64_t hz = 0;
    if (!from || !ValidName(*from) || !call || call->empty() || call->size() > 20 || !freq ||
        !ParseNumber(*freq, hz))
        return std::nullopt;
    return PassMessage{*from, *call, *freq};
}

}  // namespace stationnet
