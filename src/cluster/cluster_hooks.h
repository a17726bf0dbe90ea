// What the cluster windows need of the rest of the program, given as
// functions by the code that wires the program together.
#pragma once

#include <functional>
#include <string>

#include "cluster/spot_line.h"
#include "logbook/alerts.h"
#include "logbook/country_data.h"
#include "logbook/geometry.h"
#include "ui/types.h"

namespace ui {
class Form;
}

namespace cluster {

// The connection values the window logs in with.
struct Login {
    std::string Host, Port, User, Password;
};

// The contact being entered in the main window, for "Send a spot".
struct EntrySpot {
    std::string Call, Name, Mode, ReportSent, Grid;
};

struct ClusterHooks {
    // The configuration store's Settings section.
    std::function<bool(const std::string& key, bool def)> GetBoolean;
    std::function<void(const std::string& key, bool value)> SetBoolean;
    std::function<int(const std::string& key, int def)> GetInteger;
    std::function<void(const std::string& key, int value)> SetInteger;
    std::function<void(ui::Form& form, const std::string& key)> RestoreWindowPos;
    std::function<void(const ui::Form& form, const std::string& key)> SaveWindowPos;

    // The logbook and the country data.
    std::function<logbook::CheckCallResult(const std::string& call, const std::string& band,
                                           const std::string& mode)>
        CheckCall;
    std::function<const logbook::CountryData*()> Countries;  // null while none is loaded
    std::function<logbook::LatLon()> OwnPosition;
    std::function<bool()> ContestMode;
    std::function<int()> RadioModel;
    std::function<bool()> CwRev;

    // Tuning to a spot and taking its call.
    std::function<bool()> RadioConnected;
    std::function<void(const std::string& mhz, int mode)> TuneRadio;
    std::function<bool()> FldigiActive;
    std::function<void(double hz)> FldigiSetFrequency;
    std::function<void(const std::string& mode)> SetFldigiMode;
    std::function<void()> FocusMainWindow;
    std::function<void(const std::string& word)> PickUpWord;

    // Sending a spot.
    std::function<double()> FrequencyKHz;
    std::function<int()> ModeClass;  // 3: a data mode
    std::function<std::string()> MyLocator;
    std::function<EntrySpot()> Entry;

    // Each spot with a valid DX call, as it arrives, with its band and mode.
    std::function<void(const Spot& spot, const FrequencyClass& fc)> OnSpot;
};

}  // namespace cluster
