/*
 * Runs the entry fields of a contact from its start to the saved log record. StartContact and
 * EndContact set the times and fill in what the radio or the external modem reports; SaveContact
 * reads the fields once, checks them, writes the record, clears the entry and then announces the
 * saved contact. QsoStartedAt and QsoEndedAt hold the times, with 0 for unset, and QsoInProgress
 * decides whether clearing needs a question. shown_date_ and shown_time_ remember what the code
 * itself wrote, so that text typed by the operator can be told apart and kept. The free functions
 * convert between day-based times, field text and log text.
 */
#include "entry/contact_entry.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>

#include <fmt/printf.h>

#include "config/settings_table.h"
#include "logbook/country_data.h"
#include "logbook/field_checks.h"
#include "logbook/geometry.h"
#include "logbook/logbook.h"

namespace logbook {

namespace {

constexpr double kUnixEpochDays = 25569.0;  // 1970-01-01 in days since 1899-12-30
constexpr int kStatusTicks = 15;

// Changes a to z and passes everything else through, so accented letters stay as typed.
char32_t UpperAscii(char32_t ch) { return ch >= 'a' && ch <= 'z' ? ch - 32 : ch; }
bool IsLowerAscii(char32_t ch) { return ch >= 'a' && ch <= 'z'; }

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // Years run from March to February here, so the leap day comes last. For 2000-03-01, era is 5
    // and yoe, doy and doe are 0, which gives 730485 - 719468 = 11017.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // m is unsigned, so adding -3 wraps around and still lands on m - 3: March gives 0, and
    // January with + 9 gives 10.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Whole seconds since 1970 of a date-time, rounded to the millisecond first
// so that a value computed from whole seconds never falls a second short.
std::time_t UnixSecondsOf(DateTime t) {
    const double ms = std::round((t - kUnixEpochDays) * 86400000.0);
    // Floor, not truncation, so that a time before 1970 falls into the second it belongs to
    // instead of the one after.
    return static_cast<std::time_t>(std::floor(ms / 1000.0));
}

std::tm UtcTm(DateTime t) {
    const std::time_t s = UnixSecondsOf(t);
    std::tm tm{};
    gmtime_r(&s, &tm);
    return tm;
}

std::string DateMessage() {
    return fmt::sprintf("Date format invalid. Use format YYYY%cMM%cDD", kDateSeparator,
                        kDateSeparator);
}
std::string TimeMessage() {
    return fmt::sprintf("Time format invalid. Use format HH%cMM", kTimeSeparator);
}
std::string FreqMessage() {
    return fmt::sprintf("Frequency format invalid. Use format 9%c999 (MHz)",
                        platform::kDecimalSeparator);
}

}  // namespace

const std::vector<std::string>& EntryModes() {
    static const std::vector<std::string> modes = {
        "SSB",    "CW",       "RTTY",   "BPSK31",  "BPSK63",  "FM",      "AM",       "USB",
        "LSB",    "AMTORFEC", "ASCII",  "ATV",     "BPSK",    "CHIP128", "CLO",      "CONTESTI",
        "DOMINO", "DOMINOF",  "FAX",    "FMHELL",  "FSK31",   "GTOR",    "HELL",     "HELL80",
        "HFSK",   "JT44",     "JT65",   "JT6M",    "MFSK4",   "MFSK8",   "MFSK11",   "MFSK16",
        "MFSK22", "MFSK31",   "MFSK32", "MFSK64",  "MTTY",    "MT63",    "OLIVIA",   "OPERA",
        "PAC",    "PAC2",     "PAC3",   "PAX",     "PAX2",    "PCW",     "PKT",      "PSK",
        "PSK31",  "PSK63",    "PSK63F", "PSK125",  "PSK250",  "PSKAM50", "PSKFEC31", "PSKHELL",
        "Q15",    "QPSK31",   "QPSK63", "QPSK125", "QPSK250", "ROS",     "RTTYM",    "SSTV",
        "THOR",   "THRB",     "THRBX",  "TOR",     "V4",      "VOI"};
    return modes;
}

// Day 0 is 1899-12-30, so Unix second 86400 becomes 25570.0. The time of day is the fraction.
DateTime DateTimeFromUnix(double unixSeconds) { return unixSeconds / 86400.0 + kUnixEpochDays; }

DateTime SystemUtcNow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return DateTimeFromUnix(static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9);
}

