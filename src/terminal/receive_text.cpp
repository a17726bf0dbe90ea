#include "terminal/receive_text.h"
#include "platform/text.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "logbook/country_data.h"
#include "logbook/field_checks.h"
#include "platform/code_pages.h"
#include "entry/received_words.h"
#include "ui/controls.h"

namespace terminal {

namespace {

// A space beyond this many bytes of a line starts the next line.
constexpr std::size_t kWrapBytes = 60;

void RemoveLastCharacter(std::string& line) {
    while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80)
        line.pop_back();
    if (!line.empty()) line.pop_back();
}

// Screen position of a point given in a control's coordinates: the form's
// place plus the offsets of the control and its parents.
void ToScreen(const ui::Control& control, int& x, int& y) {
    for (const ui::Control* c = &control; c; c = c->Parent()) {
        x += c->Left();
        y += c->Top();
    }
}

}  // namespace

void AppendReceivedText(ui::Memo& box, std::string_view bytes, int codePage,
                        bool& lastWasLineBreak) {
    if (bytes.empty()) return;
    const bool hadLine = box.LineCount() > 0;
    if (!hadLine) lastWasLineBreak = false;
    const std::string original = hadLine ? box.Lines().back() : std::string();
    std::string current = original;
    std::vector<std::string> finished;  // lines completed by this chunk, oldest first
    auto nextLine = [&] {
        finished.push_back(std::move(current));
        current.clear();
    };
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 13 || b == 10) {
            if (!lastWasLineBreak) {
                nextLine();
                lastWasLineBreak = true;
            }
            continue;
        }
        lastWasLineBreak = false;
        if (b == 8) {
            RemoveLastCharacter(current);
        } else if (b == 32) {
            if (current.size() <= kWrapBytes) current += ' ';
            else nextLine();
        } else if (b >= 0x80) {
            const std::string_view ch = platform::CodePageByteToUtf8(b, codePage);
            if (ch.empty()) continue;
            if (current.size() + ch.size() > kRxMaxLineBytes) nextLine();
            current += ch;
        } else if (b > 32) {
            if (current.size() >= kRxMaxLineBytes) nextLine();
            current += c;
        }
    }

    // Only the last line and the new ones reach the box, so a peer redraws
    // just those.
    const int last = box.LineCount() - 1;
    auto storeFirst = [&](const std::string& text) {
        if (!hadLine) box.AddLine(text);
        else if (text != original) box.SetLine(last, text);
    };
    if (finished.empty()) {
        storeFirst(current);
    } else {
        storeFirst(finished.front());
        for (std::size_t i = 1; i < finished.size(); ++i) box.AddLine(finished[i]);
        box.AddLine(current);
    }
    box.SetSelStart(-1);
    box.ScrollToEnd();
}

void Receiver::AppendReceivedText(ui::Memo& box, std::string_view bytes) {
    terminal::AppendReceivedText(box, bytes, term_.RxCharset, term_.LastWasLineBreak);
}

void Receiver::TakeModemText() {
    radio::Modem* x = modems_.ExternalReady();
    if (!x) return;
    const radio::ModeClass mc = radio_.ModeClass;
    if (mc == radio::ModeClass::CW || mc == radio::ModeClass::Data)
        term_.RxPending += x->TakeReceivedText();
}

void Receiver::RadioText(const std::string& text) {
    std::string t = text;
    if (radio_.ModeClass == radio::ModeClass::CW && !view_.cbRxUpperCase.Checked())
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    term_.RxPending += t;
}

void Receiver::Reset() {
    TerminalState& t = term_;
    t.TxQueue.clear();
    t.SendState = kIdle;
    t.LastKeyWasBackspace = false;
    t.RxPending.clear();
    t.ParseWindow.clear();
    t.RxHoldTicks = 0;
    if (view_.mnuRxEnable) view_.mnuRxEnable->Checked = true;
}

void Receiver::ReleaseReceiveText() {
    TerminalState& t = term_;
    if (t.RxPending.size() > kRxPendingMaxBytes)
        t.RxPending.erase(0, t.RxPending.size() - kRxPendingMaxBytes);
    if (t.RxHoldTicks > 0) {
        --t.RxHoldTicks;
        return;
    }
    if (t.RxPending.empty()) return;
    // Taken out first: the parser may wait (and so run a tick) while text
    // keeps arriving; that text waits for the next step.
    const std::string bytes = std::exchange(t.RxPending, std::string());
    AppendReceivedText(view_.RxPanel, bytes);
    LimitPaneLines();
    if ((settings_.Auto_Parse || settings_.Auto_Spot) && !radio_.Transmitting) AutoParse(bytes);
}

void Receiver::LimitPaneLines() {
    ui::Memo& pane = view_.RxPanel;
    if (pane.LineCount() <= kRxPaneLines + kRxPaneTrimLines) return;
    const auto& lines = pane.Lines();
    pane.SetLines(std::vector<std::string>(lines.end() - kRxPaneLines, lines.end()));
    pane.SetSelStart(-1);
    pane.ScrollToEnd();
}

