/*
 * Keeps settings as an XML tree in memory and moves them between that tree and one file.
 * ConfigOpen has to succeed before Save will write; the getters and setters work on the tree
 * alone. Section and key calls turn into a list of element names through Elements, slash paths
 * through SplitPath, and both then meet in Get, Set and Delete, with GetValue doing its own
 * lookup. Whatever changes a setting sets modified_, which Flush and the destructor use to decide
 * whether a write is needed.
 */
#include "config/config_store.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>
#include <sstream>
#include <sys/stat.h>

#include "platform/atomic_file.h"

namespace config {

namespace {

constexpr const char* kRoot = "CONFIG";
constexpr const char* kValue = "Value";

bool IsAsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

bool IsValidName(std::string_view name) {
    if (name.empty()) return false;
    auto first = static_cast<unsigned char>(name[0]);
    if (!IsAsciiLetter(first) && first != '_') return false;
    for (char ch : name.substr(1)) {
        auto c = static_cast<unsigned char>(ch);
        if (!IsAsciiLetter(c) && !IsDigit(c) && c != '_' && c != '-' && c != '.') return false;
    }
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

std::vector<std::string> Elements(std::string_view section, std::string_view key) {
    return {EscapeName(section), EscapeName(key)};
}

// Gives at least one part, which GetValue relies on when it takes the last one: an empty path
// yields the single part "_", and so does the gap in "a//b" for its place.
std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        parts.push_back(EscapeName(path.substr(
            start, slash == std::string_view::npos ? std::string_view::npos : slash - start)));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

std::string Describe(pugi::xml_parse_status status) {
    switch (status) {
        case pugi::status_no_document_element: return "no root element";
        case pugi::status_bad_pi: return "malformed processing instruction";
        case pugi::status_bad_comment: return "malformed comment";
        case pugi::status_bad_cdata: return "malformed CDATA section";
        case pugi::status_bad_doctype: return "malformed document type";
        case pugi::status_bad_pcdata: return "malformed character data";
        case pugi::status_bad_start_element: return "malformed start tag";
        case pugi::status_bad_attribute: return "malformed attribute";
        case pugi::status_bad_end_element: return "malformed end tag";
        case pugi::status_end_element_mismatch: return "mismatched end tag";
        case pugi::status_unrecognized_tag: return "unrecognised tag";
        case pugi::status_append_invalid_root: return "invalid root";
        default: return "not an XML document";
    }
}

}  // namespace

// A valid name stays as it is; any other gets a leading underscore, and each byte outside letters,
// digits, '-' and '.' becomes '_' and two hex digits. "2m" gives "_2m", "My Key" gives
// "_My_20Key", and an empty name gives "_". The result is itself valid, so escaping it a second
// time changes nothing.
std::string EscapeName(std::string_view name) {
    if (IsValidName(name)) return std::string(name);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "_";
    for (char ch : name) {
        auto c = static_cast<unsigned char>(ch);
        if (IsAsciiLetter(c) || IsDigit(c) || c == '-' || c == '.') {
            out += ch;
        } else {
            out += '_';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Takes one optional sign and decimal digits, with blanks or tabs around them; "12a" and a lone
// "-" fail. On failure out keeps its old value.
bool ParseInteger(std::string_view text, int& out) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    long long v = 0;
    for (char ch : text) {
        if (!IsDigit(static_cast<unsigned char>(ch))) return false;
        v = v * 10 + (ch - '0');
        // One more than INT_MAX has to pass here, or -2147483648 could not be read; the check
        // after the sign is applied refuses it as a positive number. Stopping at once also keeps v
        // from overflowing on long input.
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) v = -v;
    if (v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

ConfigStore::ConfigStore() { Reset(); }

ConfigStore::~ConfigStore() {
    if (open_ && modified_) static_cast<void>(Flush());  // silent by contract
}

// Leaves the root element in place, not a bare document: Find and FindOrCreate start from it and
// could not add anything without it.
void ConfigStore::Reset() {
    doc_.reset();
    doc_.append_child(kRoot);
    modified_ = false;
}

// Failure at any step leaves an empty tree with open_ false, so getters give their defaults and
// Save refuses to replace a file that could not be read. Changes not yet flushed from an earlier
// open are discarded, since Reset also clears modified_.
StoreResult ConfigStore::ConfigOpen(const std::string& path, mode_t mode) {
    StoreResult r;
    open_ = false;
    path_ = path;
    mode_ = mode;
    Reset();
    try {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) {
            // A missing file is a valid start: the store opens empty, and the file appears with
            // the first save.
            if (errno != ENOENT) {
                r.error = "reading " + path + ": " + std::strerror(errno);
                return r;
            }
            open_ = true;
            r.ok = true;
            return r;
        }
        std::string text;
        // Cleared so that a failed read does not report an errno left by an earlier call; if none
        // is set, EIO stands in.
        errno = 0;
        if (!platform::ReadFile(path, text)) {
            r.error = "reading " + path + ": " + std::strerror(errno ? errno : EIO);
            return r;
        }
        // Parsed into a separate document, so doc_ stays the empty tree until every check has
        // passed.
        pugi::xml_document loaded;
        pugi::xml_parse_result parsed = loaded.load_buffer(text.data(), text.size());
        if (!parsed) {
            r.error = path + ": " + Describe(parsed.status) + " at offset " +
                      std::to_string(parsed.offset);
            return r;
        }
        int roots = 0;
        for (pugi::xml_node n = loaded.first_child(); n; n = n.next_sibling())
            if (n.type() == pugi::node_element) ++roots;
        if (roots != 1) {
            r.error = path + ": more than one root element";
            return r;
        }
        if (std::strcmp(loaded.document_element().name(), kRoot) != 0) {
            r.error = path + ": XML file has wrong root element name";
            return r;
        }
        doc_.reset(loaded);
        open_ = true;
        r.ok = true;
    } catch (const std::exception& e) {
        Reset();
        r.error = "reading " + path + ": " + e.what();
    }
    return r;
}

// An empty list gives the root; a missing level gives a null node. Among elements of the same name
// the first is taken.
pugi::xml_node ConfigStore::Find(const std::vector<std::string>& elements) const {
    pugi::xml_node n = doc_.document_element();
    for (const std::string& e : elements) {
        if (!n) break;
        n = n.child(e.c_str());
    }
    return n;
}

pugi::xml_node ConfigStore::FindOrCreate(const std::vector<std::string>& elements) {
    pugi::xml_node n = doc_.document_element();
    for (const std::string& e : elements) {
        pugi::xml_node c = n.child(e.c_str());
        if (!c) {
            c = n.append_child(e.c_str());
            modified_ = true;
        }
        n = c;
    }
    return n;
}

// The default stands in only for a missing element or attribute; an attribute that is present but
// empty returns empty text. The elements must be escaped already, while the attribute is escaped
// here.
std::string ConfigStore::Get(const std::vector<std::string>& elements, std::string_view attribute,
                             const std::string& def) const {
    pugi::xml_node n = Find(elements);
    if (!n) return def;
    pugi::xml_attribute a = n.attribute(EscapeName(attribute).c_str());
    if (!a) return def;
    return a.value();
}

// Storing an empty value means removing the attribute, after which reads give their default again;
// the element stays. Setting the value already stored does not by itself count as a change, which
// spares a write.
void ConfigStore::Set(const std::vector<std::string>& elements, std::string_view attribute,
                      const std::string& value) {
    const std::string name = EscapeName(attribute);
    // A hand-edited file may name an attribute twice; reads take the first,
    // so a change must not leave a later one to come back in its place.
    const auto dropLaterCopies = [&](pugi::xml_node n) {
        pugi::xml_attribute first = n.attribute(name.c_str());
        for (pugi::xml_attribute a = first ? first.next_attribute() : pugi::xml_attribute(); a;) {
            // Fetched before the removal, which invalidates a.
            pugi::xml_attribute next = a.next_attribute();
            if (name == a.name() && n.remove_attribute(a)) modified_ = true;
            a = next;
        }
    };
    if (value.empty()) {
        // Find, not FindOrCreate: clearing a setting that does not exist must not create its
        // elements.
        pugi::xml_node n = Find(elements);
        while (n && n.remove_attribute(name.c_str())) modified_ = true;
        return;
    }
    pugi::xml_node n = Find(elements);
    if (n) {
        dropLaterCopies(n);
        pugi::xml_attribute a = n.attribute(name.c_str());
        if (a && value == a.value()) return;
    }
    n = FindOrCreate(elements);
    pugi::xml_attribute a = n.attribute(name.c_str());
    if (!a) a = n.append_attribute(name.c_str());
    a.set_value(value.c_str());
    modified_ = true;
}

void ConfigStore::Delete(const std::vector<std::string>& elements) {
    // An empty list would make Find return the root, which has to stay.
    if (elements.empty()) return;
    // Every element of that name at the last level: removing only the first
    // would bring a second one of a hand-edited file back in its place.
    pugi::xml_node n = Find(elements);
    while (n) {
        pugi::xml_node parent = n.parent();
        if (!parent.remove_child(n)) break;
        modified_ = true;
        n = parent.child(elements.back().c_str());
    }
}

std::string ConfigStore::ConfigGetString(std::string_view section, std::string_view key,
                                         const std::string& def) const {
    return Get(Elements(section, key), kValue, def);
}

int ConfigStore::ConfigGetInteger(std::string_view section, std::string_view key, int def) const {
    return ConfigGetAttributeInteger(section, key, kValue, def);
}

// Accepts only the two words, in any mix of case and without trimming: "1" or " true" gives the
// default.
bool ConfigStore::ConfigGetBoolean(std::string_view section, std::string_view key, bool def) const {
    const std::string text = Get(Elements(section, key), kValue, std::string());
    if (EqualsNoCase(text, "TRUE")) return true;
    if (EqualsNoCase(text, "FALSE")) return false;
    return def;
}

void ConfigStore::ConfigSetString(std::string_view section, std::string_view key,
                                  const std::string& value) {
    Set(Elements(section, key), kValue, value);
}

void ConfigStore::ConfigSetInteger(std::string_view section, std::string_view key, int value) {
    Set(Elements(section, key), kValue, std::to_string(value));
}

void ConfigStore::ConfigSetBoolean(std::string_view section, std::string_view key, bool value) {
    Set(Elements(section, key), kValue, value ? "True" : "False");
}

std::string ConfigStore::ConfigGetAttribute(std::string_view section, std::string_view key,
                                            std::string_view attribute,
                                            const std::string& def) const {
    return Get(Elements(section, key), attribute, def);
}

// Missing text reads as empty, which ParseInteger refuses, so absent, malformed and out-of-range
// values all end in def.
int ConfigStore::ConfigGetAttributeInteger(std::string_view section, std::string_view key,
                                           std::string_view attribute, int def) const {
    int v = def;
    if (!ParseInteger(Get(Elements(section, key), attribute, std::string()), v)) return def;
    return v;
}

void ConfigStore::ConfigSetAttribute(std::string_view section, std::string_view key,
                                     std::string_view attribute, const std::string& value) {
    Set(Elements(section, key), attribute, value);
}

void ConfigStore::ConfigSetAttributeInteger(std::string_view section, std::string_view key,
                                            std::string_view attribute, int value) {
    Set(Elements(section, key), attribute, std::to_string(value));
}

void ConfigStore::ConfigDeletePath(std::string_view section, std::string_view key) {
    Delete(Elements(section, key));
}

// The last part names the attribute, the ones before it the elements: "A/B/C" reads attribute C of
// element B in A, and "C" alone an attribute of the root.
std::string ConfigStore::GetValue(std::string_view path, const std::string& def) const {
    std::vector<std::string> parts = SplitPath(path);
    std::string attribute = parts.back();
    parts.pop_back();
    pugi::xml_node n = Find(parts);
    if (!n) return def;
    pugi::xml_attribute a = n.attribute(attribute.c_str());
    return a ? std::string(a.value()) : def;
}

void ConfigStore::SetValue(std::string_view path, const std::string& value) {
    size_t slash = path.rfind('/');
    std::vector<std::string> parts = slash == std::string_view::npos
                                         ? std::vector<std::string>()
                                         : SplitPath(path.substr(0, slash));
    Set(parts, slash == std::string_view::npos ? path : path.substr(slash + 1), value);
}

// Here the last part is an element too, unlike in GetValue and SetValue: "A/B" removes every B in
// the first A.
void ConfigStore::DeletePath(std::string_view path) { Delete(SplitPath(path)); }

std::string ConfigStore::Text() const {
    std::ostringstream out;
    doc_.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// Writes even an unmodified tree. modified_ is cleared only after the write succeeded, so a failed
// save can be tried again through Flush.
StoreResult ConfigStore::Save() {
    StoreResult r;
    if (!open_) {
        r.error = "not writing " + path_ + ": it was not opened";
        return r;
    }
    try {
        platform::WriteResult w = platform::WriteFileAtomically(path_, Text(), mode_, true);
        if (!w.ok) {
            r.error = w.error;
            return r;
        }
    } catch (const std::exception& e) {
        r.error = "writing " + path_ + ": " + e.what();
        return r;
    }
    modified_ = false;
    r.ok = true;
    return r;
}

StoreResult ConfigStore::Flush() {
    // A store that is not open goes on to Save to get its error instead of a false success.
    if (open_ && !modified_) return StoreResult{true, {}};
    return Save();
}

}  // namespace config
