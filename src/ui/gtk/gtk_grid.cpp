// StringGrid: a GtkTreeView in fixed-height mode over a model that reads the
// grid's cells when the view draws them (gtk_grid_model.h); the fixed row is
// the header. Rows have the grid's row height and columns a fixed width, so
// the view lays out only what it shows and even a long log costs little.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ui/controls.h"
#include "ui/gtk/gtk_backend.h"
#include "ui/gtk/gtk_grid_model.h"
#include "ui/gtk/gtk_peer.h"

namespace ui::gtk {

namespace {

// Rebuilding, selecting and scrolling the view wait for an idle call between
// GTK's resize (G_PRIORITY_HIGH_IDLE + 10) and redraw (+ 20). Moving the
// cursor or scrolling makes GtkTreeView paint at once, and with client-side
// windows that paints every pending part of the whole window: run before the
// resize, it drew labels whose text had just changed with their old size
// request (a button caption then starts at the button's middle and nothing
// draws it again). Run after it, everything is measured.
constexpr gint kViewSyncPriority = G_PRIORITY_HIGH_IDLE + 15;

// More rows than this added or removed at once rebuild the view's rows
// instead of signalling them one by one.
constexpr int kRowsSignalled = 256;

class StringGridPeer : public WidgetPeer {
public:
    StringGridPeer(GtkBackend& b, Control& c) : WidgetPeer(b, c) {
        GtkWidget* sw = gtk_scrolled_window_new(nullptr, nullptr);
        // A horizontal scroll bar and a sunken frame would take the room that
        // the design height gives to rows (the log grid holds its header and
        // three rows); columns wider than the grid scroll sideways with the
        // keyboard and with Shift and the mouse wheel.
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(sw), GTK_POLICY_NEVER,
                                       GTK_POLICY_AUTOMATIC);
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(sw), GTK_SHADOW_NONE);
        GtkWidget* view = gtk_tree_view_new();
        gtk_tree_view_set_rules_hint(GTK_TREE_VIEW(view), TRUE);
        gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);
        gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(view), TRUE);
        gtk_container_add(GTK_CONTAINER(sw), view);
        gtk_widget_show(view);
        selection_ = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
        gtk_tree_selection_set_mode(selection_, GTK_SELECTION_SINGLE);
        Init(sw, view, view);
        // After the mouse handlers of every peer (connected by Init).
        Connect(view, "button-press-event", G_CALLBACK(OnOtherButtonPress));
        Connect(selection_, "changed", G_CALLBACK(OnSelection));
        Connect(view, "scroll-event", G_CALLBACK(OnWheel));
        Connect(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(sw)), "value-changed",
                G_CALLBACK(OnScrolled));
    }
    ~StringGridPeer() override {
        if (sync_source_) g_source_remove(sync_source_);
        // Without its rows the view goes at once; with them the accessibility
        // layer would report every cell's end.
        gtk_tree_view_set_model(GTK_TREE_VIEW(main_), nullptr);
        DropModel();
    }

protected:
    bool TextColours() const override { return true; }
    void ApplyAll() override {
        WidgetPeer::ApplyAll();
        gtk_tree_selection_set_mode(
            selection_, Grid().RangeSelect ? GTK_SELECTION_MULTIPLE : GTK_SELECTION_SINGLE);
        ApplyColumns();
        Refill();
    }
    void Apply(Prop what, int index) override {
        switch (what) {
            case Prop::Structure:
                ApplyColumns();
                Schedule(kRefill);
                break;
            case Prop::Cells: ApplyCells(index); break;
            case Prop::RowCount: ApplyRowCount(); break;
            case Prop::Selection: Schedule(kSelect); break;
            case Prop::Scroll:
                if (!pushing_) Schedule(kScroll);
                break;
            default: WidgetPeer::Apply(what, index);
        }
    }

