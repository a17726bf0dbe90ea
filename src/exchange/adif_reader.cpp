#include "exchange/adif_reader.h"

#include <cstring>

namespace exchange {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A byte that may stand in a field name or a type indicator.
bool IsNameByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > ' ' && u != 127 && c != '<' && c != '>' && c != ':' && c != ',' && c != '{' &&
           c != '}';
}

// The first "<name>" tag (any case) at or after from; npos when none.
std::size_t FindTag(std::string_view text, std::string_view lowerName, std::size_t from) {
    while (from < text.size()) {
        const std::size_t lt = text.find('<', from);
        if (lt == std::string_view::npos) return lt;
        std::size_t i = lt + 1, k = 0;
        while (k < lowerName.size() && i < text.size() && Lower(text[i]) == lowerName[k]) ++i, ++k;
        if (k == lowerName.size() && i < text.size() && text[i] == '>') return lt;
        from = lt + 1;
    }
    return std::string_view::npos;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Where n UTF-8 characters from pos end, or npos when the bytes there are not
// n whole characters.
std::size_t Utf8CharsEnd(std::string_view text, std::size_t pos, std::size_t n) {
    for (; n > 0; --n) {
        if (pos >= text.size()) return std::string_view::npos;
        const auto c = static_cast<unsigned char>(text[pos]);
        std::size_t len = c < 0x80             ? 1
                          : (c & 0xE0) == 0xC0 ? 2
                          : (c & 0xF0) == 0xE0 ? 3
                          : (c & 0xF8) == 0xF0 ? 4
                                               : 0;
        if (len == 0 || pos + len > text.size()) return std::string_view::npos;
        for (std::size_t k = 1; k < len; ++k)
            if (!IsContinuation(static_cast<unsigned char>(text[pos + k])))
                return std::string_view::npos;
        pos += len;
    }
    return pos;
}

}  // namespace

bool AdifValueReadsAsRecordEnd(std::string_view value) {
    const std::size_t eor = FindTag(value, "eor", 0);
    if (eor == std::string_view::npos) return false;
    const std::string_view rest = value.substr(eor + 5);
    if (rest.find_first_not_of(" \t\r\n") == std::string_view::npos) return true;
    for (std::size_t lt = rest.find('<'); lt != std::string_view::npos;
         lt = rest.find('<', lt + 1)) {
        std::size_t i = lt + 1;
        while (i < rest.size() && IsNameByte(rest[i])) ++i;
        if (i > lt + 1 && i + 1 < rest.size() && rest[i] == ':' && IsDigit(rest[i + 1]))
            return true;
    }
    return false;
}

namespace {

class Reader {
public:
    explicit Reader(std::string_view text,
                    const std::function<bool(const AdifRecord&)>* sink = nullptr)
        : text_(text), sink_(sink) {}

    AdifReadResult Run() {
        std::size_t pos = 0;
        // Text that does not open with a tag is a header up to "<EOH>".
        if (!text_.empty() && text_[0] != '<') {
            const std::size_t eoh = FindTag(text_, "eoh", 0);
            if (eoh != std::string_view::npos) pos = eoh + 5;
        }
        while (pos < text_.size() && !result_.Error && !stopped_) pos = Step(pos);
        if (stopped_) return std::move(result_);
        if (!result_.Error && !current_.Fields.empty())
            Fail(current_.Line, "the last record has no <EOR>");
        return std::move(result_);
    }

private:
    // Reads from pos to the end of the next tag and its value; returns where
    // reading goes on.
    std::size_t Step(std::size_t pos) {
        const std::size_t at = text_.find_first_of("</", pos);
        if (at == std::string_view::npos) return text_.size();
        if (text_[at] == '/') {
            if (at + 1 < text_.size() && text_[at + 1] == '/') {
                // A comment, to the end of its line.
                const std::size_t eol = text_.find_first_of("\r\n", at);
                return eol == std::string_view::npos ? text_.size() : eol;
            }
            return at + 1;
        }
        return Tag(at);
    }

