// The settings dialog on the headless backend, over a configuration store
// held in memory.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../app/temp_dir.h"
#include "settings/settings_form.h"
#include "ui/headless.h"

namespace settings_test {

// 2026-12-21 05:07 UTC.
inline constexpr std::time_t kNow = 1797829620;

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override { Make(); }

    void Make() {
        dlg = std::make_unique<settings::TfrmSettings>(ui, store, dir.File("dxclusters.dat"));
        dlg->ListSerialPorts = [] {
            return std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyUSB1"};
        };
        dlg->NowUtc = [] { return kNow; };
        dlg->OnSettingsChanged.Subscribe(
            [this](const config::Settings& v, const config::ChangedKeys&) { stored = v; });
    }

    // Opens the dialog; edit acts on it as the person would while it shows,
    // then it closes with result. Returns what Execute returned.
    bool Run(const std::function<void(settings::TfrmSettings&)>& edit = {},
             ui::ModalResult result = ui::ModalResult::Ok) {
        ui.OnShowModal = [&](ui::Form&) {
            if (edit) edit(*dlg);
            return result;
        };
        return dlg->Execute(values);
    }

    // The key's Value in the store, "(none)" when it has none.
    std::string Value(const std::string& key) const {
        return store.ConfigGetString(config::kSettingsSection, key, "(none)");
    }
    void Put(const std::string& key, const std::string& value) {
        store.ConfigSetString(config::kSettingsSection, key, value);
    }
    bool HasKey(const std::string& key) const {
        return store.Text().find("<" + key) != std::string::npos;
    }

    // Focus into a box and out again, as a person tabbing through.
    void Leave(ui::Control& box) {
        dlg->SetActiveControl(&box);
        dlg->SetActiveControl(&dlg->btnOK);
    }

    ui::HeadlessApplication ui;
    config::ConfigStore store;
    app_test::TempDir dir;
    config::Settings values;
    config::Settings stored;
    std::unique_ptr<settings::TfrmSettings> dlg;
};

}  // namespace settings_test
