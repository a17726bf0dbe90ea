// The call-book look-up: leaving the call field with a valid call asks the
// chosen service; its answer fills the entry's empty name, QTH and locator
// while the call field still holds the call that asked.
#include "app/main_form.h"
#include "app/tarvo.h"
#include "callbook/callbook.h"
#include "entry/contact_entry.h"
#include "logbook/field_checks.h"
#include "terminal/receive_text.h"

namespace {

callbook::CallbookSettings CallbookSettingsOf(const config::Settings& s) {
    callbook::CallbookSettings c;
    c.Which = callbook::ServiceOf(s.Lookup_Service);
    c.User = s.Lookup_User;
    c.Password = s.Lookup_Password;
    c.Url = s.Lookup_URL;
    return c;
}

}  // namespace

void Tarvo::CreateCallbook() { Callbook = std::make_unique<callbook::Callbook>(Jobs); }

void Tarvo::WireCallbook() {
    TfrmMain& f = *frmMain;
    callbook::Callbook& cb = *Callbook;
    cb.OnFound = [this](const std::string& call, const callbook::Station& s) {
        TfrmMain& m = *frmMain;
        // An answer for a call the field no longer holds is dropped.
        if (m.edCall.Text() != call) return;
        const callbook::EntryTexts now{m.edName.Text(), m.edQTH.Text(), m.edGrid.Text()};
        const callbook::EntryTexts fill = callbook::FillsFor(now, s);
        if (fill.Name != now.Name) m.edName.SetText(fill.Name);
        if (fill.Qth != now.Qth) m.edQTH.SetText(fill.Qth);
        if (fill.Locator != now.Locator) m.edGrid.SetText(fill.Locator);
        std::string text = call + ":";
        if (!s.Name.empty()) text += " " + s.Name + ",";
        if (!s.Country.empty()) text += " " + s.Country;
        if (text.back() == ',') text.pop_back();
        text += std::string(" (") +
                callbook::ServiceName(callbook::ServiceOf(Settings.Lookup_Service)) + ")";
        Status->Show(text, 15);
    };
    cb.OnQuiet = [this](const std::string& text) { Status->Show(text, 15); };
    cb.OnRefused = [this](const std::string& text) {
        Status->Show(text, 15);
        UI.MessageDlg(text, UI.Title, ui::MsgType::Warning, ui::mbOK);
    };

    const auto lookUp = [this](const std::string& call) {
        Callbook->Configure(CallbookSettingsOf(Settings));
        if (!Callbook->Enabled()) return;
        if (Settings.Contest_mode && !Settings.Lookup_In_Contest) return;
        if (call.empty() || !logbook::IsValidCall(call)) return;
        Callbook->Lookup(call);
    };
    auto exit = f.edCall.OnExit;
    f.edCall.OnExit = [this, exit, lookUp] {
        if (exit) exit();
        lookUp(frmMain->edCall.Text());
    };
    Receiver->OnCallTaken.Subscribe([lookUp](const std::string& call) { lookUp(call); });
    Entry->OnContactCleared.Subscribe([this] { Callbook->Drop(); });
}
