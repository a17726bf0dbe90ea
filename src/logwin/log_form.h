// The "Log" window: every record of the log in a grid of its own, sorted by
// any column and filtered as the operator types, with the log menu's actions
// on the selected rows and delete with undo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "logwin/log_view.h"
#include "logwin/log_window.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace logbook {

class Logbook;

class TfrmLog : public ui::Form {
public:
    TfrmLog(ui::Application& app, Logbook& log);
    ~TfrmLog() override;

    ui::Label lbCall{*this, "lbCall", "Call:"};
    ui::Edit edCall{*this, "edCall"};
    ui::Label lbBand{*this, "lbBand", "Band:"};
    ui::ComboBox cbBand{*this, "cbBand"};
    ui::Label lbMode{*this, "lbMode", "Mode:"};
    ui::Edit edMode{*this, "edMode"};
    ui::Label lbFrom{*this, "lbFrom", "From:"};
    ui::Edit edFrom{*this, "edFrom"};
    ui::Label lbTo{*this, "lbTo", "To:"};
    ui::Edit edTo{*this, "edTo"};
    ui::Label lbCountry{*this, "lbCountry", "Country:"};
    ui::Edit edCountry{*this, "edCountry"};
    ui::ComboBox cbConfirmed{*this, "cbConfirmed"};
    ui::Label lbShown{*this, "lbShown"};
    ui::StringGrid sgLog{*this, "sgLog"};
    ui::PopupMenu LogMenu{*this, "LogMenu"};
    // Follows the log while the window shows: a contact saved or edited
    // elsewhere appears in the view.
    ui::Timer tmFollow{*this, "tmFollow", 1000};

    // What the rest of the program does with the selected records.
    std::function<bool(std::size_t record)> OnEdit;
    std::function<void(const RecordRange& records)> OnExportRange;
    std::function<void(const RecordRange& records)> OnStatistics;
    std::function<void(std::size_t record)> OnSpot;
    std::function<void(const std::string& text)> OnStatus;

    // The filter as the boxes hold it, and the order of the header clicks.
    LogFilter Filter() const;
    LogOrder Order() const { return order_; }
    // The view made again from the log, the selection kept where it can be.
    void Refresh();
    // A click on column col's header: sorts by it, a second click turns the order.
    void SortBy(int col);
    void SelectAll();
    // The records of the selected rows, in the view's order.
    std::vector<std::size_t> SelectedRecords() const;
    // Asks once, naming how many, and deletes the selected records.
    void DeleteSelected();
    void UndoDelete();
    const std::vector<std::size_t>& Rows() const { return rows_; }

    void SetBounds(int left, int top, int width, int height) override;

private:
    class ViewRows final : public ui::GridRows {
    public:
        explicit ViewRows(const TfrmLog& form) : form_(form) {}
        int Count() const override;
        void Cells(int i, std::vector<std::string>& cells) const override;

    private:
        const TfrmLog& form_;
    };

    void BuildMenu();
    void MenuPopup();
    void KeyDown(ui::Key& key, ui::ShiftState shift);
    void Status(const std::string& text);
    // The selected records when they are one block of the file, in file order.
    std::optional<RecordRange> SelectedBlock() const;
    void ShowHeaders();

    Logbook& log_;
    ViewRows source_{*this};
    std::vector<std::size_t> rows_;
    LogOrder order_;
    std::size_t seen_lines_ = 0;
    std::uint64_t seen_generation_ = 0;
};

}  // namespace logbook
