// GDK key events as the widget model's key codes, shift states and characters.
#pragma once

#include "ui/gtk/gtk_inc.h"

#include "ui/types.h"

namespace ui::gtk {

// The key code of a key event (by the physical key, as the classic widget
// sets report it), or 0 when the key has none.
Key KeyOfEvent(const GdkEventKey& ev);
// The key code of one keyval, or 0.
Key KeyOfKeyval(guint keyval);
// Modifier and mouse button bits of a GDK state.
ShiftState ShiftOfState(guint state);
// The character a key press types: Return is '\r', BackSpace 8, Escape 27,
// Ctrl+letter a control character; 0 when the key types nothing.
char32_t CharOfEvent(const GdkEventKey& ev);

}  // namespace ui::gtk