// The digits are taken from fixed places: year at 0, month at 5, day at 8. The date must have
// passed IsValidDate, because substr throws when its start lies past the end of the text.
DateTime EntryDateTime(std::string_view date, int minutes) {
    return MakeDateTime(static_cast<int>(TextToInt(date.substr(0, 4), 0)),
                        static_cast<int>(TextToInt(date.substr(5, 2), 0)),
                        static_cast<int>(TextToInt(date.substr(8, 2), 0)), minutes);
}

DateTime MakeDateTime(int year, int month, int day, int minutes) {
    const long long days =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Minutes become a fraction of the day: 720 adds 0.5.
    return static_cast<double>(days) + kUnixEpochDays + minutes / 1440.0;
}

std::string FormatEntryDate(DateTime t) {
    const std::tm tm = UtcTm(t);
    return fmt::sprintf("%04d%c%02d%c%02d", tm.tm_year + 1900, kDateSeparator, tm.tm_mon + 1,
                        kDateSeparator, tm.tm_mday);
}

std::string FormatEntryTime(DateTime t) {
    const std::tm tm = UtcTm(t);
    return fmt::sprintf("%02d%c%02d", tm.tm_hour, kTimeSeparator, tm.tm_min);
}

long long DurationSeconds(DateTime start, DateTime end) {
    // One end unset (a queue message with only an end time) would give decades.
    if (start == 0 || end == 0) return 0;
    // Rounding to milliseconds first matters because day fractions are inexact: a minute that
    // comes out as 59.9999999 s would otherwise be cut to 59. An end before the start gives a
    // negative number.
    const double ms = std::round((end - start) * 86400000.0);
    return static_cast<long long>(std::trunc(ms / 1000.0));
}

std::optional<std::string> NextSerial(std::string_view exchange) {
    // The lowest value stands for text that is no number. The highest is refused as well, since
    // adding 1 to it would overflow.
    constexpr long long kNotANumber = std::numeric_limits<long long>::min();
    const long long k = TextToInt(exchange, kNotANumber);
    if (k == kNotANumber || k == std::numeric_limits<long long>::max()) return std::nullopt;
    // The precision sets the least number of digits: "007" gives "008", and "999" gives "1000"
    // because a longer number is not cut.
    return fmt::sprintf(k < 1000 ? "%.3d" : "%.4d", k + 1);
}

std::string EntryFreqHz(std::string_view mhzText) {
    // From the number rather than from its digits, so that "14.07" is
    // 14070000 like "14.070" and not a tenth of it.
    const std::optional<double> mhz = platform::TextToFloat(mhzText);
    if (!mhz) return StripChar(platform::kDecimalSeparator, mhzText) + "000";
    // Rounded, because the product of a decimal fraction and 1e6 can fall just below the whole
    // number.
    return std::to_string(std::llround(*mhz * 1e6));
}

