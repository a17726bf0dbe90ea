/*
 * Carries out the property changes, text editing and selection of the concrete widgets. A setter
 * stores the new value, tells the peer through Notify and, for some properties, then fires
 * OnChange or OnClick, so handlers see the new value. The Peer methods run the other way: they
 * take in what already happened on screen and send no Notify, which would echo it back. Text
 * positions count UTF-8 characters and become byte offsets only when a string is cut. Grid rows
 * hold their own texts or read them from a row source through a one-row cache. The functions at
 * the end work out keyboard focus order from visibility and position.
 */
#include "ui/controls.h"

#include <algorithm>
#include <glib.h>

#include "ui/form.h"

namespace ui {

namespace {
// Counts characters, not bytes: "ñ" takes two bytes and counts as 1. Carets, selections and
// MaxLength all use this unit.
int Utf8Length(const std::string& s) {
    return static_cast<int>(g_utf8_strlen(s.c_str(), static_cast<gssize>(s.size())));
}
// Byte offset of character index i (clamped to the text).
size_t Utf8Offset(const std::string& s, int i) {
    // Both ends are settled here because g_utf8_offset_to_pointer does not check bounds. In "añb"
    // index 2 gives byte 3, since "ñ" takes two.
    if (i <= 0) return 0;
    int n = Utf8Length(s);
    if (i >= n) return s.size();
    return static_cast<size_t>(g_utf8_offset_to_pointer(s.c_str(), i) - s.c_str());
}
}  // namespace

GroupBox::GroupBox(Control& parent, std::string name, std::string caption)
    : Control(&parent, std::move(name), Kind::GroupBox) {
    SetCaption(caption);
}

Panel::Panel(Control& parent, std::string name, std::string caption)
    : Control(&parent, std::move(name), Kind::Panel) {
    SetCaption(caption);
}

Label::Label(Control& parent, std::string name, std::string caption)
    : Control(&parent, std::move(name), Kind::Label) {
    SetCaption(caption);
}

// An estimate of 7 units a character that ignores the font: "73 de" gives 35.
int Label::TextWidth(const std::string& text) const { return 7 * Utf8Length(text); }

Button::Button(Control& parent, std::string name, std::string caption)
    : Control(&parent, std::move(name), Kind::Button) {
    SetCaption(caption);
}

// ModalRes is read after OnClick has run, so a value the handler sets still counts, and the button
// must still exist when its handler returns.
void Button::Click() {
    if (!Enabled()) return;
    if (OnClick) OnClick();
    if (ModalRes != ModalResult::None)
        if (Form* f = OwnerForm()) f->SetModalResult(ModalRes);
}

// Compares names only: new contents under the same file name do not reach the peer.
void Button::SetPicture(const std::string& file) {
    if (file == picture_) return;
    picture_ = file;
    Notify(Prop::Picture);
}

// ---- Edit

Edit::Edit(Control& parent, std::string name, std::string text)
    : Control(&parent, std::move(name), Kind::Edit), text_(std::move(text)) {}

// An equal text returns early without OnChange, so a handler that writes the same text back does
// not loop.
void Edit::SetText(const std::string& v) {
    if (v == text_) return;
    text_ = v;
    // Keeps the caret inside a shorter text: caret 5 in "hello" becomes 2 when the text turns into
    // "hi".
    sel_start_ = std::min(sel_start_, Utf8Length(text_));
    sel_length_ = 0;
    Notify(Prop::Text);
    FireChange();
}

void Edit::SetReadOnly(bool v) {
    if (v == read_only_) return;
    read_only_ = v;
    Notify(Prop::ReadOnly);
}

// Drops the selection length, so set the start first and the length after it.
void Edit::SetSelStart(int v) {
    sel_start_ = std::clamp(v, 0, Utf8Length(text_));
    sel_length_ = 0;
    Notify(Prop::Selection);
}

// Limits the length to what follows the start: with 5 characters and start 3, a length of 9
// becomes 2.
void Edit::SetSelLength(int v) {
    sel_length_ = std::clamp(v, 0, Utf8Length(text_) - sel_start_);
    Notify(Prop::Selection);
}

void Edit::SelectAll() {
    sel_start_ = 0;
    sel_length_ = Utf8Length(text_);
    Notify(Prop::Selection);
}

// Replaces the selection, or inserts at the caret when nothing is selected.
void Edit::InsertText(const std::string& s) {
    size_t a = Utf8Offset(text_, sel_start_);
    size_t b = Utf8Offset(text_, sel_start_ + sel_length_);
    std::string t = text_.substr(0, a) + s + text_.substr(b);
    // A result that is too long is refused whole, not cut: with MaxLength 5, adding "/P" to "W1AW"
    // would make 6 characters and changes nothing. A MaxLength of 0 means no limit.
    if (MaxLength > 0 && Utf8Length(t) > MaxLength) return;
    int caret = sel_start_ + Utf8Length(s);
    text_ = t;
    sel_start_ = caret;
    sel_length_ = 0;
    Notify(Prop::Text);
    FireChange();
}

// A negative caret means the end of the text. The caret is stored before the comparison because it
// can move while the text stays the same.
void Edit::PeerSetText(const std::string& v, int caret) {
    sel_start_ = caret < 0 ? Utf8Length(v) : caret;
    sel_length_ = 0;
    if (v == text_) return;
    text_ = v;
    FireChange();
}

// ---- Memo

Memo::Memo(Control& parent, std::string name) : Control(&parent, std::move(name), Kind::Memo) {}

// Does not compare with the old lines, so OnChange fires even when they are equal.
void Memo::SetLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    Notify(Prop::Text);
    FireChange();
}

