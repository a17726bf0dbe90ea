// The online services: the eQSL upload after a save and the propagation
// and version fetch of the update timer, with the propagation window.
#include <cmath>
#include <ctime>

#include "app/main_form.h"
#include "app/tarvo.h"
#include "exchange/eqsl.h"
#include "exchange/log_store.h"
#include "entry/contact_entry.h"
#include "logbook/log_record.h"
#include "logbook/logbook.h"
#include "prop/prop_form.h"
#include "prop/propagation.h"

namespace {

// Sends a saved contact to eQSL, marks it in the log once sent, and shows what the propagation
// fetch brings in. A save leads through the OnContactSaved handler to the uploader, whose OnSent
// comes back to EQSLSent for the rewrite of the log. The fetch ends in PropagationDone, which
// updates the button, the propagation window if it is open, and the version notice. CreateOnline
// must run before WireOnline, which also needs the contact entry to exist.
constexpr const char* kSection = config::kSettingsSection;

// "yyyymmdd" and "hhnnss" of a date-time of the log (UTC days since 1899-12-30).
void Stamp(logbook::DateTime t, std::string& date, std::string& time) {
    // A value of 25570.25 leaves 1.25 days or 108000 seconds, giving "19700102" and "060000".
    // Rounding keeps an inexact day fraction from losing a second.
    const std::time_t unix = static_cast<std::time_t>(std::llround((t - 25569.0) * 86400.0));
    std::tm tm{};
    gmtime_r(&unix, &tm);
    char d[16], h[16];
    std::strftime(d, sizeof d, "%Y%m%d", &tm);
    std::strftime(h, sizeof h, "%H%M%S", &tm);
    date = d;
    time = h;
}

}  // namespace

exchange::EqslAccount Tarvo::EqslAccountNow() const {
    exchange::EqslAccount a;
    a.User = Settings.eQSL_Call;
    a.Password = Settings.eQSL_Password;
    a.ServiceUrl = Settings.eQSL_URL;
    // An address left empty in the settings means the default service, so the uploader is handed a
    // usable one either way.
    if (a.ServiceUrl.empty()) a.ServiceUrl = exchange::kDefaultEqslUrl;
    return a;
}

void Tarvo::CreateOnline() {
    Eqsl = std::make_unique<exchange::EqslUploader>(UI, Jobs);
    Prop = std::make_unique<prop::Propagation>(Jobs, frmMain->Update_Timer);
}

void Tarvo::WireOnline() {
    Entry->OnContactSaved.Subscribe([this](const logbook::SavedContact& c) {
        const int choice = Settings.Auto_eQSL;
        const auto ask = [this](const std::string& q) {
            return UI.MessageDlg(q, UI.Title, ui::MsgType::Confirmation, ui::mbYesNo) ==
                   ui::ModalResult::Yes;
        };
        if (!exchange::ShouldSendEQSL(choice, Settings.Contest_mode, c.Call, c.FreqMHz, c.Mode,
                                      Log->Lines(), ask))
            return;
        // Date and time stay empty here and are filled in by one of the two branches below.
        exchange::EqslContact contact{c.Call, "", "", c.FreqHz, c.Mode, c.RstSent};
        // The start as the record just saved holds it (the entry's date and time).
        const int i = exchange::LastRecordOfCall(Log->Lines(), c.Call);
        std::string stamp =
            i < 0 ? std::string()
                  : logbook::SplitLogLine(
                        Log->Lines()[static_cast<size_t>(i)])[logbook::field::QsoDateTime];
        // Twelve digits reach to the minute and are padded with zero seconds: "202403051930"
        // becomes date "20240305" and time "193000". Longer stamps are cut to 14. With no record
        // found, or a shorter stamp, the start time carried by the saved contact is used.
        if (stamp.size() >= 12) {
            stamp.resize(14, '0');
            contact.Date = stamp.substr(0, 8);
            contact.Time = stamp.substr(8, 6);
        } else {
            Stamp(c.QsoStartedAt, contact.Date, contact.Time);
        }
        Eqsl->Start(EqslAccountNow(), contact);
    });
    Eqsl->OnSent = [this](const exchange::EqslContact& c) { EQSLSent(c.Call); };

    prop::Propagation& p = *Prop;
    p.Request = [this] {
        return prop::PropRequest{Settings.Update_Host, Settings.My_Call, Settings.Radio};
    };
    // Only a transmission in a data mode puts the fetch off; sending in another mode does not.
    p.PutOff = [this] { return Radio.Transmitting && Radio.ModeClass == radio::ModeClass::Data; };
    p.OnDone = [this] { PropagationDone(); };
    frmMain->btnProp.OnClick = [this] { btnPropClick(); };
}

void Tarvo::EQSLSent(const std::string& call) {
    std::string date, time;
    Stamp(logbook::SystemUtcNow(), date, time);
    // The mark is made on a copy. RewriteLog reloads the logbook only after a successful write, so
    // a failed one leaves the lines in memory unmarked, as in the file.
    logbook::LogList lines = Log->Lines();
    if (!logbook::MarkEqslSent(lines, call, date)) return;
    const platform::WriteResult w = ExchangeLog->RewriteLog(lines);
    if (!w.ok) {
        Status->Show("eQSL sent, but the log could not be written: " + w.error, 15);
        return;
    }
    Status->Show("eQSL sent.", 15);
}

void Tarvo::PropagationDone() {
    const prop::PropFields& f = Prop->Fields();
    // Without a usable condition the whole result is ignored, the version notice included.
    if (f[prop::Condition].size() < 2) return;
    TfrmMain& m = *frmMain;
    const int picture = prop::ConditionPicture(f[prop::Condition]);
    // A negative number means no picture fits: the button keeps its old one, while the hint still
    // changes.
    if (picture >= 0) {
        m.btnProp.Tag = picture;
        m.btnProp.SetPicture(prop::SunPictureFile(ShippedFiles, picture));
    }
    m.btnProp.SetHint(prop::PropHint(f));
    // The window exists only while btnPropClick has it open.
    if (frmProp) frmProp->ShowPropagation();
    if (prop::IsNewerVersion(f[prop::Version], TARVO_VERSION))
        Status->Show(">> Tarvo version " + f[prop::Version] + " now available for download <<", 15);
}

void Tarvo::btnPropClick() {
    TfrmMain& m = *frmMain;
    frmProp = std::make_unique<prop::TfrmProp>(UI, m.Update_Timer, *Prop, ShippedFiles);
    frmProp->SetFont(m.GetFont());
    frmProp->cbEnableUpdates.SetChecked(m.Update_Timer.Enabled());
    const prop::PropRequest req = Prop->Request();
    frmProp->CanFetch = prop::CanFetch(req);
    frmProp->HostSet = !req.Host.empty();
    // Centred over the main window: at left 100 and width 1000, a form 400 wide starts at 400.
    frmProp->SetBounds(m.Left() + (m.Width() - frmProp->Width()) / 2,
                       m.Top() + (m.Height() - frmProp->Height()) / 2, frmProp->Width(),
                       frmProp->Height());
    frmProp->ShowModal();
    // Read after the modal window has closed, from the timer the form was given, so the setting
    // follows the timer's actual state.
    Settings.Update_Check = m.Update_Timer.Enabled();
    SaveConfigWhenIdle();
    frmProp.reset();
}