TLogItems EntryRecord(const EntryValues& v, const std::string& myCall, long long durationSeconds,
                      const std::string& qrb) {
    TLogItems r;
    r[field::OwnCall] = myCall;
    r[field::Call] = CleanField(v.Call);
    // Makes the 14-digit log stamp: 2024, 05, 01 and 12, 34 become "20240501123400". The time
    // field has no seconds, so these are 00.
    r[field::QsoDateTime] =
        StripChar(kDateSeparator, v.Date) + StripChar(kTimeSeparator, v.Time) + "00";
    r[field::Duration] = std::to_string(durationSeconds);
    r[field::Freq] = EntryFreqHz(v.Freq);
    r[field::RxFreq] = "0";
    r[field::Mode] = v.Mode;
    r[field::RstSent] = v.RstSent;
    r[field::RstRcvd] = v.RstRcvd;
    r[field::ExchSent] = CleanField(v.ExchSent);
    r[field::ExchRcvd] = CleanField(v.ExchRcvd);
    r[field::Name] = CleanField(v.Name);
    r[field::Qth] = CleanField(v.Qth);
    r[field::Notes] = CleanField(v.Notes);
    r[field::Grid] = CleanField(v.Grid);
    r[field::Custom] = qrb;
    return r;
}

ContactEntry::ContactEntry(ui::Application& ui, config::ConfigStore& config,
                           config::Settings& settings, const radio::LinkState& link,
                           const radio::RadioState& radio, ui::StatusLine& status, Logbook& log,
                           const LatLon& ownPosition, EntryView view)
    : ui_(ui), config_(config), settings_(settings), link_(link), radio_(radio), status_(status),
      log_(log), own_(ownPosition), view_(view) {}

void ContactEntry::SetUpControls() {
    auto& f = view_;
    f.cbMode.SetItems(EntryModes());
    f.cbMode.DropDownCount = 20;
}

void ContactEntry::ErrorBox(const std::string& text) {
    ui_.MessageDlg(text, ui_.Title, ui::MsgType::Error, ui::mbOK);
}

void ContactEntry::FocusLater(ui::Control& c) {
    // After the focus change that ran the exit handler has finished.
    ui::Control* target = &c;
    // The queued call holds a bare pointer, so the control must still exist when the queue gets to
    // it.
    ui_.QueueAsync([target] { target->SetFocus(); });
}

// Keeps the texts it writes. StampContestTime and CheckWorkedBefore compare the fields with them
// to see whether the operator changed the date or time.
void ContactEntry::ShowEntryTime(DateTime t) {
    auto& f = view_;
    shown_date_ = FormatEntryDate(t);
    shown_time_ = FormatEntryTime(t);
    f.edDate.SetText(shown_date_);
    f.edTime.SetText(shown_time_);
}

void ContactEntry::FillFreqAndMode() {
    // The modem hooks may be unset, and calling an empty std::function throws, so each is tested
    // before use.
    const bool fldigi = ExternalModemActive && ExternalModemActive();
    // With neither radio nor modem there is no source, and the fields keep what the operator
    // typed.
    if (!link_.Connected && !fldigi) return;
    auto& f = view_;
    long double khz = radio_.FrequencyKHz;
    if (fldigi && link_.Connected) {
        const int carrier = ExternalModemCarrier ? ExternalModemCarrier() : 0;
        // The carrier is in Hz and the radio frequency in kHz: 14070 kHz with a carrier of 1000
        // gives 14071, shown as "14.071".
        if (carrier > 0) khz += carrier / 1000.0L;
    } else if (fldigi) {
        // Without a radio link the modem's own frequency is used, but a value of 0 or less leaves
        // the last radio frequency in place.
        const double logKHz = ExternalModemLogKHz ? ExternalModemLogKHz() : 0;
        if (logKHz > 0) khz = logKHz;
    }
    f.edFreq.SetText(std::string(platform::TrimView(
        fmt::sprintf("%11.3f", static_cast<double>(khz / 1000)), platform::Blank::Control)));
    // The radio's mode fills in when no list item is chosen; a choice already made stays.
    if (f.cbMode.ItemIndex() < 0) f.cbMode.SetText(f.lbMode.Caption());
    ui_.Delay(20);
}

