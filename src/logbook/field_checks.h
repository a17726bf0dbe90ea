// Checks for the texts typed or received for log fields: date, time,
// frequency, report, locator and call sign. Plain functions without state.
// Numbers use '.' as decimal separator, ':' as time separator and '-' as
// date separator.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace logbook {

inline constexpr char kDateSeparator = '-';
inline constexpr char kTimeSeparator = ':';

inline bool InRange(long long v, long long lo, long long hi) { return lo <= v && v <= hi; }

// A decimal integer with an optional sign and nothing else; `fallback` for
// any other text (empty, blanks, letters, overflow).
long long TextToInt(std::string_view text, long long fallback);

// The current year of the UTC calendar, from the system clock.
int CurrentUtcYear();

// "yyyy-mm-dd" with the year in 1950 .. currentUtcYear + 1, month 1..12 and
// day 1..31; the day is not checked against the month.
bool IsValidDate(std::string_view text, int currentUtcYear = CurrentUtcYear());

// "hh:nn" with hour 0..23 and minute 0..59.
bool IsValidTime(std::string_view text);

// JT65, ROS and OPERA take -30..50; other modes take 11..59 (two
// characters) or 111..599 (three characters).
bool IsValidReport(std::string_view report, std::string_view mode);

// Maidenhead locator of 4 or 6 characters: two field letters A-R, two digits
// and, for 6, two letters A-X; either case.
bool IsValidLocator(std::string_view text);

// Call-sign check. countryPart receives the part of the call that tells its
// country: the call without a portable suffix, or for a call with a '/' the
// shorter of the two parts (the left on equal length); "-" when invalid.
bool IsValidCall(std::string_view call, std::string& countryPart);
bool IsValidCall(std::string_view call);

}  // namespace logbook
