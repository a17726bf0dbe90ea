#include "stationnet/merge.h"

namespace stationnet {

MergeAction DecideMerge(const std::string& self, const KnownRecord* known,
                        const ContactMessage& m) {
    const bool own = m.Id.Keeper == self;
    if (!known) {
        // One of its own it no longer holds (a log restored from elsewhere):
        // taken like any other, and its numbers move past it.
        return m.Deleted ? MergeAction::RememberGone : MergeAction::Add;
    }
    if (own) {
        // The keeper's copy wins: whatever else the broker holds is replaced.
        if (m.Id.Version == known->Version && m.Deleted == known->Deleted)
            return MergeAction::Ignore;
        return MergeAction::PublishOwn;
    }
    if (m.Id.Version <= known->Version) return MergeAction::Ignore;
    if (m.Deleted) return known->Deleted ? MergeAction::RememberGone : MergeAction::Remove;
    return known->Deleted ? MergeAction::Add : MergeAction::Replace;
}

const KnownRecord* IdentityTable::Find(const std::string& keeper, std::uint64_t seq) const {
    auto it = known_.find(Key(keeper, seq));
    return it == known_.end() ? nullptr : &it->second;
}

void IdentityTable::Set(const NetIdentity& id, bool deleted) {
    known_[Key(id.Keeper, id.Seq)] = KnownRecord{id.Version, deleted};
}

std::uint64_t IdentityTable::NextSeq(const std::string& keeper) const {
    auto it = known_.lower_bound(Key(keeper + '\x01', 0));  // the first key past keeper's
    // Keys of keeper sort just before it; names never hold \x01.
    if (it == known_.begin()) return 1;
    --it;
    return it->first.first == keeper ? it->first.second + 1 : 1;
}

void SerialReserve::Granted(std::uint64_t serial) {
    if (!current_) current_ = serial;
    else if (!reserve_ && serial != *current_) reserve_ = serial;
}

std::string SerialReserve::Current() const {
    if (current_) return std::to_string(*current_);
    return station_ + "-" + std::to_string(ownCounter_);
}

bool SerialReserve::Used() {
    if (!current_) {
        ++ownCounter_;
        return true;
    }
    current_ = reserve_;
    reserve_.reset();
    return true;
}

}  // namespace stationnet