void ContactEntry::StartContact() {
    auto& f = view_;
    QsoStartedAt = UtcNow();
    // Start and end are equal until EndContact runs, so a contact saved without it gets a duration
    // of 0.
    QsoEndedAt = QsoStartedAt;
    ShowEntryTime(QsoStartedAt);
    FillFreqAndMode();
    // A sent report already there is kept, and the received one is then left alone as well.
    if (f.edRSTs.Text().empty()) {
        const bool voice = radio_.ModeClass == radio::ModeClass::Voice;
        if (!settings_.Contest_mode && settings_.Real_Reports) {
            // The strength digit of a report: the meter reading, at most 9.
            const int s = std::clamp(radio_.MeterBars, 0, 9);
            // With a meter reading of 7 this gives "57" in voice and "579" otherwise. The received
            // report stays untouched here, while the branch below fills in both.
            f.edRSTs.SetText("5" + std::to_string(s) + (voice ? "" : "9"));
        } else {
            f.edRSTs.SetText(voice ? "59" : "599");
            f.edRSTr.SetText(voice ? "59" : "599");
        }
    }
    QsoInProgress = true;
    OnContactStarted();
}

void ContactEntry::EndContact() {
    QsoEndedAt = UtcNow();
    // Ending a contact that was not started gives it the end as its start, so the duration is 0
    // and the date and time fields are filled.
    if (QsoStartedAt == 0) {
        QsoStartedAt = QsoEndedAt;
        ShowEntryTime(QsoStartedAt);
    }
    FillFreqAndMode();
    // Set here too, so that a contact that was ended but not saved is not cleared without the
    // question in NewContact.
    QsoInProgress = true;
    status_.Show("QSO ended at " + FormatEntryTime(QsoEndedAt), kStatusTicks);
}

void ContactEntry::NewContact() {
    auto& f = view_;
    // Saving does not raise this question, because WriteContact resets QsoInProgress before
    // SaveContact comes here.
    if (QsoInProgress && !f.edCall.Text().empty()) {
        if (ui_.MessageDlg("Abandon contact with " + f.edCall.Text() + "?", ui_.Title,
                           ui::MsgType::Confirmation, ui::mbYesNo) != ui::ModalResult::Yes)
            return;
    }
    for (ui::Edit* e : {&f.edDate, &f.edTime, &f.edFreq, &f.edCall}) e->SetText("");
    // With real reports each contact needs its own, so both are emptied. Otherwise, and in contest
    // mode, the usual reports stay for the next contact.
    if (!settings_.Contest_mode && settings_.Real_Reports) {
        f.edRSTs.SetText("");
        f.edRSTr.SetText("");
    }
    // The sent exchange is not in this list: it carries over to the next contact, and SaveContact
    // counts it up from the value still in the field.
    for (ui::Edit* e : {&f.edExchr, &f.edName, &f.edQTH, &f.edGrid, &f.edNotes}) e->SetText("");
    f.txLookup.SetVisible(false);
    f.txLookup2.SetVisible(false);
    QsoStartedAt = 0;
    QsoEndedAt = 0;
    QsoInProgress = false;
    OnContactCleared();
    f.cbTXLock.SetChecked(false);
    status_.Show("");
    // Forgetting the call lets CheckWorkedBefore look the same one up again for the next contact.
    LastCheckedCall.clear();
    if (settings_.Contest_mode) f.edCall.SetFocus();
}

// Gives the message for the first field that fails, in the order date, time, call, frequency, sent
// and received report, or nothing when all pass. The reports are judged by the mode.
std::optional<std::string> EntryError(const EntryValues& v) {
    if (!IsValidDate(v.Date)) return DateMessage();
    if (!IsValidTime(v.Time)) return TimeMessage();
    if (!IsValidCall(v.Call)) return "Callsign invalid";
    if (!platform::IsValidFreq(v.Freq, 5)) return FreqMessage();
    if (!IsValidReport(v.RstSent, v.Mode)) return "RSTS invalid";
    if (!IsValidReport(v.RstRcvd, v.Mode)) return "RSTR invalid";
    return std::nullopt;
}

