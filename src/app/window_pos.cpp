#include "app/window_pos.h"

#include <cstdint>

#include "config/config_store.h"
#include "config/settings.h"
#include "ui/application.h"
#include "ui/form.h"

namespace app {

void RestoreWindowPos(const config::ConfigStore& store, std::string_view section,
                      std::string_view key, ui::Form& form) {
    const int state = store.ConfigGetAttributeInteger(section, key, "WindowState", 0);
    const ui::ScreenInfo screen = form.App().Screen();
    int top = store.ConfigGetAttributeInteger(section, key, "Top", form.Top());
    int left = store.ConfigGetAttributeInteger(section, key, "Left", form.Left());
    if (top < screen.Height) form.SetTop(top);
    if (left < screen.Width) form.SetLeft(left);
    if (form.Resizable()) {
        int width = store.ConfigGetAttributeInteger(section, key, "Width", form.Width());
        int height = store.ConfigGetAttributeInteger(section, key, "Height", form.Height());
        if (width > 40) form.SetWidth(width);
        form.SetHeight(height);
    }
    form.App().ProcessMessages();
    if (state == static_cast<int>(ui::WindowState::Maximized))
        form.SetWindowState(ui::WindowState::Maximized);
}

void SaveWindowPos(config::ConfigStore& store, std::string_view section, std::string_view key,
                   const ui::Form& form) {
    if (form.GetWindowState() == ui::WindowState::Normal) {
        store.ConfigSetAttributeInteger(section, key, "Top", form.Top());
        store.ConfigSetAttributeInteger(section, key, "Left", form.Left());
        if (form.Resizable()) {
            store.ConfigSetAttributeInteger(section, key, "Width", form.Width());
            store.ConfigSetAttributeInteger(section, key, "Height", form.Height());
        }
    }
    store.ConfigSetAttributeInteger(section, key, "WindowState",
                                    static_cast<int>(form.GetWindowState()));
}

bool RestoreFont(const config::ConfigStore& store, std::string_view section, std::string_view key,
                 ui::Font& font) {
    std::string name = store.ConfigGetAttribute(section, key, "Name", "");
    if (name.empty()) return false;
    font.Name = name;
    font.Size = store.ConfigGetAttributeInteger(section, key, "Size", config::defaults::FontSize);
    return true;
}

void SaveFont(config::ConfigStore& store, std::string_view section, std::string_view key,
              const ui::Font& font) {
    store.ConfigSetAttribute(section, key, "Name", font.Name);
    store.ConfigSetAttributeInteger(section, key, "Size", font.Size);
}

int MulDiv(int a, int b, int c) {
    if (c == 0) return a;
    std::int64_t p = static_cast<std::int64_t>(a) * b;
    std::int64_t q = p / c, r = p % c;
    // Round half away from zero.
    std::int64_t twice = r < 0 ? -2 * r : 2 * r;
    std::int64_t cc = c < 0 ? -static_cast<std::int64_t>(c) : c;
    if (twice >= cc) q += ((p < 0) != (c < 0)) ? -1 : 1;
    return static_cast<int>(q);
}

void ScaleForm(ui::Form& form, int ppiX, int ppiY) {
    if (ppiX == 96 && ppiY == 96) return;
    auto scale = [&](ui::Control& c) {
        c.SetBounds(MulDiv(c.Left(), ppiX, 96), MulDiv(c.Top(), ppiY, 96),
                    MulDiv(c.Width(), ppiX, 96), MulDiv(c.Height(), ppiY, 96));
    };
    scale(form);
    form.ForEachControl(scale);
}

}  // namespace app
