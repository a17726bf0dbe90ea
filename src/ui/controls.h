// The kinds of control the program uses.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/control.h"

namespace ui {

class GroupBox : public Control {
public:
    GroupBox(Control& parent, std::string name, std::string caption = {});
};

class Panel : public Control {
public:
    Panel(Control& parent, std::string name, std::string caption = {});
    enum class Bevel { None, Lowered, Raised };
    Bevel BevelOuter = Bevel::None;
};

class Label : public Control {
public:
    Label(Control& parent, std::string name, std::string caption = {});
    bool AutoSize = true;
    // Text width in pixels at the label's font; the headless estimate is
    // 7 pixels a character, a peer measures the real text.
    int TextWidth(const std::string& text) const;
};

class Button : public Control {
public:
    Button(Control& parent, std::string name, std::string caption = {});
    // A button with a modal result closes its modal form with that result.
    ModalResult ModalRes = ModalResult::None;
    void Click() override;
    // A picture file shown beside (or, without a caption, in place of) the caption.
    const std::string& Picture() const { return picture_; }
    void SetPicture(const std::string& file);

private:
    std::string picture_;
};

class Edit : public Control {
public:
    Edit(Control& parent, std::string name, std::string text = {});
    const std::string& Text() const { return text_; }
    // Setting the text from code fires OnChange, as the classic widget sets do.
    void SetText(const std::string& v);
    int MaxLength = 0;  // characters; 0 is unlimited
    bool ReadOnly() const { return read_only_; }
    void SetReadOnly(bool v);
    bool PasswordChar = false;
    // Caret and selection, in characters of the UTF-8 text.
    int SelStart() const { return sel_start_; }
    int SelLength() const { return sel_length_; }
    void SetSelStart(int v);
    void SetSelLength(int v);
    void SelectAll();
    // Replaces the selection with s (inserts at the caret) and fires OnChange.
    void InsertText(const std::string& s);