// Takes one copy of all the fields, so that the check and the record written work on the same
// values even if the controls change later.
EntryValues ContactEntry::ReadEntry() const {
    const EntryView& f = view_;
    EntryValues v;
    v.Date = f.edDate.Text();
    v.Time = f.edTime.Text();
    v.Freq = f.edFreq.Text();
    v.Mode = f.cbMode.Text();
    v.Call = f.edCall.Text();
    v.RstSent = f.edRSTs.Text();
    v.ExchSent = f.edExchs.Text();
    v.RstRcvd = f.edRSTr.Text();
    v.ExchRcvd = f.edExchr.Text();
    v.Name = f.edName.Text();
    v.Qth = f.edQTH.Text();
    v.Grid = f.edGrid.Text();
    v.Notes = f.edNotes.Text();
    return v;
}

void ContactEntry::SaveContact() {
    // A failed write shows a message box, whose loop runs window events; a
    // second save meanwhile would add the same contact twice.
    if (SavingRecord) return;
    // Must come before ReadEntry, or the record would carry the old or empty date and time.
    if (settings_.Contest_mode) StampContestTime();
    const EntryValues v = ReadEntry();
    // A failed check leaves the entry as it is for correction. SavingRecord is not yet set, so the
    // next save is not held back.
    if (const std::optional<std::string> error = EntryError(v)) return ErrorBox(*error);
    SavingRecord = true;
    const std::optional<SavedContact> saved = WriteContact(v);
    SavingRecord = false;
    if (!saved) return;

    // The entry is cleared before anything lets window events run (the
    // eQSL question): keys typed after Enter belong to the next contact.
    NewContact();
    // Runs after NewContact, which keeps the sent exchange: "041" becomes "042". An exchange that
    // is no number stays the same.
    if (settings_.Contest_mode && settings_.Increment_exchange) {
        if (auto next = NextSerial(view_.edExchs.Text())) view_.edExchs.SetText(*next);
    }
    // The fields are empty by now, so listeners get the contact from the saved copy.
    OnContactSaved(*saved);
}

void ContactEntry::StampContestTime() {
    // A contest contact is logged at the moment it is saved, as contest
    // loggers do, so no start left from an abandoned contact can stay.
    // Only a date or time the operator (or another program) wrote is kept.
    auto& f = view_;
    // Each field must be empty or still hold what the code wrote. One changed field is enough to
    // keep both: a typed time with the shown date is left alone.
    const bool ownTime = (f.edDate.Text().empty() || f.edDate.Text() == shown_date_) &&
                         (f.edTime.Text().empty() || f.edTime.Text() == shown_time_);
    if (!ownTime) return;
    const DateTime now = UtcNow();
    QsoStartedAt = now;
    QsoEndedAt = now;
    ShowEntryTime(now);
}

std::optional<SavedContact> ContactEntry::WriteContact(const EntryValues& v) {
    // No window events run between reading the entry and clearing it: a key
    // typed meanwhile would land in a contact that is already read.
    const int n = static_cast<int>(log_.RecordCount()) + 1;
    // Shown before the write, so the number is one more than the records already there.
    status_.Show(fmt::sprintf("Adding record %d.", n));

    const TLogItems record =
        EntryRecord(v, settings_.My_Call, DurationSeconds(QsoStartedAt, QsoEndedAt),
                    QrbOfLocator(v.Grid, own_));
    // The message has been shown and the record is not in the log; the
    // entry keeps it for another Save.
    std::optional<SavedContact> saved = AppendRecord(record, QsoStartedAt);
    if (!saved) return std::nullopt;
    status_.Show("QSO saved to log.", kStatusTicks);
    QsoInProgress = false;
    // Replaces the frequency AppendRecord formatted from Hz with the text as the operator entered
    // it, less its surrounding blanks.
    saved->FreqMHz = std::string(platform::TrimView(v.Freq, platform::Blank::Control));
    return saved;
}

