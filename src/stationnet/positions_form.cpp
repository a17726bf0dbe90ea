/*
 * Turns the station's position statuses into text rows and shows them in a grid above a chat box.
 * PositionRows builds the rows without touching the window; ShowRows stores them in rows_, and the
 * grid reads them back through source_. Chat goes out through OnSend and comes in through AddChat,
 * so the window itself knows nothing of the network.
 */
#include "stationnet/positions_form.h"

#include <ctime>

namespace stationnet {

namespace {

// Cuts below 100 Hz without rounding: "14025390" gives "14025.3". Text of fewer than 4 characters,
// the empty one included, comes back unchanged.
std::string KHz(const std::string& hz) {
    if (hz.size() < 4) return hz;
    return hz.substr(0, hz.size() - 3) + "." + hz.substr(hz.size() - 3, 1);
}

std::string Since(std::int64_t t) {
    if (t <= 0) return "off line";
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "off since %H:%MZ", &tm);
    return buf;
}

}  // namespace

std::vector<PositionRow> PositionRows(const std::map<std::string, PositionStatus>& positions,
                                      const std::function<int(const std::string&)>& rate) {
    std::vector<PositionRow> rows;
    for (const auto& [name, p] : positions) {
        // A rate function, when given, takes the place of the Rate10 that the position itself
        // sent.
        rows.push_back({name + (p.Master ? " (master)" : ""), p.Band, p.Mode, KHz(p.Freq),
                        p.Running ? "Run" : "S&P", std::to_string(p.Contacts),
                        std::to_string(rate ? rate(name) : p.Rate10),
                        p.State == PositionState::Online ? "on line" : Since(p.Since)});
    }
    return rows;
}

TfrmPositions::TfrmPositions(ui::Application& app) : ui::Form(app, "frmPositions", "Positions") {
    BorderStyle = ui::BorderStyle::Sizeable;
    SetBounds(120, 120, 560, 380);
    sgPositions.SetBounds(4, 4, 552, 180);
    sgPositions.SetColCount(static_cast<int>(kPositionColumns));
    sgPositions.SetRowCount(1);
    sgPositions.FixedRows = 1;
    sgPositions.DefaultRowHeight = 18;
    const char* const headers[] = {"Position", "Band", "Mode",   "kHz",
                                   "Run",      "QSOs", "10 min", "State"};
    const int widths[] = {110, 44, 50, 72, 40, 50, 50, 120};
    for (int c = 0; c < static_cast<int>(kPositionColumns); ++c) {
        sgPositions.SetCell(c, 0, headers[c]);
        sgPositions.SetColWidth(c, widths[c]);
    }
    sgPositions.SetRowSource(&source_);
    mmChat.SetBounds(4, 190, 552, 130);
    lbChatTo.SetBounds(4, 330, 100, 20);
    edChatTo.SetBounds(106, 326, 90, 24);
    edChat.SetBounds(200, 326, 290, 24);
    btnSend.SetBounds(494, 326, 62, 24);
    btnSend.OnClick = [this] {
        if (edChat.Text().empty()) return;
        if (OnSend) OnSend(edChatTo.Text(), edChat.Text());
        edChat.SetText("");
    };
}

// source_ is declared after the grid and so is destroyed before it; the grid must let go of it
// first.
TfrmPositions::~TfrmPositions() { sgPositions.SetRowSource(nullptr); }

void TfrmPositions::Rows::Cells(int i, std::vector<std::string>& cells) const {
    const PositionRow& r = form_.rows_[static_cast<std::size_t>(i)];
    cells.assign(r.begin(), r.end());
}

void TfrmPositions::ShowRows(std::vector<PositionRow> rows) {
    rows_ = std::move(rows);
    // One row more than the data, for the header in row 0. rows_ must be replaced before this,
    // because the grid reads its cells from there.
    sgPositions.SetRowCount(static_cast<int>(rows_.size()) + 1);
    for (int i = 1; i <= static_cast<int>(rows_.size()); ++i) sgPositions.RefreshRow(i);
}

void TfrmPositions::AddChat(const ChatLine& line) {
    mmChat.AddLine(line.From + (line.To.empty() ? "" : " > " + line.To) + ": " + line.Text);
}

}  // namespace stationnet
