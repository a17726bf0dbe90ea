// Small helpers shared by the GTK 2 backend and its peers.
#pragma once

#include "ui/gtk/gtk_inc.h"

#include <cstdio>
#include <exception>
#include <string>

#include "ui/types.h"

namespace ui::gtk {

// The face and size of a control without a font of its own (Font::Name and
// Size unset): close to the classic widget set's default that the forms are
// laid out for.
inline constexpr const char* kDefaultFontFamily = "Sans";
inline constexpr int kDefaultFontSize = 8;

// Runs f and reports any exception on stderr: nothing may cross the event loop.
template <class F>
void Guarded(const char* where, F&& f) noexcept {
    try {
        f();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvo: %s: %s\n", where, e.what());
    } catch (...) {
        std::fprintf(stderr, "tarvo: %s: unknown error\n", where);
    }
}

// A caption with "&" accelerators as a GTK mnemonic label ("&&" is a literal "&").
std::string Mnemonic(const std::string& caption);
// The caption as it reads on screen, accelerators removed.
std::string PlainCaption(const std::string& caption);

// Text GTK accepts: invalid UTF-8 sequences replaced.
std::string ValidUtf8(const std::string& s);

GdkColor ToGdkColor(Color c);
// A font description for the font, or nullptr for the toolkit's default.
// The caller frees it with pango_font_description_free.
PangoFontDescription* NewFontDescription(const Font& f);
// "Family [Bold] Size" for the font dialog.
std::string FontName(const Font& f);
// Reads a font dialog's answer into f (its colour is kept).
void ParseFontName(const std::string& name, Font& f);

// Applies a font and its colour: modify_font and the text colour (fg for labels
// and buttons, text for entries and text views).
void ApplyFont(GtkWidget* w, const Font& f, bool textColour);
// Applies a background colour: bg for windowed widgets, base for text widgets.
void ApplyBackground(GtkWidget* w, Color c, bool base);

// Row of a one-level list's selection, or -1 when nothing is selected.
int SelectedRow(GtkTreeSelection* selection);
// Row at the top of a list view's visible range, or -1.
int FirstVisibleRow(GtkTreeView* view);

}  // namespace ui::gtk
