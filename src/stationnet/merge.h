// What a position does with a contact message, and the serial-number rule.
// Pure: the station network applies the decisions to the log.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "stationnet/net_message.h"

namespace stationnet {

// What this position knows of one record of the station log.
struct KnownRecord {
    std::uint64_t Version = 0;
    bool Deleted = false;
    bool operator==(const KnownRecord&) const = default;
};

enum class MergeAction {
    Add,           // a record this position lacks: append it
    Replace,       // a newer version of a record it holds
    Remove,        // a newer version deletes a record it holds
    RememberGone,  // a deletion of a record it never held: keep the tombstone only
    Ignore,        // what it holds already, or older
    PublishOwn,    // the broker holds another copy of one of this position's own
                   // records: its own copy wins and goes out again
};

// keeper: this position's name. known: what it holds under the message's
// identity, if anything. A keeper the position has never heard of is taken
// like any other: positions come and go, their contacts stay.
MergeAction DecideMerge(const std::string& self, const KnownRecord* known, const ContactMessage& m);

// The identities of the station log this position holds.
class IdentityTable {
public:
    using Key = std::pair<std::string, std::uint64_t>;  // keeper, sequence number
    const KnownRecord* Find(const std::string& keeper, std::uint64_t seq) const;
    void Set(const NetIdentity& id, bool deleted);
    // The next sequence number of keeper: one more than any seen of it.
    std::uint64_t NextSeq(const std::string& keeper) const;
    const std::map<Key, KnownRecord>& All() const { return known_; }
    void Clear() { known_.clear(); }

private:
    std::map<Key, KnownRecord> known_;
};

// The master's rule: the next serial is one more than both the highest sent
// in the merged log and the highest it ever issued, so a number reserved
// and not used becomes a gap, never a second contact's number.
class SerialIssuer {
public:
    void SeenInLog(std::uint64_t sent) { highestSent_ = std::max(highestSent_, sent); }
    void Restore(std::uint64_t issued) { highestIssued_ = std::max(highestIssued_, issued); }
    std::uint64_t Issue() { return highestIssued_ = std::max(highestIssued_, highestSent_) + 1; }
    std::uint64_t HighestIssued() const { return highestIssued_; }

private:
    std::uint64_t highestSent_ = 0;
    std::uint64_t highestIssued_ = 0;
};

// A position's serials: the number for the contact in work and one
// reserved behind it, both issued by the master. Without a number from the
// master it falls back to its own counter with its name as a prefix the
// operator sees ("POS2-7"), never to a bare number another position may send.
class SerialReserve {
public:
    explicit SerialReserve(std::string station) : station_(std::move(station)) {}
    // A number the master issued: fills the current place, then the reserve.
    void Granted(std::uint64_t serial);
    // The number to send now ("17", or "POS2-3" without the master's numbers).
    std::string Current() const;
    bool FromMaster() const { return current_.has_value(); }
    // The current number was sent with a logged contact: the reserve moves
    // up. True when the position should ask the master for another.
    bool Used();
    // How many numbers it still wants from the master (0 to 2).
    int Wanted() const { return (current_ ? 0 : 1) + (reserve_ ? 0 : 1); }

private:
    std::string station_;
    std::optional<std::uint64_t> current_, reserve_;
    std::uint64_t ownCounter_ = 1;
};

}  // namespace stationnet
