// A GTK module for the window benchmark, loaded into the real program with
// GTK_MODULES: it writes the monotonic time at which a tree view with
// TARVO_PROBE_COLUMNS columns is first drawn with TARVO_PROBE_ROWS rows in
// its model, to the file TARVO_PROBE_OUT. The program itself is unchanged.
// GTK 2's headers warn against today's GLib about their own declarations.
#define GLIB_DISABLE_DEPRECATION_WARNINGS
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

struct Probe {
    long rows = -1;
    long columns = 10;
    const char* out = nullptr;
    bool done = false;
};

Probe& State() {
    static Probe probe;
    return probe;
}

gboolean OnExpose(GSignalInvocationHint*, guint n, const GValue* params, gpointer) {
    Probe& p = State();
    if (p.done || n < 1) return TRUE;
    GObject* obj = static_cast<GObject*>(g_value_get_object(&params[0]));
    if (!GTK_IS_TREE_VIEW(obj)) return TRUE;
    GtkTreeView* view = GTK_TREE_VIEW(obj);
    GList* cols = gtk_tree_view_get_columns(view);
    const long ncols = static_cast<long>(g_list_length(cols));
    g_list_free(cols);
    if (ncols != p.columns) return TRUE;
    GtkTreeModel* model = gtk_tree_view_get_model(view);
    const long rows = model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
    if (rows != p.rows) return TRUE;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    if (FILE* f = std::fopen(p.out, "w")) {
        std::fprintf(f, "%lld.%09ld\n", static_cast<long long>(ts.tv_sec), ts.tv_nsec);
        std::fclose(f);
    }
    p.done = true;
    return FALSE;  // the hook goes
}

}  // namespace

extern "C" G_MODULE_EXPORT void gtk_module_init(gint*, gchar***) {
    Probe& p = State();
    const char* rows = std::getenv("TARVO_PROBE_ROWS");
    const char* cols = std::getenv("TARVO_PROBE_COLUMNS");
    p.out = std::getenv("TARVO_PROBE_OUT");
    if (!rows || !p.out) return;
    p.rows = std::strtol(rows, nullptr, 10);
    if (cols) p.columns = std::strtol(cols, nullptr, 10);
    g_type_class_ref(GTK_TYPE_WIDGET);
    guint id = g_signal_lookup("expose-event", GTK_TYPE_WIDGET);
    g_signal_add_emission_hook(id, 0, OnExpose, nullptr, nullptr);
}
