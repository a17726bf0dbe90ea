// Award counts over a small log against a plain count of the same records,
// and the awards window: its summary, its cells and the contacts behind one.
#include <map>
#include <set>

#include "../logwin/log_window_support.h"
#include "awards/awards_form.h"
#include "logbook/bands.h"

namespace {

using log_test::Line;
using log_test::LogWindowTest;
using log_test::Rec;
namespace f = logbook::field;

std::string WithCounty(const std::string& line, const std::string& county,
                       const std::string& eqslRcvd = {}) {
    logbook::TLogItems r = logbook::SplitLogLine(line);
    r[f::County] = county;
    r[f::EqslRcvd] = eqslRcvd;
    return logbook::JoinLogItems(r);
}

std::string WithLotw(const std::string& line, const std::string& lotwRcvd) {
    logbook::TLogItems r = logbook::SplitLogLine(line);
    r[f::LotwRcvd] = lotwRcvd;
    return logbook::JoinLogItems(r);
}

class Awards : public LogWindowTest {
protected:
    Awards() {
        lines = {
            Line({"DL1ABC", "20120101100000", "14070000", "CW", {}, {}, {}, "Y"}),
            Line({"DL2XYZ", "20120101110000", "7030000", "SSB"}),
            WithLotw(Line({"G4XYZ", "20120102100000", "14200000", "SSB"}), "20120401"),
            WithCounty(Line({"W1AW", "20120103100000", "14070000", "BPSK31"}), "Hartford, CT"),
            WithCounty(Line({"K6XX", "20120103110000", "21070000", "CW"}), "ca", "20120201"),
            WithCounty(Line({"N2AA", "20120103120000", "7030000", "CW"}), "Somewhere"),
            WithCounty(Line({"VE3AB", "20120104100000", "14070000", "CW"}), "ON"),
            Line({"JA1XX", "20120105100000", "21200000", "USB", {}, {}, {}, "20120301"}),
            Line({"XX9XX", "20120105110000", "14070000", "CW"}),  // no country
            "",
            Line({"JA2YY", "20120106100000", "28070000", "CW"}),  // after the blank line
        };
        Load(lines);
    }

    std::vector<std::string> lines;
    awards::TfrmAwards form{ui, log, detail};
};

TEST_F(Awards, CountsMatchAPlainCountOfTheRecords) {
    // The plain count: each loaded record's country, zone and state by a
    // lookup of its own.
    std::array<std::set<std::string>, 3> worked, confirmed;
    std::map<std::string, std::set<std::string>> countryBands;
    for (const std::string& l : lines) {
        if (l.empty()) break;
        const logbook::TLogItems r = logbook::SplitLogLine(l);
        const logbook::CountryInfo c = logbook::LookupCountry(countries, r[f::Call]);
        if (!c.Found) continue;
        const bool conf =
            !r[f::QslRcvd].empty() || !r[f::EqslRcvd].empty() || !r[f::LotwRcvd].empty();
        std::vector<std::pair<int, std::string>> keys{{0, c.Country}, {1, c.CqZone}};
        const std::string state = awards::StateOfCounty(r[f::County]);
        if (c.Country == "United States" && !state.empty()) keys.push_back({2, state});
        for (const auto& [a, k] : keys) {
            worked[static_cast<std::size_t>(a)].insert(k);
            if (conf) confirmed[static_cast<std::size_t>(a)].insert(k);
        }
        countryBands[c.Country].insert(
            std::string(logbook::BandLabel(logbook::BandIndexOfFreq(r[f::Freq]))));
    }
    const awards::AwardsResult res = awards::ComputeAwards(log.Lines(), log.Index());
    for (std::size_t a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        EXPECT_EQ(res.Tables[a].Worked, worked[a].size());
        EXPECT_EQ(res.Tables[a].Confirmed, confirmed[a].size());
    }
    EXPECT_EQ(res.Tables[0].Summary(), "DXCC: 5 worked, 4 confirmed");
    EXPECT_EQ(res.Tables[1].Summary(), "WAZ: 3 worked, 3 confirmed");
    EXPECT_EQ(res.Tables[2].Summary(), "WAS: 2 worked, 1 confirmed");
    // Every zone and every state has a row, worked or not.
    EXPECT_EQ(res.Tables[1].Rows.size(), 40u);
    EXPECT_EQ(res.Tables[2].Rows.size(), 50u);

    // Each country's band cells are the bands of its records.
    const awards::AwardTable& dxcc = res.Tables[0];
    EXPECT_EQ(dxcc.Columns,
              (std::vector<std::string>{"All", "40m", "20m", "15m", "CW", "Phone", "Data"}));
    for (std::size_t row = 0; row < dxcc.Rows.size(); ++row) {
        SCOPED_TRACE(dxcc.Rows[row]);
        std::set<std::string> bands;
        for (std::size_t c = 1; c <= 3; ++c)
            if (dxcc.Cells[row][c].State != awards::CellState::Needed)
                bands.insert(dxcc.Columns[c]);
        EXPECT_EQ(bands, countryBands[dxcc.Rows[row]]);
    }
}

TEST_F(Awards, TheWindowColoursItsCellsAndListsACellsContacts) {
    form.Show();
    EXPECT_EQ(form.lbSummary.Caption(),
              "DXCC: 5 worked, 4 confirmed    WAZ: 3 worked, 3 confirmed    WAS: 2 worked, 1 "
              "confirmed");
    // Germany: 20m CW confirmed, 40m phone worked, no data contact.
    int de = -1;
    for (int r = 1; r < form.sgAwards.RowCount(); ++r)
        if (form.sgAwards.Cell(0, r) == "Fed. Rep. of Germany") de = r;
    ASSERT_GT(de, 0);
    struct Case {
        const char* column;
        ui::Color colour;
        const char* text;
    };
    const Case cases[] = {
        {"All", awards::kConfirmedColor, "2 C"}, {"20m", awards::kConfirmedColor, "1 C"},
        {"40m", awards::kWorkedColor, "1"},      {"15m", awards::kNeededColor, ""},
        {"Phone", awards::kWorkedColor, "1"},    {"Data", awards::kNeededColor, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        int col = -1;
        for (int k = 1; k < form.sgAwards.ColCount(); ++k)
            if (form.sgAwards.Cell(k, 0) == c.column) col = k;
        ASSERT_GT(col, 0);
        EXPECT_EQ(form.sgAwards.CellColor(col, de), c.colour);
        EXPECT_EQ(form.sgAwards.Cell(col, de), c.text);
    }

    // A double click on Germany's "All" lists both contacts.
    form.sgAwards.SetSelectedRow(de);
    form.SelectedCol = 1;
    form.sgAwards.DblClick();
    EXPECT_EQ(ui.ModalForms.back(), "frmDetail");
    EXPECT_EQ(detail.lbDetails.Items(),
              (std::vector<std::string>{"2012-01-01 10:00 DL1ABC 20m CW confirmed",
                                        "2012-01-01 11:00 DL2XYZ 40m SSB"}));

    // WAS: California confirmed by eQSL, Connecticut worked on data.
    form.cbAward.SetItemIndex(2);
    form.ShowTable();
    EXPECT_EQ(form.sgAwards.Cell(0, 0), "State");
    EXPECT_EQ(form.sgAwards.Cell(1, 5), "1 C");                      // CA, the fifth state
    EXPECT_EQ(form.sgAwards.Cell(1, 7), "1");                        // CT
    EXPECT_EQ(form.sgAwards.CellColor(1, 1), awards::kNeededColor);  // AK
}

}  // namespace
