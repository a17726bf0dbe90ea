#include "awards/awards.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "logbook/bands.h"
#include "logbook/log_record.h"
#include "logwin/log_view.h"

namespace awards {

namespace {

constexpr std::array<std::string_view, 50> kStates = {
    "AK", "AL", "AR", "AZ", "CA", "CO", "CT", "DE", "FL", "GA", "HI", "IA", "ID",
    "IL", "IN", "KS", "KY", "LA", "MA", "MD", "ME", "MI", "MN", "MO", "MS", "MT",
    "NC", "ND", "NE", "NH", "NJ", "NM", "NV", "NY", "OH", "OK", "OR", "PA", "RI",
    "SC", "SD", "TN", "TX", "UT", "VA", "VT", "WA", "WI", "WV", "WY"};

// The names the country files give the fifty states' entities.
constexpr std::array<std::string_view, 4> kUsCountries = {
    "United States", "United States of America", "Alaska", "Hawaii"};

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// Counts one record into a cell; a confirmed record makes the cell confirmed.
void Count(AwardCell& cell, std::size_t record, bool confirmed) {
    cell.Records.push_back(record);
    if (confirmed) cell.State = CellState::Confirmed;
    else if (cell.State == CellState::Needed) cell.State = CellState::Worked;
}

struct Builder {
    AwardTable& table;
    std::map<std::string, std::size_t> rowOf;

    std::size_t Row(const std::string& name) {
        auto it = rowOf.find(name);
        if (it != rowOf.end()) return it->second;
        rowOf.emplace(name, table.Rows.size());
        table.Rows.push_back(name);
        table.Cells.emplace_back(table.Columns.size());
        return table.Rows.size() - 1;
    }
};

}  // namespace

ModeClass ModeClassOf(std::string_view mode) {
    const std::string m = Upper(mode);
    if (m == "CW" || m == "CWR" || m == "CW-R") return ModeClass::CW;
    static const char* const phone[] = {"SSB", "USB", "LSB", "AM", "FM", "PH", "PHONE", "DV"};
    for (const char* p : phone)
        if (m == p) return ModeClass::Phone;
    return ModeClass::Data;
}

std::string StateOfCounty(std::string_view county) {
    const std::size_t comma = county.rfind(',');
    const std::string s =
        Upper(Trim(comma == std::string_view::npos ? county : county.substr(comma + 1)));
    return std::find(kStates.begin(), kStates.end(), s) != kStates.end() ? s : std::string();
}

std::string AwardTable::Summary() const {
    static const char* const names[] = {"DXCC", "WAZ", "WAS"};
    return std::string(names[static_cast<int>(Kind)]) + ": " + std::to_string(Worked) +
           " worked, " + std::to_string(Confirmed) + " confirmed";
}

AwardsResult ComputeAwards(const logbook::LogList& lines, const logbook::LogIndex& index) {
    AwardsResult out;
    const std::size_t n = std::min(lines.size(), index.Size());

    // The bands worked, in the band table's order, become the columns.
    std::array<bool, logbook::kBandTable.size() + 1> bandSeen{};
    std::vector<std::size_t> bandOf(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (!index.At(i).Loaded) continue;
        bandOf[i] = logbook::BandIndexOfFreq(logbook::LogFieldView(lines[i], logbook::field::Freq));
        bandSeen[bandOf[i]] = true;
    }
    std::vector<std::string> columns{"All"};
    std::array<std::size_t, logbook::kBandTable.size() + 1> bandColumn{};
    for (std::size_t b = 1; b < bandSeen.size(); ++b)
        if (bandSeen[b]) {
            bandColumn[b] = columns.size();
            columns.emplace_back(logbook::BandLabel(b));
        }
    const std::size_t modeColumn = columns.size();
    for (std::string_view m : kModeClassNames) columns.emplace_back(m);

    std::array<Builder, kAwardCount> builders{
        Builder{out.Tables[0], {}}, Builder{out.Tables[1], {}}, Builder{out.Tables[2], {}}};
    for (std::size_t a = 0; a < kAwardCount; ++a) {
        out.Tables[a].Kind = static_cast<Award>(a);
        out.Tables[a].Columns = columns;
    }
    // Every zone and every state has its row, worked or not.
    for (int z = 1; z <= 40; ++z) builders[1].Row((z < 10 ? "0" : "") + std::to_string(z));
    for (std::string_view s : kStates) builders[2].Row(std::string(s));

    const logbook::StringPool& texts = index.Texts();
    for (std::size_t i = 0; i < n; ++i) {
        const logbook::LogIndex::Entry& e = index.At(i);
        if (!e.Loaded || !e.HasCountry) continue;
        const std::string_view country = logbook::CountryNameOfKeys(index.Keys().At(e.Keys));
        if (country.empty()) continue;
        const bool confirmed = logbook::IsConfirmed(lines[i]);
        const std::size_t mc = modeColumn + static_cast<std::size_t>(ModeClassOf(texts.At(e.Mode)));
        const auto countIn = [&](std::size_t award, std::size_t row) {
            std::vector<AwardCell>& cells = out.Tables[award].Cells[row];
            Count(cells[0], i, confirmed);
            if (bandOf[i] > 0) Count(cells[bandColumn[bandOf[i]]], i, confirmed);
            Count(cells[mc], i, confirmed);
        };
        countIn(0, builders[0].Row(std::string(country)));
        const std::string_view zone = texts.At(e.CqZone);
        if (const auto it = builders[1].rowOf.find(std::string(zone));
            it != builders[1].rowOf.end())
            countIn(1, it->second);
        if (std::find(kUsCountries.begin(), kUsCountries.end(), country) != kUsCountries.end()) {
            const std::string state =
                StateOfCounty(logbook::LogFieldView(lines[i], logbook::field::County));
            if (!state.empty()) countIn(2, builders[2].rowOf.at(state));
        }
    }

    // The countries in name order; zones and states are in order already.
    {
        AwardTable& t = out.Tables[0];
        std::vector<std::size_t> order(t.Rows.size());
        for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
        std::sort(order.begin(), order.end(),
                  [&t](std::size_t a, std::size_t b) { return t.Rows[a] < t.Rows[b]; });
        std::vector<std::string> rows;
        std::vector<std::vector<AwardCell>> cells;
        for (std::size_t k : order) {
            rows.push_back(std::move(t.Rows[k]));
            cells.push_back(std::move(t.Cells[k]));
        }
        t.Rows = std::move(rows);
        t.Cells = std::move(cells);
    }
    for (AwardTable& t : out.Tables)
        for (const std::vector<AwardCell>& row : t.Cells) {
            if (row[0].State != CellState::Needed) ++t.Worked;
            if (row[0].State == CellState::Confirmed) ++t.Confirmed;
        }
    return out;
}

}  // namespace awards
