#include "app/window_pos.h"

#include <gtest/gtest.h>

#include "config/config_store.h"
#include "ui/controls.h"
#include "ui/form.h"
#include "ui/headless.h"

namespace {

using config::ConfigStore;

constexpr const char kNowhere[] = "/nonexistent-folder-for-tarvo-tests/tarvo.conf";

struct Stored {
    const char* name;
    const char* top;
    const char* left;
    const char* width;
    const char* height;
    const char* state;
    ui::BorderStyle border;
    ui::Rect expected;
    ui::WindowState expectedState;
};

TEST(RestoreWindowPos, AppliesOnlyWhatFitsTheScreenAndOnlyTheMaximisedState) {
    // Design geometry 50,60,400x300; screen 1920x1080.
    const Stored cases[] = {
        {"all",
         "100",
         "200",
         "500",
         "350",
         "0",
         ui::BorderStyle::Sizeable,
         {200, 100, 500, 350},
         ui::WindowState::Normal},
        {"top beyond the screen",
         "1080",
         "200",
         "",
         "",
         "",
         ui::BorderStyle::Sizeable,
         {200, 60, 400, 300},
         ui::WindowState::Normal},
        {"left beyond the screen",
         "10",
         "1920",
         "",
         "",
         "",
         ui::BorderStyle::Sizeable,
         {50, 10, 400, 300},
         ui::WindowState::Normal},
        {"narrow width",
         "",
         "",
         "40",
         "20",
         "",
         ui::BorderStyle::Sizeable,
         {50, 60, 400, 20},
         ui::WindowState::Normal},
        {"fixed size",
         "1",
         "2",
         "500",
         "350",
         "",
         ui::BorderStyle::Dialog,
         {2, 1, 400, 300},
         ui::WindowState::Normal},
        {"minimised is not restored",
         "1",
         "2",
         "",
         "",
         "1",
         ui::BorderStyle::Sizeable,
         {2, 1, 400, 300},
         ui::WindowState::Normal},
        {"maximised",
         "1",
         "2",
         "",
         "",
         "2",
         ui::BorderStyle::Sizeable,
         {2, 1, 400, 300},
         ui::WindowState::Maximized},
        {"not numbers",
         "x",
         "",
         "wide",
         "",
         "max",
         ui::BorderStyle::Sizeable,
         {50, 60, 400, 300},
         ui::WindowState::Normal},
    };
    for (const Stored& c : cases) {
        SCOPED_TRACE(c.name);
        ui::HeadlessApplication app;
        ui::Form form(app, "frmTest");
        form.BorderStyle = c.border;
        form.SetBounds(50, 60, 400, 300);
        ConfigStore store;
        ASSERT_TRUE(store.ConfigOpen(kNowhere));
        const std::pair<const char*, const char*> attrs[] = {{"Top", c.top},
                                                             {"Left", c.left},
                                                             {"Width", c.width},
                                                             {"Height", c.height},
                                                             {"WindowState", c.state}};
        for (auto [attr, value] : attrs) store.ConfigSetAttribute("Settings", "Pos", attr, value);
        app::RestoreWindowPos(store, "Settings", "Pos", form);
        EXPECT_EQ(form.Bounds(), c.expected);
        EXPECT_EQ(form.GetWindowState(), c.expectedState);
    }
}

TEST(RestoreWindowPos, MaximisesOnlyAfterPendingEventsRan) {
    ui::HeadlessApplication app;
    ui::Form form(app, "frmMain");
    ConfigStore store;
    ASSERT_TRUE(store.ConfigOpen(kNowhere));
    store.ConfigSetAttributeInteger("Settings", "WindowPos", "WindowState", 2);
    ui::WindowState seen = ui::WindowState::Maximized;
    app.QueueAsync([&] { seen = form.GetWindowState(); });
    app::RestoreWindowPos(store, "Settings", "WindowPos", form);
    EXPECT_EQ(seen, ui::WindowState::Normal);
    EXPECT_EQ(form.GetWindowState(), ui::WindowState::Maximized);
}

TEST(SaveWindowPos, GeometryOnlyInTheNormalStateAndTheStateAlways) {
    ui::HeadlessApplication app;
    ui::Form form(app, "frmMain");
    form.SetBounds(11, 22, 333, 444);
    ConfigStore store;
    ASSERT_TRUE(store.ConfigOpen(kNowhere));
    app::SaveWindowPos(store, "Settings", "WindowPos", form);
    EXPECT_EQ(store.ConfigGetAttribute("Settings", "WindowPos", "Left", ""), "11");
    EXPECT_EQ(store.ConfigGetAttribute("Settings", "WindowPos", "Top", ""), "22");
    EXPECT_EQ(store.ConfigGetAttribute("Settings", "WindowPos", "Width", ""), "333");
    EXPECT_EQ(store.ConfigGetAttribute("Settings", "WindowPos", "Height", ""), "444");
    EXPECT_EQ(store.ConfigGetAttribute("Settings", "WindowPos", "WindowState", ""), "0");

    form.SetBounds(0, 0, 1920, 1080);
    form.SetWindowState(ui::WindowState::Minimized);
    app::SaveWindowPos(store, "Settings", "WindowPos", form);
    EXPECT_EQ(store.ConfigGetAttribute("Settings", "WindowPos", "Width", ""), "333");
    EXPECT_EQ(store.ConfigGetAttribute("Settings", "WindowPos", "WindowState", ""), "1");

    ui::Form restored(app, "frmMain2");
    restored.SetBounds(1, 2, 3, 4);
    app::RestoreWindowPos(store, "Settings", "WindowPos", restored);
    EXPECT_EQ(restored.Bounds(), (ui::Rect{11, 22, 333, 444}));
    EXPECT_EQ(restored.GetWindowState(), ui::WindowState::Normal);

    ui::Form dialog(app, "frmEditRec");
    dialog.BorderStyle = ui::BorderStyle::Dialog;
    dialog.SetBounds(5, 6, 7, 8);
    app::SaveWindowPos(store, "Settings", "EditRecWinPos", dialog);
    EXPECT_EQ(store.ConfigGetAttribute("Settings", "EditRecWinPos", "Top", ""), "6");
    EXPECT_EQ(store.ConfigGetAttribute("Settings", "EditRecWinPos", "Width", "none"), "none");
}

TEST(WindowFont, RestoredOnlyWhenANameIsStoredWithSizeEightByDefault) {
    ConfigStore store;
    ASSERT_TRUE(store.ConfigOpen(kNowhere));
    ui::Font font{"Sans", 10, true, ui::clRed};
    EXPECT_FALSE(app::RestoreFont(store, "Settings", "Font", font));
    EXPECT_EQ(font, (ui::Font{"Sans", 10, true, ui::clRed}));

    store.ConfigSetAttribute("Settings", "Font", "Name", "DejaVu Sans Mono");
    EXPECT_TRUE(app::RestoreFont(store, "Settings", "Font", font));
    EXPECT_EQ(font, (ui::Font{"DejaVu Sans Mono", 8, true, ui::clRed}));

    app::SaveFont(store, "Settings", "Font", ui::Font{"Serif", 12});
    ui::Font back;
    EXPECT_TRUE(app::RestoreFont(store, "Settings", "Font", back));
    EXPECT_EQ(back.Name, "Serif");
    EXPECT_EQ(back.Size, 12);
}

TEST(ScaleForm, EveryControlScalesFromTheDesignResolutionRounded) {
    ui::HeadlessApplication app;
    ui::Form form(app, "frmMain");
    form.SetBounds(10, 20, 300, 200);
    ui::Panel panel(form, "pnDisplay");
    panel.SetBounds(2, 3, 101, 51);
    ui::Button button(panel, "btnConnect");
    button.SetBounds(7, -10, 75, 25);

    app::ScaleForm(form, 96, 96);
    EXPECT_EQ(button.Bounds(), (ui::Rect{7, -10, 75, 25}));

    app::ScaleForm(form, 120, 144);
    EXPECT_EQ(form.Bounds(), (ui::Rect{13, 30, 375, 300}));
    EXPECT_EQ(panel.Bounds(), (ui::Rect{3, 5, 126, 77}));    // 2.5, 4.5, 126.25, 76.5
    EXPECT_EQ(button.Bounds(), (ui::Rect{9, -15, 94, 38}));  // 8.75, -15, 93.75, 37.5
    EXPECT_EQ(app::MulDiv(-10, 120, 96), -13);
}

}  // namespace
