#include "ui/gtk/gtk_keys.h"

#include <gdk/gdkkeysyms.h>

namespace ui::gtk {

namespace {

// Keys that do not type a character (or type the same on every layout).
Key SpecialKey(guint kv) {
    switch (kv) {
        case GDK_KEY_BackSpace: return VK_BACK;
        case GDK_KEY_Tab:
        case GDK_KEY_ISO_Left_Tab:
        case GDK_KEY_KP_Tab: return VK_TAB;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter: return VK_RETURN;
        case GDK_KEY_Shift_L:
        case GDK_KEY_Shift_R: return VK_SHIFT;
        case GDK_KEY_Control_L:
        case GDK_KEY_Control_R: return VK_CONTROL;
        case GDK_KEY_Alt_L:
        case GDK_KEY_Alt_R:
        case GDK_KEY_Meta_L:
        case GDK_KEY_Meta_R: return VK_MENU;
        case GDK_KEY_Pause: return 19;
        case GDK_KEY_Caps_Lock: return 20;
        case GDK_KEY_Escape: return VK_ESCAPE;
        case GDK_KEY_Page_Up:
        case GDK_KEY_KP_Page_Up: return VK_PRIOR;
        case GDK_KEY_Page_Down:
        case GDK_KEY_KP_Page_Down: return VK_NEXT;
        case GDK_KEY_End:
        case GDK_KEY_KP_End: return VK_END;
        case GDK_KEY_Home:
        case GDK_KEY_KP_Home: return VK_HOME;
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left: return VK_LEFT;
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up: return VK_UP;
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right: return VK_RIGHT;
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down: return VK_DOWN;
        case GDK_KEY_Print: return 44;
        case GDK_KEY_Insert:
        case GDK_KEY_KP_Insert: return VK_INSERT;
        case GDK_KEY_Delete:
        case GDK_KEY_KP_Delete: return VK_DELETE;
        case GDK_KEY_Super_L: return 91;
        case GDK_KEY_Super_R: return 92;
        case GDK_KEY_Menu: return 93;
        case GDK_KEY_KP_Multiply: return 106;
        case GDK_KEY_KP_Add: return 107;
        case GDK_KEY_KP_Separator: return 108;
        case GDK_KEY_KP_Subtract: return 109;
        case GDK_KEY_KP_Decimal: return 110;
        case GDK_KEY_KP_Divide: return 111;
        case GDK_KEY_Num_Lock: return 144;
        case GDK_KEY_Scroll_Lock: return 145;
        default: break;
    }
    if (kv >= GDK_KEY_KP_0 && kv <= GDK_KEY_KP_9) return 96 + (kv - GDK_KEY_KP_0);  // numeric pad
    if (kv >= GDK_KEY_F1 && kv <= GDK_KEY_F12) return VK_F1 + (kv - GDK_KEY_F1);
    return 0;
}

// Keys that type a character: letters, digits and the punctuation keys.
Key PrintableKey(guint kv) {
    if (kv >= GDK_KEY_a && kv <= GDK_KEY_z) return 'A' + (kv - GDK_KEY_a);
    if (kv >= GDK_KEY_A && kv <= GDK_KEY_Z) return kv;
    if (kv >= GDK_KEY_0 && kv <= GDK_KEY_9) return kv;
    switch (kv) {
        case GDK_KEY_space: return VK_SPACE;
        case GDK_KEY_semicolon: return 186;
        case GDK_KEY_equal: return 187;
        case GDK_KEY_comma: return 188;
        case GDK_KEY_minus: return 189;
        case GDK_KEY_period: return 190;
        case GDK_KEY_slash: return 191;
        case GDK_KEY_grave: return 192;
        case GDK_KEY_bracketleft: return 219;
        case GDK_KEY_backslash: return 220;
        case GDK_KEY_bracketright: return 221;
        case GDK_KEY_apostrophe: return 222;
        default: return 0;
    }
}

}  // namespace

Key KeyOfKeyval(guint keyval) {
    Key k = SpecialKey(keyval);
    return k ? k : PrintableKey(keyval);
}

Key KeyOfEvent(const GdkEventKey& ev) {
    if (Key k = SpecialKey(ev.keyval)) return k;
    // The unshifted key of the first layout group: Shift+1 is still key '1'.
    guint base = 0;
    GdkKeymap* map = gdk_keymap_get_default();
    if (gdk_keymap_translate_keyboard_state(map, ev.hardware_keycode,
                                            static_cast<GdkModifierType>(0), 0, &base, nullptr,
                                            nullptr, nullptr)) {
        if (Key k = PrintableKey(base)) return k;
    }
    return PrintableKey(ev.keyval);
}

ShiftState ShiftOfState(guint state) {
    ShiftState s = 0;
    if (state & GDK_SHIFT_MASK) s |= ssShift;
    if (state & GDK_CONTROL_MASK) s |= ssCtrl;
    if (state & GDK_MOD1_MASK) s |= ssAlt;
    if (state & GDK_BUTTON1_MASK) s |= ssLeft;
    if (state & GDK_BUTTON2_MASK) s |= ssMiddle;
    if (state & GDK_BUTTON3_MASK) s |= ssRight;
    return s;
}

char32_t CharOfEvent(const GdkEventKey& ev) {
    switch (ev.keyval) {
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter: return U'\r';
        case GDK_KEY_BackSpace: return 8;
        case GDK_KEY_Escape: return 27;
        default: break;
    }
    const bool ctrl = ev.state & GDK_CONTROL_MASK;
    const bool alt = ev.state & GDK_MOD1_MASK;
    if (ctrl) {
        Key k = KeyOfEvent(ev);
        if (k >= 'A' && k <= 'Z') return static_cast<char32_t>(k - 'A' + 1);
        return 0;
    }
    if (alt) return 0;
    return static_cast<char32_t>(gdk_keyval_to_unicode(ev.keyval));
}

}  // namespace ui::gtk
