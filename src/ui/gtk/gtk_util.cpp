/*
 * Translates captions, text, colours and fonts into the forms GTK and Pango expect, applies them
 * to widgets and reads row numbers from tree views. ApplyFont and ApplyBackground build on the
 * conversions, and an unset font or colour becomes a null pointer, which makes GTK drop an earlier
 * override. FontName and ParseFontName are the two directions of the font dialog's string. Nothing
 * is kept between calls.
 */
#include "ui/gtk/gtk_util.h"

#include <memory>

namespace ui::gtk {

std::string Mnemonic(const std::string& caption) {
    std::string out;
    out.reserve(caption.size() + 2);
    for (size_t i = 0; i < caption.size(); ++i) {
        char c = caption[i];
        if (c == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            } else {
                // A single "&" marks the accelerator: "&File" becomes "_File", while "R&&D"
                // becomes "R&D".
                out += '_';
            }
        } else if (c == '_') {
            // GTK reads a lone underscore as the accelerator mark, so a literal one is doubled:
            // "a_b" becomes "a__b".
            out += "__";
        } else {
            out += c;
        }
    }
    return ValidUtf8(out);
}

std::string PlainCaption(const std::string& caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                out += '&';
                ++i;
            }
            // A single "&" is dropped, also at the very end of the caption.
            continue;
        }
        out += caption[i];
    }
    return out;
}

std::string ValidUtf8(const std::string& s) {
    // With an explicit length, an embedded NUL counts as invalid too.
    if (g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) return s;
    gchar* v = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
    std::string out(v);
    g_free(v);
    return out;
}

GdkColor ToGdkColor(Color c) {
    GdkColor g{};
    // Multiplying by 257 spreads 0..255 over the full 16-bit range: 0xFF gives 65535 and 0x80
    // gives 0x8080.
    g.red = static_cast<guint16>(((c >> 16) & 0xFF) * 257);
    g.green = static_cast<guint16>(((c >> 8) & 0xFF) * 257);
    g.blue = static_cast<guint16>((c & 0xFF) * 257);
    return g;
}

PangoFontDescription* NewFontDescription(const Font& f) {
    if (f.Name.empty() && f.Size == 0 && !f.Bold) return nullptr;
    PangoFontDescription* d = pango_font_description_new();
    if (!f.Name.empty()) pango_font_description_set_family(d, f.Name.c_str());
    // A positive Size is in points and a negative one in pixels, so -12 asks for 12 pixels. Zero
    // leaves the size to the toolkit.
    if (f.Size > 0) pango_font_description_set_size(d, f.Size * PANGO_SCALE);
    else if (f.Size < 0) pango_font_description_set_absolute_size(d, -f.Size * PANGO_SCALE);
    pango_font_description_set_weight(d, f.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    return d;
}

std::string FontName(const Font& f) {
    std::string s = f.Name.empty() ? kDefaultFontFamily : f.Name;
    if (f.Bold) s += " Bold";
    // The string carries points, so a pixel size or an unset one is replaced by the default.
    s += " " + std::to_string(f.Size > 0 ? f.Size : kDefaultFontSize);
    return s;
}

void ParseFontName(const std::string& name, Font& f) {
    PangoFontDescription* d = pango_font_description_from_string(name.c_str());
    if (!d) return;
    if (const char* fam = pango_font_description_get_family(d)) f.Name = fam;
    int size = pango_font_description_get_size(d);
    // Size 0 means the string named none, and f.Size is kept. Points are rounded, so 10.5 becomes
    // 11; absolute sizes turn negative again, as NewFontDescription expects.
    if (size > 0) {
        f.Size = pango_font_description_get_size_is_absolute(d)
                     ? -(size / PANGO_SCALE)
                     : (size + PANGO_SCALE / 2) / PANGO_SCALE;
    }
    f.Bold = pango_font_description_get_weight(d) >= PANGO_WEIGHT_BOLD;
    pango_font_description_free(d);
}

void ApplyFont(GtkWidget* w, const Font& f, bool textColour) {
    PangoFontDescription* d = NewFontDescription(f);
    gtk_widget_modify_font(w, d);
    if (d) pango_font_description_free(d);
    GdkColor c = ToGdkColor(f.Colour);
    const GdkColor* pc = f.Colour == clDefault ? nullptr : &c;
    if (textColour) {
        // Text widgets are coloured in the normal state only; labels and buttons also need the
        // hover and pressed states, or the colour would change under the pointer.
        gtk_widget_modify_text(w, GTK_STATE_NORMAL, pc);
    } else {
        gtk_widget_modify_fg(w, GTK_STATE_NORMAL, pc);
        gtk_widget_modify_fg(w, GTK_STATE_PRELIGHT, pc);
        gtk_widget_modify_fg(w, GTK_STATE_ACTIVE, pc);
    }
}

void ApplyBackground(GtkWidget* w, Color c, bool base) {
    GdkColor g = ToGdkColor(c);
    const GdkColor* pc = c == clDefault ? nullptr : &g;
    if (base) gtk_widget_modify_base(w, GTK_STATE_NORMAL, pc);
    else gtk_widget_modify_bg(w, GTK_STATE_NORMAL, pc);
}

int SelectedRow(GtkTreeSelection* selection) {
    GtkTreeModel* m = nullptr;
    GtkTreeIter it;
    // GTK allows this call only for selections that are not in multiple mode.
    if (!gtk_tree_selection_get_selected(selection, &m, &it)) return -1;
    GtkTreePath* p = gtk_tree_model_get_path(m, &it);
    int row = gtk_tree_path_get_indices(p)[0];
    gtk_tree_path_free(p);
    return row;
}

int FirstVisibleRow(GtkTreeView* view) {
    GtkTreePath *a = nullptr, *b = nullptr;
    if (!gtk_tree_view_get_visible_range(view, &a, &b)) return -1;
    int row = gtk_tree_path_get_indices(a)[0];
    gtk_tree_path_free(a);
    gtk_tree_path_free(b);
    return row;
}

}  // namespace ui::gtk
