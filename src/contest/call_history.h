// Call-history files, the format contest loggers share: what a station sent
// last time (name, QTH or state, exchange), one line a call. A line
// "!!Order!!,Call,Name,Exch1,..." names the columns of the lines after it;
// a file without one has the columns Call and Exch1. Lines that begin with
// '#' are comments.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace contest {

struct HistoryEntry {
    std::string Name;
    std::string Qth;   // the QTH column, else State, else Loc1
    std::string Exch;  // Exch1
    bool operator==(const HistoryEntry&) const = default;
};

// One line cut at its commas. A field may be quoted with double quotes,
// which lets it hold commas, and "" inside quotes is one quote; blanks
// around a field are dropped.
std::vector<std::string> SplitHistoryLine(std::string_view line);

class CallHistory {
public:
    // A later line of the same call replaces the earlier one.
    void Set(const std::string& call, HistoryEntry entry);
    // The entry of the call; for a call with '/' parts ("DL1ABC/P",
    // "EA8/DL1ABC") not held as it is, the entry of its longest part.
    const HistoryEntry* Find(std::string_view call) const;
    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, HistoryEntry, Hash, std::equal_to<>> entries_;
};

CallHistory ReadCallHistory(std::string_view text);

// What history puts into the entry: each of name, QTH and received exchange
// that the history holds and the entry's field does not (a field holding
// text, typed or not, is never changed). The exchange only where the
// exchange field is in use (contest mode).
struct HistoryFill {
    std::optional<std::string> Name, Qth, Exch;
    bool operator==(const HistoryFill&) const = default;
};

struct EntryTexts {
    std::string Name, Qth, Exch;
    bool ExchEnabled = false;
};

HistoryFill FillFromHistory(const HistoryEntry& history, const EntryTexts& entry);

}  // namespace contest