private:
    enum : unsigned { kRefill = 1, kSelect = 2, kScroll = 4 };

    StringGrid& Grid() const { return static_cast<StringGrid&>(control_); }
    int FirstRow() const { return std::max(0, Grid().FixedRows); }
    int DataRows() const { return std::max(0, Grid().RowCount() - FirstRow()); }
    int Rows() const { return model_ ? GridModelRows(model_) : 0; }
    bool RefillPending() const { return (pending_ & kRefill) != 0; }

    void DropModel() {
        if (!model_) return;
        GridModelDetach(model_);
        g_object_unref(model_);
        model_ = nullptr;
    }

    void ApplyColumns() {
        StringGrid& g = Grid();
        GtkTreeView* v = GTK_TREE_VIEW(main_);
        const int n = g.ColCount();
        if (n != static_cast<int>(columns_.size())) {
            gtk_tree_view_set_model(v, nullptr);
            DropModel();
            for (GtkTreeViewColumn* col : columns_) gtk_tree_view_remove_column(v, col);
            columns_.clear();
            renderers_.clear();
            for (int c = 0; c < n; ++c) {
                GtkCellRenderer* r = gtk_cell_renderer_text_new();
                GtkTreeViewColumn* col =
                    gtk_tree_view_column_new_with_attributes("", r, "text", c, nullptr);
                gtk_tree_view_column_set_sizing(col, GTK_TREE_VIEW_COLUMN_FIXED);
                gtk_tree_view_column_set_resizable(col, TRUE);
                gtk_tree_view_append_column(v, col);
                gtk_tree_view_column_set_cell_data_func(col, r, CellData, this, nullptr);
                g_signal_connect(col, "clicked", G_CALLBACK(OnColumnClicked), this);
                columns_.push_back(col);
                renderers_.push_back(r);
            }
            ApplyRowHeight();
            Schedule(kRefill);
        }
        for (int c = 0; c < n; ++c) {
            int w = std::max(1, g.ColWidth(c));
            if (gtk_tree_view_column_get_fixed_width(columns_[static_cast<size_t>(c)]) != w)
                gtk_tree_view_column_set_fixed_width(columns_[static_cast<size_t>(c)], w);
        }
        ApplyHeaders();
    }

    // Rows as high as the grid says: GTK adds the separator between rows
    // and the focus line above and below a cell.
    void ApplyRowHeight() {
        const int h = Grid().DefaultRowHeight;
        if (h <= 0) return;
        gint separator = 0, focus = 0;
        gtk_widget_style_get(main_, "vertical-separator", &separator, "focus-line-width", &focus,
                             nullptr);
        const int cell = std::max(1, h - separator - 2 * focus);
        for (GtkCellRenderer* r : renderers_) {
            gint w = 0, cur = 0;
            gtk_cell_renderer_get_fixed_size(r, &w, &cur);
            if (cur != cell) {
                gtk_cell_renderer_set_padding(r, 2, 0);
                gtk_cell_renderer_set_fixed_size(r, -1, cell);
            }
        }
    }

    static void CellData(GtkTreeViewColumn* col, GtkCellRenderer* r, GtkTreeModel* model,
                         GtkTreeIter* iter, gpointer self) {
        auto* me = static_cast<StringGridPeer*>(self);
        const StringGrid& g = me->Grid();
        Color c = clDefault;
        if (g.CellColor) {
            GtkTreePath* path = gtk_tree_model_get_path(model, iter);
            const int row = path ? gtk_tree_path_get_indices(path)[0] + me->FirstRow() : -1;
            if (path) gtk_tree_path_free(path);
            for (size_t k = 0; k < me->columns_.size(); ++k)
                if (me->columns_[k] == col && row >= 0) c = g.CellColor(static_cast<int>(k), row);
        }
        if (c == clDefault) {
            g_object_set(r, "cell-background-set", FALSE, nullptr);
            return;
        }
        GdkColor gc;
        gc.pixel = 0;
        gc.red = static_cast<guint16>(((c >> 16) & 0xFF) * 257);
        gc.green = static_cast<guint16>(((c >> 8) & 0xFF) * 257);
        gc.blue = static_cast<guint16>((c & 0xFF) * 257);
        g_object_set(r, "cell-background-gdk", &gc, "cell-background-set", TRUE, nullptr);
    }

    static void OnColumnClicked(GtkTreeViewColumn* col, gpointer self) {
        auto* me = static_cast<StringGridPeer*>(self);
        for (size_t c = 0; c < me->columns_.size(); ++c)
            if (me->columns_[c] == col) me->Grid().PeerHeaderClick(static_cast<int>(c));
    }

    void ApplyHeaders() {
        StringGrid& g = Grid();
        GtkTreeView* v = GTK_TREE_VIEW(main_);
        bool headers = g.FixedRows > 0;
        if (static_cast<bool>(gtk_tree_view_get_headers_visible(v)) != headers)
            gtk_tree_view_set_headers_visible(v, headers);
        if (!headers) return;
        const gboolean clickable = g.OnHeaderClick ? TRUE : FALSE;
        for (size_t c = 0; c < columns_.size(); ++c) {
            if (gtk_tree_view_column_get_clickable(columns_[c]) != clickable)
                gtk_tree_view_column_set_clickable(columns_[c], clickable);
            std::string t = ValidUtf8(g.Cell(static_cast<int>(c), 0));
            const char* cur = gtk_tree_view_column_get_title(columns_[c]);
            if (!cur || t != cur) gtk_tree_view_column_set_title(columns_[c], t.c_str());
        }
    }

    void Schedule(unsigned what) {
        pending_ |= what;
        if (!sync_source_)
            sync_source_ = g_idle_add_full(kViewSyncPriority, SyncLater, this, nullptr);
    }

    static gboolean SyncLater(gpointer data) {
        auto* self = static_cast<StringGridPeer*>(data);
        self->sync_source_ = 0;
        const unsigned what = self->pending_;
        self->pending_ = 0;
        Hush h(*self);
        Guarded("grid", [&] {
            if (what & kRefill) {
                self->Refill();
                return;
            }
            if (what & kSelect) self->ApplySelection();
            if (what & kScroll) self->ApplyTop();
        });
        return FALSE;
    }

    // A new model of the grid's rows; the view reads their cells when it draws them.
    void Refill() {
        if (sync_source_) {
            g_source_remove(sync_source_);
            sync_source_ = 0;
        }
        pending_ = 0;
        GtkTreeView* v = GTK_TREE_VIEW(main_);
        gtk_tree_view_set_model(v, nullptr);
        DropModel();
        if (columns_.empty()) return;
        model_ = NewGridModel(Grid(), DataRows());
        gtk_tree_view_set_model(v, model_);
        ApplyHeaders();
        ApplySelection();
        ApplyTop();
    }

    // Rows added or removed at the end: the view follows row by row, or
    // takes a new model when that is cheaper.
    void ApplyRowCount() {
        const int want = DataRows();
        if (RefillPending() || !model_ || std::abs(want - Rows()) > kRowsSignalled) {
            Schedule(kRefill);
            return;
        }
        while (Rows() > want) GridModelRemoveLastRow(model_);
        while (Rows() < want) GridModelAppendRow(model_);
    }

    void ApplyCells(int row) {
        if (RefillPending()) return;  // the new model reads every cell
        if (row >= 0 && row < FirstRow()) {
            ApplyHeaders();
            return;
        }
        if (!model_ || Rows() != DataRows()) {
            Schedule(kRefill);
            return;
        }
        // Every row: the view reads them again as it draws them.
        if (row < 0) gtk_widget_queue_draw(main_);
        else GridModelRowChanged(model_, row - FirstRow());
    }

    int Selected() const {
        if (!Grid().RangeSelect) return SelectedRow(selection_);
        int top, bottom;
        return SelectedRange(top, bottom) ? top : -1;
    }

    // The first and last selected rows of a range-select grid.
    bool SelectedRange(int& top, int& bottom) const {
        GList* rows = gtk_tree_selection_get_selected_rows(selection_, nullptr);
        top = -1;
        bottom = -1;
        for (GList* l = rows; l; l = l->next) {
            const int r = gtk_tree_path_get_indices(static_cast<GtkTreePath*>(l->data))[0];
            if (top < 0 || r < top) top = r;
            bottom = std::max(bottom, r);
        }
        g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
        return top >= 0;
    }
    int TopVisible() const { return FirstVisibleRow(GTK_TREE_VIEW(main_)); }

    void ApplySelection() {
        if (!model_) return;
        int want = Grid().SelectedRow() - FirstRow();
        if (want < 0 || want >= Rows()) {
            if (Selected() >= 0) gtk_tree_selection_unselect_all(selection_);
            return;
        }
        const int wantBottom = std::min(Grid().SelectionBottom() - FirstRow(), Rows() - 1);
        if (Grid().RangeSelect) {
            int top, bottom;
            if (SelectedRange(top, bottom) && top == want && bottom == wantBottom) return;
        } else if (Selected() == want) {
            return;
        }
        GtkTreePath* p = gtk_tree_path_new_from_indices(want, -1);
        gtk_tree_view_set_cursor(GTK_TREE_VIEW(main_), p, nullptr, FALSE);
        gtk_tree_selection_select_path(selection_, p);
        if (Grid().RangeSelect && wantBottom > want) {
            GtkTreePath* q = gtk_tree_path_new_from_indices(wantBottom, -1);
            gtk_tree_selection_select_range(selection_, p, q);
            gtk_tree_path_free(q);
        }
        gtk_tree_path_free(p);
    }

    void ApplyTop() {
        if (!model_) return;
        int top = Grid().TopRow() - FirstRow();
        if (top < 0 || top >= Rows()) return;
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
        if (self->Quiet() || self->backend_.TearingDown() || self->RefillPending()) return;
        Guarded("grid", [&] {
            int row = self->Selected();
            if (row < 0) return;
            int top, bottom;
            if (self->Grid().RangeSelect && self->SelectedRange(top, bottom)) {
                // A person's drag or shift-click selects a block; the model
                // keeps it as is and the view is not corrected.
                self->Grid().PeerSelectRange(top + self->FirstRow(), bottom + self->FirstRow());
                return;
            }
            self->Grid().PeerSelect(row + self->FirstRow());
            Hush h(*self);
            self->ApplySelection();
        });
    }

    // A grid of blocks keeps its block when the middle or right button is
    // pressed, so that a menu opened with it acts on the rows selected.
    static gboolean OnOtherButtonPress(GtkWidget*, GdkEventButton* ev, StringGridPeer* self) {
        return self->Grid().RangeSelect && ev->button != 1;
    }

    // Shift and the wheel, or a sideways wheel, scroll the columns.
    static gboolean OnWheel(GtkWidget*, GdkEventScroll* ev, StringGridPeer* self) {
        const bool shifted = (ev->state & GDK_SHIFT_MASK) != 0;
        int dir = 0;
        if (ev->direction == GDK_SCROLL_LEFT || (shifted && ev->direction == GDK_SCROLL_UP))
            dir = -1;
        if (ev->direction == GDK_SCROLL_RIGHT || (shifted && ev->direction == GDK_SCROLL_DOWN))
            dir = 1;
        if (dir == 0) return FALSE;
        GtkAdjustment* h = gtk_tree_view_get_hadjustment(GTK_TREE_VIEW(self->main_));
        if (!h) return FALSE;
        const double step = std::max(1.0, gtk_adjustment_get_page_size(h) / 4);
        const double top = gtk_adjustment_get_upper(h) - gtk_adjustment_get_page_size(h);
        gtk_adjustment_set_value(
            h, std::clamp(gtk_adjustment_get_value(h) + dir * step, 0.0, std::max(0.0, top)));
        return TRUE;
    }

    static void OnScrolled(GtkAdjustment*, StringGridPeer* self) {
        if (self->Quiet() || self->backend_.TearingDown() || self->RefillPending()) return;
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

    GtkTreeModel* model_ = nullptr;
    GtkTreeSelection* selection_ = nullptr;
    std::vector<GtkTreeViewColumn*> columns_;
    std::vector<GtkCellRenderer*> renderers_;
    guint sync_source_ = 0;
    unsigned pending_ = 0;
    bool pushing_ = false;
};

}  // namespace

std::unique_ptr<WidgetPeer> NewGridPeer(GtkBackend& b, Control& c) {
    return std::make_unique<StringGridPeer>(b, c);
}

}  // namespace ui::gtk