    std::size_t Tag(std::size_t lt) {
        std::size_t i = lt + 1;
        const std::size_t nameStart = i;
        while (i < text_.size() && IsNameByte(text_[i])) ++i;
        const std::string_view name = text_.substr(nameStart, i - nameStart);
        if (i >= text_.size() || (text_[i] != '>' && text_[i] != ':') || name.empty())
            return Broken(lt, "a tag that is never closed");
        if (text_[i] == '>') return Marker(name, i + 1);

        // The length: digits only.
        const std::size_t lenStart = ++i;
        while (i < text_.size() && IsDigit(text_[i])) ++i;
        if (i >= text_.size() || (text_[i] != '>' && text_[i] != ':'))
            return Broken(lt, i < text_.size() && text_[i] == '-' ? "a negative length"
                                                                  : "a tag that is never closed");
        if (i == lenStart) return Broken(lt, "a tag without a length");
        if (i - lenStart > 9) return Broken(lt, "a length that is too big");
        std::size_t length = 0;
        for (std::size_t k = lenStart; k < i; ++k)
            length = length * 10 + static_cast<std::size_t>(text_[k] - '0');
        if (text_[i] == ':') {
            ++i;
            while (i < text_.size() && IsNameByte(text_[i])) ++i;
            if (i >= text_.size() || text_[i] != '>')
                return Broken(lt, "a tag that is never closed");
        }
        const std::size_t valueStart = i + 1;
        if (length > kMaxAdifValueBytes) return Broken(lt, "a length that is too big");
        if (length > text_.size() - valueStart)
            return Broken(lt, "a length that reaches past the end of the file");
        std::size_t valueEnd = valueStart + length;
        // Some programs count the characters of a UTF-8 value instead of its
        // bytes. When the bytes do not end where a tag, a blank or the file
        // goes on and the characters do, the characters are meant.
        if (!IsBoundary(valueEnd) && HasHighBytes(valueStart, valueEnd + 1)) {
            const std::size_t chars = Utf8CharsEnd(text_, valueStart, length);
            if (chars != std::string_view::npos && IsBoundary(chars)) valueEnd = chars;
        }
        const std::string_view value = text_.substr(valueStart, valueEnd - valueStart);
        if (SwallowsRecordEnd(value, valueEnd))
            return Broken(lt, "a length that reaches into the next record");
        if (current_.Fields.empty()) current_.Line = LineAt(lt);
        current_.Fields.push_back({name, value});
        return valueEnd;
    }

    // A length that swallows the end of its record would merge two. A value
    // may still hold the text "<EOR>" (notes are exported as typed): it is
    // taken when it ends at a tag or a blank and does not read as a record end.
    bool SwallowsRecordEnd(std::string_view value, std::size_t valueEnd) const {
        if (FindTag(value, "eor", 0) == std::string_view::npos) return false;
        return !IsBoundary(valueEnd) || AdifValueReadsAsRecordEnd(value);
    }

    bool IsBoundary(std::size_t pos) const {
        return pos >= text_.size() || text_[pos] == '<' ||
               static_cast<unsigned char>(text_[pos]) <= ' ';
    }

    bool HasHighBytes(std::size_t from, std::size_t to) const {
        for (std::size_t i = from; i < to && i < text_.size(); ++i)
            if (static_cast<unsigned char>(text_[i]) >= 0x80) return true;
        return false;
    }

    // A tag without a length: the end of a record or of the header.
    std::size_t Marker(std::string_view name, std::size_t next) {
        if (SameAdifName(name, "eor")) {
            if (!current_.Fields.empty()) {
                ++records_;
                if (!sink_) result_.Records.push_back(std::move(current_));
                else if (!(*sink_)(current_)) stopped_ = true;
            }
            current_ = {};
        } else if (SameAdifName(name, "eoh")) {
            // Fields before it belonged to a header that began with a tag.
            if (records_ == 0) current_ = {};
        }
        // Any other tag without a length carries nothing and is passed over.
        return next;
    }

    std::size_t Broken(std::size_t lt, const char* reason) {
        Fail(current_.Fields.empty() ? LineAt(lt) : current_.Line, reason);
        return text_.size();
    }

    void Fail(std::size_t line, std::string reason) {
        result_.Error = AdifError{line, std::move(reason)};
    }

    // The line (from 1) of a position; positions are asked in rising order.
    std::size_t LineAt(std::size_t pos) {
        for (; line_pos_ < pos; ++line_pos_) {
            const char c = text_[line_pos_];
            if (c == '\n' ||
                (c == '\r' && (line_pos_ + 1 >= text_.size() || text_[line_pos_ + 1] != '\n')))
                ++line_;
        }
        return line_;
    }

    std::string_view text_;
    const std::function<bool(const AdifRecord&)>* sink_ = nullptr;
    std::size_t records_ = 0;
    bool stopped_ = false;
    AdifReadResult result_;
    AdifRecord current_;
    std::size_t line_pos_ = 0;
    std::size_t line_ = 1;
};

}  // namespace

bool SameAdifName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::string_view AdifRecord::Get(std::string_view name) const {
    for (const AdifField& f : Fields)
        if (SameAdifName(f.Name, name)) return f.Value;
    return {};
}

bool AdifRecord::Has(std::string_view name) const {
    for (const AdifField& f : Fields)
        if (SameAdifName(f.Name, name)) return true;
    return false;
}

AdifReadResult ReadAdif(std::string_view text) { return Reader(text).Run(); }

AdifReadResult ReadAdif(std::string_view text,
                        const std::function<bool(const AdifRecord&)>& onRecord) {
    return Reader(text, &onRecord).Run();
}

}  // namespace exchange
