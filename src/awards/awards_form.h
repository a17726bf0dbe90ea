// "Awards": the DXCC, WAZ and WAS tables of the log, each cell coloured
// needed, worked or confirmed; a double click lists the cell's contacts.
#pragma once

#include <cstddef>

#include "awards/awards.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace logbook {
class Logbook;
class TfrmDetail;
}  // namespace logbook

namespace awards {

inline constexpr ui::Color kNeededColor = 0xF4C7C3;
inline constexpr ui::Color kWorkedColor = 0xFCE8B2;
inline constexpr ui::Color kConfirmedColor = 0xB7E1CD;

class TfrmAwards : public ui::Form {
public:
    TfrmAwards(ui::Application& app, const logbook::Logbook& log, logbook::TfrmDetail& detail);

    ui::ComboBox cbAward{*this, "cbAward"};
    ui::Label lbSummary{*this, "lbSummary"};
    ui::Button btnRefresh{*this, "btnRefresh", "Refresh"};
    ui::StringGrid sgAwards{*this, "sgAwards"};
    ui::Label lbHint{*this, "lbHint", "Double-click a cell for its contacts"};

    // Counts the log again and shows the chosen award.
    void Compute();
    void ShowTable();
    // The contacts of a cell, as the details window lists them.
    std::vector<std::string> CellContacts(int col, int row) const;
    void sgAwardsDblClick();
    const AwardsResult& Result() const { return result_; }
    int SelectedCol = 1;

    void SetBounds(int left, int top, int width, int height) override;

private:
    const AwardTable& Table() const;
    const logbook::Logbook& log_;
    logbook::TfrmDetail& detail_;
    AwardsResult result_;
};

}  // namespace awards
