// ListBox (a one-column GtkTreeView) and RadioGroup (a frame of radio buttons).
#include <algorithm>
#include <vector>

#include "ui/controls.h"
#include "ui/gtk/gtk_backend.h"
#include "ui/gtk/gtk_peer.h"

namespace ui::gtk {

namespace {

class ListBoxPeer : public WidgetPeer {
public:
    ListBoxPeer(GtkBackend& b, Control& c) : WidgetPeer(b, c) {
        GtkWidget* sw = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(sw), GTK_POLICY_AUTOMATIC,
                                       GTK_POLICY_AUTOMATIC);
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(sw), GTK_SHADOW_IN);
        store_ = gtk_list_store_new(1, G_TYPE_STRING);
        GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store_));
        gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
        gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);
        column_ = gtk_tree_view_column_new_with_attributes("", gtk_cell_renderer_text_new(), "text",
                                                           0, nullptr);
        gtk_tree_view_column_set_sizing(column_, GTK_TREE_VIEW_COLUMN_FIXED);
        gtk_tree_view_column_set_fixed_width(column_, 1);
        gtk_tree_view_column_set_expand(column_, TRUE);
        gtk_tree_view_append_column(GTK_TREE_VIEW(view), column_);
        gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(view), TRUE);
        gtk_container_add(GTK_CONTAINER(sw), view);
        gtk_widget_show(view);
        selection_ = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
        gtk_tree_selection_set_mode(selection_, GTK_SELECTION_SINGLE);
        Init(sw, view, view);
        Connect(selection_, "changed", G_CALLBACK(OnSelection));
        Connect(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(sw)), "value-changed",
                G_CALLBACK(OnScrolled));
    }
    ~ListBoxPeer() override {
        gtk_tree_view_set_model(GTK_TREE_VIEW(main_),
                                nullptr);  // see the grid: no row by row teardown
        g_object_unref(store_);
    }

protected:
    bool TextColours() const override { return true; }
    void ApplyAll() override {
        WidgetPeer::ApplyAll();
        Apply(Prop::Items, -1);
        Apply(Prop::Scroll, -1);
    }
    void ApplyBounds() override {
        WidgetPeer::ApplyBounds();
        ApplyColumnWidth();
    }
    void Apply(Prop what, int index) override {
        auto& lb = static_cast<ListBox&>(control_);
        switch (what) {
            case Prop::Items: {
                const int n = lb.Count();
                GtkTreeIter it;
                if (index >= 0 && index == n - 1 && rows_ == n - 1) {
                    gtk_list_store_insert_with_values(store_, &it, -1, 0,
                                                      ValidUtf8(lb.Item(index)).c_str(), -1);
                    rows_ = n;
                } else if (index >= 0 && index < n && rows_ == n) {
                    if (gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store_), &it, nullptr, index))
                        gtk_list_store_set(store_, &it, 0, ValidUtf8(lb.Item(index)).c_str(), -1);
                } else {
                    Refill();
                }
                ApplySelection();
                break;
            }
            case Prop::ItemIndex: ApplySelection(); break;
            case Prop::Scroll:
                ApplyColumnWidth();
                if (!pushing_ && lb.TopIndex() < lb.Count() && lb.TopIndex() != TopVisible()) {
                    GtkTreePath* p = gtk_tree_path_new_from_indices(lb.TopIndex(), -1);
                    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(main_), p, nullptr, TRUE, 0.0f,
                                                 0.0f);
                    gtk_tree_path_free(p);
                }
                break;
            default: WidgetPeer::Apply(what, index);
        }
    }

