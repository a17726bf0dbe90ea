#include "terminal/transmit.h"

#include <cctype>
#include <glib.h>

#include "app/main_form.h"
#include "app/tarvo.h"
#include "radio/radio_link.h"
#include "terminal/code_pages.h"
#include "terminal/macro_expand.h"
#include "terminal/macros.h"

namespace terminal {

bool IsSendable(unsigned char b, int modeClass, int dataSubMode) {
    const bool digit = b >= '0' && b <= '9';
    const bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    switch (modeClass) {
        case kModeCW:
            return b == ' ' || digit || letter || std::string_view("(*+,-./=?_").find(static_cast<char>(b)) !=
                                                                      std::string_view::npos;
        case kModeVoice:
            return false;
        default:
            if (dataSubMode == 2)
                return b == ' ' || digit || letter ||
                       std::string_view("!\"#$&'()+,-./:=?").find(static_cast<char>(b)) != std::string_view::npos;
            return b >= 32 && b <= 253 && b != ';' && b != '<' && b != '>';
    }
}

std::string ProsignSubstitution(const std::string& text, std::vector<bool>* marks) {
    static const struct { char a, b, ch; } kProsigns[] = {
        {'A', 'R', '+'}, {'A', 'S', '%'}, {'B', 'T', '='}, {'K', 'N', '('}, {'S', 'K', '*'}, {'V', 'E', '!'}};
    auto up = [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); };
    // One pass: a replaced word can never form another, and the space after it
    // may begin the next one, so this is the same as replacing each prosign in turn.
    std::string s;
    std::vector<bool> m;
    s.reserve(text.size());
    m.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        s += text[i];
        m.push_back(false);
        if (text[i] != ' ' || i + 3 >= text.size() || text[i + 3] != ' ') continue;
        for (const auto& p : kProsigns) {
            if (up(text[i + 1]) != p.a || up(text[i + 2]) != p.b) continue;
            // The two letters become one character; the spaces on both sides stay.
            s += p.ch;
            m.push_back(true);
            i += 2;
            break;
        }
    }
    // Every "+ " becomes "+", in one pass over the text.
    std::string out;
    std::vector<bool> outMarks;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        outMarks.push_back(m[i]);
        if (s[i] == '+' && i + 1 < s.size() && s[i + 1] == ' ') ++i;
    }
    if (marks) *marks = std::move(outMarks);
    return out;
}

std::string CutNumbers(std::string text) {
    for (char& c : text) {
        if (c == '9') c = 'N';
        else if (c == '0') c = 'T';
    }
    return text;
}

// ---------------------------------------------------------------------------

bool Transmitter::RadioSends() const {
    const int mc = app_.Radio.ModeClass;
    return mc == kModeCW || (mc == kModeData && radio::IsK3Family(app_.Settings.RadioModel) && app_.Settings.Use_K3_DSP);
}

void Transmitter::TransmitStep() {
    TerminalState& t = app_.Terminal;
    const bool linked = (app_.Link.Connected && !app_.Link.Disconnecting) || app_.FldigiActive();
    if (!linked || t.SendState <= kIdle || t.TxQueue.empty()) return;
    const int mc = app_.Radio.ModeClass;
    int& buffer = app_.Radio.RadioBufferState;

    if (t.TxQueue.front() == kEndMarker) {
        app_.ShowStatus("Waiting for transmission to finish", radio::kHoldForever);
        if (RadioSends()) {
            if (buffer == 2) EndTransmission();
            else app_.RadioLinkPtr->SendCommand("KY;");
        }
        // Otherwise the end comes from the modem program or from the operator.
        return;
    }
    if (app_.FldigiActive() && mc == kModeData) {
        const size_t end = t.TxQueue.find(kEndMarker);
        std::string piece = t.TxQueue.substr(0, end);
        t.TxQueue.erase(0, piece.size());
        if (!piece.empty()) app_.FldigiAddTx(piece);
        return;
    }
    if (!RadioSends()) return;

    const size_t n = buffer == 0 ? 6 : buffer == 2 ? 24 : 0;
    if (n == 0) {
        app_.RadioLinkPtr->SendCommand("KY;");
        return;
    }
    std::string piece = t.TxQueue.substr(0, n);
    piece = piece.substr(0, piece.find(kEndMarker));
    app_.RadioLinkPtr->SendCommand("KY " + piece + ";");
    // The radio's next buffer report decides about the following piece.
    buffer = 1;
    std::string echo = piece;
    if (mc == kModeCW && app_.frmMain->cbRxUpperCase.Checked())
        for (char& c : echo) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    t.RxPending += echo;
    t.TxQueue.erase(0, piece.size());
}

