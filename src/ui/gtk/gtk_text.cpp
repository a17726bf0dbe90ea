// Text controls: Edit (GtkEntry), Memo (GtkTextView) and ComboBox.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/gtk/gtk_backend.h"
#include "ui/gtk/gtk_peer.h"

namespace ui::gtk {

namespace {

// The result has one element per character, so its indexes are the character offsets GTK uses for
// carets. g_utf8_to_ucs4_fast does no checking, so s must already be valid UTF-8.
std::u32string ToU32(const std::string& s) {
    std::u32string out;
    glong n = 0;
    gunichar* u = g_utf8_to_ucs4_fast(s.c_str(), static_cast<glong>(s.size()), &n);
    out.assign(reinterpret_cast<const char32_t*>(u), static_cast<size_t>(n));
    g_free(u);
    return out;
}

// Where the caret stands after an edit turned `before` into `after`: at the
// end of the inserted text, or where text was deleted.
int CaretAfterEdit(const std::string& before, const std::string& after) {
    // The common prefix and then the common suffix are stripped; what is left of `after` is the
    // inserted text, and its end is the caret. "abc" to "abXc" gives p = 2 and s = 1, so the caret
    // is 4 - 1 = 3; "abc" to "ac" gives 2 - 1 = 1.
    std::u32string a = ToU32(before), b = ToU32(after);
    size_t p = 0;
    while (p < a.size() && p < b.size() && a[p] == b[p]) ++p;
    // The suffix may not overlap the prefix, or repeated characters would count twice. For "aa" to
    // "aaa" the prefix takes both characters of `before`, s stays 0 and the caret is 3.
    size_t s = 0;
    while (s < a.size() - p && s < b.size() - p && a[a.size() - 1 - s] == b[b.size() - 1 - s]) ++s;
    return static_cast<int>(b.size() - s);
}

// Keeps an Edit and its GtkEntry in step in both directions. Apply pushes the control's state into
// the entry, comparing first so that unchanged values are not written again; the signal handlers
// carry the user's edits and caret moves back to the control. The handlers do nothing while
// Quiet() holds or the backend is being torn down.
class EditPeer : public WidgetPeer {
public:
    EditPeer(GtkBackend& b, Control& c) : WidgetPeer(b, c) {
        GtkWidget* entry = gtk_entry_new();
        Init(entry, entry, entry);
        Connect(entry, "changed", G_CALLBACK(OnChanged));
        Connect(entry, "notify::cursor-position", G_CALLBACK(OnCursor));
        Connect(entry, "notify::selection-bound", G_CALLBACK(OnCursor));
    }

protected:
    bool TextColours() const override { return true; }
    bool ClickOnRelease() const override { return true; }
    void ApplyAll() override {
        WidgetPeer::ApplyAll();
        Apply(Prop::ReadOnly, -1);
        // The Text case also sets the length limit and the password mode and ends with the
        // selection, so none of these needs its own call here.
        Apply(Prop::Text, -1);
    }
    void Apply(Prop what, int index) override {
        auto& e = static_cast<Edit&>(control_);
        GtkEntry* entry = GTK_ENTRY(outer_);
        switch (what) {
            case Prop::Text: {
                // The limit goes in before the text because GtkEntry cuts text to the limit in
                // force when it is set. With the old limit still there, a longer new text would be
                // shortened.
                if (gtk_entry_get_max_length(entry) != e.MaxLength)
                    gtk_entry_set_max_length(entry, e.MaxLength);
                // Visibility is the opposite of PasswordChar, so the two being equal means that
                // the entry is out of step.
                if (static_cast<bool>(gtk_entry_get_visibility(entry)) == e.PasswordChar) {
                    gtk_entry_set_visibility(entry, !e.PasswordChar);
                    if (e.PasswordChar) gtk_entry_set_invisible_char(entry, '*');
                }
                std::string t = ValidUtf8(e.Text());
                if (t != gtk_entry_get_text(entry)) gtk_entry_set_text(entry, t.c_str());
                // Replacing the text loses the entry's caret and selection, so they are restored
                // from the control. This must follow gtk_entry_set_text, since the offsets refer
                // to the new text.
                Apply(Prop::Selection, -1);
                break;
            }
            case Prop::ReadOnly:
                if (static_cast<bool>(gtk_editable_get_editable(GTK_EDITABLE(entry))) ==
                    e.ReadOnly())
                    gtk_editable_set_editable(GTK_EDITABLE(entry), !e.ReadOnly());
                break;
            case Prop::Selection: {
                // ReportState is halfway through copying the entry's selection to the control.
                // Pushing now would write a new start with an old length back into the entry.
                if (pushing_) return;
                gint s = 0, end = 0;
                // The call returns false when nothing is selected; the caret then counts as an
                // empty range at its position.
                if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &s, &end))
                    s = end = gtk_editable_get_position(GTK_EDITABLE(entry));
                // An equal range is left alone because selecting it again would put the caret at
                // its end. A selection the user made leftwards has its caret at the start and
                // keeps it this way.
                if (s == e.SelStart() && end - s == e.SelLength()) return;
                if (e.SelLength() > 0)
                    gtk_editable_select_region(GTK_EDITABLE(entry), e.SelStart(),
                                               e.SelStart() + e.SelLength());
                else gtk_editable_set_position(GTK_EDITABLE(entry), e.SelStart());
                break;
            }
            default: WidgetPeer::Apply(what, index);
        }
    }

public:
    void ReportState() override {
        auto& e = static_cast<Edit&>(control_);
        GtkEditable* ed = GTK_EDITABLE(outer_);
        // Cursor notifications can come while the entry already holds text the control has not
        // been given. The offsets would then refer to the wrong text, so they are dropped;
        // OnChanged passes a caret along with the new text.
        if (e.Text() != gtk_entry_get_text(GTK_ENTRY(ed))) return;  // within an edit
        gint s = 0, end = 0;
        if (!gtk_editable_get_selection_bounds(ed, &s, &end))
            s = end = gtk_editable_get_position(ed);
        if (s == e.SelStart() && end - s == e.SelLength()) return;
        // Start and length reach the control in two calls, and the flag makes Apply ignore
        // selection pushes until both are in.
        pushing_ = true;
        e.SetSelStart(s);
        e.SetSelLength(end - s);
        pushing_ = false;
    }

private:
    static void OnChanged(GtkEditable* ed, EditPeer* self) {
        if (self->Quiet() || self->backend_.TearingDown()) return;
        Guarded("edit box", [&] {
            auto& e = static_cast<Edit&>(self->control_);
            std::string t = gtk_entry_get_text(GTK_ENTRY(ed));
            // The caret is worked out from the two texts because GtkEntry emits "changed" before
            // it moves its own caret past typed characters. e.Text() still returns the old text at
            // this point, so it has to be read before PeerSetText replaces it.
            e.PeerSetText(t, CaretAfterEdit(e.Text(), t));
        });
    }
    // Serves both the caret and the selection bound. One user action may notify twice; ReportState
    // drops the second report when nothing differs any more.
    static void OnCursor(GObject*, GParamSpec*, EditPeer* self) {
        if (self->Quiet() || self->backend_.TearingDown()) return;
        Guarded("edit box", [&] { self->ReportState(); });
    }
    bool pushing_ = false;
};

