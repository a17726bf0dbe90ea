// The receive pane's menu, its code-page choice, clearing and saving the pane.
#include <string>

#include "app/main_form.h"
#include "app/main_shell.h"
#include "app/settings.h"
#include "app/tarvo.h"
#include "platform/atomic_file.h"
#include "terminal/code_pages.h"
#include "terminal/receive_text.h"
#include "terminal/received_words.h"
#include "ui/controls.h"

namespace terminal {

void Receiver::RXPopupMenuPopup() {
    TerminalState& t = app_.Terminal;
    TfrmMain& f = *app_.frmMain;
    t.SelectedWord = MenuSelection(f.RxPanel.SelText());
    SetWords(t.SelectedWord);
    const std::string& upper = t.WordUpper;
    const bool s = !t.SelectedWord.empty();
    const bool d = HasDigit(upper);
    const bool l = HasLetter(upper);
    const bool r = IsReportWord(upper);
    const std::string head = Utf8Sub(t.WordLower, 0, 4);
    const bool u = head == "www." || head == "http";
    const bool g = IsLocatorShape(upper);

    f.mnuCopyToCall->Enabled = s && d && l;
    f.mnuCopyToName->Enabled = s && !d;
    f.mnuCopyToRST->Enabled = s && r;
    f.mnuCopyToExch->Enabled = s;
    f.mnuCopyToQTH->Enabled = s && !d;
    f.mnuAddToQTH->Enabled = s;
    f.mnuCopyToGrid->Enabled = s && g;
    f.mnuAddToNotes->Enabled = s;
    f.mnuOpenURL->Enabled = s && u;
    f.mnuCopyToClipboard->Enabled = s;
}

void Receiver::mnuRxEnableClick() {
    ui::MenuItem& item = *app_.frmMain->mnuRxEnable;
    item.Checked = !item.Checked;
    app_.Terminal.RxHoldTicks = item.Checked ? 0 : kReceivingOff;
}

void Receiver::mnuCopyToCallClick() {
    TfrmMain& f = *app_.frmMain;
    const std::string call = app_.Terminal.WordUpper;
    app_.FillFreqAndMode();
    f.edCall.SetText(call);
    if (!app_.Settings.Contest_mode && app_.Settings.Real_Reports) {
        f.edRSTr.SetText("");
        f.edExchr.SetText("");
    }
    for (ui::Edit* e : {&f.edName, &f.edQTH, &f.edGrid, &f.edNotes}) e->SetText("");
    f.txLookup.Show();
    f.txLookup2.Show();
    CheckWorkedBeforeFromEntry(call);
}

void Receiver::mnuCopyToNameClick() {
    app_.frmMain->edName.SetText(NameValueOf(app_.Terminal.WordUpper, app_.Terminal.WordLower));
}

void Receiver::mnuCopyToRSTClick() {
    app_.Terminal.ReportValue = ReportValueOf(app_.Terminal.WordUpper);
    app_.frmMain->edRSTr.SetText(app_.Terminal.ReportValue);
}

void Receiver::mnuCopyToExchClick() { app_.frmMain->edExchr.SetText(app_.Terminal.WordUpper); }

void Receiver::mnuCopyToQTHClick() { app_.frmMain->edQTH.SetText(QthValueOf(app_.Terminal.SelectedWord)); }

void Receiver::mnuAddToQTHClick() {
    ui::Edit& qth = app_.frmMain->edQTH;
    qth.SetText(qth.Text() + " " + QthValueOf(app_.Terminal.SelectedWord));
}

void Receiver::mnuCopyToGridClick() {
    TfrmMain& f = *app_.frmMain;
    f.edGrid.SetText(GridValueOf(app_.Terminal.WordUpper, app_.Terminal.WordLower));
    if (f.edGrid.OnExit) f.edGrid.OnExit();  // distance and bearing
}

void Receiver::mnuAddToNotesClick() {
    ui::Edit& notes = app_.frmMain->edNotes;
    notes.SetText(TrimText(notes.Text() + " " + app_.Terminal.SelectedWord));
}

void Receiver::mnuOpenURLClick() {
    std::string url = app_.Terminal.WordLower;
    if (url.rfind("www.", 0) == 0) url = "http://" + url;
    if (url.rfind("http", 0) == 0) app_.shell().OpenUrl(url);
}

void Receiver::mnuSelectAllClick() { app_.frmMain->RxPanel.SelectAll(); }

void Receiver::mnuCopyToClipboardClick() { app_.UI.SetClipboardText(app_.Terminal.SelectedWord); }

void Receiver::mnuCharsetClick(int page) {
    if (page < 0 || page >= kCodePageCount) return;
    TfrmMain& f = *app_.frmMain;
    // Back to the bytes as received, then shown again in the new page.
    const std::string bytes = Utf8ToCodePage(f.RxPanel.Text(), app_.Terminal.RxCharset);
    app_.Terminal.RxCharset = page;
    app_.Settings.RX_Charset = page;
    for (auto& item : f.mnuCharset->Items()) item->Checked = item->Tag == page;
    app_.Config.ConfigSetInteger(app::kSettingsSection, "RX_Charset", page);
    f.RxPanel.SetText(CodePageToUtf8(bytes, page));
    f.RxPanel.SetSelStart(-1);
    f.RxPanel.ScrollToEnd();
}

std::string Receiver::SuggestedSaveName() const {
    const TfrmMain& f = *app_.frmMain;
    std::string name;
    for (const char c : f.edDate.Text())
        if (c != '-') name += c;
    for (const char c : f.edTime.Text())
        if (c != ':') name += c;
    name += "_" + f.edCall.Text() + ".txt";
    // A portable call (AB1CD/P) must not turn the name into a path.
    for (char& c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 32) c = '_';
    return name;
}

void Receiver::mnuSaveTextClick() {
    ui::FileDialog dlg;
    dlg.Title = "Save received text as";
    dlg.DefaultExt = ".txt";
    dlg.Filter = "Text file (*.txt)|*.txt";
    dlg.FileName = SuggestedSaveName();
    if (!app_.UI.SaveDialog(dlg) || dlg.FileName.empty()) return;
    std::string text;
    for (const std::string& line : app_.frmMain->RxPanel.Lines()) text.append(line).append("\n");
    const platform::WriteResult r = platform::WriteFileAtomically(dlg.FileName, text);
    if (!r.ok) app_.ErrorBox("Unable to save received text: " + r.error);
}

void Receiver::btnClearRxClick() {
    TfrmMain& f = *app_.frmMain;
    TerminalState& t = app_.Terminal;
    f.RxPanel.Clear();
    if (!f.mnuRxEnable->Checked) {
        f.mnuRxEnable->Checked = true;
        t.RxPending.clear();
        t.ParseWindow.clear();
        t.RxHoldTicks = 0;
    }
    if (app_.Settings.Use_Fldigi && app_.FldigiActive()) app_.FldigiClearRx();
}

}  // namespace terminal
