// The station network's topics and messages. Every message is text of
// KEY=value lines (no quoting: a value runs to the end of its line, and the
// values the writer puts there never hold a line break). The reader takes
// only what it knows and refuses anything malformed, oversized or
// inconsistent with its topic, so a hostile message never reaches the log.
//
// Topics, all under tarvo/<log>/ (<log> is Net_Log):
//   qso/<keeper>/<seq>   retained, QoS 1: one contact as its keeper last
//                         published it (a deletion stays as a tombstone)
//   pos/<station>        retained: the position's state; its Last Will says off line
//   sync/<station>       the position's own marker: when it comes back, the
//                         retained contacts sent before it are all in
//   serial/req           a request for a serial number (to the master)
//   serial/ans/<station> the master's answer
//   chat                 a chat line, to all or to one position
//   spot                 a cluster spot shared by the position that has the cluster
//   pass/<station>       a station passed to that position
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stationnet {

// Nothing the network carries is longer: a contact line is well under 1 KB.
inline constexpr std::size_t kMaxMessageBytes = 4096;
inline constexpr std::size_t kMaxNameLength = 32;

// A station or log name usable as one topic level: letters, digits, '.', '_'
// and '-', 1 to 32 of them (no '/', '+', '#' or spaces).
bool ValidName(std::string_view name);
// The host name made into a valid name ("shack-pc.local" stays, "my pc" becomes "my-pc").
std::string NameFromHost(std::string_view host);

// Who keeps a record, its number at that keeper, and its version there.
struct NetIdentity {
    std::string Keeper;
    std::uint64_t Seq = 0;
    std::uint64_t Version = 0;
    bool operator==(const NetIdentity&) const = default;
};

struct ContactMessage {
    NetIdentity Id;
    bool Deleted = false;
    std::string Line;  // the record's log line (empty for a tombstone)
    bool operator==(const ContactMessage&) const = default;
};

enum class PositionState { Online, Offline };

struct PositionStatus {
    std::string Station;
    PositionState State = PositionState::Online;
    bool Master = false;
    std::string Band, Mode, Freq;  // Freq in Hz
    bool Running = false;          // running a frequency, else search and pounce
    std::uint64_t Contacts = 0;    // contacts this position keeps
    int Rate10 = 0;                // its contacts in the last 10 minutes
    std::int64_t Since = 0;        // unix time of the last change of State
    bool operator==(const PositionStatus&) const = default;
};

struct SerialRequest {
    std::string From;
    std::uint64_t Id = 0;
    bool operator==(const SerialRequest&) const = default;
};

struct SerialAnswer {
    std::uint64_t Id = 0;
    std::uint64_t Serial = 0;
    bool operator==(const SerialAnswer&) const = default;
};

struct ChatLine {
    std::string From, To;  // To empty: to all
    std::string Text;
    bool operator==(const ChatLine&) const = default;
};

struct SpotShare {
    std::string From;
    std::string Line;  // the cluster's spot line as received
    bool operator==(const SpotShare&) const = default;
};

struct PassMessage {
    std::string From, Call, Freq;  // Freq in Hz
    bool operator==(const PassMessage&) const = default;
};

// The topic names.
struct Topics {
    explicit Topics(std::string log) : Root("tarvo/" + std::move(log) + "/") {}
    std::string Root;
    std::string Contact(std::string_view keeper, std::uint64_t seq) const;
    std::string Contacts() const { return Root + "qso/#"; }
    std::string Position(std::string_view station) const {
        return Root + "pos/" + std::string(station);
    }
    std::string Positions() const { return Root + "pos/+"; }
    std::string Sync(std::string_view station) const {
        return Root + "sync/" + std::string(station);
    }
    std::string SerialRequests() const { return Root + "serial/req"; }
    std::string SerialAnswer(std::string_view station) const {
        return Root + "serial/ans/" + std::string(station);
    }
    std::string Chat() const { return Root + "chat"; }
    std::string Spots() const { return Root + "spot"; }
    std::string Pass(std::string_view station) const {
        return Root + "pass/" + std::string(station);
    }
};

// What a topic under Root is, and the names it carries.
enum class TopicKind {
    Unknown,
    Contact,
    Position,
    Sync,
    SerialRequest,
    SerialAnswer,
    Chat,
    Spot,
    Pass
};
struct TopicParts {
    TopicKind Kind = TopicKind::Unknown;
    std::string Station;  // keeper, position, or addressee
    std::uint64_t Seq = 0;
};
TopicParts ParseTopic(const Topics& topics, std::string_view topic);

std::string Encode(const ContactMessage& m);
std::string Encode(const PositionStatus& m);
std::string Encode(const SerialRequest& m);
std::string Encode(const SerialAnswer& m);
std::string Encode(const ChatLine& m);
std::string Encode(const SpotShare& m);
std::string Encode(const PassMessage& m);

// Each refuses (nullopt) a message that is too long, holds a NUL, lacks a
// key it needs, has a malformed number or name, or names another keeper or
// sequence number than its topic.
std::optional<ContactMessage> ReadContact(const TopicParts& topic, std::string_view payload);
std::optional<PositionStatus> ReadPosition(const TopicParts& topic, std::string_view payload);
std::optional<SerialRequest> ReadSerialRequest(std::string_view payload);
std::optional<SerialAnswer> ReadSerialAnswer(std::string_view payload);
std::optional<ChatLine> ReadChat(std::string_view payload);
std::optional<SpotShare> ReadSpot(std::string_view payload);
std::optional<PassMessage> ReadPass(std::string_view payload);

}  // namespace stationnet