    // Used by peers: the person edited the text.
    void PeerSetText(const std::string& v, int caret);

private:
    std::string text_;
    bool read_only_ = false;
    int sel_start_ = 0, sel_length_ = 0;
};

class Memo : public Control {
public:
    Memo(Control& parent, std::string name);
    const std::vector<std::string>& Lines() const { return lines_; }
    int LineCount() const { return static_cast<int>(lines_.size()); }
    void SetLines(std::vector<std::string> lines);
    void AddLine(const std::string& line);
    // Changes one line (index in range) in place.
    void SetLine(int index, const std::string& line);
    void DeleteLine(int index);
    void Clear();
    // The lines joined by "\n".
    std::string Text() const;
    void SetText(const std::string& text);
    bool ReadOnly = false;
    bool WordWrap = true;
    bool ScrollBars = true;
    // Caret position as a character offset into Text(); -1 at the end.
    // Setting it from code places the caret alone (SelLength becomes 0).
    int SelStart() const { return sel_start_; }
    void SetSelStart(int v);
    // The selection: SelLength characters of Text() from SelStart (0 when
    // only the caret is placed), and the text it covers.
    int SelLength() const { return sel_length_; }
    void SetSelLength(int v);
    std::string SelText() const;
    void SelectAll();
    // Keeps the last line in view.
    void ScrollToEnd() { Notify(Prop::Scroll); }
    void PeerSetText(const std::string& text);
    // Used by peers: where the person put the caret and selection, as
    // character offsets into Text(). A peer reports them before it fires a
    // mouse or key event, so handlers read caret and selection as they are
    // at that moment (the headless tests set them directly). No notification.
    void PeerSetSelection(int start, int length);
    // Replaces the selection with s, or inserts it at the caret, and leaves
    // the caret after it; fires OnChange. DeleteBackward removes the selection
    // or the character before the caret. What a person types into an editable
    // memo arrives this way: the character that the OnKeyPress handlers leave
    // (they may change it, or swallow it with 0) is inserted, a backspace
    // deletes backward and Enter inserts a line break; on screen the widget
    // does the same and reports the text with PeerSetText.
    void InsertText(const std::string& s);
    void DeleteBackward();

private:
    std::vector<std::string> lines_;
    int sel_start_ = -1;
    int sel_length_ = 0;
};

class CheckBox : public Control {
public:
    CheckBox(Control& parent, std::string name, std::string caption = {});
    bool Checked() const { return checked_; }
    // A change of state fires OnClick, whether from code or from a person.
    void SetChecked(bool v);
    void Click() override { SetChecked(!checked_); }

private:
    bool checked_ = false;
};

// Shared by the controls that hold a list of texts.
class ItemList {
public:
    const std::vector<std::string>& Items() const { return items_; }
    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& Item(int i) const { return items_.at(static_cast<size_t>(i)); }
    int IndexOf(const std::string& s) const;

protected:
    std::vector<std::string> items_;
};

class RadioGroup : public Control, public ItemList {
public:
    RadioGroup(Control& parent, std::string name, std::string caption = {});
    void SetItems(std::vector<std::string> items);
    int ItemIndex() const { return item_index_; }
    // A change fires OnClick.
    void SetItemIndex(int i);
    int Columns = 1;

private:
    int item_index_ = -1;
};

class ComboBox : public Control, public ItemList {
public:
    enum class Style { DropDown, DropDownList };
    ComboBox(Control& parent, std::string name, Style style = Style::DropDownList);
    Style GetStyle() const { return style_; }
    void SetItems(std::vector<std::string> items);
    void AddItem(const std::string& s);
    void ClearItems();
    int ItemIndex() const { return item_index_; }
    // Selecting from code changes Text and does not fire OnChange; a person's
    // choice (PeerSelect) fires it.
    void SetItemIndex(int i);
    const std::string& Text() const { return text_; }
    void SetText(const std::string& v);
    void PeerSelect(int i);
    void PeerSetText(const std::string& v);
    int DropDownCount = 8;

private:
    Style style_;
    int item_index_ = -1;
    std::string text_;
};

class ListBox : public Control, public ItemList {
public:
    ListBox(Control& parent, std::string name);
    void SetItems(std::vector<std::string> items);
    void AddItem(const std::string& s);
    void InsertItem(int index, const std::string& s);
    void DeleteItem(int index);
    void SetItem(int index, const std::string& s);
    void ClearItems();
    void Exchange(int a, int b);
    int ItemIndex() const { return item_index_; }
    void SetItemIndex(int i);
    int TopIndex() const { return top_index_; }
    void SetTopIndex(int i);
    int ScrollWidth() const { return scroll_width_; }
    void SetScrollWidth(int w);
    void PeerSelect(int i);

private:
    int item_index_ = -1;
    int top_index_ = 0;
    int scroll_width_ = 0;
};

// Supplies a grid's scrollable rows on demand, so that a long list is not
// copied into the grid: the grid asks for a row's texts when they are read,
// by the program or by a peer drawing them.
class GridRows {
public:
    virtual ~GridRows() = default;
    // The number of rows; row i is the grid's row FixedRows + i.
    virtual int Count() const = 0;
    // The texts of row i (0 <= i < Count()), one per column; missing ones are empty.
    virtual void Cells(int i, std::vector<std::string>& cells) const = 0;
};

class StringGrid : public Control {
public:
    StringGrid(Control& parent, std::string name);
    int ColCount() const { return col_count_; }
    int RowCount() const { return static_cast<int>(cells_.size()); }
    void SetColCount(int n);
    void SetRowCount(int n);
    int FixedRows = 1;
    int FixedCols = 0;
    int DefaultRowHeight = 18;
    std::string Cell(int col, int row) const;
    void SetCell(int col, int row, const std::string& v);
    std::vector<std::string> Row(int row) const;
    void SetRow(int row, std::vector<std::string> values);
    void InsertRow(int row, std::vector<std::string> values);
    void DeleteRow(int row);
    // The rows from FixedRows on show the source's rows, except rows given
    // texts of their own with SetRow or SetCell; rows past the source's end
    // are empty. RowCount stays what SetRowCount makes it. The source must
    // outlive the grid or be taken away (nullptr) first.
    void SetRowSource(const GridRows* source);
    const GridRows* RowSource() const { return source_; }
    // The source changed row (-1: any row): texts read before are stale.
    void RefreshRow(int row);
    int ColWidth(int col) const;
    void SetColWidth(int col, int w);
    // Selected row and the first visible scrollable row.
    int SelectedRow() const { return row_; }
    void SetSelectedRow(int r);
    // A person may select a block of rows when RangeSelect is set. The
    // block runs from the selected row (its top) to SelectionBottom; one
    // selected row has both the same.
    bool RangeSelect = false;
    int SelectionBottom() const { return std::max(row_, sel_bottom_); }
    void SetSelection(int top, int bottom);
    int TopRow() const { return top_row_; }
    void SetTopRow(int r);
    int VisibleRowCount() const;
    // Between BeginUpdate and EndUpdate peers are not told of cell changes;
    // EndUpdate tells them once that everything changed.
    void BeginUpdate() { ++updating_; }
    void EndUpdate();
    void PeerSelect(int row);
    // A person selected rows top .. bottom; OnClick runs when the top changed.
    void PeerSelectRange(int top, int bottom);
    // Runs when a person clicks the header of column col; while it is set,
    // the headers look and act as buttons.
    std::function<void(int col)> OnHeaderClick;
    // The background of a cell; clDefault (or no function) leaves the toolkit's.
    std::function<Color(int col, int row)> CellColor;
    void PeerHeaderClick(int col) {
        if (OnHeaderClick && col >= 0 && col < col_count_) OnHeaderClick(col);
    }

private:
    // The texts row holds, fetched from the source when it has none of its own.
    const std::vector<std::string>& RowTexts(int row) const;
    std::vector<std::string>& OwnRow(int row);
    void Forget() const { cached_row_ = -1; }