// Shows a Memo as a GtkTextView inside a scrolled window. Changes from the control come in through
// Apply, where ApplyText uses shown_ to decide between a one-line edit and a full rewrite. The
// user's edits leave through OnChanged and caret moves through OnMarkSet, and both report the
// selection with ReportState.
class MemoPeer : public WidgetPeer {
public:
    MemoPeer(GtkBackend& b, Control& c) : WidgetPeer(b, c) {
        GtkWidget* sw = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(sw), GTK_SHADOW_IN);
        GtkWidget* view = gtk_text_view_new();
        gtk_container_add(GTK_CONTAINER(sw), view);
        gtk_widget_show(view);
        buffer_ = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
        GtkTextIter end;
        gtk_text_buffer_get_end_iter(buffer_, &end);
        // With left gravity off, text inserted at the mark goes before it. The mark therefore
        // stays at the end of the buffer through appends and rewrites, and Prop::Scroll can use it
        // without moving it.
        end_ = gtk_text_buffer_create_mark(buffer_, nullptr, &end, FALSE);
        Init(sw, view, view);
        Connect(buffer_, "changed", G_CALLBACK(OnChanged));
        Connect(buffer_, "mark-set", G_CALLBACK(OnMarkSet), true);
    }

protected:
    bool TextColours() const override { return true; }
    bool ClickOnRelease() const override { return true; }
    void ApplyAll() override {
        WidgetPeer::ApplyAll();
        Apply(Prop::Text, -1);
    }
    void Apply(Prop what, int index) override {
        auto& m = static_cast<Memo&>(control_);
        switch (what) {
            case Prop::Text:
            case Prop::ReadOnly:
                // Options are refreshed for Text as well, which is why ApplyAll needs only the one
                // Apply call.
                ApplyOptions();
                if (what == Prop::Text) ApplyText(index);
                break;
            case Prop::Selection: {
                // The selection runs from SelStart; the caret stands at its end.
                GtkTextIter a, b;
                // A negative SelStart stands for the end of the text. GTK also turns an offset
                // beyond the last character into the end.
                if (m.SelStart() < 0) gtk_text_buffer_get_end_iter(buffer_, &a);
                else gtk_text_buffer_get_iter_at_offset(buffer_, &a, m.SelStart());
                b = a;
                // The iterator stops at the end of the buffer, so the range is clipped. With 5
                // characters, SelStart 3 and SelLength 10, b ends at offset 5 and the length
                // compared below is 2.
                gtk_text_iter_forward_chars(&b, std::max(0, m.SelLength()));
                int start = 0, length = 0;
                Selection(start, length);
                // The comparison uses the clipped offsets, not the control's raw numbers, and
                // leaves a matching selection with its caret where it is.
                if (start != gtk_text_iter_get_offset(&a) ||
                    length != gtk_text_iter_get_offset(&b) - start)
                    gtk_text_buffer_select_range(buffer_, &b, &a);
                break;
            }
            case Prop::Scroll:
                gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(main_), end_);
                break;
            default: WidgetPeer::Apply(what, index);
        }
    }

