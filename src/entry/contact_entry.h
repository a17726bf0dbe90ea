// The contact being logged in the main window's "Logging" group: its fields
// and their key and exit rules, the start, end, new and save operations,
// contest serials and the worked-before check's window side.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_store.h"
#include "config/settings.h"
#include "entry/entry_view.h"
#include "logbook/alerts.h"
#include "logbook/geometry.h"
#include "logbook/log_record.h"
#include "radio/radio_state.h"
#include "ui/application.h"
#include "ui/event.h"
#include "ui/status_line.h"

namespace logbook {

// The mode list of the entry, in its order.
const std::vector<std::string>& EntryModes();

// Date-times as days since 1899-12-30 with the time as the fraction; 0 is
// "not set".
using DateTime = double;
DateTime DateTimeFromUnix(double unixSeconds);
DateTime SystemUtcNow();
// The UTC clock days of a date "yyyy-mm-dd" (checked by the caller) and a
// time of day in minutes.
DateTime MakeDateTime(int year, int month, int day, int minutes);
// The same from an entry date "yyyy-mm-dd" that passed IsValidDate.
DateTime EntryDateTime(std::string_view date, int minutes);
std::string FormatEntryDate(DateTime t);  // yyyy-mm-dd
std::string FormatEntryTime(DateTime t);  // hh:nn
// Whole seconds from start to end, the fraction dropped.
long long DurationSeconds(DateTime start, DateTime end);

// The next serial number after a sent exchange: "001" gives "002", "0999"
// gives "1000"; nothing for a text that is not an integer.
std::optional<std::string> NextSerial(std::string_view exchange);

// The entry as SaveContact reads it.
struct EntryValues {
    std::string Date, Time, Freq, Mode, Call, RstSent, ExchSent, RstRcvd, ExchRcvd;
    std::string Name, Qth, Grid, Notes;
};

// What is wrong with an entry that Save must refuse (the message for the
// operator), checked in the order the fields are read; nothing when it may
// be saved.
std::optional<std::string> EntryError(const EntryValues& v);

// The record line of a contact saved from the entry. qrb is the distance
// text (empty when the locator gives none).
TLogItems EntryRecord(const EntryValues& v, const std::string& myCall, long long durationSeconds,
                      const std::string& qrb);
// The frequency field of a record from the entry's MHz text: Hz digits.
std::string EntryFreqHz(std::string_view mhzText);

// What the worked-before and dupe checks take from the settings.
CheckSettings CheckSettingsOf(const config::Settings& s);

// What the eQSL upload gets of a contact that was just saved.
struct SavedContact {
    std::string Call;     // cleaned
    std::string FreqMHz;  // the entry's text, trimmed
    std::string FreqHz;   // as in the record
    std::string Mode;
    std::string RstSent;
    DateTime QsoStartedAt = 0;
};

class Logbook;

class ContactEntry {
public:
    // ownPosition: the station's latitude and longitude (west positive), set
    // once the country data is loaded.
    ContactEntry(ui::Application& ui, config::ConfigStore& config, config::Settings& settings,
                 const radio::LinkState& link, const radio::RadioState& radio,
                 ui::StatusLine& status, Logbook& log, const LatLon& ownPosition, EntryView view);

    // With another modem in use (fldigi) the frequency includes its audio
    // carrier (Hz, 0 or less when unknown). Unset: no other modem.
    std::function<bool()> ExternalModemActive;
    std::function<int()> ExternalModemCarrier;
    // Without the radio: the other modem's own log frequency in kHz (dial
    // plus carrier), 0 or less when unknown; then its dial frequency is taken.
    std::function<double()> ExternalModemLogKHz;

    // A contact started (Log start); the entry was cleared (New, or after a
    // save); a contact was saved to the log.
    ui::Event<> OnContactStarted;
    ui::Event<> OnContactCleared;
    ui::Event<const SavedContact&> OnContactSaved;

    // Answers to radio events: the mode class changes (the report fields
    // follow it), the mode shown changes (the entry's mode follows), a
    // meter reading (the sent report's strength follows it with real reports).
    void ModeClassChanged(radio::ModeClass to);
    void ModeShown(const std::string& name);
    void SignalReport(int bars);
    // The contest exchange sent is kept across connects.
    void RestoreContestExchange();
    void StoreContestExchange();

    // Fills the mode list and wires nothing; the window forwards its events.
    void SetUpControls();

    void StartContact();
    void EndContact();
    void NewContact();
    // Reads the entry, checks it, then writes it to the log and the grid.
    void SaveContact();
    void FillFreqAndMode();
    // Adds a finished contact that another program logged, the way Save adds
    // the entry's: the crash-safe append with its country cache entry, the
    // grid scrolled to it, then OnContactSaved (the eQSL decision). The entry
    // itself is left as it is. False when the log could not be written (the
    // message has been shown).
    bool AddContact(const TLogItems& record, DateTime startedAt);
    // Enables Save when every field it needs holds text.
    void UpdateSaveButton();
    void CheckWorkedBefore(const std::string& call, const std::string& band,
                           const std::string& mode);

    // Field events.
    void edCallKeyPress(char32_t& ch);
    void edExchKeyPress(char32_t& ch);
    void edNameKeyPress(char32_t& ch);  // name and QTH
    void edQTHKeyPress(char32_t& ch);
    void edGridKeyPress(char32_t& ch);
    void edDateExit();
    void edTimeExit();
    void edFreqExit();
    void edGridExit();
    void edCallExit();
    // Enter in an entry field saves, as the window's default button.
    void EntryKeyDown(unsigned& key, unsigned shift);

    DateTime QsoStartedAt = 0;
    DateTime QsoEndedAt = 0;
    bool QsoInProgress = false;
    bool SavingRecord = false;
    std::string LastCheckedCall;

    // The UTC clock; tests set their own.
    std::function<DateTime()> UtcNow = SystemUtcNow;

private:
    void ShowEntryTime(DateTime t);
    void StampContestTime();
    EntryValues ReadEntry() const;
    // Adds the checked entry to the grid and the log; nothing when the log
    // could not be written (its message has been shown).
    std::optional<SavedContact> WriteContact(const EntryValues& v);
    // The part of a save every contact shares: the record into the log and
    // the grid; nothing when the log could not be written.
    std::optional<SavedContact> AppendRecord(const TLogItems& record, DateTime startedAt);
    void ErrorBox(const std::string& text);
    void FocusLater(ui::Control& c);
    ui::Application& ui_;
    config::ConfigStore& config_;
    config::Settings& settings_;
    const radio::LinkState& link_;
    const radio::RadioState& radio_;
    ui::StatusLine& status_;
    Logbook& log_;
    const LatLon& own_;
    EntryView view_;
    // The date and time the program last showed in the entry: a different
    // text was written by someone else.
    std::string shown_date_, shown_time_;
};

}  // namespace logbook