void Receiver::AutoParse(std::string_view bytes) {
    TerminalState& t = term_;
    logbook::AppendToParseWindow(t.ParseWindow, bytes, t.RxCharset);
    auto& f = view_;
    const bool fill = settings_.Auto_Parse;
    const std::string& w = t.ParseWindow;
    std::string v;
    if (entry_.QsoInProgress) {
        if (!fill) return;
        if (!t.ReportTaken && logbook::ParseKeyword("RST", "RSQ", "", "", w, v, true) &&
            logbook::IsValidReport(v, f.cbMode.Text())) {
            f.edRSTr.SetText(v);
            t.ReportTaken = true;
        }
        if (f.edName.Text().empty() && logbook::ParseKeyword("NAME", "", "IS", "", w, v, true))
            f.edName.SetText(logbook::CapitaliseWords(v));
        if (f.edQTH.Text().empty() && logbook::ParseKeyword("QTH", "", "IS", "NR", w, v, false))
            f.edQTH.SetText(logbook::CapitaliseWords(v));
        auto gridFrom = [&](const char* key, const char* alt) {
            if (f.edGrid.Text().empty() && logbook::ParseKeyword(key, alt, "", "", w, v, true) &&
                logbook::IsValidLocator(v))
                f.edGrid.SetText(v.substr(0, 4) + logbook::Utf8Lower(v.substr(4, 2)));
        };
        gridFrom("LOC", "LOCATOR");
        gridFrom("GRID", "QRA");
        return;
    }
    if (logbook::ParseKeyword("CQ", "DE", "DE", "DX", w, v, true) && logbook::IsValidCall(v) &&
        f.edCall.Text().empty() && fill) {
        PickUpWord(v);
        if (StopMacroRepeat && StopMacroRepeat()) status_.Show("Countdown aborted", 15);
    }
}

void Receiver::SetWords(const std::string& word) {
    term_.WordUpper = logbook::Utf8Upper(word);
    term_.WordLower = logbook::Utf8Lower(word);
}

void Receiver::PickUpWord(const std::string& word) {
    if (platform::Utf8Length(word) < 2) return;
    TerminalState& t = term_;
    auto& f = view_;
    SetWords(word);
    const std::string upper = t.WordUpper, lower = t.WordLower;
    if (logbook::IsReportWord(upper)) {
        t.ReportValue = logbook::ReportValueOf(upper);
        if (f.edRSTr.Text().empty()) f.edRSTr.SetText(t.ReportValue);
        else if (f.edExchr.Enabled()) f.edExchr.SetText(t.ReportValue);
    } else if (logbook::HasDigit(upper) && logbook::HasLetter(upper)) {
        if (logbook::IsLocatorShape(upper)) {
            f.edGrid.SetText(logbook::GridValueOf(upper, lower));
            if (f.edGrid.OnExit) f.edGrid.OnExit();  // distance and bearing
        } else if (!entry_.QsoInProgress) {
            TakeCall();
        }
    } else if (!f.edName.Text().empty()) {
        f.edQTH.SetText(logbook::QthValueOf(word));
    } else {
        f.edName.SetText(logbook::NameValueOf(upper, lower));
    }
    if (FormState && FormState() > 0) f.TypeAhead.SetFocus();
}

void Receiver::TakeCall() {
    auto& f = view_;
    const std::string call = term_.WordUpper;
    entry_.FillFreqAndMode();
    f.edCall.SetText(call);
    if (!settings_.Contest_mode && settings_.Real_Reports) {
        f.edRSTs.SetText("");
        f.edRSTr.SetText("");
    }
    for (ui::Edit* e : {&f.edExchr, &f.edName, &f.edQTH, &f.edGrid, &f.edNotes}) e->SetText("");
    f.txLookup.Show();
    f.txLookup2.Show();
    ui_.Delay(50);
    CheckWorkedBeforeFromEntry(call);
    OnCallTaken(call);
}

void Receiver::CheckWorkedBeforeFromEntry(const std::string& call) {
    auto& f = view_;
    const std::string freq = f.edFreq.Text(), mode = f.cbMode.Text();
    if (freq.empty() || mode.empty()) return;
    std::string hz;
    for (const char c : freq)
        if (c != '.') hz += c;
    entry_.CheckWorkedBefore(call, logbook::BandOfFreq(hz + "000"), mode);
}

void Receiver::RxPanelMouseDown(ui::MouseButton, ui::ShiftState, int, int) {
    // Arriving text waits a while, so that it does not move under the pointer.
    if (term_.RxHoldTicks < 10) term_.RxHoldTicks = 10;
}

void Receiver::RxPanelDblClick() { term_.DoubleClickPending = true; }

void Receiver::RxPanelMouseUp(ui::MouseButton button, ui::ShiftState, int x, int y) {
    TerminalState& t = term_;
    auto& f = view_;
    if (t.DoubleClickPending) {
        const std::string text = f.RxPanel.Text();
        if (!text.empty()) {
            t.SelectedWord = logbook::WordAtCaret(text, f.RxPanel.SelStart());
            if (platform::Utf8Length(t.SelectedWord) >= 2) PickUpWord(t.SelectedWord);
        }
        t.DoubleClickPending = false;
        if (t.RxHoldTicks < 20) t.RxHoldTicks = 0;
    } else if (t.RxHoldTicks < 20) {
        t.RxHoldTicks =
            platform::Trim(f.RxPanel.SelText(), platform::Blank::Control).empty() ? 0 : 4;
    }
    if (button == ui::MouseButton::Middle) {
        ToScreen(f.RxPanel, x, y);
        f.RXPopupMenu.Popup(x, y);
    }
}

void Receiver::RxPanelKeyDown(ui::Key& key, ui::ShiftState shift) {
    if (shift != ui::ssCtrl) return;
    if (key == 'A') {
        mnuSelectAllClick();
        key = 0;
    } else if (key == 'C') {
        RXPopupMenuPopup();
        if (!term_.SelectedWord.empty()) mnuCopyToClipboardClick();
        key = 0;
    }
}

}  // namespace terminal