public:
    void ReportState() override {
        int start = 0, length = 0;
        Selection(start, length);
        static_cast<Memo&>(control_).PeerSetSelection(start, length);
    }

private:
    // The buffer's selection as a start offset and a length in characters.
    void Selection(int& start, int& length) const {
        GtkTextIter a, b;
        gtk_text_buffer_get_iter_at_mark(buffer_, &a, gtk_text_buffer_get_insert(buffer_));
        gtk_text_buffer_get_iter_at_mark(buffer_, &b, gtk_text_buffer_get_selection_bound(buffer_));
        int x = gtk_text_iter_get_offset(&a), y = gtk_text_iter_get_offset(&b);
        // The insert mark may lie on either side of the selection bound. Insert at 2 and bound at
        // 7 give start 2 and length 5, as does the reverse; without a selection both marks
        // coincide and the length is 0.
        start = std::min(x, y);
        length = std::abs(x - y);
    }

    void ApplyOptions() {
        auto& m = static_cast<Memo&>(control_);
        GtkTextView* v = GTK_TEXT_VIEW(main_);
        // Equal values mean out of step, as editable is the opposite of ReadOnly. The cursor is
        // switched together with it, so a read-only memo shows no caret.
        if (static_cast<bool>(gtk_text_view_get_editable(v)) == m.ReadOnly) {
            gtk_text_view_set_editable(v, !m.ReadOnly);
            gtk_text_view_set_cursor_visible(v, !m.ReadOnly);
        }
        GtkWrapMode wrap = m.WordWrap ? GTK_WRAP_WORD_CHAR : GTK_WRAP_NONE;
        if (gtk_text_view_get_wrap_mode(v) != wrap) gtk_text_view_set_wrap_mode(v, wrap);
        // Wrapped lines never need sideways scrolling, so the horizontal bar requires WordWrap to
        // be off as well as ScrollBars to be on.
        GtkPolicyType h = m.ScrollBars && !m.WordWrap ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER;
        GtkPolicyType vp = m.ScrollBars ? GTK_POLICY_AUTOMATIC : GTK_POLICY_NEVER;
        GtkPolicyType ch = GTK_POLICY_NEVER, cv = GTK_POLICY_NEVER;
        gtk_scrolled_window_get_policy(GTK_SCROLLED_WINDOW(outer_), &ch, &cv);
        if (ch != h || cv != vp) gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(outer_), h, vp);
    }

    // Appending or changing one line touches only that line; anything else
    // rewrites the buffer.
    void ApplyText(int index) {
        auto& m = static_cast<Memo&>(control_);
        const int n = m.LineCount();
        // Append: the control has exactly one line more than the buffer, and it is the last. With
        // LineCount() 3, index 2 and shown_ 2, a line break and the line are added; the first line
        // of an empty buffer gets no break.
        if (index >= 0 && index == n - 1 && shown_ == n - 1) {
            GtkTextIter end;
            gtk_text_buffer_get_end_iter(buffer_, &end);
            std::string s =
                (shown_ > 0 ? "\n" : "") + ValidUtf8(m.Lines()[static_cast<size_t>(index)]);
            gtk_text_buffer_insert(buffer_, &end, s.data(), static_cast<gint>(s.size()));
            shown_ = n;
            return;
        }
        // Replacement: the line counts agree, so line `index` is the same line in the buffer and
        // in the control.
        if (index >= 0 && index < n && shown_ == n) {
            GtkTextIter a, b;
            gtk_text_buffer_get_iter_at_line(buffer_, &a, index);
            b = a;
            // On an iterator already at a line end, gtk_text_iter_forward_to_line_end moves on to
            // the end of the next line. Without the test, filling an empty line would delete the
            // line after it.
            if (!gtk_text_iter_ends_line(&b)) gtk_text_iter_forward_to_line_end(&b);
            gtk_text_buffer_delete(buffer_, &a, &b);
            std::string s = ValidUtf8(m.Lines()[static_cast<size_t>(index)]);
            // The deletion resets a to the place where the text was, so it is still valid for the
            // insertion.
            gtk_text_buffer_insert(buffer_, &a, s.data(), static_cast<gint>(s.size()));
            return;
        }
        // Reached with index -1 or when the counts differ in some other way, for example after
        // lines were removed.
        std::string all = ValidUtf8(m.Text());
        gtk_text_buffer_set_text(buffer_, all.data(), static_cast<gint>(all.size()));
        shown_ = n;
    }

    static void OnChanged(GtkTextBuffer* b, MemoPeer* self) {
        if (self->Quiet() || self->backend_.TearingDown()) return;
        Guarded("memo", [&] {
            GtkTextIter s, e;
            gtk_text_buffer_get_bounds(b, &s, &e);
            gchar* t = gtk_text_buffer_get_text(b, &s, &e, FALSE);
            std::string text = t;
            g_free(t);
            // GTK counts one line in an empty buffer, but here that must be 0, or the next first
            // line would be treated as a change in count. It is set before the control is told,
            // because a handler that changes the text leads back to ApplyText, which relies on it.
            self->shown_ = text.empty() ? 0 : gtk_text_buffer_get_line_count(b);
            // The caret has moved with the edit already: handlers of OnChange read it.
            self->ReportState();
            static_cast<Memo&>(self->control_).PeerSetText(text);
        });
    }
    static void OnMarkSet(GtkTextBuffer* b, GtkTextIter*, GtkTextMark* mark, MemoPeer* self) {
        if (self->Quiet() || self->backend_.TearingDown()) return;
        // "mark-set" is emitted for other marks too; only the two that bound the selection matter.
        if (mark != gtk_text_buffer_get_insert(b) && mark != gtk_text_buffer_get_selection_bound(b))
            return;
        Guarded("memo", [&] { self->ReportState(); });
    }

    GtkTextBuffer* buffer_ = nullptr;
    GtkTextMark* end_ = nullptr;
    int shown_ = 0;  // lines the buffer holds
};