private:
    // Filled with the view detached, so that long lists load at once.
    void Refill() {
        auto& lb = static_cast<ListBox&>(control_);
        GtkTreeView* v = GTK_TREE_VIEW(main_);
        gtk_tree_view_set_model(v, nullptr);
        gtk_list_store_clear(store_);
        GtkTreeIter it;
        for (const std::string& s : lb.Items())
            gtk_list_store_insert_with_values(store_, &it, -1, 0, ValidUtf8(s).c_str(), -1);
        gtk_tree_view_set_model(v, GTK_TREE_MODEL(store_));
        rows_ = lb.Count();
    }

    void ApplyColumnWidth() {
        auto& lb = static_cast<ListBox&>(control_);
        // The column fills the view; a scroll width wider than that scrolls.
        int w = std::max(1, lb.ScrollWidth());
        if (gtk_tree_view_column_get_fixed_width(column_) != w)
            gtk_tree_view_column_set_fixed_width(column_, w);
    }

    int Selected() const { return SelectedRow(selection_); }
    int TopVisible() const { return FirstVisibleRow(GTK_TREE_VIEW(main_)); }

    void ApplySelection() {
        int i = static_cast<ListBox&>(control_).ItemIndex();
        if (Selected() == i) return;
        if (i < 0 || i >= rows_) {
            gtk_tree_selection_unselect_all(selection_);
            return;
        }
        GtkTreePath* p = gtk_tree_path_new_from_indices(i, -1);
        gtk_tree_view_set_cursor(GTK_TREE_VIEW(main_), p, nullptr, FALSE);
        gtk_tree_selection_select_path(selection_, p);
        gtk_tree_path_free(p);
    }

    static void OnSelection(GtkTreeSelection*, ListBoxPeer* self) {
        if (self->Quiet() || self->backend_.TearingDown()) return;
        Guarded("list box", [&] {
            static_cast<ListBox&>(self->control_).PeerSelect(self->Selected());
            Hush h(*self);
            self->ApplySelection();
        });
    }
    static void OnScrolled(GtkAdjustment*, ListBoxPeer* self) {
        if (self->Quiet() || self->backend_.TearingDown()) return;
        Guarded("list box", [&] {
            int top = self->TopVisible();
            auto& lb = static_cast<ListBox&>(self->control_);
            if (top < 0 || top == lb.TopIndex()) return;
            self->pushing_ = true;
            lb.SetTopIndex(top);
            self->pushing_ = false;
        });
    }

    GtkListStore* store_ = nullptr;
    GtkTreeViewColumn* column_ = nullptr;
    GtkTreeSelection* selection_ = nullptr;
    int rows_ = 0;
    bool pushing_ = false;
};

