// StringGrid: a GtkTreeView over a GtkListStore of string columns; the fixed
// row is the header. Rows have a fixed height and columns a fixed width, so
// the view lays out only what it shows; a refill builds the store detached
// from the view, so that even a long log loads at once.
#include <algorithm>
#include <vector>

#include "ui/controls.h"
#include "ui/gtk/gtk_backend.h"
#include "ui/gtk/gtk_peer.h"

namespace ui::gtk {

namespace {

class StringGridPeer : public WidgetPeer {
public:
    StringGridPeer(GtkBackend& b, Control& c) : WidgetPeer(b, c) {
        GtkWidget* sw = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(sw), GTK_POLICY_AUTOMATIC,
                                       GTK_POLICY_AUTOMATIC);
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(sw), GTK_SHADOW_IN);
        GtkWidget* view = gtk_tree_view_new();
        gtk_tree_view_set_rules_hint(GTK_TREE_VIEW(view), TRUE);
        gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);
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
    ~StringGridPeer() override {
        if (refill_source_) g_source_remove(refill_source_);
        // Without its rows the view goes at once; with them the accessibility
        // layer would report every cell's end.
        gtk_tree_view_set_model(GTK_TREE_VIEW(main_), nullptr);
        if (store_) g_object_unref(store_);
    }

protected:
    bool TextColours() const override { return true; }
    void ApplyAll() override {
        WidgetPeer::ApplyAll();
        ApplyColumns();
        Refill();
    }
    void Apply(Prop what, int index) override {
        switch (what) {
            case Prop::Structure:
                ApplyColumns();
                ScheduleRefill();
                break;
            case Prop::Cells: ApplyCells(index); break;
            case Prop::RowCount: ApplyRowCount(); break;
            case Prop::Selection:
                if (!refill_source_) ApplySelection();
                break;
            case Prop::Scroll:
                if (!refill_source_ && !pushing_) ApplyTop();
                break;
            default: WidgetPeer::Apply(what, index);
        }
    }

private:
    StringGrid& Grid() const { return static_cast<StringGrid&>(control_); }
    int FirstRow() const { return std::max(0, Grid().FixedRows); }
    int DataRows() const { return std::max(0, Grid().RowCount() - FirstRow()); }

    void ApplyColumns() {
        StringGrid& g = Grid();
        GtkTreeView* v = GTK_TREE_VIEW(main_);
        const int n = g.ColCount();
        if (n != static_cast<int>(columns_.size())) {
            gtk_tree_view_set_model(v, nullptr);
            for (GtkTreeViewColumn* col : columns_) gtk_tree_view_remove_column(v, col);
            columns_.clear();
            if (store_) g_object_unref(store_);
            store_ = nullptr;
            rows_ = 0;
            for (int c = 0; c < n; ++c) {
                GtkCellRenderer* r = gtk_cell_renderer_text_new();
                if (g.DefaultRowHeight > 0)
                    gtk_cell_renderer_set_fixed_size(r, -1, g.DefaultRowHeight);
                GtkTreeViewColumn* col =
                    gtk_tree_view_column_new_with_attributes("", r, "text", c, nullptr);
                gtk_tree_view_column_set_sizing(col, GTK_TREE_VIEW_COLUMN_FIXED);
                gtk_tree_view_column_set_resizable(col, TRUE);
                gtk_tree_view_append_column(v, col);
                columns_.push_back(col);
            }
            ScheduleRefill();
        }
        for (int c = 0; c < n; ++c) {
            int w = std::max(1, g.ColWidth(c));
            if (gtk_tree_view_column_get_fixed_width(columns_[static_cast<size_t>(c)]) != w)
                gtk_tree_view_column_set_fixed_width(columns_[static_cast<size_t>(c)], w);
        }
        ApplyHeaders();
    }

    void ApplyHeaders() {
        StringGrid& g = Grid();
        GtkTreeView* v = GTK_TREE_VIEW(main_);
        bool headers = g.FixedRows > 0;
        if (static_cast<bool>(gtk_tree_view_get_headers_visible(v)) != headers)
            gtk_tree_view_set_headers_visible(v, headers);
        if (!headers) return;
        for (size_t c = 0; c < columns_.size(); ++c) {
            std::string t = ValidUtf8(g.Cell(static_cast<int>(c), 0));
            const char* cur = gtk_tree_view_column_get_title(columns_[c]);
            if (!cur || t != cur) gtk_tree_view_column_set_title(columns_[c], t.c_str());
        }
    }

    void ScheduleRefill() {
        // Several structure changes in a row (columns, widths, rows) cost one refill.
        if (refill_source_) return;
        refill_source_ = g_idle_add_full(G_PRIORITY_HIGH_IDLE + 5, RefillLater, this, nullptr);
    }

    static gboolean RefillLater(gpointer data) {
        auto* self = static_cast<StringGridPeer*>(data);
        self->refill_source_ = 0;
        Hush h(*self);
        Guarded("grid", [&] { self->Refill(); });
        return FALSE;
    }

