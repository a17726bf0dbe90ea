// The contact being logged in the main window's "Logging" group: its fields
// and their key and exit rules, the start, end, new and save operations,
// contest serials and the worked-before check's window side.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "log/log_record.h"

class Tarvo;
namespace ui { class Control; }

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

// The record line of a contact saved from the entry. qrb is the distance
// text (empty when the locator gives none).
TLogItems EntryRecord(const EntryValues& v, const std::string& myCall, long long durationSeconds,
                      const std::string& qrb);
// The frequency field of a record from the entry's MHz text: Hz digits.
std::string EntryFreqHz(std::string_view mhzText);

// What the eQSL upload gets of a contact that was just saved.
struct SavedContact {
    std::string Call;      // cleaned
    std::string FreqMHz;   // the entry's text, trimmed
    std::string FreqHz;    // as in the record
    std::string Mode;
    std::string RstSent;
    DateTime QsoStartedAt = 0;
};

class ContactEntry {
public:
    explicit ContactEntry(Tarvo& app);

    // Fills the mode list and wires nothing; the window forwards its events.
    void SetUpControls();

    void StartContact();
    void EndContact();
    void NewContact();
    void SaveContact();
    void FillFreqAndMode();
    // Enables Save when every field it needs holds text.
    void UpdateSaveButton();
    void CheckWorkedBefore(const std::string& call, const std::string& band, const std::string& mode);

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
    void ErrorBox(const std::string& text);
    void FocusLater(ui::Control& c);
    Tarvo& app_;
};

}  // namespace logbook