// Passes the new line's index so that a peer can update that line alone.
void Memo::AddLine(const std::string& line) {
    lines_.push_back(line);
    Notify(Prop::Text, static_cast<int>(lines_.size()) - 1);
    FireChange();
}

void Memo::SetLine(int index, const std::string& line) {
    if (index < 0 || index >= LineCount()) return;
    lines_[static_cast<size_t>(index)] = line;
    Notify(Prop::Text, index);
    FireChange();
}

void Memo::DeleteLine(int index) {
    if (index < 0 || index >= LineCount()) return;
    lines_.erase(lines_.begin() + index);
    // Sent without an index because the lines after the deleted one have all moved up.
    Notify(Prop::Text);
    FireChange();
}

// Silent on an empty memo, unlike SetLines with an empty list, which still fires OnChange.
void Memo::Clear() {
    if (lines_.empty()) return;
    lines_.clear();
    Notify(Prop::Text);
    FireChange();
}

// Puts a line break between lines and none after the last, so no lines and one empty line both
// give an empty string.
std::string Memo::Text() const {
    std::string s;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i) s += '\n';
        s += lines_[i];
    }
    return s;
}

// Splits at '\n' and drops one '\r' before it, so "a\r\nb\n" becomes the lines "a", "b" and an
// empty one. Empty text gives no lines at all.
void Memo::SetText(const std::string& text) {
    std::vector<std::string> lines;
    if (!text.empty()) {
        size_t start = 0;
        for (;;) {
            size_t nl = text.find('\n', start);
            std::string line =
                text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
    SetLines(std::move(lines));
}

// Stored unchecked, since a negative start is meaningful: InsertText and DeleteBackward take it as
// the end of the text. The methods that use the value limit it themselves.
void Memo::SetSelStart(int v) {
    sel_start_ = v;
    sel_length_ = 0;
    Notify(Prop::Selection);
}

void Memo::SetSelLength(int v) {
    sel_length_ = std::max(v, 0);
    Notify(Prop::Selection);
}

// Utf8Offset clamps both ends, so a selection reaching past the text yields only what is there.
std::string Memo::SelText() const {
    if (sel_start_ < 0 || sel_length_ <= 0) return {};
    const std::string all = Text();
    const size_t a = Utf8Offset(all, sel_start_);
    const size_t b = Utf8Offset(all, sel_start_ + sel_length_);
    return all.substr(a, b - a);
}

void Memo::SelectAll() {
    sel_start_ = 0;
    sel_length_ = Utf8Length(Text());
    Notify(Prop::Selection);
}

void Memo::PeerSetSelection(int start, int length) {
    sel_start_ = start;
    sel_length_ = std::max(length, 0);
}

// Replaces the selection or inserts at the caret by rebuilding the whole text. In "abc" with start
// 1 and length 1, inserting "XY" gives "aXYc" and caret 3. SetText fires OnChange before the caret
// is updated, so a handler still sees the old selection.
void Memo::InsertText(const std::string& s) {
    const std::string all = Text();
    const int n = Utf8Length(all);
    const bool atEnd = sel_start_ < 0 || sel_start_ >= n;
    const int start = atEnd ? n : sel_start_;
    const int len = std::clamp(sel_length_, 0, n - start);
    const size_t a = Utf8Offset(all, start);
    const size_t b = Utf8Offset(all, start + len);
    SetText(all.substr(0, a) + s + all.substr(b));
    // A caret that stood at the end is stored as -1, so it stays at the end when lines are added
    // later.
    sel_start_ = atEnd ? -1 : start + Utf8Length(s);
    sel_length_ = 0;
    Notify(Prop::Selection);
}

// With a selection, deletes just that. Otherwise it selects the one character before the caret and
// lets InsertText replace it with nothing.
void Memo::DeleteBackward() {
    if (sel_length_ > 0) {
        InsertText("");
        return;
    }
    const std::string all = Text();
    const int n = Utf8Length(all);
    const int caret = sel_start_ < 0 || sel_start_ > n ? n : sel_start_;
    if (caret == 0) return;
    const bool atEnd = sel_start_ < 0;
    sel_start_ = caret - 1;
    sel_length_ = 1;
    InsertText("");
    // InsertText left the caret at a fixed position, as the temporary selection began before the
    // end. With "abc" and start -1, the text becomes "ab" with start 2, and this puts -1 back.
    if (atEnd) sel_start_ = -1;
}

void Memo::PeerSetText(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t nl = text.find('\n', start);
        lines.push_back(
            text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    // The loop makes one empty line from empty text; SetText stores no lines for it, and both must
    // agree for the comparison below.
    if (text.empty()) lines.clear();
    if (lines == lines_) return;
    lines_ = std::move(lines);
    FireChange();
}

// ---- CheckBox

CheckBox::CheckBox(Control& parent, std::string name, std::string caption)
    : Control(&parent, std::move(name), Kind::CheckBox) {
    SetCaption(caption);
}

// OnClick fires for changes made by the program too, so a handler cannot take it as proof of a
// person's click.
void CheckBox::SetChecked(bool v) {
    if (v == checked_) return;
    checked_ = v;
    Notify(Prop::Checked);
    if (OnClick) OnClick();
}

// ---- lists

int ItemList::IndexOf(const std::string& s) const {
    // Exact, case-sensitive match; among duplicates the first one wins.
    auto it = std::find(items_.begin(), items_.end(), s);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

RadioGroup::RadioGroup(Control& parent, std::string name, std::string caption)
    : Control(&parent, std::move(name), Kind::RadioGroup) {
    SetCaption(caption);
}

void RadioGroup::SetItems(std::vector<std::string> items) {
    items_ = std::move(items);
    // The selection is kept by position, not by text, and dropped only if the new list is too
    // short. OnClick does not fire.
    if (item_index_ >= Count()) item_index_ = -1;
    Notify(Prop::Items);
}

void RadioGroup::SetItemIndex(int i) {
    // An index out of range clears the selection instead of being ignored.
    if (i < -1 || i >= Count()) i = -1;
    if (i == item_index_) return;
    item_index_ = i;
    Notify(Prop::ItemIndex);
    if (OnClick) OnClick();
}

ComboBox::ComboBox(Control& parent, std::string name, Style style)
    : Control(&parent, std::move(name), Kind::ComboBox), style_(style) {}

void ComboBox::SetItems(std::vector<std::string> items) {
    items_ = std::move(items);
    item_index_ = -1;
    // An editable box keeps its typed text when the list is replaced; a drop-down list can only
    // show one of its items.
    if (style_ == Style::DropDownList) text_.clear();
    Notify(Prop::Items);
}

void ComboBox::AddItem(const std::string& s) {
    items_.push_back(s);
    Notify(Prop::Items);
}

void ComboBox::ClearItems() { SetItems({}); }

// Unlike SetText, this does not fire OnChange. Index -1 empties a drop-down list but leaves the
// text of an editable box.
void ComboBox::SetItemIndex(int i) {
    if (i < -1 || i >= Count()) i = -1;
    item_index_ = i;
    text_ = i >= 0 ? items_[static_cast<size_t>(i)]
                   : (style_ == Style::DropDownList ? std::string() : text_);
    Notify(Prop::ItemIndex);
}

// A drop-down list takes only listed texts and goes blank for others. OnChange fires even if
// nothing changed.
void ComboBox::SetText(const std::string& v) {
    int i = IndexOf(v);
    if (style_ == Style::DropDownList && i < 0) {
        item_index_ = -1;
        text_.clear();
    } else {
        item_index_ = i;
        text_ = v;
    }
    Notify(Prop::Text);
    FireChange();
}

// A person's choice fires OnChange first and then OnClick, with index and text already set.
void ComboBox::PeerSelect(int i) {
    if (i < -1 || i >= Count()) return;
    if (i == item_index_) return;
    item_index_ = i;
    if (i >= 0) text_ = items_[static_cast<size_t>(i)];
    FireChange();
    if (OnClick) OnClick();
}

void ComboBox::PeerSetText(const std::string& v) {
    if (v == text_) return;
    text_ = v;
    item_index_ = IndexOf(v);
    FireChange();
}

ListBox::ListBox(Control& parent, std::string name)
    : Control(&parent, std::move(name), Kind::ListBox) {}

void ListBox::SetItems(std::vector<std::string> items) {
    items_ = std::move(items);
    item_index_ = -1;
    top_index_ = 0;
    Notify(Prop::Items);
}

void ListBox::AddItem(const std::string& s) {
    items_.push_back(s);
    Notify(Prop::Items, Count() - 1);
}

void ListBox::InsertItem(int index, const std::string& s) {
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, s);
    // Keeps the same item selected: with item 2 selected, an insertion at 2 moves the selection to
    // 3.
    if (item_index_ >= index) ++item_index_;
    Notify(Prop::Items);
}

void ListBox::DeleteItem(int index) {
    if (index < 0 || index >= Count()) return;
    items_.erase(items_.begin() + index);
    // Deleting the selected item leaves none selected; deleting an earlier one moves the index
    // down, from 2 to 1.
    if (item_index_ == index) item_index_ = -1;
    else if (item_index_ > index) --item_index_;
    Notify(Prop::Items);
}

void ListBox::SetItem(int index, const std::string& s) {
    if (index < 0 || index >= Count()) return;
    items_[static_cast<size_t>(index)] = s;
    Notify(Prop::Items, index);
}

void ListBox::ClearItems() { SetItems({}); }

// The selected index stays put, so the selection passes to the item swapped into that position.
void ListBox::Exchange(int a, int b) {
    if (a < 0 || b < 0 || a >= Count() || b >= Count()) return;
    std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
    Notify(Prop::Items);
}

void ListBox::SetItemIndex(int i) {
    if (i < -1 || i >= Count()) i = -1;
    item_index_ = i;
    Notify(Prop::ItemIndex);
}

void ListBox::SetTopIndex(int i) {
    top_index_ = std::max(0, i);
    Notify(Prop::Scroll);
}

void ListBox::SetScrollWidth(int w) {
    if (w == scroll_width_) return;
    scroll_width_ = w;
    Notify(Prop::Scroll);
}

void ListBox::PeerSelect(int i) {
    if (i < -1 || i >= Count() || i == item_index_) return;
    item_index_ = i;
    if (OnClick) OnClick();
}

// ---- StringGrid

StringGrid::StringGrid(Control& parent, std::string name)
    : Control(&parent, std::move(name), Kind::StringGrid) {
    SetColCount(5);
    SetRowCount(5);
}

void StringGrid::SetColCount(int n) {
    n = std::max(n, 0);
    col_count_ = n;
    // Rows without texts of their own stay empty, because emptiness is what lets RowTexts turn to
    // the row source.
    for (auto& r : cells_)
        if (!r.empty()) r.resize(static_cast<size_t>(n));
    col_widths_.resize(static_cast<size_t>(n), 64);
    Forget();
    Notify(Prop::Structure);
}

void StringGrid::SetRowCount(int n) {
    n = std::max(n, 0);
    if (n == RowCount()) return;
    // New rows hold no texts of their own: a long grid costs a few bytes a row.
    cells_.resize(static_cast<size_t>(n));
    Forget();
    // With no rows left, row_ becomes -1, meaning no selection.
    if (row_ >= n) row_ = n - 1;
    if (sel_bottom_ >= n) sel_bottom_ = n - 1;
    if (top_row_ >= n) top_row_ = std::max(FixedRows, n - 1);
    // Only the end changed: a peer can add or drop those rows instead of
    // rebuilding a long list.
    if (!updating_) Notify(Prop::RowCount);
}

// The pointer is kept and read whenever cells are needed, so the source must outlive its use here.
// The row count is not taken from it and has to be set separately.
void StringGrid::SetRowSource(const GridRows* source) {
    if (source == source_) return;
    source_ = source;
    Forget();
    if (!updating_) Notify(Prop::Structure);
}

// To be called when the source's data for a row changed, as the cached texts would otherwise still
// be shown.
void StringGrid::RefreshRow(int row) {
    Forget();
    if (!updating_ && row < RowCount()) Notify(Prop::Cells, row);
}

// RowTexts returns a reference, so its empty answer needs an object that outlives the call.
static const std::vector<std::string> kNoTexts;

// A row's own texts win over the source, and fixed rows never use the source. With one fixed row,
// grid row 4 reads source row 3. The row must be in range, and the result may refer to the cache,
// which reading another row overwrites.
const std::vector<std::string>& StringGrid::RowTexts(int row) const {
    const auto& own = cells_[static_cast<size_t>(row)];
    if (!own.empty() || !source_ || row < FixedRows) return own;
    const int i = row - FixedRows;
    if (i >= source_->Count()) return kNoTexts;
    // Reading a row cell by cell asks the source only once while the row stays the same.
    if (cached_row_ != row) {
        cached_.clear();
        source_->Cells(i, cached_);
        cached_row_ = row;
    }
    return cached_;
}

// Gives a row its own texts before the first write, copied from the source so that the other cells
// keep their contents. From then on the source no longer supplies this row.
std::vector<std::string>& StringGrid::OwnRow(int row) {
    auto& own = cells_[static_cast<size_t>(row)];
    if (own.empty()) {
        std::vector<std::string> texts = RowTexts(row);
        texts.resize(static_cast<size_t>(col_count_));
        own = std::move(texts);
        Forget();
    }
    return own;
}

std::string StringGrid::Cell(int col, int row) const {
    if (row < 0 || row >= RowCount() || col < 0 || col >= col_count_) return {};
    const auto& texts = RowTexts(row);
    const auto c = static_cast<size_t>(col);
    return c < texts.size() ? texts[c] : std::string();
}

std::vector<std::string> StringGrid::Row(int row) const {
    if (row < 0 || row >= RowCount()) return {};
    std::vector<std::string> texts = RowTexts(row);
    texts.resize(static_cast<size_t>(col_count_));
    return texts;
}

void StringGrid::SetCell(int col, int row, const std::string& v) {
    if (row < 0 || row >= RowCount() || col < 0 || col >= col_count_) return;
    // Compared before OwnRow is called, so writing a text the source already gives does not detach
    // the row from it.
    if (Cell(col, row) == v) return;
    OwnRow(row)[static_cast<size_t>(col)] = v;
    if (!updating_) Notify(Prop::Cells, row);
}

void StringGrid::SetRow(int row, std::vector<std::string> values) {
    if (row < 0 || row >= RowCount()) return;
    values.resize(static_cast<size_t>(col_count_));
    cells_[static_cast<size_t>(row)] = std::move(values);
    Forget();
    if (!updating_) Notify(Prop::Cells, row);
}

void StringGrid::InsertRow(int row, std::vector<std::string> values) {
    // A position past the end appends. The selected row number is not shifted, unlike in
    // ListBox::InsertItem.
    row = std::clamp(row, 0, RowCount());
    values.resize(static_cast<size_t>(col_count_));
    cells_.insert(cells_.begin() + row, std::move(values));
    Forget();
    if (!updating_) Notify(Prop::Structure);
}

void StringGrid::DeleteRow(int row) {
    if (row < 0 || row >= RowCount()) return;
    cells_.erase(cells_.begin() + row);
    Forget();
    if (row_ >= RowCount()) row_ = RowCount() - 1;
    if (sel_bottom_ >= RowCount()) sel_bottom_ = RowCount() - 1;
    if (!updating_) Notify(Prop::Structure);
}

int StringGrid::ColWidth(int col) const {
    if (col < 0 || col >= col_count_) return 0;
    return col_widths_[static_cast<size_t>(col)];
}

void StringGrid::SetColWidth(int col, int w) {
    if (col < 0 || col >= col_count_) return;
    col_widths_[static_cast<size_t>(col)] = w;
    Notify(Prop::Structure);
}

void StringGrid::SetSelectedRow(int r) {
    if (r < 0 || r >= RowCount()) return;
    row_ = r;
    sel_bottom_ = r;
    Notify(Prop::Selection);
}

void StringGrid::SetSelection(int top, int bottom) {
    if (top < 0 || top >= RowCount()) return;
    row_ = top;
    // With 10 rows, a selection from 4 to 20 becomes 4 to 9.
    sel_bottom_ = std::clamp(bottom, top, RowCount() - 1);
    Notify(Prop::Selection);
}

void StringGrid::SetTopRow(int r) {
    // With 10 rows and 1 fixed, the range is 1 to 9. The inner max keeps the upper limit from
    // falling below the lower one in a short grid, which std::clamp does not allow.
    top_row_ = std::clamp(r, FixedRows, std::max(FixedRows, RowCount() - 1));
    Notify(Prop::Scroll);
}

int StringGrid::VisibleRowCount() const {
    // With height 200, rows of 20 and one fixed row, (200 - 20) / 20 gives 9. The max avoids
    // dividing by zero.
    int rows = (Height() - FixedRows * DefaultRowHeight) / std::max(1, DefaultRowHeight);
    return std::max(0, rows);
}

void StringGrid::EndUpdate() {
    Forget();
    // Only the outermost call of a nested update reports, with one Structure change standing for
    // the row and cell notices held back meanwhile. An unmatched call does not take the counter
    // below zero.
    if (updating_ > 0 && --updating_ == 0) Notify(Prop::Structure);
}

void StringGrid::PeerSelect(int row) {
    if (row < 0 || row >= RowCount()) return;
    // Set before the comparison, so picking the top row of a range shrinks it to that row even
    // though OnClick stays silent.
    sel_bottom_ = row;
    if (row == row_) return;
    row_ = row;
    if (OnClick) OnClick();
}

void StringGrid::PeerSelectRange(int top, int bottom) {
    if (top < 0 || top >= RowCount()) return;
    sel_bottom_ = std::clamp(bottom, top, RowCount() - 1);
    if (top == row_) return;
    row_ = top;
    if (OnClick) OnClick();
}

// ---- SpinEdit

SpinEdit::SpinEdit(Control& parent, std::string name)
    : Control(&parent, std::move(name), Kind::SpinEdit) {}

void SpinEdit::SetValue(int v) {
    // If MaxValue is below MinValue, MinValue is used for both. The comparison comes after the
    // clamp, so asking for 150 when the value is already at a maximum of 99 changes nothing.
    v = std::clamp(v, MinValue, std::max(MinValue, MaxValue));
    if (v == value_) return;
    value_ = v;
    Notify(Prop::Text);
    FireChange();
}

// ---- PageControl

PageControl::PageControl(Control& parent, std::string name)
    : Control(&parent, std::move(name), Kind::PageControl) {}

// The index is not checked against the pages; TabOrder treats one out of range as no active page.
void PageControl::SetActivePageIndex(int i) {
    if (i == active_) return;
    active_ = i;
    Notify(Prop::ItemIndex);
    FireChange();
}

// Lists the tab sheets in child order, which is the order that ActivePageIndex counts in.
std::vector<TabSheet*> PageControl::Pages() const {
    std::vector<TabSheet*> pages;
    for (Control* c : Controls())
        if (c->GetKind() == Kind::TabSheet) pages.push_back(static_cast<TabSheet*>(c));
    return pages;
}

TabSheet::TabSheet(PageControl& parent, std::string name, std::string caption)
    : Control(&parent, std::move(name), Kind::TabSheet) {
    SetCaption(caption);
}

// ---- Image

Image::Image(Control& parent, std::string name) : Control(&parent, std::move(name), Kind::Image) {}

void Image::SetBitmapSize(int w, int h) {
    bw_ = std::max(0, w);
    bh_ = std::max(0, h);
    // A new size wipes the picture to 0. The factors are widened first so that the product is not
    // computed in int.
    pixels_.assign(static_cast<size_t>(bw_) * static_cast<size_t>(bh_), 0);
    Notify(Prop::Picture);
}

void Image::Fill(std::uint32_t rgb) {
    std::fill(pixels_.begin(), pixels_.end(), rgb);
    Notify(Prop::Picture);
}

// Looks only at the control's own state, not its parents'; TabOrder covers those by not entering
// hidden or disabled containers.
bool TakesFocus(const Control& c) {
    if (!c.Visible() || !c.Enabled()) return false;
    switch (c.GetKind()) {
        case Kind::Button:
            // A button with neither caption nor picture is passed over.
            return !c.Caption().empty() || !static_cast<const Button&>(c).Picture().empty();
        case Kind::Edit:
        case Kind::Memo:
        case Kind::CheckBox:
        case Kind::RadioGroup:
        case Kind::ComboBox:
        case Kind::ListBox:
        case Kind::StringGrid:
        case Kind::SpinEdit: return true;
        default: return false;
    }
}

// Sorts by top edge, then by left edge, so a control one unit higher comes first however far right
// it is. Equal positions keep their child order.
std::vector<Control*> ReadingOrder(const Control& container) {
    std::vector<Control*> v = container.Controls();
    std::stable_sort(v.begin(), v.end(), [](const Control* a, const Control* b) {
        return a->Top() != b->Top() ? a->Top() < b->Top() : a->Left() < b->Left();
    });
    return v;
}

std::vector<Control*> TabOrder(const Control& container) {
    std::vector<Control*> order;
    // The lambda receives itself as a parameter because it cannot call itself by name.
    const auto walk = [&order](const Control& parent, const auto& self) -> void {
        const auto* pages = parent.GetKind() == Kind::PageControl
                                ? static_cast<const PageControl*>(&parent)
                                : nullptr;
        for (Control* c : ReadingOrder(parent)) {
            // Skipping here leaves out everything inside the control as well.
            if (!c->Visible() || !c->Enabled()) continue;
            if (pages && c->GetKind() == Kind::TabSheet) {
                const std::vector<TabSheet*> all = pages->Pages();
                const int i = pages->ActivePageIndex();
                // Only the active page is entered, so focus cannot land on a page that is not
                // showing.
                if (i < 0 || i >= static_cast<int>(all.size()) || all[static_cast<size_t>(i)] != c)
                    continue;
            }
            // A control comes before its own children in the order.
            if (TakesFocus(*c)) order.push_back(c);
            self(*c, self);
        }
    };
    walk(container, walk);
    return order;
}

}  // namespace ui