std::optional<SavedContact> ContactEntry::AppendRecord(const TLogItems& record,
                                                       DateTime startedAt) {
    // The grid is not touched until the write has succeeded, so a failed one leaves the display as
    // it was.
    if (!log_.AddRecord(JoinLogItems(record)).ok) return std::nullopt;
    // The new row shows the record through the log's row source, as after
    // a reload: the grid keeps no copy of it.
    ui::StringGrid& grid = log_.Grid();
    // The count now includes the new record. Row 0 is the header, so record n sits in row n and
    // the grid has n + 1 rows.
    const int n = static_cast<int>(log_.RecordCount());
    grid.SetRowCount(n + 1);
    grid.RefreshRow(n);
    // The top visible row is row count - 4 counted under the header: the
    // three newest contacts, the saved one last, are in view.
    if (grid.RowCount() > 4) grid.SetTopRow(grid.RowCount() - 3);
    SavedContact saved;
    saved.Call = record[field::Call];
    saved.FreqMHz = FormatLogFreq(record[field::Freq], FreqUnit::MHz);
    saved.FreqHz = record[field::Freq];
    saved.Mode = record[field::Mode];
    saved.RstSent = record[field::RstSent];
    saved.QsoStartedAt = startedAt;
    return saved;
}

// Adds a finished record that does not come from the entry fields. The entry and any contact in
// progress stay as they are, but OnContactSaved runs just as after a normal save.
bool ContactEntry::AddContact(const TLogItems& record, DateTime startedAt) {
    const std::optional<SavedContact> saved = AppendRecord(record, startedAt);
    if (!saved) return false;
    OnContactSaved(*saved);
    return true;
}

void ContactEntry::UpdateSaveButton() {
    auto& f = view_;
    // In contest mode the save itself gives the date and time.
    const bool haveTime =
        settings_.Contest_mode || (!f.edDate.Text().empty() && !f.edTime.Text().empty());
    // Tests whether the fields are filled, not whether they are valid; EntryError decides that
    // when the contact is saved.
    bool ready = haveTime && !f.edFreq.Text().empty() && !f.cbMode.Text().empty() &&
                 !f.edCall.Text().empty() && !f.edRSTs.Text().empty() && !f.edRSTr.Text().empty();
    if (settings_.Contest_mode) ready = ready && !f.edExchr.Text().empty();
    f.btnLogSave.SetEnabled(ready);
}

CheckSettings CheckSettingsOf(const config::Settings& s) {
    CheckSettings cs;
    cs.Contest_mode = s.Contest_mode;
    cs.Duplicate_check = s.Duplicate_check;
    cs.ContestStart = s.ContestStart;
    cs.Alert_0 = s.Alert_0;
    cs.Alert_1 = s.Alert_1;
    cs.Alert_2 = s.Alert_2;
    cs.Alert_3 = s.Alert_3;
    return cs;
}

