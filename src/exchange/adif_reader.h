// Reading ADIF (.adi) text into records. A field is "<NAME:LENGTH>" or
// "<NAME:LENGTH:TYPE>" followed by exactly LENGTH bytes of value; a record
// ends at "<EOR>". Names are matched without regard to case. Text outside
// tags, the header before "<EOH>" and "//" comments are skipped.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// Longest value taken from a file. ADIF sets no limit, but nothing a log
// field holds comes near it, and a length this big is a broken file.
inline constexpr std::size_t kMaxAdifValueBytes = 1 << 20;

// Both views point into the text that was read.
struct AdifField {
    std::string_view Name;   // as written
    std::string_view Value;  // the bytes of the value, untouched
};

struct AdifRecord {
    std::size_t Line = 0;  // where its first field starts, from 1
    std::vector<AdifField> Fields;

    // The value of the first field of that name (any case); empty when the
    // record has none.
    std::string_view Get(std::string_view name) const;
    bool Has(std::string_view name) const;
};

struct AdifError {
    std::size_t Line = 0;  // where the record that holds the fault starts
    std::string Reason;
};

struct AdifReadResult {
    std::vector<AdifRecord> Records;  // every record before the first fault
    std::optional<AdifError> Error;
};

// Reads the whole text. A fault (a broken tag, a length that is missing,
// negative, too big or reaching past the end or into the next record, a
// record without its "<EOR>") ends the reading; the records before it are
// kept.
AdifReadResult ReadAdif(std::string_view text);
// The same reading, handing each record to onRecord as soon as its "<EOR>"
// is read instead of keeping it (its views point into text); onRecord
// returns false to stop. The result holds no records, only the fault.
AdifReadResult ReadAdif(std::string_view text,
                        const std::function<bool(const AdifRecord&)>& onRecord);

// Whether a value holding the text "<EOR>" reads as a length that swallowed
// the end of its record, wherever the length ends: only blanks after the
// "<EOR>", or a field of a next record. The reader refuses such a value.
bool AdifValueReadsAsRecordEnd(std::string_view value);

// Whether two ASCII names are equal without regard to case.
bool SameAdifName(std::string_view a, std::string_view b);

}  // namespace exchange
