#include "ui/gtk/gtk_grid_model.h"

#include <algorithm>
#include <string>

#include "ui/controls.h"
#include "ui/gtk/gtk_util.h"

namespace {

struct TarvoGridModel {
    GObject parent;
    const ui::StringGrid* grid;
    int rows;
    int columns;
    gint stamp;
};

struct TarvoGridModelClass {
    GObjectClass parent_class;
};

void tarvo_grid_model_tree_model_init(GtkTreeModelIface* iface);

G_DEFINE_TYPE_WITH_CODE(TarvoGridModel, tarvo_grid_model, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL,
                                              tarvo_grid_model_tree_model_init))

TarvoGridModel* Self(GtkTreeModel* m) { return reinterpret_cast<TarvoGridModel*>(m); }

// Iterators carry the row index; the stamp tells ours from another model's.
bool Valid(TarvoGridModel* m, GtkTreeIter* it) {
    return it && it->stamp == m->stamp && GPOINTER_TO_INT(it->user_data) < m->rows;
}

gboolean SetIter(TarvoGridModel* m, GtkTreeIter* it, int i) {
    if (i < 0 || i >= m->rows) {
        it->stamp = 0;
        return FALSE;
    }
    it->stamp = m->stamp;
    it->user_data = GINT_TO_POINTER(i);
    it->user_data2 = nullptr;
    it->user_data3 = nullptr;
    return TRUE;
}

GtkTreeModelFlags GetFlags(GtkTreeModel*) {
    return static_cast<GtkTreeModelFlags>(GTK_TREE_MODEL_LIST_ONLY | GTK_TREE_MODEL_ITERS_PERSIST);
}

gint GetNColumns(GtkTreeModel* m) { return Self(m)->columns; }

GType GetColumnType(GtkTreeModel*, gint) { return G_TYPE_STRING; }

gboolean GetIter(GtkTreeModel* m, GtkTreeIter* it, GtkTreePath* path) {
    if (gtk_tree_path_get_depth(path) != 1) return FALSE;
    return SetIter(Self(m), it, gtk_tree_path_get_indices(path)[0]);
}

GtkTreePath* GetPath(GtkTreeModel* m, GtkTreeIter* it) {
    if (!Valid(Self(m), it)) return nullptr;
    return gtk_tree_path_new_from_indices(GPOINTER_TO_INT(it->user_data), -1);
}

void GetValue(GtkTreeModel* m, GtkTreeIter* it, gint column, GValue* value) {
    g_value_init(value, G_TYPE_STRING);
    TarvoGridModel* self = Self(m);
    if (!Valid(self, it) || !self->grid) return;
    ui::gtk::Guarded("grid", [&] {
        const ui::StringGrid& g = *self->grid;
        const std::string text =
            g.Cell(column, std::max(0, g.FixedRows) + GPOINTER_TO_INT(it->user_data));
        if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
            g_value_set_string(value, text.c_str());
        else g_value_set_string(value, ui::gtk::ValidUtf8(text).c_str());
    });
}

gboolean IterNext(GtkTreeModel* m, GtkTreeIter* it) {
    TarvoGridModel* self = Self(m);
    if (!Valid(self, it)) return FALSE;
    return SetIter(self, it, GPOINTER_TO_INT(it->user_data) + 1);
}

gboolean IterChildren(GtkTreeModel* m, GtkTreeIter* it, GtkTreeIter* parent) {
    if (parent) return SetIter(Self(m), it, -1);
    return SetIter(Self(m), it, 0);
}

gboolean IterHasChild(GtkTreeModel*, GtkTreeIter*) { return FALSE; }

gint IterNChildren(GtkTreeModel* m, GtkTreeIter* it) { return it ? 0 : Self(m)->rows; }

gboolean IterNthChild(GtkTreeModel* m, GtkTreeIter* it, GtkTreeIter* parent, gint n) {
    return SetIter(Self(m), it, parent ? -1 : n);
}

gboolean IterParent(GtkTreeModel* m, GtkTreeIter* it, GtkTreeIter*) {
    return SetIter(Self(m), it, -1);
}

void tarvo_grid_model_tree_model_init(GtkTreeModelIface* iface) {
    iface->get_flags = GetFlags;
    iface->get_n_columns = GetNColumns;
    iface->get_column_type = GetColumnType;
    iface->get_iter = GetIter;
    iface->get_path = GetPath;
    iface->get_value = GetValue;
    iface->iter_next = IterNext;
    iface->iter_children = IterChildren;
    iface->iter_has_child = IterHasChild;
    iface->iter_n_children = IterNChildren;
    iface->iter_nth_child = IterNthChild;
    iface->iter_parent = IterParent;
}

void tarvo_grid_model_class_init(TarvoGridModelClass*) {}

void tarvo_grid_model_init(TarvoGridModel* m) {
    m->grid = nullptr;
    m->rows = 0;
    m->columns = 0;
    m->stamp = static_cast<gint>(g_random_int());
}

TarvoGridModel* Checked(GtkTreeModel* model) {
    return G_TYPE_CHECK_INSTANCE_TYPE(model, tarvo_grid_model_get_type()) ? Self(model) : nullptr;
}

}  // namespace

namespace ui::gtk {

GtkTreeModel* NewGridModel(const StringGrid& grid, int rows) {
    auto* m = static_cast<TarvoGridModel*>(g_object_new(tarvo_grid_model_get_type(), nullptr));
    m->grid = &grid;
    m->rows = std::max(0, rows);
    m->columns = std::max(0, grid.ColCount());
    return GTK_TREE_MODEL(m);
}

int GridModelRows(GtkTreeModel* model) {
    TarvoGridModel* m = Checked(model);
    return m ? m->rows : 0;
}

void GridModelAppendRow(GtkTreeModel* model) {
    TarvoGridModel* m = Checked(model);
    if (!m) return;
    ++m->rows;
    GtkTreeIter it;
    SetIter(m, &it, m->rows - 1);
    GtkTreePath* p = gtk_tree_path_new_from_indices(m->rows - 1, -1);
    gtk_tree_model_row_inserted(model, p, &it);
    gtk_tree_path_free(p);
}

void GridModelRemoveLastRow(GtkTreeModel* model) {
    TarvoGridModel* m = Checked(model);
    if (!m || m->rows == 0) return;
    --m->rows;
    GtkTreePath* p = gtk_tree_path_new_from_indices(m->rows, -1);
    gtk_tree_model_row_deleted(model, p);
    gtk_tree_path_free(p);
}

void GridModelRowChanged(GtkTreeModel* model, int i) {
    TarvoGridModel* m = Checked(model);
    GtkTreeIter it;
    if (!m || !SetIter(m, &it, i)) return;
    GtkTreePath* p = gtk_tree_path_new_from_indices(i, -1);
    gtk_tree_model_row_changed(model, p, &it);
    gtk_tree_path_free(p);
}

void GridModelDetach(GtkTreeModel* model) {
    if (TarvoGridModel* m = Checked(model)) m->grid = nullptr;
}

}  // namespace ui::gtk