    int col_count_ = 5;
    // A row's own texts; empty when it has none (all empty, or the source's).
    std::vector<std::vector<std::string>> cells_;
    std::vector<int> col_widths_;
    const GridRows* source_ = nullptr;
    // The last row read from the source: a peer reads a row cell by cell.
    mutable int cached_row_ = -1;
    mutable std::vector<std::string> cached_;
    int row_ = 1;
    int sel_bottom_ = 1;
    int top_row_ = 1;
    int updating_ = 0;
};

class SpinEdit : public Control {
public:
    SpinEdit(Control& parent, std::string name);
    int Value() const { return value_; }
    void SetValue(int v);
    int MinValue = 0, MaxValue = 100;

private:
    int value_ = 0;
};

class TabSheet;
class PageControl : public Control {
public:
    PageControl(Control& parent, std::string name);
    int ActivePageIndex() const { return active_; }
    void SetActivePageIndex(int i);
    std::vector<TabSheet*> Pages() const;

private:
    int active_ = 0;
};

class TabSheet : public Control {
public:
    TabSheet(PageControl& parent, std::string name, std::string caption = {});
};

// A pixel bitmap shown in a control; pixels are 0xRRGGBB.
class Image : public Control {
public:
    Image(Control& parent, std::string name);
    int BitmapWidth() const { return bw_; }
    int BitmapHeight() const { return bh_; }
    void SetBitmapSize(int w, int h);
    std::vector<std::uint32_t>& Pixels() { return pixels_; }
    const std::vector<std::uint32_t>& Pixels() const { return pixels_; }
    void Fill(std::uint32_t rgb);
    // Tells the peer the pixels changed.
    void Invalidate() { Notify(Prop::Picture); }
    bool Stretch = false;
    // A cross-hair pointer over the picture (one to click into); set before it is shown.
    bool CrossCursor = false;
    // Name of a built-in picture, for pictures the program does not draw.
    std::string PictureName;

private:
    int bw_ = 0, bh_ = 0;
    std::vector<std::uint32_t> pixels_;
};

// Whether Tab stops at the control itself: one a person types into, presses or
// picks from, visible and enabled. A button with neither caption nor picture
// shows nothing to press and is passed over.
bool TakesFocus(const Control& c);
// A container's children in the order Tab visits them: reading order, rows
// from the top and left to right within a row, whatever order they were made in.
std::vector<Control*> ReadingOrder(const Control& container);
// Every control Tab stops at inside the container, in that order (a page
// control's active page only).
std::vector<Control*> TabOrder(const Control& container);

}  // namespace ui