    // Sets one row of the store from the model's row r.
    void SetValues(GtkTreeIter* it, int r, bool insert) {
        StringGrid& g = Grid();
        const int n = static_cast<int>(columns_.size());
        cols_.resize(static_cast<size_t>(n));
        values_.resize(static_cast<size_t>(n));
        fixed_.resize(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) {
            cols_[static_cast<size_t>(c)] = c;
            GValue& v = values_[static_cast<size_t>(c)];
            if (!G_IS_VALUE(&v)) g_value_init(&v, G_TYPE_STRING);
            const std::string& s = g.Cell(c, r);
            if (g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) {
                g_value_set_static_string(&v, s.c_str());
            } else {
                fixed_[static_cast<size_t>(c)] = ValidUtf8(s);
                g_value_set_static_string(&v, fixed_[static_cast<size_t>(c)].c_str());
            }
        }
        if (insert)
            gtk_list_store_insert_with_valuesv(store_, it, -1, cols_.data(), values_.data(), n);
        else gtk_list_store_set_valuesv(store_, it, cols_.data(), values_.data(), n);
    }

    void Refill() {
        if (refill_source_) {
            g_source_remove(refill_source_);
            refill_source_ = 0;
        }
        GtkTreeView* v = GTK_TREE_VIEW(main_);
        const int n = static_cast<int>(columns_.size());
        gtk_tree_view_set_model(v, nullptr);
        if (store_) g_object_unref(store_);
        store_ = nullptr;
        rows_ = 0;
        if (n == 0) return;
        std::vector<GType> types(static_cast<size_t>(n), G_TYPE_STRING);
        store_ = gtk_list_store_newv(n, types.data());
        const int first = FirstRow(), last = Grid().RowCount();
        GtkTreeIter it;
        for (int r = first; r < last; ++r) SetValues(&it, r, true);
        rows_ = DataRows();
        gtk_tree_view_set_model(v, GTK_TREE_MODEL(store_));
        ApplyHeaders();
        ApplySelection();
        ApplyTop();
    }

    // Rows added or removed at the end: the store follows without a rebuild.
    void ApplyRowCount() {
        if (refill_source_ || !store_) {
            ScheduleRefill();
            return;
        }
        const int want = DataRows();
        GtkTreeIter it;
        while (rows_ > want) {
            if (!gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store_), &it, nullptr, rows_ - 1))
                break;
            gtk_list_store_remove(store_, &it);
            --rows_;
        }
        for (int r = FirstRow() + rows_; rows_ < want; ++r, ++rows_) SetValues(&it, r, true);
        if (rows_ != want) ScheduleRefill();
    }

    void ApplyCells(int row) {
        if (refill_source_) return;  // the refill reads every cell
        if (row >= 0 && row < FirstRow()) {
            ApplyHeaders();
            return;
        }
        if (row < 0 || !store_ || rows_ != DataRows()) {
            ScheduleRefill();
            return;
        }
        GtkTreeIter it;
        if (gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store_), &it, nullptr, row - FirstRow()))
            SetValues(&it, row, false);
    }

    int Selected() const { return SelectedRow(selection_); }
    int TopVisible() const { return FirstVisibleRow(GTK_TREE_VIEW(main_)); }

    void ApplySelection() {
        if (!store_) return;
        int want = Grid().SelectedRow() - FirstRow();
        if (want < 0 || want >= rows_) {
            if (Selected() >= 0) gtk_tree_selection_unselect_all(selection_);
            return;
        }
        if (Selected() == want) return;
        GtkTreePath* p = gtk_tree_path_new_from_indices(want, -1);
        gtk_tree_view_set_cursor(GTK_TREE_VIEW(main_), p, nullptr, FALSE);
        gtk_tree_selection_select_path(selection_, p);
        gtk_tree_path_free(p);
    }

    void ApplyTop() {
        if (!store_) return;
        int top = Grid().TopRow() - FirstRow();
        if (top < 0 || top >= rows_) return;
        int cur = TopVisible();
        if (cur == top) return;
        // Before the view is realized there is no visible range; a scroll to
        // the first row is then a no-op anyway.
        if (cur < 0 && top == 0) return;
        GtkTreePath* p = gtk_tree_path_new_from_indices(top, -1);
        gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(main_), p, nullptr, TRUE, 0.0f, 0.0f);
        gtk_tree_path_free(p);
    }

    static void OnSelection(GtkTreeSelection*, StringGridPeer* self) {
        if (self->Quiet() || self->backend_.TearingDown() || self->refill_source_) return;
        Guarded("grid", [&] {
            int row = self->Selected();
            if (row < 0) return;
            self->Grid().PeerSelect(row + self->FirstRow());
            Hush h(*self);
            self->ApplySelection();
        });
    }

    static void OnScrolled(GtkAdjustment*, StringGridPeer* self) {
        if (self->Quiet() || self->backend_.TearingDown() || self->refill_source_) return;
        Guarded("grid", [&] {
            int top = self->TopVisible();
            if (top < 0) return;
            StringGrid& g = self->Grid();
            int row = top + self->FirstRow();
            if (row == g.TopRow()) return;
            self->pushing_ = true;
            g.SetTopRow(row);
            self->pushing_ = false;
        });
    }

    GtkListStore* store_ = nullptr;
    GtkTreeSelection* selection_ = nullptr;
    std::vector<GtkTreeViewColumn*> columns_;
    int rows_ = 0;  // data rows in the store
    guint refill_source_ = 0;
    bool pushing_ = false;
    // Scratch for filling rows.
    std::vector<gint> cols_;
    std::vector<GValue> values_;
    std::vector<std::string> fixed_;
};

}  // namespace

std::unique_ptr<WidgetPeer> NewGridPeer(GtkBackend& b, Control& c) {
    return std::make_unique<StringGridPeer>(b, c);
}

}  // namespace ui::gtk