void Transmitter::EndTransmission() {
    TfrmMain& f = *app_.frmMain;
    app_.Terminal.SendState = kIdle;
    f.TypeAhead.Clear();
    app_.Terminal.TxQueue.clear();
    f.btnTxRx.SetCaption("Start sending");
    app_.ShowStatus("Transmission finished", 15);
    if (app_.QsoInProgress() && app_.Terminal.EndQsoAfterSending) app_.EndContact();
    btnClearTxClick();
}

std::string Transmitter::EndBytes() const {
    const bool data = app_.Radio.ModeClass == kModeData;
    std::string end;
    if (data && app_.FldigiActive()) end = "^r";  // makes the modem program end its transmission
    else if (data && app_.Settings.Use_K3_DSP) end = "\x04";
    return end + kEndMarker;
}

void Transmitter::StartOrStop() {
    TfrmMain& f = *app_.frmMain;
    if (!app_.Link.Connected && !app_.FldigiActive()) {
        app_.WarningBox("Not connected to radio");
        return;
    }
    TerminalState& t = app_.Terminal;
    const bool data = app_.Radio.ModeClass == kModeData;
    switch (t.SendState) {
        case kIdle:
            f.btnTxRx.SetCaption("Stop sending");
            app_.ShowStatus("Transmitting", radio::kHoldForever);
            if (data && app_.FldigiActive()) app_.FldigiTransmit();
            // Without the radio's own modem the radio transmits the audio of the modem program.
            if (data && !app_.Settings.Use_K3_DSP) app_.RadioLinkPtr->SendCommand("TX;");
            t.SendState = kSending;
            break;
        case kSending:
            t.TxQueue += EndBytes();
            f.btnTxRx.SetCaption("Stopping...");
            t.SendState = kStopping;
            break;
        default:
            AbortSending();
            break;
    }
    f.TypeAhead.SetFocus();
}

void Transmitter::AbortSending() {
    TfrmMain& f = *app_.frmMain;
    TerminalState& t = app_.Terminal;
    if (app_.AbortMacroRepeat()) app_.frmMain->StatusBar.SetCaption("Countdown aborted");
    t.TxQueue.clear();
    if (t.SendState > kIdle) {
        if (RadioSends()) {
            // Clears the radio's buffer and returns it to receive.
            app_.RadioLinkPtr->SendCommand(app_.Radio.ModeClass == kModeCW ? std::string("KY @;RX;")
                                                                           : std::string("KY \x03;RX;"));
            app_.ShowStatus("Aborted sending", 15);
        } else {
            if (app_.Link.Connected) app_.RadioLinkPtr->SendCommand("RX;");
            if (app_.FldigiActive()) {
                app_.FldigiAbort();
                app_.FldigiClearTx();
                app_.FldigiReceive();
            }
        }
        f.btnTxRx.SetCaption("Start sending");
    }
    f.TypeAhead.Clear();
    f.TypeAhead.SetFocus();
    t.SendState = kIdle;
}

void Transmitter::btnClearTxClick() {
    app_.frmMain->TypeAhead.Clear();
    app_.Terminal.TxQueue.clear();
    if (app_.Terminal.SendState > kIdle) AbortSending();
}

