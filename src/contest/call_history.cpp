/*
 * Reads call-history text into a map from call to entry and offers its values for empty entry
 * fields. ReadCallHistory takes the text line by line, cuts each line into fields and picks them
 * by the column positions in force, which an order line replaces for the lines after it. Calls are
 * stored in the form UpperCall gives, and Find brings its argument to the same form before looking
 * it up. FillFromHistory then decides which values of a found entry may be used.
 */
#include "contest/call_history.h"

#include <algorithm>

#include "contest/call_index.h"

namespace contest {

namespace {

// Control characters count as blanks too, so the carriage return of a CRLF line goes here. The
// unsigned cast keeps bytes above 127, such as those of UTF-8 letters, from comparing as negative
// and being cut.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return UpperAscii(x) == UpperAscii(y);
           });
}

// Where each value the entry uses stands in a line; -1 where the file has
// no such column.
struct Columns {
    // The initial values describe a file without an order line: the call first, the exchange
    // second.
    int Call = 0, Name = -1, Qth = -1, State = -1, Loc1 = -1, Exch = 1;
};

Columns ColumnsOf(const std::vector<std::string>& order) {
    Columns c;
    // The header-less positions must not survive an order line. If it names no Call column, the
    // lines after it yield an empty call and are skipped.
    c.Call = c.Exch = -1;
    // The order line's first field is the marker itself.
    for (std::size_t i = 1; i < order.size(); ++i) {
        // The marker takes index 0 of the order line but has no counterpart in data lines: for
        // "!!Order!!,Call,Name,Exch1" Call is 0, Name 1 and Exch 2.
        const int at = static_cast<int>(i - 1);
        const std::string& name = order[i];
        int* slot = SameWord(name, "Call")    ? &c.Call
                    : SameWord(name, "Name")  ? &c.Name
                    : SameWord(name, "QTH")   ? &c.Qth
                    : SameWord(name, "State") ? &c.State
                    : SameWord(name, "Loc1")  ? &c.Loc1
                    : SameWord(name, "Exch1") ? &c.Exch
                                              : nullptr;
        // Of a column named twice the first one counts; unknown names only take up their position.
        if (slot && *slot < 0) *slot = at;
    }
    return c;
}

// Gives an empty text for a column the file lacks (-1) and for a line too short to reach it.
std::string FieldAt(const std::vector<std::string>& fields, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < fields.size()
               ? fields[static_cast<std::size_t>(i)]
               : std::string();
}

}  // namespace

// The result holds at least one field, even for an empty line, and a trailing comma adds an empty
// last one: "A,B," gives three. A quoted field keeps its inner blanks, and one without a closing
// quote runs to the end of the line.
std::vector<std::string> SplitHistoryLine(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::string field;
        if (i < line.size() && line[i] == '"') {
            ++i;
            while (i < line.size()) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            // Anything between the closing quote and the comma is dropped.
            while (i < line.size() && line[i] != ',') ++i;
        } else {
            const std::size_t comma = std::min(line.find(',', i), line.size());
            field = std::string(TrimBlanks(line.substr(i, comma - i)));
            i = comma;
        }
        fields.push_back(std::move(field));
        if (i >= line.size()) break;
        ++i;  // the comma
    }
    return fields;
}

// The key is stored as given, so it must already be in UpperCall's form or Find will miss it.
void CallHistory::Set(const std::string& call, HistoryEntry entry) {
    entries_.insert_or_assign(call, std::move(entry));
}

const HistoryEntry* CallHistory::Find(std::string_view call) const {
    const std::string up = UpperCall(TrimBlanks(call));
    if (up.empty()) return nullptr;
    if (auto it = entries_.find(up); it != entries_.end()) return &it->second;
    std::string_view longest;
    std::string_view rest = up;
    while (!rest.empty()) {
        const std::size_t slash = std::min(rest.find('/'), rest.size());
        const std::string_view part = rest.substr(0, slash);
        // Of parts equally long the first is kept. "EA8/DL1ABC" has parts of 3 and 6 characters,
        // so DL1ABC is looked up.
        if (part.size() > longest.size()) longest = part;
        rest.remove_prefix(std::min(slash + 1, rest.size()));
    }
    // A part as long as the whole call means there was no slash, and that text has already been
    // looked up.
    if (longest.empty() || longest.size() == up.size()) return nullptr;
    const auto it = entries_.find(longest);
    return it == entries_.end() ? nullptr : &it->second;
}

CallHistory ReadCallHistory(std::string_view text) {
    CallHistory history;
    Columns cols;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = TrimBlanks(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        std::vector<std::string> fields = SplitHistoryLine(line);
        // An order line may come anywhere and more than once; each rules the lines up to the next.
        if (SameWord(fields[0], "!!Order!!")) {
            cols = ColumnsOf(fields);
            continue;
        }
        const std::string call = UpperCall(FieldAt(fields, cols.Call));
        if (call.empty() || call.find(' ') != std::string::npos) continue;
        HistoryEntry e;
        e.Name = FieldAt(fields, cols.Name);
        e.Qth = FieldAt(fields, cols.Qth);
        // State and Loc1 step in line by line, whenever the fields before them are empty, not only
        // when the file lacks a QTH column.
        if (e.Qth.empty()) e.Qth = FieldAt(fields, cols.State);
        if (e.Qth.empty()) e.Qth = FieldAt(fields, cols.Loc1);
        e.Exch = FieldAt(fields, cols.Exch);
        history.Set(call, std::move(e));
    }
    return history;
}

// A member left unset means the entry's field stays as it is; an empty history value is never
// offered.
HistoryFill FillFromHistory(const HistoryEntry& history, const EntryTexts& entry) {
    HistoryFill fill;
    if (entry.Name.empty() && !history.Name.empty()) fill.Name = history.Name;
    if (entry.Qth.empty() && !history.Qth.empty()) fill.Qth = history.Qth;
    if (entry.ExchEnabled && entry.Exch.empty() && !history.Exch.empty()) fill.Exch = history.Exch;
    return fill;
}

}  // namespace contest
