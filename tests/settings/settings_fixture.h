// The settings dialog on the headless backend, over a store of keys in
// memory that behaves as the configuration store does (an empty text
// removes the value).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../app/temp_dir.h"
#include "settings/settings_form.h"
#include "ui/headless.h"

namespace settings_test {

class MemoryStore : public settings::KeyStore {
public:
    // key -> attribute -> text
    std::map<std::string, std::map<std::string, std::string>> Keys;
    int Writes = 0;

    bool Has(const std::string& key) const { return Keys.count(key) && Keys.at(key).count("Value"); }
    std::string Value(const std::string& key) const {
        return Has(key) ? Keys.at(key).at("Value") : std::string("(none)");
    }
    void Put(const std::string& key, const std::string& value) { Keys[key]["Value"] = value; }

    std::string GetString(std::string_view key, const std::string& def) const override {
        return GetAttribute(key, "Value", def);
    }
    int GetInteger(std::string_view key, int def) const override {
        const std::string t = GetString(key, "");
        try {
            size_t used = 0;
            const int v = std::stoi(t, &used);
            return used == t.size() ? v : def;
        } catch (...) {
            return def;
        }
    }
    bool GetBoolean(std::string_view key, bool def) const override {
        const std::string t = GetString(key, "");
        if (t == "True") return true;
        if (t == "False") return false;
        return def;
    }
    void SetString(std::string_view key, const std::string& value) override {
        SetAttribute(key, "Value", value);
    }
    void SetInteger(std::string_view key, int value) override { SetString(key, std::to_string(value)); }
    void SetBoolean(std::string_view key, bool value) override { SetString(key, value ? "True" : "False"); }
    std::string GetAttribute(std::string_view key, std::string_view attribute,
                             const std::string& def) const override {
        auto k = Keys.find(std::string(key));
        if (k == Keys.end()) return def;
        auto a = k->second.find(std::string(attribute));
        return a == k->second.end() ? def : a->second;
    }
    void SetAttribute(std::string_view key, std::string_view attribute,
                      const std::string& value) override {
        ++Writes;
        if (value.empty()) {
            auto k = Keys.find(std::string(key));
            if (k != Keys.end()) k->second.erase(std::string(attribute));
        } else {
            Keys[std::string(key)][std::string(attribute)] = value;
        }
    }
    void Delete(std::string_view key) override {
        ++Writes;
        Keys.erase(std::string(key));
    }
};

// 2026-12-21 05:07 UTC.
inline constexpr std::time_t kNow = 1797829620;

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override { Make(); }

    void Make() {
        dlg = std::make_unique<settings::TfrmSettings>(ui, store, dir.File("dxclusters.dat"));
        dlg->ListSerialPorts = [] { return std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyUSB1"}; };
        dlg->NowUtc = [] { return kNow; };
        dlg->OnSettingsChanged = [this](const settings::Values& v) { stored = v; };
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

    // Focus into a box and out again, as a person tabbing through.
    void Leave(ui::Control& box) {
        dlg->SetActiveControl(&box);
        dlg->SetActiveControl(&dlg->btnOK);
    }

    ui::HeadlessApplication ui;
    MemoryStore store;
    app_test::TempDir dir;
    settings::Values values;
    settings::Values stored;
    std::unique_ptr<settings::TfrmSettings> dlg;
};

}  // namespace settings_test
