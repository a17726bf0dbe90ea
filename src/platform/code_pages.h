// The single-byte code pages of received and transmitted text, and the
// conversions between them and the widgets' UTF-8.
//
// Page numbers: 0 ASCII (7 bit), 1 CP866, 2 CP874, 3..11 Windows-1250..1258,
// 12 ISO-8859-1, 13 KOI8-R. The mappings come from iconv and are turned into
// immutable tables the first time any conversion runs, so converting text is
// a table look-up per byte and safe from any thread.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr int kCodePageCount = 14;
inline constexpr int kCodePageIso88591 = 12;

// The captions of the "Character encoding" menu, indexed by page number.
const std::array<std::string_view, kCodePageCount>& CodePageCaptions();

// The caption of one page; empty outside 0..13.
std::string_view CodePageCaption(int page);

// Received bytes to UTF-8. Bytes below 0x80 pass unchanged; a higher byte
// becomes its character, or nothing when the page leaves it undefined (and
// with page 0, ASCII). A page outside 0..13 counts as ASCII. When the page's
// mapping is unavailable, the result is "?".
std::string CodePageToUtf8(std::string_view bytes, int page);

// The UTF-8 text of one received byte, as CodePageToUtf8 gives it for that
// byte alone. The view points into a table that lives for the whole run.
std::string_view CodePageByteToUtf8(unsigned char byte, int page);

// UTF-8 text to bytes for transmitting. Characters below 0x80 pass
// unchanged; another character becomes its byte or is dropped when the page
// cannot hold it. Page 0 and pages outside 0..13 transmit as Windows-1252.
// Text that is not valid UTF-8, or a page whose mapping is unavailable,
// gives "?".
std::string Utf8ToCodePage(std::string_view utf8, int page);

// Gives the value of an environment variable, empty when it is not set.
using EnvLookup = std::function<std::string(const std::string& name)>;

// The code page of the system locale (1..13): the first non-empty one of
// LC_ALL, LC_MESSAGES and LANG, the part after its first '.', lower-cased,
// without '-' and '_', matched against the page names; 12 when nothing
// matches.
int SystemCharset(const EnvLookup& getEnv);

// The same, from the process environment.
int SystemCharset();

}  // namespace platform