// Serves both combo styles: entry_ is the text field of a DropDown and stays null for the others.
// A choice from the list reaches the control through OnComboChanged, typed text through
// OnEntryChanged, and ApplySelection writes the control's index and text back to the widget.
class ComboBoxPeer : public WidgetPeer {
public:
    ComboBoxPeer(GtkBackend& b, Control& c) : WidgetPeer(b, c) {
        auto& cb = static_cast<ComboBox&>(c);
        GtkWidget* combo;
        if (cb.GetStyle() == ComboBox::Style::DropDown) {
            combo = gtk_combo_box_text_new_with_entry();
            entry_ = gtk_bin_get_child(GTK_BIN(combo));
        } else {
            combo = gtk_combo_box_text_new();
        }
        Init(combo, entry_ ? entry_ : combo, entry_ ? entry_ : combo);
        Connect(combo, "changed", G_CALLBACK(OnComboChanged));
        if (entry_) Connect(entry_, "changed", G_CALLBACK(OnEntryChanged));
    }
    GtkWidget* FocusTarget() const override { return entry_ ? entry_ : outer_; }

protected:
    bool TextColours() const override { return entry_ != nullptr; }
    void ApplyAll() override {
        WidgetPeer::ApplyAll();
        Apply(Prop::Items, -1);
    }
    void Apply(Prop what, int index) override {
        auto& cb = static_cast<ComboBox&>(control_);
        switch (what) {
            case Prop::Items:
                // The list is rebuilt only when the items differ from the last ones pushed. shown_
                // keeps them as the control has them, before ValidUtf8, so an item that needed
                // repair does not force a rebuild each time.
                if (cb.Items() != shown_) {
                    gtk_list_store_clear(
                        GTK_LIST_STORE(gtk_combo_box_get_model(GTK_COMBO_BOX(outer_))));
                    for (const std::string& s : cb.Items())
                        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(outer_),
                                                       ValidUtf8(s).c_str());
                    shown_ = cb.Items();
                }
                // Clearing the list drops the active row, so the selection has to be set after the
                // items.
                ApplySelection();
                break;
            case Prop::ItemIndex:
            case Prop::Text: ApplySelection(); break;
            default: WidgetPeer::Apply(what, index);
        }
    }

