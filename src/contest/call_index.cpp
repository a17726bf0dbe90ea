#include "contest/call_index.h"

#include <algorithm>

namespace contest {

namespace {

// Six bits a character: digits, letters and '/' each have their own code;
// anything else shares a few, which is harmless since every candidate a
// list gives is compared as text before it counts.
std::uint32_t Code(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= '0' && u <= '9') return 1 + (u - '0');
    if (u >= 'A' && u <= 'Z') return 11 + (u - 'A');
    if (u == '/') return 37;
    return 38 + u % 26;
}

std::uint32_t Gram2(const char* p) { return Code(p[0]) << 6 | Code(p[1]); }
std::uint32_t Gram3(const char* p) {
    return 1u << 18 | Code(p[0]) << 12 | Code(p[1]) << 6 | Code(p[2]);
}

constexpr std::size_t kNone = std::string_view::npos;

// FNV-1a of the text with the character at skip left out (kNone: all of it):
// equal for equal remaining texts, whichever character was taken out.
std::uint64_t HashWithout(std::string_view s, std::size_t skip) {
    std::uint64_t h = 1469598103934665603ULL;
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i == skip) continue;
        h ^= static_cast<unsigned char>(s[i]);
        h *= 1099511628211ULL;
        ++n;
    }
    return h ^ (n * 0x9E3779B97F4A7C15ULL);
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

CallMatches Finish(std::vector<std::string_view> found, std::size_t limit) {
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    CallMatches out;
    out.More = found.size() > limit;
    if (found.size() > limit) found.resize(limit);
    out.Calls.assign(found.begin(), found.end());
    return out;
}

std::vector<std::string> SortedUnique(const std::vector<std::string>& calls) {
    std::vector<std::string> all;
    all.reserve(calls.size());
    for (const std::string& c : calls)
        if (!c.empty()) all.push_back(UpperCall(c));
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

}  // namespace

