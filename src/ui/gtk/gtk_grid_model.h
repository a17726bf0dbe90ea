// A list model for a GtkTreeView whose cells are read from a StringGrid when
// the view asks for them (it draws only the rows it shows): the model stores
// nothing but the number of rows the view knows of.
#pragma once

#include "ui/gtk/gtk_inc.h"

namespace ui {
class StringGrid;
}

namespace ui::gtk {

// A new model of rows data rows and the grid's columns, each a string column;
// its row i is the grid's row FixedRows + i. The caller owns the reference.
GtkTreeModel* NewGridModel(const StringGrid& grid, int rows);

int GridModelRows(GtkTreeModel* model);
// One row more at the end / the last row gone, with the signals the view needs.
void GridModelAppendRow(GtkTreeModel* model);
void GridModelRemoveLastRow(GtkTreeModel* model);
// Row i's texts changed.
void GridModelRowChanged(GtkTreeModel* model, int i);
// The grid goes: whoever still holds the model reads empty texts.
void GridModelDetach(GtkTreeModel* model);

}  // namespace ui::gtk