void ContactEntry::CheckWorkedBefore(const std::string& call, const std::string& band,
                                     const std::string& mode) {
    // Leaving the call field again with the same call does nothing, so the message below does not
    // come up each time.
    if (call == LastCheckedCall) return;
    LastCheckedCall = call;
    const config::Settings& s = settings_;
    const CheckCallResult r = log_.CheckCall(call, band, mode, own_, CheckSettingsOf(s));
    status_.Show(std::string(platform::TrimView(
                     r.CountryText + "  " +
                         std::string(platform::TrimView(r.AlertText, platform::Blank::Control)) +
                         "  " + r.WorkedText,
                     platform::Blank::Control)),
                 kStatusTicks);
    auto& f = view_;
    // A text here means the call was worked before, and the earlier contact's details are filled
    // in. The message comes after that, so the operator sees them behind it.
    if (!r.WorkedText.empty()) {
        f.edName.SetText(r.PrevName);
        f.edQTH.SetText(r.PrevQth);
        f.edGrid.SetText(r.PrevGrid);
        ui_.Delay(100);
        ui_.MessageDlg("QSO before!", ui_.Title, ui::MsgType::Information, ui::mbOK);
        if (s.Contest_mode) {
            // The duplicate is abandoned: its start and the earlier
            // contact's name, QTH and locator are no one else's.
            f.edCall.SetText("");
            const std::pair<ui::Edit*, const std::string*> filled[] = {
                {&f.edName, &r.PrevName}, {&f.edQTH, &r.PrevQth}, {&f.edGrid, &r.PrevGrid}};
            // A field is emptied if it still holds the value filled in above; anything typed over
            // it stays.
            for (const auto& [edit, value] : filled)
                if (edit->Text() == *value) edit->SetText("");
            // A date or time the operator changed is kept, in which case both fields stay.
            if (f.edDate.Text() == shown_date_ && f.edTime.Text() == shown_time_) {
                f.edDate.SetText("");
                f.edTime.SetText("");
            }
            // Back to unset, so that EndContact does not count a duration from the abandoned
            // start.
            QsoStartedAt = 0;
            QsoEndedAt = 0;
            QsoInProgress = false;
            FocusLater(f.edCall);
        }
    } else if (s.Contest_mode) {
        // A new call in a contest needs the received exchange next, so the cursor goes there.
        FocusLater(f.edExchr);
    }
}

// Changes the typed character itself, so calls go into the field in capitals.
void ContactEntry::edCallKeyPress(char32_t& ch) {
    ch = UpperAscii(ch);
    auto& f = view_;
    // The field does not hold the current key yet, so the lookup texts appear with the fourth
    // character.
    if (platform::Utf8Length(f.edCall.Text()) >= 3) {
        f.txLookup.SetVisible(true);
        f.txLookup2.SetVisible(true);
    }
}

void ContactEntry::edExchKeyPress(char32_t& ch) { ch = UpperAscii(ch); }

void ContactEntry::edNameKeyPress(char32_t& ch) {
    // An empty field means this is the first letter; later ones keep their case.
    if (IsLowerAscii(ch) && view_.edName.Text().empty()) ch = UpperAscii(ch);
}

void ContactEntry::edQTHKeyPress(char32_t& ch) {
    if (IsLowerAscii(ch) && view_.edQTH.Text().empty()) ch = UpperAscii(ch);
}

void ContactEntry::edGridKeyPress(char32_t& ch) {
    // Raises the first two letters of a locator and leaves the rest: "jo62qm" becomes "JO62qm".
    if (IsLowerAscii(ch) && platform::Utf8Length(view_.edGrid.Text()) < 2) ch = UpperAscii(ch);
}

void ContactEntry::edDateExit() {
    auto& f = view_;
    const std::string& t = f.edDate.Text();
    // An empty date may be left, since the operator may not have started the contact yet; a wrong
    // one brings the focus back.
    if (t.empty() || IsValidDate(t)) return;
    ErrorBox(DateMessage());
    FocusLater(f.edDate);
}

void ContactEntry::edTimeExit() {
    auto& f = view_;
    const std::string t = f.edTime.Text();
    if (t.empty()) return;
    if (!IsValidTime(t)) {
        ErrorBox(TimeMessage());
        FocusLater(f.edTime);
        return;
    }
    const std::string& d = f.edDate.Text();
    // Without a valid date the typed time cannot be placed, and the start stays as it was.
    if (!IsValidDate(d)) return;
    const int minutes =
        static_cast<int>(TextToInt(t.substr(0, 2), 0) * 60 + TextToInt(t.substr(3, 2), 0));
    // A typed time becomes the start of the contact: hour 14 and minute 35 make 875 minutes into
    // the day. The end moves with it, so an earlier end cannot leave a wrong duration.
    QsoStartedAt = EntryDateTime(d, minutes);
    QsoEndedAt = QsoStartedAt;
}