std::string UpperCall(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::vector<std::string> ReadCallList(std::string_view text) {
    std::vector<std::string> calls;
    calls.reserve(text.size() / 7);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == kNone) end = text.size();
        const std::string_view line = TrimBlanks(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (std::any_of(line.begin(), line.end(),
                        [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
            continue;
        calls.push_back(UpperCall(line));
    }
    return calls;
}

bool OneCharacterOff(std::string_view a, std::string_view b) {
    if (a.size() == b.size()) {
        std::size_t diff = 0;
        for (std::size_t i = 0; i < a.size() && diff < 2; ++i) diff += a[i] != b[i];
        return diff == 1;
    }
    if (a.size() + 1 == b.size()) std::swap(a, b);
    if (b.size() + 1 != a.size()) return false;
    // a is b with one character more: they agree up to it and after it.
    std::size_t i = 0;
    while (i < b.size() && a[i] == b[i]) ++i;
    return a.substr(i + 1) == b.substr(i);
}

void CallIndex::Clear() {
    calls_.clear();
    sorted_ = 0;
    known_.clear();
    grams_.clear();
    deletions_.clear();
    added_deletions_.clear();
}

void CallIndex::Build(std::vector<std::string> calls) {
    Clear();
    for (std::string& c : calls) c = UpperCall(c);
    std::sort(calls.begin(), calls.end());
    calls.erase(std::unique(calls.begin(), calls.end()), calls.end());
    if (!calls.empty() && calls.front().empty()) calls.erase(calls.begin());
    calls_.assign(std::make_move_iterator(calls.begin()), std::make_move_iterator(calls.end()));
    sorted_ = static_cast<Id>(calls_.size());
    known_.reserve(calls_.size());
    std::size_t chars = 0;
    for (const std::string& c : calls_) {
        known_.insert(c);
        chars += c.size();
    }
    deletions_.reserve(chars);
    for (Id id = 0; id < sorted_; ++id) {
        Index(id);
        IndexDeletions(id, deletions_);
    }
    std::sort(deletions_.begin(), deletions_.end());
    deletions_.erase(std::unique(deletions_.begin(), deletions_.end()), deletions_.end());
}

void CallIndex::Add(std::string_view call) {
    const std::string up = UpperCall(TrimBlanks(call));
    if (up.empty() || Contains(up)) return;
    // The calls added one at a time are sorted at every search: once they
    // are many, the index is made again with all of them in order.
    const std::size_t added = calls_.size() - sorted_;
    if (added >= std::max<std::size_t>(1024, sorted_ / 4)) {
        std::vector<std::string> all(calls_.begin(), calls_.end());
        all.push_back(up);
        Build(std::move(all));
        return;
    }
    calls_.push_back(up);
    const Id id = static_cast<Id>(calls_.size() - 1);
    known_.insert(calls_.back());
    Index(id);
    std::vector<std::pair<std::uint64_t, Id>> dels;
    IndexDeletions(id, dels);
    for (const auto& d : dels) added_deletions_.emplace(d.first, d.second);
}

void CallIndex::Index(Id id) {
    const std::string& c = calls_[id];
    auto put = [&](std::uint32_t gram) {
        std::vector<Id>& list = grams_[gram];
        if (list.empty() || list.back() != id) list.push_back(id);
    };
    for (std::size_t i = 0; i + 2 <= c.size(); ++i) put(Gram2(c.data() + i));
    for (std::size_t i = 0; i + 3 <= c.size(); ++i) put(Gram3(c.data() + i));
}

void CallIndex::IndexDeletions(Id id, std::vector<std::pair<std::uint64_t, Id>>& into) const {
    const std::string& c = calls_[id];
    // A text of kMinOneOff characters less one is the shortest remainder looked up.
    if (c.size() < kMinOneOff) return;
    for (std::size_t i = 0; i < c.size(); ++i) into.emplace_back(HashWithout(c, i), id);
}

const std::vector<CallIndex::Id>* CallIndex::Postings(std::uint32_t gram) const {
    const auto it = grams_.find(gram);
    return it == grams_.end() ? nullptr : &it->second;
}

CallMatches CallIndex::Partial(std::string_view text, std::size_t limit) const {
    const std::string t = UpperCall(text);
    if (t.size() < kMinPartial) return {};
    // The shortest list of any piece of the text holds every call that matches.
    const std::vector<Id>* best = nullptr;
    if (t.size() == 2) {
        best = Postings(Gram2(t.data()));
    } else {
        for (std::size_t i = 0; i + 3 <= t.size(); ++i) {
            const std::vector<Id>* list = Postings(Gram3(t.data() + i));
            if (!list) return {};
            if (!best || list->size() < best->size()) best = list;
        }
    }
    if (!best) return {};
    const auto split = std::lower_bound(best->begin(), best->end(), sorted_);
    std::vector<std::string_view> found;
    // The calls in order: the first limit + 1 matches tell all that is shown.
    for (auto it = best->begin(); it != split && found.size() <= limit; ++it)
        if (calls_[*it].find(t) != std::string::npos) found.push_back(calls_[*it]);
    for (auto it = split; it != best->end(); ++it)
        if (calls_[*it].find(t) != std::string::npos) found.push_back(calls_[*it]);
    return Finish(std::move(found), limit);
}

CallMatches CallIndex::OneOff(std::string_view text, std::size_t limit) const {
    const std::string t = UpperCall(text);
    if (t.size() < kMinOneOff) return {};
    std::vector<std::string_view> found;
    auto consider = [&](Id id) {
        if (OneCharacterOff(t, calls_[id])) found.push_back(calls_[id]);
    };
    auto lookup = [&](std::uint64_t h) {
        auto it = std::lower_bound(deletions_.begin(), deletions_.end(), std::make_pair(h, Id{0}));
        for (; it != deletions_.end() && it->first == h; ++it) consider(it->second);
        const auto range = added_deletions_.equal_range(h);
        for (auto a = range.first; a != range.second; ++a) consider(a->second);
    };
    std::string shorter;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // A call one character shorter is the text with one taken out.
        shorter.assign(t, 0, i);
        shorter.append(t, i + 1);
        if (const auto k = known_.find(shorter); k != known_.end()) found.push_back(*k);
        // A call with one character changed loses the same one as the text.
        lookup(HashWithout(t, i));
    }
    // A call one character longer is the text once that character is out.
    lookup(HashWithout(t, kNone));
    return Finish(std::move(found), limit);
}

CallMatches PartialPlain(const std::vector<std::string>& calls, std::string_view text,
                         std::size_t limit) {
    const std::string t = UpperCall(text);
    if (t.size() < kMinPartial) return {};
    std::vector<std::string> all = SortedUnique(calls);
    std::vector<std::string_view> found;
    for (const std::string& c : all)
        if (c.find(t) != std::string::npos) found.push_back(c);
    return Finish(std::move(found), limit);
}

CallMatches OneOffPlain(const std::vector<std::string>& calls, std::string_view text,
                        std::size_t limit) {
    const std::string t = UpperCall(text);
    if (t.size() < kMinOneOff) return {};
    std::vector<std::string> all = SortedUnique(calls);
    std::vector<std::string_view> found;
    for (const std::string& c : all)
        if (OneCharacterOff(t, c)) found.push_back(c);
    return Finish(std::move(found), limit);
}

}  // namespace contest
