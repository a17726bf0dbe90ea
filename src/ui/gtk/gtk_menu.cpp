// Pop-up menus: a GtkMenu built from the MenuItem tree each time it opens.
#include <algorithm>
#include <memory>
#include <vector>

#include "ui/form.h"
#include <gdk/gdkkeysyms.h>

#include "ui/gtk/gtk_backend.h"
#include "ui/gtk/gtk_util.h"

namespace ui::gtk {

namespace {

constexpr const char* kActionKey = "tarvo-menu-action";

struct MenuAction {
    GtkBackend* backend;
    Form* owner;
    PopupMenu* menu;
    MenuItem* item;
    std::vector<int> path;  // indices from the root to the item
};

void PlaceMenu(GtkMenu*, gint* x, gint* y, gboolean* pushIn, gpointer data) {
    const gint* pos = static_cast<const gint*>(data);
    *x = pos[0];
    *y = pos[1];
    *pushIn = TRUE;
}

}  // namespace

void GtkBackend::MenuActivated(GtkMenuItem* mi, gpointer) {
    auto* a = static_cast<MenuAction*>(g_object_get_data(G_OBJECT(mi), kActionKey));
    if (!a) return;
    // Run once the menu is gone, on the main loop.
    MenuAction act = *a;
    act.backend->QueueAsync(
        [act] { act.backend->RunMenuItem(act.owner, act.menu, act.path, act.item); });
}

void GtkBackend::RunMenuItem(Form* owner, PopupMenu* menu, const std::vector<int>& path,
                             MenuItem* item) {
    // The form, menu or item may have gone while the menu was open.
    if (!forms_.count(owner)) return;
    const auto& menus = owner->Menus();
    if (std::find(menus.begin(), menus.end(), menu) == menus.end()) return;
    MenuItem* cur = &menu->Root();
    for (int i : path) {
        if (i < 0 || i >= static_cast<int>(cur->Items().size())) return;
        cur = cur->Items()[static_cast<size_t>(i)].get();
    }
    if (cur != item || !cur->Enabled) return;
    cur->Click();
}

void GtkBackend::MenuPopup(PopupMenu& menu, int x, int y) {
    if (popup_) {
        gtk_widget_destroy(popup_);
        g_object_unref(popup_);
        popup_ = nullptr;
    }
    Form* owner = &menu.Owner();

    std::function<GtkWidget*(MenuItem&, std::vector<int>&)> build = [&](MenuItem& parent,
                                                                        std::vector<int>& path) {
        GtkWidget* shell = gtk_menu_new();
        auto& items = parent.Items();
        for (size_t i = 0; i < items.size(); ++i) {
            MenuItem& it = *items[i];
            if (!it.Visible) continue;
            GtkWidget* w;
            if (it.IsSeparator()) {
                w = gtk_separator_menu_item_new();
            } else if (it.Checked || it.RadioItem) {
                w = gtk_check_menu_item_new_with_mnemonic(Mnemonic(it.Caption).c_str());
                gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(w), it.RadioItem);
                gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(w), it.Checked);
            } else {
                w = gtk_menu_item_new_with_mnemonic(Mnemonic(it.Caption).c_str());
            }
            gtk_widget_set_sensitive(w, it.Enabled);
            if (it.ShortCut >= VK_F1 && it.ShortCut <= VK_F12) {
                // Only shown: the menu's own group, attached to no window.
                GtkAccelGroup* group = gtk_menu_get_accel_group(GTK_MENU(shell));
                if (!group) {
                    group = gtk_accel_group_new();
                    gtk_menu_set_accel_group(GTK_MENU(shell), group);
                    g_object_unref(group);
                }
                gtk_widget_add_accelerator(w, "activate", group, GDK_KEY_F1 + (it.ShortCut - VK_F1),
                                           static_cast<GdkModifierType>(0), GTK_ACCEL_VISIBLE);
            }
            path.push_back(static_cast<int>(i));
            if (!it.IsSeparator()) {
                if (!it.Items().empty()) {
                    gtk_menu_item_set_submenu(GTK_MENU_ITEM(w), build(it, path));
                } else {
                    auto* a = new MenuAction{this, owner, &menu, &it, path};
                    g_object_set_data_full(G_OBJECT(w), kActionKey, a,
                                           [](gpointer p) { delete static_cast<MenuAction*>(p); });
                    g_signal_connect(w, "activate", G_CALLBACK(MenuActivated), nullptr);
                }
            }
            path.pop_back();
            gtk_menu_shell_append(GTK_MENU_SHELL(shell), w);
        }
        return shell;
    };
    std::vector<int> path;
    GtkWidget* m = build(menu.Root(), path);
    popup_ = m;
    g_object_ref_sink(popup_);

    auto* pos = g_new(gint, 2);
    pos[0] = x;
    pos[1] = y;
    g_object_set_data_full(G_OBJECT(m), "tarvo-menu-pos", pos, g_free);
    gtk_widget_show_all(m);

    guint button = 0;
    if (GdkEvent* ev = gtk_get_current_event()) {
        if (ev->type == GDK_BUTTON_PRESS) button = ev->button.button;
        gdk_event_free(ev);
    }
    gtk_menu_popup(GTK_MENU(m), nullptr, nullptr, PlaceMenu, pos, button,
                   gtk_get_current_event_time());
}

}  // namespace ui::gtk
