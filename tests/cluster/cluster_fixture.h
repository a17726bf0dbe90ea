// The cluster window's surroundings for the tests: a headless application,
// the settings, a store of the window's values, and records of what the
// window asked the rest of the program to do (tune, pick up a word, check a
// call).
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "cluster/cluster_seams.h"
#include "config/settings.h"
#include "logbook/country_data.h"
#include "platform/atomic_file.h"
#include "platform/job_runner.h"
#include "ui/headless.h"

namespace clustertest {

class ClusterFixture : public ::testing::Test,
                       public cluster::SpotLog,
                       public cluster::SpotRadio,
                       public cluster::SpotFldigi,
                       public cluster::SpotEntry,
                       public cluster::WindowStore {
protected:
    ClusterFixture() {
        std::string countryText;
        platform::ReadFile(TARVO_SOURCE_DIR "/tests/fixtures/country/wf1b.dat", countryText);
        countries = logbook::CountryData("", countryText);
        settings.RadioModel = config::Model::K3;
        settings.My_Locator = "JO62";
    }

    cluster::ClusterSeams Seams() {
        return cluster::ClusterSeams{settings, jobs, *this, *this, *this, *this, *this};
    }

    // Runs the headless loop (clock and sockets) until pred holds, in steps
    // of stepMs of the clock with a short real pause for the node's thread;
    // bounded.
    bool PumpUntil(const std::function<bool()>& pred, unsigned stepMs = 10, int steps = 2000) {
        for (int i = 0; i < steps; ++i) {
            if (pred()) return true;
            app.Advance(stepMs);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return pred();
    }

    // --- SpotLog
    logbook::CheckCallResult CheckCall(const std::string& call, const std::string& band,
                                       const std::string& mode) override {
        if (onCheck) return onCheck(call, band, mode);
        checks.emplace_back(call, band, mode);
        logbook::CheckCallResult r = check;
        if (r.CountryText.empty()) r.CountryText = call + ": country line";
        return r;
    }
    const logbook::CountryData* Countries() const override { return &countries; }
    logbook::LatLon OwnPosition() const override { return {51.0, -10.0}; }  // Germany
    // --- SpotRadio
    bool Connected() const override { return radioConnected; }
    void TuneRadio(const std::string& mhz, int mode) override { tuned.emplace_back(mhz, mode); }
    double FrequencyKHz() const override { return frequencyKHz; }
    int ModeClass() const override { return modeClass; }
    // --- SpotFldigi
    bool FldigiActive() const override { return fldigiActive; }
    void FldigiSetFrequency(double hz) override { fldigiHz.push_back(hz); }
    void SetFldigiMode(const std::string& m) override { fldigiModes.push_back(m); }
    // --- SpotEntry
    cluster::EntrySpot Current() const override { return entry; }
    void PickUpWord(const std::string& w) override {
        if (onPickUp) onPickUp(w);
        else picked.push_back(w);
    }
    void FocusMainWindow() override { ++focused; }
    // --- WindowStore
    bool GetBoolean(const std::string& k, bool def) const override {
        auto it = bools.find(k);
        return it == bools.end() ? def : it->second;
    }
    void SetBoolean(const std::string& k, bool v) override { bools[k] = v; }
    int GetInteger(const std::string& k, int def) const override {
        auto it = ints.find(k);
        return it == ints.end() ? def : it->second;
    }
    void SetInteger(const std::string& k, int v) override { ints[k] = v; }
    void RestoreWindowPos(ui::Form&, const std::string& k) const override { restored.push_back(k); }
    void SaveWindowPos(const ui::Form&, const std::string& k) override { saved.push_back(k); }

    ui::HeadlessApplication app;
    platform::JobRunner jobs{[this](std::function<void()> fn) { app.QueueAsync(std::move(fn)); }};
    config::Settings settings;
    logbook::CountryData countries;
    std::map<std::string, bool> bools;
    std::map<std::string, int> ints;
    mutable std::vector<std::string> restored;
    std::vector<std::string> saved, picked, fldigiModes;
    std::vector<std::tuple<std::string, std::string, std::string>> checks;
    std::vector<std::pair<std::string, int>> tuned;
    std::vector<double> fldigiHz;
    logbook::CheckCallResult check;
    bool radioConnected = true, fldigiActive = false;
    int focused = 0;
    double frequencyKHz = 14070.0;
    int modeClass = 3;
    cluster::EntrySpot entry{"DL1ABC", "Hans", "PSK31", "599", "JN45"};
    // Tests that act inside a handler set these.
    std::function<void(const std::string&)> onPickUp;
    std::function<logbook::CheckCallResult(const std::string&, const std::string&,
                                           const std::string&)>
        onCheck;
};

}  // namespace clustertest