void ContactEntry::edFreqExit() {
    auto& f = view_;
    const std::string t = f.edFreq.Text();
    if (t.empty()) return;
    if (const std::optional<double> v = platform::TextToFloat(t)) {
        // Writes the frequency with three decimals, so "14.07" becomes "14.070".
        f.edFreq.SetText(fmt::sprintf("%5.3f", *v));
        return;
    }
    ErrorBox(FreqMessage());
    FocusLater(f.edFreq);
}

void ContactEntry::edGridExit() {
    const std::string& g = view_.edGrid.Text();
    // The distance and bearing are shown for a full six-character locator. Shorter or invalid text
    // passes without a message, since the locator is optional.
    if (g.size() != 6 || !IsValidLocator(g)) return;
    const PathResult path = GreatCircle(false, own_, LocatorToLatLon(g));
    status_.Show(QrbQtfText(path.DistanceKm, path.BearingDeg), kStatusTicks);
}

void ContactEntry::edCallExit() {
    auto& f = view_;
    const std::string call = f.edCall.Text();
    if (call.empty()) return;
    if (!IsValidCall(call)) {
        ui_.WarningBox("Invalid call");
        return;
    }
    // Comes before the frequency and mode are read, so the check below uses the band and mode the
    // radio is on now.
    FillFreqAndMode();
    ui_.Delay(10);
    f.txLookup.SetVisible(true);
    f.txLookup2.SetVisible(true);
    const std::string freq = f.edFreq.Text();
    const std::string mode = f.cbMode.Text();
    // Without both there is no band or mode to look up, and the check is left out.
    if (!freq.empty() && !mode.empty())
        CheckWorkedBefore(call, BandOfFreq(EntryFreqHz(freq)), mode);
}

void ContactEntry::ModeClassChanged(radio::ModeClass to) {
    // A report keeps its first two digits; outside voice it gets a tone digit.
    for (ui::Edit* e : {&view_.edRSTs, &view_.edRSTr}) {
        if (e->Text().empty()) continue;
        // Going to voice, "599" becomes "59"; leaving it, "57" becomes "579". An empty report
        // stays empty.
        std::string rep = e->Text().substr(0, 2);
        if (to != radio::ModeClass::Voice) rep += "9";
        e->SetText(rep);
    }
}

void ContactEntry::ModeShown(const std::string& name) {
    view_.cbMode.SetItemIndex(view_.cbMode.IndexOf(name));
}

void ContactEntry::SignalReport(int bars) {
    ui::Edit& sent = view_.edRSTs;
    // The length test also makes sure that rep[1], the strength digit changed below, exists.
    if (settings_.Contest_mode || !settings_.Real_Reports || sent.Text().size() < 2) return;
    // The strength digit only ever grows during a contact.
    const char strength = static_cast<char>(std::min('0' + bars, static_cast<int>('9')));
    std::string rep = sent.Text();
    // The digits compare as characters. With "57", a reading of 9 or 12 gives "59", while a
    // reading of 5 changes nothing.
    if (strength > rep[1]) {
        rep[1] = strength;
        sent.SetText(rep);
    }
}

void ContactEntry::RestoreContestExchange() {
    if (settings_.Contest_mode) view_.edExchs.SetText(settings_.Contest_exchange);
}

void ContactEntry::StoreContestExchange() {
    if (!settings_.Contest_mode) return;
    // The settings in memory are changed first, because StoreSetting is given the setting's name
    // and the settings object, not the new value.
    settings_.Contest_exchange = view_.edExchs.Text();
    config::StoreSetting(config_, settings_, "Contest_exchange");
}

void ContactEntry::EntryKeyDown(unsigned& key, unsigned shift) {
    // Enter together with a shift key is left to other handlers.
    if (key != ui::VK_RETURN || shift != 0) return;
    key = 0;
    // The entry as it is now, not as the main timer last saw it: Enter
    // typed right after the call saves.
    UpdateSaveButton();
    view_.btnLogSave.Click();
}

}  // namespace logbook