// RadioGroup: a frame with a grid of radio buttons, plus one that is never
// shown and stands for "no item chosen".
class RadioGroupPeer : public WidgetPeer {
public:
    RadioGroupPeer(GtkBackend& b, Control& c) : WidgetPeer(b, c) {
        GtkWidget* frame = gtk_frame_new(nullptr);
        none_ = gtk_radio_button_new(nullptr);
        g_object_ref_sink(none_);
        Init(frame, frame, nullptr);
    }
    ~RadioGroupPeer() override {
        GtkBackend::Teardown t(backend_);
        DropButtons();
        gtk_widget_destroy(none_);
        g_object_unref(none_);
    }
    GtkWidget* FocusTarget() const override {
        int i = static_cast<RadioGroup&>(control_).ItemIndex();
        if (i >= 0 && i < static_cast<int>(buttons_.size()))
            return buttons_[static_cast<size_t>(i)];
        return buttons_.empty() ? nullptr : buttons_[0];
    }

protected:
    void ApplyAll() override {
        WidgetPeer::ApplyAll();
        Apply(Prop::Caption, -1);
        Apply(Prop::Items, -1);
    }
    void Apply(Prop what, int index) override {
        auto& rg = static_cast<RadioGroup&>(control_);
        switch (what) {
            case Prop::Caption: {
                std::string t = ValidUtf8(PlainCaption(rg.Caption()));
                gtk_frame_set_label(GTK_FRAME(outer_), t.empty() ? nullptr : t.c_str());
                break;
            }
            case Prop::Items:
                if (rg.Items() != shown_ || columns_ != rg.Columns) Rebuild();
                ApplyIndex();
                break;
            case Prop::ItemIndex: ApplyIndex(); break;
            default: WidgetPeer::Apply(what, index);
        }
    }
    void ApplyFont() override {
        if (GtkWidget* l = gtk_frame_get_label_widget(GTK_FRAME(outer_)))
            ui::gtk::ApplyFont(l, control_.GetFont(), false);
        for (GtkWidget* btn : buttons_)
            if (GtkWidget* l = gtk_bin_get_child(GTK_BIN(btn)))
                ui::gtk::ApplyFont(l, control_.GetFont(), false);
    }

private:
    void Rebuild() {
        auto& rg = static_cast<RadioGroup&>(control_);
        DropButtons();
        if (GtkWidget* old = gtk_bin_get_child(GTK_BIN(outer_))) gtk_widget_destroy(old);
        shown_ = rg.Items();
        columns_ = rg.Columns;
        const int n = rg.Count();
        const int cols = std::max(1, rg.Columns);
        const int rows = std::max(1, (n + cols - 1) / cols);
        GtkWidget* table = gtk_table_new(static_cast<guint>(rows), static_cast<guint>(cols), TRUE);
        gtk_container_set_border_width(GTK_CONTAINER(table), 2);
        gtk_container_add(GTK_CONTAINER(outer_), table);
        for (int i = 0; i < n; ++i) {
            GtkWidget* btn = gtk_radio_button_new_with_mnemonic_from_widget(
                GTK_RADIO_BUTTON(none_), Mnemonic(rg.Item(i)).c_str());
            g_object_set_data(G_OBJECT(btn), "tarvo-index", GINT_TO_POINTER(i));
            g_signal_connect(btn, "toggled", G_CALLBACK(OnToggled), this);
            g_object_ref(btn);
            // Items fill columns top to bottom, as the classic radio group does.
            const guint col = static_cast<guint>(i / rows), row = static_cast<guint>(i % rows);
            gtk_table_attach(GTK_TABLE(table), btn, col, col + 1, row, row + 1,
                             static_cast<GtkAttachOptions>(GTK_FILL | GTK_EXPAND),
                             static_cast<GtkAttachOptions>(GTK_FILL | GTK_EXPAND), 2, 0);
            buttons_.push_back(btn);
        }
        gtk_widget_show_all(table);
        ApplyFont();
    }

    void DropButtons() {
        for (GtkWidget* btn : buttons_) {
            g_signal_handlers_disconnect_by_data(btn, this);
            g_object_unref(btn);
        }
        buttons_.clear();
    }

    void ApplyIndex() {
        int i = static_cast<RadioGroup&>(control_).ItemIndex();
        GtkWidget* want = i >= 0 && i < static_cast<int>(buttons_.size())
                              ? buttons_[static_cast<size_t>(i)]
                              : none_;
        if (!gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(want)))
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(want), TRUE);
    }

    static void OnToggled(GtkToggleButton* btn, RadioGroupPeer* self) {
        if (self->backend_.TearingDown() || self->Quiet() || !gtk_toggle_button_get_active(btn))
            return;
        Guarded("radio group", [&] {
            int i = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(btn), "tarvo-index"));
            static_cast<RadioGroup&>(self->control_).SetItemIndex(i);
            Hush h(*self);
            self->ApplyIndex();
        });
    }

    GtkWidget* none_ = nullptr;
    std::vector<GtkWidget*> buttons_;
    std::vector<std::string> shown_;
    int columns_ = 1;
};

}  // namespace

std::unique_ptr<WidgetPeer> NewListPeer(GtkBackend& b, Control& c) {
    if (c.GetKind() == Kind::ListBox) return std::make_unique<ListBoxPeer>(b, c);
    return std::make_unique<RadioGroupPeer>(b, c);
}

}  // namespace ui::gtk
