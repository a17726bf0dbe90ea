// Cabrillo export through a template: the template's lines are copied, and
// its "QSO" line is written once per contact with runs of placeholder
// letters replaced by the contact's values, fitted to the run's width.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/log_store.h"
#include "logbook/log_record.h"
#include "ui/application.h"

namespace exchange {

enum class Fit {
    Left,    // the value, then blanks; a longer value loses its end
    Right,   // blanks, then the value; a longer value loses its beginning
    Serial,  // right-aligned with up to two leading zeros: 7 in 4 is " 007"
};

// The value fitted into exactly width characters.
std::string FillPlaceholder(std::string_view value, std::size_t width, Fit fit);

// The Cabrillo band code of a frequency in Hz: whole kHz below 50 MHz, "50",
// "70", "144", "222", "432", "1.2G" for the bands above; empty otherwise.
std::string CabrilloBandCode(std::string_view hz);

// "PH", "CW", "FM" or "RY".
std::string CabrilloModeCode(std::string_view mode);

// The template's QSO line for one contact.
std::string ExpandQsoLine(std::string_view templateLine, const logbook::TLogItems& items);

// The longest template line taken: a Cabrillo line is some 80 characters,
// and a huge QSO line would be copied once per contact.
inline constexpr std::size_t kMaxTemplateLineBytes = 1024;

struct CabrilloResult {
    std::string Text;                        // lines ended by a line feed
    std::optional<std::size_t> InvalidLine;  // a template line without ':', from 1
    std::optional<std::size_t> LongLine;     // a line over kMaxTemplateLineBytes, from 1
};

// What the settings know of the station for the header.
struct CabrilloStation {
    std::string Call;     // My_Call
    std::string Locator;  // My_Locator
    int PowerWatts = 0;   // 0: unknown
};

// The template with the header lines it leaves empty filled from the
// station: CALLSIGN, GRID-LOCATOR and CATEGORY-POWER (QRP up to 5 W, LOW up
// to 100 W, HIGH above). A line that holds a value keeps it.
std::vector<std::string> FillCabrilloHeader(const std::vector<std::string>& templateLines,
                                            const CabrilloStation& station);

// The tags of the header lines a contest's log robot needs that stay empty
// (CALLSIGN, CONTEST, the categories, CLAIMED-SCORE, NAME, EMAIL), in
// template order.
std::vector<std::string> EmptyRequiredHeaders(const std::vector<std::string>& templateLines);

// The whole output for records first to last of lines (both included),
// leaving out those that start before fromStamp when it is given.
// Building stops at END-OF-LOG, or at a line without ':' with what was
// built before it.
CabrilloResult BuildCabrillo(const std::vector<std::string>& templateLines,
                             const logbook::LogList& lines, std::size_t first, std::size_t last,
                             std::string_view fromStamp = {});

// Fills the header from the station, asks before writing a log whose
// required header lines stay empty, builds the output and writes it to the
// file; reports a bad or too long template line and a failed write.
void ExportCabrillo(ui::Application& ui, const LogStore& log,
                    const std::vector<std::string>& templateLines, std::size_t first,
                    std::size_t last, const std::string& fileName, std::string_view fromStamp = {},
                    const CabrilloStation& station = {});

}  // namespace exchange
