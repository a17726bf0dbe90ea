// Calls known to be active, searched as the call field is typed: the calls
// that contain the typed text, and the calls one character off it. An index
// of two- and three-character pieces and of every call with one character
// taken out, so that a keystroke looks at a few short lists and never at
// every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace contest {

// The calls of a call list file (MASTER.SCP and the like): one a line,
// blanks around it dropped, letters upper-cased; empty lines, lines that
// begin with '#' and lines holding a blank inside are skipped. Duplicates
// stay; the index drops them.
std::vector<std::string> ReadCallList(std::string_view text);

// Upper-cased ASCII letters; everything else as it is.
std::string UpperCall(std::string_view text);

// One character changed, added or removed turns a into b (a == b is not).
bool OneCharacterOff(std::string_view a, std::string_view b);

struct CallMatches {
    std::vector<std::string> Calls;  // in alphabetical order
    bool More = false;               // more calls matched than were asked for
    bool operator==(const CallMatches&) const = default;
};

// Shorter texts find nothing: two characters match too much to be of use
// for the one-off search, as one does for the partial search.
inline constexpr std::size_t kMinPartial = 2;
inline constexpr std::size_t kMinOneOff = 3;

class CallIndex {
public:
    // Replaces what the index holds with these calls (any order; empty ones
    // and duplicates dropped).
    void Build(std::vector<std::string> calls);
    // Adds one call; nothing when it is held already or empty.
    void Add(std::string_view call);
    void Clear();

    std::size_t Size() const { return calls_.size(); }
    bool Contains(std::string_view call) const { return known_.count(call) != 0; }

    // The calls that contain text (at least kMinPartial characters), at most
    // limit of them.
    CallMatches Partial(std::string_view text, std::size_t limit) const;
    // The calls one character off text (at least kMinOneOff characters), at
    // most limit of them.
    CallMatches OneOff(std::string_view text, std::size_t limit) const;

private:
    using Id = std::uint32_t;
    void Index(Id id);
    void IndexDeletions(Id id, std::vector<std::pair<std::uint64_t, Id>>& into) const;
    const std::vector<Id>* Postings(std::uint32_t gram) const;

    // Calls by id; ids below sorted_ are in alphabetical order, later ones
    // were added one at a time. A deque, so the views in known_ stay valid.
    std::deque<std::string> calls_;
    Id sorted_ = 0;
    std::unordered_set<std::string_view> known_;
    // Each gram's calls, ascending ids, each call once.
    std::unordered_map<std::uint32_t, std::vector<Id>> grams_;
    // Hash of a call with one character taken out, and the call: sorted for
    // the calls of Build, in a hash map for the ones added since.
    std::vector<std::pair<std::uint64_t, Id>> deletions_;
    std::unordered_multimap<std::uint64_t, Id> added_deletions_;
};

// The same answers found by testing every call; the reference the index is
// tested against.
CallMatches PartialPlain(const std::vector<std::string>& calls, std::string_view text,
                         std::size_t limit);
CallMatches OneOffPlain(const std::vector<std::string>& calls, std::string_view text,
                        std::size_t limit);

}  // namespace contest
