// What the cluster needs of the rest of the program, as a few small
// interfaces that the code wiring the program implements: the log's answers
// about a call, the radio and fldigi for tuning, the contact entry, and the
// store that keeps the window's own values. Everything else it reads from
// the settings struct.
#pragma once

#include <string>

#include "logbook/alerts.h"
#include "logbook/country_data.h"
#include "logbook/geometry.h"

namespace config {
struct Settings;
}
namespace platform {
class JobRunner;
}
namespace ui {
class Form;
}

namespace cluster {

// The connection values a login uses.
struct Login {
    std::string Host, Port, User, Password;
};

// The login of the moment: the connection values of the settings, the login
// name defaulting to the operator's call in lower case.
Login LoginOf(const config::Settings& settings);

// The contact being entered in the main window, for "Send a spot".
struct EntrySpot {
    std::string Call, Name, Mode, ReportSent, Grid;
};

// The log and the country data, for the worked-before marks and distances.
class SpotLog {
public:
    virtual ~SpotLog() = default;
    virtual logbook::CheckCallResult CheckCall(const std::string& call, const std::string& band,
                                               const std::string& mode) = 0;
    // Null while no country data is loaded.
    virtual const logbook::CountryData* Countries() const = 0;
    virtual logbook::LatLon OwnPosition() const = 0;
};

// The radio: tuning to a spot, and its frequency and mode for a spot sent.
class SpotRadio {
public:
    virtual ~SpotRadio() = default;
    virtual bool Connected() const = 0;
    virtual void TuneRadio(const std::string& mhz, int mode) = 0;
    virtual double FrequencyKHz() const = 0;
    virtual int ModeClass() const = 0;  // 3: a data mode
};

// Fldigi, tuned to a spot when no radio is connected.
class SpotFldigi {
public:
    virtual ~SpotFldigi() = default;
    virtual bool FldigiActive() const = 0;
    virtual void FldigiSetFrequency(double hz) = 0;
    virtual void SetFldigiMode(const std::string& mode) = 0;
};

// The main window's contact entry.
class SpotEntry {
public:
    virtual ~SpotEntry() = default;
    virtual EntrySpot Current() const = 0;
    // Puts a call, report or locator into the entry's fields.
    virtual void PickUpWord(const std::string& word) = 0;
    virtual void FocusMainWindow() = 0;
};

// Where the window keeps its filter boxes, distance and place between runs.
class WindowStore {
public:
    virtual ~WindowStore() = default;
    virtual bool GetBoolean(const std::string& key, bool def) const = 0;
    virtual void SetBoolean(const std::string& key, bool value) = 0;
    virtual int GetInteger(const std::string& key, int def) const = 0;
    virtual void SetInteger(const std::string& key, int value) = 0;
    virtual void RestoreWindowPos(ui::Form& form, const std::string& key) const = 0;
    virtual void SaveWindowPos(const ui::Form& form, const std::string& key) = 0;
};

// Everything a cluster window is given; the referenced objects outlive it.
struct ClusterSeams {
    const config::Settings& Settings;
    platform::JobRunner& Jobs;
    SpotLog& Log;
    SpotRadio& Radio;
    SpotFldigi& Fldigi;
    SpotEntry& Entry;
    WindowStore& Store;
};

}  // namespace cluster