private:
    void ApplySelection() {
        auto& cb = static_cast<ComboBox&>(control_);
        GtkComboBox* c = GTK_COMBO_BOX(outer_);
        // The row goes first because activating one writes its text into the entry. The control's
        // own text follows and wins where the two differ.
        if (gtk_combo_box_get_active(c) != cb.ItemIndex())
            gtk_combo_box_set_active(c, cb.ItemIndex());
        if (entry_) {
            std::string t = ValidUtf8(cb.Text());
            if (t != gtk_entry_get_text(GTK_ENTRY(entry_)))
                gtk_entry_set_text(GTK_ENTRY(entry_), t.c_str());
        }
    }

    static void OnComboChanged(GtkComboBox* c, ComboBoxPeer* self) {
        if (self->Quiet() || self->backend_.TearingDown()) return;
        Guarded("combo box", [&] {
            int i = gtk_combo_box_get_active(c);
            if (i < 0) return;  // typing in the entry: OnEntryChanged has it
            static_cast<ComboBox&>(self->control_).PeerSelect(i);
            // The control may hold a different index or text after PeerSelect, so its state is
            // written back. Hush is in force meanwhile to keep the signals this raises from being
            // reported as new user input.
            Hush h(*self);
            self->ApplySelection();
        });
    }
    static void OnEntryChanged(GtkEditable* ed, ComboBoxPeer* self) {
        if (self->Quiet() || self->backend_.TearingDown()) return;
        Guarded("combo box", [&] {
            auto& cb = static_cast<ComboBox&>(self->control_);
            std::string t = gtk_entry_get_text(GTK_ENTRY(ed));
            int i = gtk_combo_box_get_active(GTK_COMBO_BOX(self->outer_));
            // Choosing a row also changes the entry, and OnComboChanged reports that. With row 1
            // "Red" active, the text "Red" is skipped, while "Redd" goes on as typed text.
            if (i >= 0 && i < cb.Count() && t == cb.Item(i)) return;  // a choice from the list
            cb.PeerSetText(t);
        });
    }

    GtkWidget* entry_ = nullptr;
    std::vector<std::string> shown_;
};

}  // namespace

// Every kind other than Edit and Memo gets a ComboBoxPeer, which casts the control to ComboBox.
// Callers must pass only these three kinds.
std::unique_ptr<WidgetPeer> NewTextPeer(GtkBackend& b, Control& c) {
    switch (c.GetKind()) {
        case Kind::Edit: return std::make_unique<EditPeer>(b, c);
        case Kind::Memo: return std::make_unique<MemoPeer>(b, c);
        default: return std::make_unique<ComboBoxPeer>(b, c);
    }
}

}  // namespace ui::gtk