// ---------------------------------------------------------------------------
// The typing box

void Transmitter::TypeAheadKeyDown(ui::Key& key, ui::ShiftState shift) {
    // Ctrl+M is a macro shortcut on release; it must not insert a line.
    if (key == 'M' && (shift & (ui::ssShift | ui::ssAlt | ui::ssCtrl)) == ui::ssCtrl) key = 0;
}

bool Transmitter::QueueTypedCharacter(char32_t ch) {
    TerminalState& t = app_.Terminal;
    gchar buf[8];
    const int len = g_unichar_to_utf8(static_cast<gunichar>(ch), buf);
    const std::string bytes = Utf8ToCodePage(std::string(buf, static_cast<size_t>(len)), t.TxCharset);
    if (bytes.empty()) return false;  // the code page has no such character
    const unsigned char b = static_cast<unsigned char>(bytes[0]);
    const bool cw = app_.Radio.ModeClass == kModeCW;
    bool show = true;
    if (IsSendable(b, app_.Radio.ModeClass, app_.Radio.DataSubMode)) {
        t.TxQueue += static_cast<char>(b);
    } else if (b == 8) {
        if (!t.TxQueue.empty()) {
            const char last = t.TxQueue.back();
            t.TxQueue.pop_back();
            if (last == '\n' && !t.TxQueue.empty() && t.TxQueue.back() == '\r') t.TxQueue.pop_back();
        } else if (cw && !t.LastKeyWasBackspace) {
            t.TxQueue += kErrorSignal;
        } else {
            t.TxQueue += '\x08';
        }
    } else if (b == 13 || b == 10) {
        t.TxQueue += cw ? ' ' : static_cast<char>(b);
    } else if (b == 22) {
        // Ctrl+V: the clipboard goes out as a macro. The expansion already shows
        // the pasted text, so the box must not paste it a second time.
        const std::string clip = app_.UI.ClipboardText();
        if (!clip.empty()) ExpandMacro(app_, clip);
        show = false;
    } else if (b == 27) {
        AbortSending();
        show = false;
    } else if (b == ';') {
        t.TxQueue += ':';  // a ";" would end the command
    } else {
        show = false;
    }
    t.LastKeyWasBackspace = b == 8;
    return show;
}

void Transmitter::TypeAheadKeyPress(char32_t& ch) {
    if (!QueueTypedCharacter(ch)) {
        ch = 0;
        return;
    }
    const bool upper = (app_.Radio.ModeClass == kModeCW && app_.frmMain->cbCWUpperCase.Checked()) ||
                       app_.Radio.DataSubMode == 2;
    if (upper) ch = static_cast<char32_t>(g_unichar_toupper(static_cast<gunichar>(ch)));
}

void Transmitter::TypeAheadKeyUp(ui::Key& key, ui::ShiftState shift) {
    if (key >= ui::VK_F1 && key <= ui::VK_F12) {
        ExpandMacro(app_, app_.MacroSet->Text(static_cast<int>(key - ui::VK_F1) + 1));
        return;
    }
    if ((shift & (ui::ssShift | ui::ssAlt | ui::ssCtrl)) != ui::ssCtrl) return;
    const bool cw = app_.Radio.ModeClass == kModeCW;
    static const struct { ui::Key key; const char* text; bool cwOnly; } kShortcuts[] = {
        {'A', " AR ", true}, {'B', " BT ", true}, {'C', "%c ", false}, {'G', "%g ", false},
        {'K', " KN ", true}, {'M', "%m ", false}, {'N', "%n ", false}, {'R', "%r ", false},
        {'S', " SK ", true}, {'X', "%s ", false}};
    for (const auto& s : kShortcuts) {
        if (s.key != key) continue;
        if (!s.cwOnly || cw) ExpandMacro(app_, s.text);
        return;
    }
}

}  // namespace terminal

void Tarvo::TransmitStep() { Transmitter->TransmitStep(); }
