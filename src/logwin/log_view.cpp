/*
 * Works out which records the log view shows, in what order and with what text, without changing
 * the log. LogViewRows puts the records through Passes and sorts those left by a key made for the
 * chosen column; LogViewCells builds the text of one record. Both use the raw lines together with
 * the index, so record i must mean the same line in each. Field and country texts are views into
 * these and hold only while they stay unchanged.
 */
#include "logwin/log_view.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "logbook/bands.h"
#include "logbook/log_record.h"

namespace logbook {

namespace {

// toupper is defined only for unsigned char values and EOF, so a negative char has to be cast
// first.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// The size test comes first because std::equal, given no end for b, would read past a shorter one.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Upper(x) == Upper(y); });
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
    // Needed when text is empty too: search would then return its end, which reads as not found.
    if (part.empty()) return true;
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char x, char y) { return Upper(x) == Upper(y); }) != text.end();
}

int CompareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = Upper(a[i]), y = Upper(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text begins the other, the shorter sorts first: DL before DL1.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// "yyyy-mm-dd" or "yyyymmdd" as "yyyymmdd"; anything else as it stands.
std::string DateKey(std::string_view date) {
    std::string out;
    for (char c : date)
        if (c != '-') out += c;
    return out;
}

std::uint64_t Number(std::string_view digits) {
    std::uint64_t n = 0;
    // Stops at the first character that isn't a digit: 14025.5 gives 14025, and empty text gives
    // 0.
    for (char c : digits) {
        if (c < '0' || c > '9') break;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return n;
}

// The log line's field behind each text column of the view.
constexpr std::array<int, kLogViewColumns> kColumnField = {-1,
                                                           -1,
                                                           field::Freq,
                                                           field::Mode,
                                                           field::Call,
                                                           field::RstSent,
                                                           field::RstRcvd,
                                                           field::Name,
                                                           field::Qth,
                                                           field::Notes,
                                                           -1,
                                                           -1,
                                                           field::QslSent,
                                                           field::QslRcvd,
                                                           field::EqslSent,
                                                           field::EqslRcvd,
                                                           field::LotwSent,
                                                           field::LotwRcvd};

// Text borrows from the log lines or the index, so a key must not outlive them. A sort compares
// either Text or Num, never both.
struct SortKey {
    std::string_view Text;
    std::uint64_t Num = 0;
    std::size_t Record = 0;
};

}  // namespace

// k counts from 0: in a;b;c field 1 is b. A field past the end comes back empty, the same as one
// that is there but blank.
std::string_view LogFieldView(std::string_view line, std::size_t k) {
    std::size_t start = 0;
    for (std::size_t f = 0; f < k; ++f) {
        const std::size_t semi = line.find(';', start);
        if (semi == std::string_view::npos) return {};
        start = semi + 1;
    }
    const std::size_t end = line.find(';', start);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

bool IsConfirmed(std::string_view line) {
    // Any text but N or n counts as yes, a date included.
    const auto yes = [](std::string_view v) { return !v.empty() && !EqualNoCase(v, "N"); };
    return yes(LogFieldView(line, field::QslRcvd)) || yes(LogFieldView(line, field::EqslRcvd)) ||
           yes(LogFieldView(line, field::LotwRcvd));
}

std::string_view CountryNameOfKeys(std::string_view keys) {
    const std::size_t a = keys.find(';');
    if (a == std::string_view::npos) return {};
    const std::size_t b = keys.find(';', a + 1);
    return keys.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1);
}

namespace {

std::string_view CountryName(const LogIndex& index, std::size_t i) {
    const LogIndex::Entry& e = index.At(i);
    return e.HasCountry ? CountryNameOfKeys(index.Keys().At(e.Keys)) : std::string_view{};
}

// An empty filter text or Any switches its test off; the other tests must all pass. from and to
// have to be yyyymmdd already, like the first eight characters of the stamp, so that comparing
// text compares dates. Both bounds are inclusive.
bool Passes(const LogList& lines, const LogIndex& index, std::size_t i, const LogFilter& f,
            const std::string& from, const std::string& to) {
    const LogIndex::Entry& e = index.At(i);
    if (!e.Loaded) return false;
    const StringPool& texts = index.Texts();
    if (!ContainsNoCase(texts.At(e.Call), f.CallContains)) return false;
    if (!f.Band.empty() && texts.At(e.Band) != f.Band) return false;
    if (!f.Mode.empty() && !EqualNoCase(texts.At(e.Mode), f.Mode)) return false;
    const std::string_view day = std::string_view(e.Stamp).substr(0, 8);
    if (!from.empty() && day < from) return false;
    if (!to.empty() && day > to) return false;
    if (!f.CountryContains.empty() && !ContainsNoCase(CountryName(index, i), f.CountryContains))
        return false;
    if (f.Confirmed != Confirmation::Any &&
        IsConfirmed(lines[i]) != (f.Confirmed == Confirmation::Confirmed))
        return false;
    return true;
}

}  // namespace

std::vector<std::size_t> LogViewRows(const LogList& lines, const LogIndex& index,
                                     const LogFilter& filter, LogOrder order) {
    const std::string from = DateKey(filter.DateFrom), to = DateKey(filter.DateTo);
    // The index may cover fewer records than there are lines, so only those present in both are
    // read.
    const std::size_t n = std::min(lines.size(), index.Size());
    std::vector<std::size_t> rows;
    rows.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        if (Passes(lines, index, i, filter, from, to)) rows.push_back(i);
    const int col = order.Column;
    if (col < 0 || col >= static_cast<int>(kLogViewColumns)) return rows;

    std::vector<SortKey> keys;
    keys.reserve(rows.size());
    // Compared as numbers, 7010 comes before 14025; as text it would come after.
    const bool numeric = col == 2 || col == kLogViewBandColumn;
    for (std::size_t i : rows) {
        SortKey k;
        k.Record = i;
        const std::string_view stamp = index.At(i).Stamp;
        // The whole stamp is the key, so records of one day are ordered by time too. Columns with
        // -1 in kColumnField must be caught before the last branch, which would turn it into a
        // huge field number.
        if (col == 0) k.Text = stamp;
        else if (col == 1) k.Text = stamp.size() > 8 ? stamp.substr(8) : std::string_view{};
        else if (col == 2) k.Num = Number(LogFieldView(lines[i], field::Freq));
        else if (col == kLogViewBandColumn)
            k.Num = BandIndexOfFreq(LogFieldView(lines[i], field::Freq));
        else if (col == kLogViewCountryColumn) k.Text = CountryName(index, i);
        else
            k.Text = LogFieldView(
                lines[i], static_cast<std::size_t>(kColumnField[static_cast<std::size_t>(col)]));
        keys.push_back(k);
    }
    const bool down = order.Descending;
    // Equal keys keep the file's order in both directions, because c is 0 for them and neither c >
    // 0 nor c < 0 holds.
    std::stable_sort(keys.begin(), keys.end(), [numeric, down](const SortKey& a, const SortKey& b) {
        const int c = numeric ? (a.Num == b.Num ? 0 : (a.Num < b.Num ? -1 : 1))
                              : CompareNoCase(a.Text, b.Text);
        return down ? c > 0 : c < 0;
    });
    for (std::size_t k = 0; k < keys.size(); ++k) rows[k] = keys[k].Record;
    return rows;
}

void LogViewCells(const LogList& lines, const LogIndex& index, std::size_t i,
                  std::vector<std::string>& cells) {
    // Clears what a reused vector held, so a record past the end gives empty cells and not an
    // older row's text.
    cells.assign(kLogViewColumns, std::string());
    if (i >= lines.size()) return;
    const TLogItems items = SplitLogLine(lines[i]);
    const LogGridRow row = LogGridRowOf(items);
    for (std::size_t c = 0; c < kLogGridColumns; ++c) cells[c] = row[c];
    cells[kLogViewBandColumn] = std::string(BandLabel(BandIndexOfFreq(items[field::Freq])));
    if (i < index.Size()) cells[kLogViewCountryColumn] = std::string(CountryName(index, i));
    cells[12] = items[field::QslSent];
    cells[13] = items[field::QslRcvd];
    cells[14] = items[field::EqslSent];
    cells[15] = items[field::EqslRcvd];
    cells[16] = items[field::LotwSent];
    cells[17] = items[field::LotwRcvd];
}

}  // namespace logbook
