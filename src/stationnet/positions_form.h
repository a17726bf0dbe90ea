// The positions window: each position of the station with its band, mode,
// frequency, run or search-and-pounce, contacts, 10-minute rate and whether
// it is on line (or since when it is not), and the chat below them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "stationnet/net_message.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace stationnet {

inline constexpr std::size_t kPositionColumns = 8;
using PositionRow = std::array<std::string, kPositionColumns>;

// The rows, in name order; rate(station) gives its contacts of the last 10 minutes.
std::vector<PositionRow> PositionRows(const std::map<std::string, PositionStatus>& positions,
                                      const std::function<int(const std::string&)>& rate);

class TfrmPositions : public ui::Form {
public:
    explicit TfrmPositions(ui::Application& app);
    ~TfrmPositions() override;

    ui::StringGrid sgPositions{*this, "sgPositions"};
    ui::Memo mmChat{*this, "mmChat"};
    ui::Label lbChatTo{*this, "lbChatTo", "To (empty: all):"};
    ui::Edit edChatTo{*this, "edChatTo"};
    ui::Edit edChat{*this, "edChat"};
    ui::Button btnSend{*this, "btnSend", "Send"};

    void ShowRows(std::vector<PositionRow> rows);
    void AddChat(const ChatLine& line);
    // Send was clicked with a text (to: empty for all).
    std::function<void(const std::string& to, const std::string& text)> OnSend;

private:
    class Rows final : public ui::GridRows {
    public:
        explicit Rows(const TfrmPositions& form) : form_(form) {}
        int Count() const override { return static_cast<int>(form_.rows_.size()); }
        void Cells(int i, std::vector<std::string>& cells) const override;

    private:
        const TfrmPositions& form_;
    };
    std::vector<PositionRow> rows_;
    Rows source_{*this};
};

}  // namespace stationnet
