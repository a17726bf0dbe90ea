/*
 * Edits one log record in a dialog. Fill turns the record into text fields, puts them in the
 * controls and keeps them as shown_; Fields reads the controls back, so a caller can compare the
 * result with Shown. Leaving a box with a bad date, time, frequency, report or IOTA reference only
 * warns and doesn't hold the user there. Nothing is written to the log here: OK, Delete and Cancel
 * just end the dialog with a modal result.
 */
#include "logwin/editrec_form.h"

#include <fmt/format.h>

#include "entry/contact_entry.h"
#include "logbook/field_checks.h"
#include "logbook/geometry.h"
#include "platform/text.h"
#include "ui/application.h"

namespace logbook {

namespace {

// Characters outside a to z pass unchanged, so an accented letter keeps its case; 'a' (97) becomes
// 'A' (65).
char32_t UpperAscii(char32_t ch) { return ch >= 'a' && ch <= 'z' ? ch - 32 : ch; }
bool IsLowerAscii(char32_t ch) { return ch >= 'a' && ch <= 'z'; }

// Counts characters rather than bytes: UTF-8 continuation bytes have the top bits 10 and are
// skipped, so a two-byte letter adds 1.
std::size_t Utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

TfrmEditRec::TfrmEditRec(ui::Application& app) : ui::Form(app, "frmEditRec", "Edit Log Record") {
    BorderStyle = ui::BorderStyle::Dialog;
    cbMode.SetItems(EntryModes());
    cbMode.DropDownCount = 20;
    btnOK.ModalRes = ui::ModalResult::Ok;
    btnDelete.ModalRes = ui::ModalResult::Abort;
    btnCancel.ModalRes = ui::ModalResult::Cancel;
    ui::Font bold = pnInfo.GetFont();
    bold.Bold = true;
    pnInfo.SetFont(bold);
    pnInfo.BevelOuter = ui::Panel::Bevel::Lowered;
    PlaceControls();
    WireEvents();
}

void TfrmEditRec::PlaceControls() {
    SetBounds(0, 0, 520, 416);
    struct Field {
        ui::Label* label;
        ui::Control* edit;
        int left, top, width;
    };
    // Rows are 46 pixels apart: a label of 16, a box of 23 right below it and a gap of 7. The
    // first starts at 8, so the second is at 54.
    const Field fields[] = {
        {&lbDate, &edDate, 8, 8, 96},
        {&lbTime, &edTime, 112, 8, 88},
        {&lbTimeEnded, &edTimeEnded, 208, 8, 88},
        {&lbFreq, &edFreq, 304, 8, 96},
        {&lbMode, &cbMode, 408, 8, 104},
        {&lbCall, &edCall, 8, 54, 112},
        {&lbRSTs, &edRSTs, 148, 54, 56},
        {&lbRSTr, &edRSTr, 212, 54, 56},
        {&lbExchs, &edExchs, 276, 54, 116},
        {&lbExchr, &edExchr, 400, 54, 112},
        {&lbName, &edName, 8, 100, 160},
        {&lbQTH, &edQTH, 176, 100, 224},
        {&lbGrid, &edGrid, 408, 100, 104},
        {&lbNotes, &edNotes, 8, 146, 392},
        {&lbIOTA, &edIOTA, 408, 146, 104},
        {&lbQSLMgr, &edQSLMgr, 8, 192, 160},
        {&lbCustom, &edCustom, 176, 192, 336},
        {&lbDomain, &edDomain, 8, 238, 248},
        {&lbCounty, &edCounty, 264, 238, 248},
    };
    for (const Field& f : fields) {
        f.label->SetBounds(f.left, f.top, f.width, 16);
        f.edit->SetBounds(f.left, f.top + 16, f.width, 23);
    }
    txLookup.SetBounds(122, 68, 18, 12);
    txLookup2.SetBounds(122, 82, 18, 12);
    cbQSLSent.SetBounds(8, 284, 116, 20);
    cbQSLRcvd.SetBounds(128, 284, 132, 20);
    cbeQSLSent.SetBounds(264, 284, 116, 20);
    cbeQSLRcvd.SetBounds(384, 284, 132, 20);
    cbLoTWSent.SetBounds(8, 308, 116, 20);
    cbLoTWRcvd.SetBounds(128, 308, 132, 20);
    pnInfo.SetBounds(8, 336, 504, 24);
    btnSendeQSL.SetBounds(8, 376, 96, 28);
    txSending.SetBounds(112, 382, 124, 16);
    btnDelete.SetBounds(244, 376, 84, 28);
    btnOK.SetBounds(336, 376, 84, 28);
    btnCancel.SetBounds(428, 376, 84, 28);
}

void TfrmEditRec::WireEvents() {
    OnShow = [this] { FormShow(); };
    OnHide = [this] { FormClose(); };
    edDate.OnExit = [this] { edDateExit(); };
    edTime.OnExit = [this] { edTimeExit(edTime); };
    edTimeEnded.OnExit = [this] { edTimeExit(edTimeEnded); };
    edFreq.OnExit = [this] { edFreqExit(); };
    edRSTs.OnExit = [this] { edRSTsExit(); };
    edIOTA.OnExit = [this] { edIOTAExit(); };
    edGrid.OnExit = [this] { edGridExit(); };
    cbeQSLSent.OnClick = [this] { cbeQSLSentChange(); };
    txLookup.OnClick = [this] { txLookupClick(1); };
    txLookup2.OnClick = [this] { txLookupClick(2); };
    edCall.OnKeyPress = [this](char32_t& ch) { edCallKeyPress(ch); };
    edName.OnKeyPress = [this](char32_t& ch) { edNameKeyPress(edName, ch); };
    edQTH.OnKeyPress = [this](char32_t& ch) { edNameKeyPress(edQTH, ch); };
    edGrid.OnKeyPress = [this](char32_t& ch) { edGridKeyPress(ch); };
    btnSendeQSL.OnClick = [this] { btnSendeQSLClick(); };
}

// Asks for the settings anew on each call, so a handler sees those of the moment. Without a
// Settings service it gives default values instead of calling an empty function.
LogWindowSettings TfrmEditRec::CurrentSettings() const {
    return Settings ? Settings() : LogWindowSettings{};
}

void TfrmEditRec::Warn(const std::string& text) {
    App().MessageDlg(text, App().Title, ui::MsgType::Error, ui::mbOK);
}

void TfrmEditRec::Fill(const TLogItems& record, const std::string& info) {
    shown_ = EditorFieldsOf(record);
    const EditorFields& f = shown_;
    edDate.SetText(f.Date);
    edTime.SetText(f.Time);
    edTimeEnded.SetText(f.TimeEnded);
    edFreq.SetText(f.Freq);
    cbMode.SetItemIndex(cbMode.IndexOf(f.Mode));
    // Remembers the mode as the box holds it, since the record's mode may be missing from the
    // list. f refers to shown_, so this must come after the look-up above has used f.Mode.
    shown_.Mode = cbMode.Text();
    edCall.SetText(f.Call);
    edRSTs.SetText(f.RSTs);
    edRSTr.SetText(f.RSTr);
    edExchs.SetText(f.Exchs);
    edExchr.SetText(f.Exchr);
    edName.SetText(f.Name);
    edQTH.SetText(f.QTH);
    edGrid.SetText(f.Grid);
    edNotes.SetText(f.Notes);
    edIOTA.SetText(f.IOTA);
    edQSLMgr.SetText(f.QSLMgr);
    edCustom.SetText(f.Custom);
    edDomain.SetText(f.Domain);
    edCounty.SetText(f.County);
    cbQSLSent.SetChecked(f.QSLSent);
    cbQSLRcvd.SetChecked(f.QSLRcvd);
    cbeQSLSent.SetChecked(f.eQSLSent);
    cbeQSLRcvd.SetChecked(f.eQSLRcvd);
    cbLoTWSent.SetChecked(f.LoTWSent);
    cbLoTWRcvd.SetChecked(f.LoTWRcvd);
    if (f.eQSLSent) btnSendeQSL.SetEnabled(false);
    pnInfo.SetCaption(info);
}

EditorFields TfrmEditRec::Fields() const {
    EditorFields f;
    f.Date = edDate.Text();
    f.Time = edTime.Text();
    f.TimeEnded = edTimeEnded.Text();
    f.Freq = edFreq.Text();
    // Without a selected item the mode is empty, whatever text the box reports.
    f.Mode = cbMode.ItemIndex() >= 0 ? cbMode.Text() : std::string();
    f.Call = edCall.Text();
    f.RSTs = edRSTs.Text();
    f.RSTr = edRSTr.Text();
    f.Exchs = edExchs.Text();
    f.Exchr = edExchr.Text();
    f.Name = edName.Text();
    f.QTH = edQTH.Text();
    f.Grid = edGrid.Text();
    f.Notes = edNotes.Text();
    f.IOTA = edIOTA.Text();
    f.QSLMgr = edQSLMgr.Text();
    f.Custom = edCustom.Text();
    f.Domain = edDomain.Text();
    f.County = edCounty.Text();
    f.QSLSent = cbQSLSent.Checked();
    f.QSLRcvd = cbQSLRcvd.Checked();
    f.eQSLSent = cbeQSLSent.Checked();
    f.eQSLRcvd = cbeQSLRcvd.Checked();
    f.LoTWSent = cbLoTWSent.Checked();
    f.LoTWRcvd = cbLoTWRcvd.Checked();
    return f;
}

// Fill has to run before this, because the send button is set from the eQSL box. Fill itself can
// only switch that button off; it is switched on again here for the next record.
void TfrmEditRec::FormShow() {
    if (RestorePos) RestorePos(*this);
    const LogWindowSettings s = CurrentSettings();
    txLookup.SetHint(s.LookupHint1);
    txLookup2.SetHint(s.LookupHint2);
    txSending.SetCaption("");
    cbeQSLSentChange();
}

void TfrmEditRec::FormClose() {
    if (SavePos) SavePos(*this);
}

void TfrmEditRec::edDateExit() {
    if (!IsValidDate(edDate.Text())) Warn("Date format invalid");
}

void TfrmEditRec::edTimeExit(ui::Edit& field) {
    if (!IsValidTime(field.Text())) Warn("Time format invalid");
}

void TfrmEditRec::edFreqExit() {
    if (!platform::IsValidFreq(edFreq.Text(), 5)) Warn("Frequency format invalid");
}

// The check depends on the mode selected when the report box is left; a later change of mode
// doesn't repeat it.
void TfrmEditRec::edRSTsExit() {
    if (!IsValidReport(edRSTs.Text(), cbMode.Text())) Warn("Report invalid");
}

void TfrmEditRec::edIOTAExit() {
    const std::string& t = edIOTA.Text();
    if (!t.empty() && !IsValidIota(t)) Warn("IOTA format invalid (should be XX-nnn)");
}

// An invalid locator is passed over without a warning and leaves the custom box alone. A usable
// one overwrites that box with the distance from the own position.
void TfrmEditRec::edGridExit() {
    const std::string& g = edGrid.Text();
    if (!IsValidLocator(g)) return;
    const LatLon pos = LocatorToLatLon(g);
    if (pos.Latitude == 0 || pos.Longitude == 0) return;
    edCustom.SetText(QrbText(GreatCircle(false, CurrentSettings().Own, pos).DistanceKm));
}

// Sending needs an eQSL call in the settings and an unticked box, so clearing the tick by hand
// lets the contact be sent again.
void TfrmEditRec::cbeQSLSentChange() {
    btnSendeQSL.SetEnabled(!CurrentSettings().eQSL_Call.empty() && !cbeQSLSent.Checked());
}

void TfrmEditRec::btnSendeQSLClick() {
    if (OnSendEqsl) OnSendEqsl();
    if (!SendEqsl) return;
    // Switched off before messages are processed, so a second click can't start another upload.
    // Processing them lets the caption appear before the upload begins.
    btnSendeQSL.SetEnabled(false);
    txSending.SetCaption("Sending...");
    App().ProcessMessages();

    // The start as the editor shows it: yyyy-mm-dd and hh:nn, seconds 0.
    const std::string& d = edDate.Text();
    const std::string& t = edTime.Text();
    // Gives -1 when the text ends at or before pos, as substr would throw for a pos past the end.
    // The range checks below turn -1 down, so short text ends in the error message.
    const auto part = [](const std::string& s, std::size_t pos, std::size_t len) {
        return pos < s.size() ? TextToInt(std::string_view(s).substr(pos, len), -1) : -1;
    };
    const long long year = part(d, 0, 4), month = part(d, 5, 2), day = part(d, 8, 2);
    const long long hour = part(t, 0, 2), minute = part(t, 3, 2);
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month has to be tested before it indexes kDays. February has 29 days in the table and
    // loses one outside leap years: 1900 gives 28, 2000 gives 29.
    const bool dateOk = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
                        day <= kDays[month - 1] - (month == 2 && !leap);
    if (!dateOk || hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        App().MessageDlg("Data format error", "Error", ui::MsgType::Warning, ui::mbOK);
        btnSendeQSL.SetEnabled(true);
        txSending.SetCaption("");
        return;
    }
    EqslContact c;
    c.Call = edCall.Text();
    c.Date = fmt::format("{:04}{:02}{:02}", year, month, day);
    c.Time = fmt::format("{:02}{:02}00", hour, minute);
    // Dropping the separator and adding three zeros takes megahertz with three decimals to hertz:
    // 14.025 gives 14025000.
    c.FreqHz = StripChar(platform::kDecimalSeparator, edFreq.Text()) + "000";
    c.Mode = cbMode.Text();
    c.RstSent = edRSTs.Text();
    // The callback holds this, so the form has to outlive the upload. A failed upload turns the
    // button on again for another try.
    SendEqsl(c, [this](bool sent) {
        // The record is written when the editor closes with OK.
        if (sent) cbeQSLSent.SetChecked(true);
        btnSendeQSL.SetEnabled(!sent);
        txSending.SetCaption(sent ? "Sent" : "");
    });
}

void TfrmEditRec::txLookupClick(int link) {
    const LogWindowSettings s = CurrentSettings();
    const std::string& base = link == 2 ? s.LookupURL2 : s.LookupURL1;
    if (OpenUrl) OpenUrl(base + edCall.Text());
}

void TfrmEditRec::edCallKeyPress(char32_t& ch) { ch = UpperAscii(ch); }

// Capitalises just the first letter, recognised by the box still being empty; later letters stay
// as typed.
void TfrmEditRec::edNameKeyPress(ui::Edit& field, char32_t& ch) {
    if (IsLowerAscii(ch) && field.Text().empty()) ch = UpperAscii(ch);
}

// Letters among the first two characters become capitals and later ones stay as typed: jo31ab ends
// up as JO31ab.
void TfrmEditRec::edGridKeyPress(char32_t& ch) {
    if (IsLowerAscii(ch) && Utf8Length(edGrid.Text()) < 2) ch = UpperAscii(ch);
}

}  // namespace logbook
