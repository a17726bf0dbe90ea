// Award tracking from the log and the country data: DXCC countries, CQ zones
// (WAZ) and US states (WAS) worked and confirmed, by band and by mode class.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "logbook/log_file.h"
#include "logbook/log_index.h"

namespace awards {

enum class Award { Dxcc, Waz, Was };
inline constexpr std::size_t kAwardCount = 3;

enum class ModeClass { CW, Phone, Data };
inline constexpr std::array<std::string_view, 3> kModeClassNames = {"CW", "Phone", "Data"};

// CW for CW, phone for the voice modes, data for everything else.
ModeClass ModeClassOf(std::string_view mode);

// The two-letter state of a record's county field ("Fairfax, VA" or "VA")
// when it is one of the fifty; empty otherwise.
std::string StateOfCounty(std::string_view county);

enum class CellState { Needed, Worked, Confirmed };

struct AwardCell {
    CellState State = CellState::Needed;
    std::vector<std::size_t> Records;  // the contacts that count here, in file order
};

// One award: a row per entity (the countries worked; every zone; every
// state), a column per band worked in the log and then one per mode class,
// and the entity's whole column "All" first.
struct AwardTable {
    Award Kind = Award::Dxcc;
    std::vector<std::string> Rows;
    std::vector<std::string> Columns;           // "All", the bands, "CW", "Phone", "Data"
    std::vector<std::vector<AwardCell>> Cells;  // [row][column]
    std::size_t Worked = 0, Confirmed = 0;      // entities
    // "DXCC: 187 worked, 142 confirmed"
    std::string Summary() const;
};

struct AwardsResult {
    std::array<AwardTable, kAwardCount> Tables;
};

// The loaded records of the log, their countries and zones from the index's
// country cache. A record counts as confirmed with a paper or an eQSL card
// received or a LoTW match.
AwardsResult ComputeAwards(const logbook::LogList& lines, const logbook::LogIndex& index);

}  // namespace awards
