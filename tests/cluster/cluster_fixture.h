// The cluster window's surroundings for the tests: a headless application, a
// settings map, and records of what the window asked the rest of the program
// to do (tune, pick up a word, check a call).
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "cluster/cluster_hooks.h"
#include "logbook/country_data.h"
#include "platform/atomic_file.h"
#include "ui/headless.h"

namespace clustertest {

class ClusterFixture : public ::testing::Test {
protected:
    ClusterFixture() {
        std::string countryText;
        platform::ReadFile(TARVO_SOURCE_DIR "/tests/fixtures/country/wf1b.dat", countryText);
        countries = logbook::CountryData("", countryText);
    }

    cluster::ClusterHooks Hooks() {
        cluster::ClusterHooks h;
        h.GetBoolean = [this](const std::string& k, bool def) {
            auto it = bools.find(k);
            return it == bools.end() ? def : it->second;
        };
        h.SetBoolean = [this](const std::string& k, bool v) { bools[k] = v; };
        h.GetInteger = [this](const std::string& k, int def) {
            auto it = ints.find(k);
            return it == ints.end() ? def : it->second;
        };
        h.SetInteger = [this](const std::string& k, int v) { ints[k] = v; };
        h.RestoreWindowPos = [this](ui::Form&, const std::string& k) { restored.push_back(k); };
        h.SaveWindowPos = [this](const ui::Form&, const std::string& k) { saved.push_back(k); };
        h.CheckCall = [this](const std::string& call, const std::string& band,
                             const std::string& mode) {
            checks.emplace_back(call, band, mode);
            logbook::CheckCallResult r = check;
            if (r.CountryText.empty()) r.CountryText = call + ": country line";
            return r;
        };
        h.Countries = [this] { return &countries; };
        h.OwnPosition = [] { return logbook::LatLon{51.0, -10.0}; };  // Germany
        h.ContestMode = [this] { return contestMode; };
        h.RadioModel = [] { return 1; };
        h.CwRev = [this] { return cwRev; };
        h.RadioConnected = [this] { return radioConnected; };
        h.TuneRadio = [this](const std::string& mhz, int mode) { tuned.emplace_back(mhz, mode); };
        h.FldigiActive = [this] { return fldigiActive; };
        h.FldigiSetFrequency = [this](double hz) { fldigiHz.push_back(hz); };
        h.SetFldigiMode = [this](const std::string& m) { fldigiModes.push_back(m); };
        h.FocusMainWindow = [this] { ++focused; };
        h.PickUpWord = [this](const std::string& w) { picked.push_back(w); };
        h.FrequencyKHz = [this] { return frequencyKHz; };
        h.ModeClass = [this] { return modeClass; };
        h.MyLocator = [] { return std::string("JO62"); };
        h.Entry = [this] { return entry; };
        return h;
    }

    ui::HeadlessApplication app;
    logbook::CountryData countries;
    std::map<std::string, bool> bools;
    std::map<std::string, int> ints;
    std::vector<std::string> restored, saved, picked, fldigiModes;
    std::vector<std::tuple<std::string, std::string, std::string>> checks;
    std::vector<std::pair<std::string, int>> tuned;
    std::vector<double> fldigiHz;
    logbook::CheckCallResult check;
    bool contestMode = false, cwRev = false, radioConnected = true, fldigiActive = false;
    int focused = 0;
    double frequencyKHz = 14070.0;
    int modeClass = 3;
    cluster::EntrySpot entry{"DL1ABC", "Hans", "PSK31", "599", "JN45"};
};

}  // namespace clustertest
