// Window geometry and fonts kept in the configuration store, and the scaling
// of windows laid out for 96 pixels per inch to the screen's resolution.
#pragma once

#include <string_view>

#include "config/config_store.h"
#include "ui/types.h"

namespace ui {
class Form;
class Control;
}  // namespace ui

namespace app {

// Top and Left are applied only when they fall on the screen; a resizable
// window also takes Width (when above 40) and Height. After pending events
// are processed the window is maximised when its stored state is 2; other
// states are not restored.
void RestoreWindowPos(const config::ConfigStore& store, std::string_view section,
                      std::string_view key, ui::Form& form);
// Writes Top, Left (and Width, Height for a resizable window) only in the
// normal state; always writes WindowState.
void SaveWindowPos(config::ConfigStore& store, std::string_view section, std::string_view key,
                   const ui::Form& form);

// When key/Name holds text: the font takes it and key/Size (default 8);
// returns whether it did. Otherwise the font is left as it is.
bool RestoreFont(const config::ConfigStore& store, std::string_view section, std::string_view key,
                 ui::Font& font);
void SaveFont(config::ConfigStore& store, std::string_view section, std::string_view key,
              const ui::Font& font);

// a * b / c rounded half away from zero, without overflow on the way.
int MulDiv(int a, int b, int c);

// Scales the form and, recursively, every control inside it from the 96 dpi
// design: left and width by ppiX / 96, top and height by ppiY / 96.
void ScaleForm(ui::Form& form, int ppiX, int ppiY);

}  // namespace app
