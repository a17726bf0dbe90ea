// The receive pane's menu, its code-page choice, clearing and saving the pane.
#include <string>

#include "config/settings.h"
#include "config/settings_table.h"
#include "platform/text.h"
#include "platform/atomic_file.h"
#include "platform/code_pages.h"
#include "terminal/receive_text.h"
#include "entry/received_words.h"
#include "ui/controls.h"

namespace terminal {

void Receiver::RXPopupMenuPopup() {
    TerminalState& t = term_;
    auto& f = view_;
    t.SelectedWord = logbook::MenuSelection(f.RxPanel.SelText());
    SetWords(t.SelectedWord);
    const std::string& upper = t.WordUpper;
    const bool s = !t.SelectedWord.empty();
    const bool d = logbook::HasDigit(upper);
    const bool l = logbook::HasLetter(upper);
    const bool r = logbook::IsReportWord(upper);
    const std::string head = logbook::Utf8Sub(t.WordLower, 0, 4);
    const bool u = head == "www." || head == "http";
    const bool g = logbook::IsLocatorShape(upper);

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
    ui::MenuItem& item = *view_.mnuRxEnable;
    item.Checked = !item.Checked;
    term_.RxHoldTicks = item.Checked ? 0 : kReceivingOff;
}

void Receiver::mnuCopyToCallClick() {
    auto& f = view_;
    const std::string call = term_.WordUpper;
    entry_.FillFreqAndMode();
    f.edCall.SetText(call);
    if (!settings_.Contest_mode && settings_.Real_Reports) {
        f.edRSTr.SetText("");
        f.edExchr.SetText("");
    }
    for (ui::Edit* e : {&f.edName, &f.edQTH, &f.edGrid, &f.edNotes}) e->SetText("");
    f.txLookup.Show();
    f.txLookup2.Show();
    CheckWorkedBeforeFromEntry(call);
}

void Receiver::mnuCopyToNameClick() {
    view_.edName.SetText(logbook::NameValueOf(term_.WordUpper, term_.WordLower));
}

void Receiver::mnuCopyToRSTClick() {
    term_.ReportValue = logbook::ReportValueOf(term_.WordUpper);
    view_.edRSTr.SetText(term_.ReportValue);
}

void Receiver::mnuCopyToExchClick() { view_.edExchr.SetText(term_.WordUpper); }

void Receiver::mnuCopyToQTHClick() { view_.edQTH.SetText(logbook::QthValueOf(term_.SelectedWord)); }

void Receiver::mnuAddToQTHClick() {
    ui::Edit& qth = view_.edQTH;
    qth.SetText(qth.Text() + " " + logbook::QthValueOf(term_.SelectedWord));
}

void Receiver::mnuCopyToGridClick() {
    auto& f = view_;
    f.edGrid.SetText(logbook::GridValueOf(term_.WordUpper, term_.WordLower));
    if (f.edGrid.OnExit) f.edGrid.OnExit();  // distance and bearing
}

void Receiver::mnuAddToNotesClick() {
    ui::Edit& notes = view_.edNotes;
    notes.SetText(
        platform::Trim(notes.Text() + " " + term_.SelectedWord, platform::Blank::Control));
}

void Receiver::mnuOpenURLClick() {
    std::string url = term_.WordLower;
    if (url.rfind("www.", 0) == 0) url = "http://" + url;
    if (url.rfind("http", 0) == 0) OnOpenUrl(url);
}

void Receiver::mnuSelectAllClick() { view_.RxPanel.SelectAll(); }

void Receiver::mnuCopyToClipboardClick() { ui_.SetClipboardText(term_.SelectedWord); }

void Receiver::mnuCharsetClick(int page) {
    if (page < 0 || page >= platform::kCodePageCount) return;
    auto& f = view_;
    // Back to the bytes as received, then shown again in the new page.
    const std::string bytes = platform::Utf8ToCodePage(f.RxPanel.Text(), term_.RxCharset);
    term_.RxCharset = page;
    settings_.RX_Charset = page;
    for (auto& item : f.mnuCharset->Items()) item->Checked = item->Tag == page;
    config::StoreSetting(config_, settings_, "RX_Charset");
    f.RxPanel.SetText(platform::CodePageToUtf8(bytes, page));
    f.RxPanel.SetSelStart(-1);
    f.RxPanel.ScrollToEnd();
}

std::string Receiver::SuggestedSaveName() const {
    const auto& f = view_;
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
    if (!ui_.SaveDialog(dlg) || dlg.FileName.empty()) return;
    std::string text;
    for (const std::string& line : view_.RxPanel.Lines()) text.append(line).append("\n");
    const platform::WriteResult r = platform::WriteFileAtomically(dlg.FileName, text);
    if (!r.ok) ui_.ErrorBox("Unable to save received text: " + r.error);
}

void Receiver::btnClearRxClick() {
    auto& f = view_;
    TerminalState& t = term_;
    f.RxPanel.Clear();
    if (!f.mnuRxEnable->Checked) {
        f.mnuRxEnable->Checked = true;
        t.RxPending.clear();
        t.ParseWindow.clear();
        t.RxHoldTicks = 0;
    }
    if (radio::Modem* x = modems_.ExternalReady(); x && settings_.Use_Fldigi)
        x->ReceivedTextCleared();
}

}  // namespace terminal
