#include "terminal/transmit.h"

#include <cctype>
#include <glib.h>

#include "platform/code_pages.h"

namespace terminal {

bool IsSendable(unsigned char b, radio::ModeClass modeClass, int dataSubMode) {
    const bool digit = b >= '0' && b <= '9';
    const bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    switch (modeClass) {
        case radio::ModeClass::CW:
            return b == ' ' || digit || letter ||
                   std::string_view("(*+,-./=?_").find(static_cast<char>(b)) !=
                       std::string_view::npos;
        case radio::ModeClass::Voice: return false;
        default:
            if (dataSubMode == 2)
                return b == ' ' || digit || letter ||
                       std::string_view("!\"#$&'()+,-./:=?").find(static_cast<char>(b)) !=
                           std::string_view::npos;
            return b >= 32 && b <= 253 && b != ';' && b != '<' && b != '>';
    }
}

std::string ProsignSubstitution(const std::string& text, std::vector<bool>* marks) {
    static const struct {
        char a, b, ch;
    } kProsigns[] = {{'A', 'R', '+'}, {'A', 'S', '%'}, {'B', 'T', '='},
                     {'K', 'N', '('}, {'S', 'K', '*'}, {'V', 'E', '!'}};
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

bool Transmitter::RadioSends() const { return modems_.Radio.Sends(radio_.ModeClass); }

bool Transmitter::CanStart() const { return link_.Connected || modems_.ExternalReady(); }

void Transmitter::TransmitStep() {
    TerminalState& t = term_;
    const bool linked = modems_.Radio.Ready() || modems_.ExternalReady();
    if (!linked || t.SendState <= kIdle || t.TxQueue.empty()) return;
    const radio::ModeClass mc = radio_.ModeClass;
    radio::Modem* modem = modems_.For(mc);

    if (t.TxQueue.front() == kEndMarker) {
        status_.Show("Waiting for transmission to finish", ui::StatusLine::kHoldForever);
        // Without a modem of ours the end comes from the operator's program or the operator.
        if (modem && modem->SentAll()) EndTransmission();
        return;
    }
    if (!modem) return;
    std::string echo = modem->SendFrom(t.TxQueue, kEndMarker);
    if (mc == radio::ModeClass::CW && view_.cbRxUpperCase.Checked())
        for (char& c : echo) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    t.RxPending += echo;
}

void Transmitter::EndTransmission() {
    auto& f = view_;
    term_.SendState = kIdle;
    f.TypeAhead.Clear();
    term_.TxQueue.clear();
    f.btnTxRx.SetCaption("Start sending");
    status_.Show("Transmission finished", 15);
    if (entry_.QsoInProgress && term_.EndQsoAfterSending) entry_.EndContact();
    btnClearTxClick();
}

std::string Transmitter::EndBytes() const {
    // The other modem's end ("^r" for fldigi) while it carries the text, else the radio's.
    radio::Modem* x = modems_.ExternalReady();
    const radio::ModeClass mc = radio_.ModeClass;
    const radio::Modem& m = x && x->Sends(mc) ? *x : modems_.Radio;
    return m.EndBytes(mc) + kEndMarker;
}

void Transmitter::StartOrStop() {
    auto& f = view_;
    if (!CanStart()) {
        ui_.WarningBox("Not connected to radio");
        return;
    }
    TerminalState& t = term_;
    switch (t.SendState) {
        case kIdle:
            f.btnTxRx.SetCaption("Stop sending");
            status_.Show("Transmitting", ui::StatusLine::kHoldForever);
            if (radio::Modem* x = modems_.ExternalReady(); x && x->Sends(radio_.ModeClass))
                x->StartTransmit(radio_.ModeClass);
            modems_.Radio.StartTransmit(radio_.ModeClass);
            t.SendState = kSending;
            break;
        case kSending:
            t.TxQueue += EndBytes();
            f.btnTxRx.SetCaption("Stopping...");
            t.SendState = kStopping;
            break;
        default: AbortSending(); break;
    }
    f.TypeAhead.SetFocus();
}

void Transmitter::AbortSending() {
    auto& f = view_;
    TerminalState& t = term_;
    if (StopMacroRepeat && StopMacroRepeat()) status_.Show("Countdown aborted");
    t.TxQueue.clear();
    if (t.SendState > kIdle) {
        const bool own = RadioSends();
        modems_.Radio.Abort(radio_.ModeClass);
        if (own) status_.Show("Aborted sending", 15);
        else if (radio::Modem* x = modems_.ExternalReady()) x->Abort(radio_.ModeClass);
        f.btnTxRx.SetCaption("Start sending");
    }
    f.TypeAhead.Clear();
    f.TypeAhead.SetFocus();
    t.SendState = kIdle;
}

void Transmitter::btnClearTxClick() {
    view_.TypeAhead.Clear();
    term_.TxQueue.clear();
    if (term_.SendState > kIdle) AbortSending();
}

// ---------------------------------------------------------------------------
// The typing box

void Transmitter::TypeAheadKeyDown(ui::Key& key, ui::ShiftState shift) {
    // Ctrl+M is a macro shortcut on release; it must not insert a line.
    if (key == 'M' && (shift & (ui::ssShift | ui::ssAlt | ui::ssCtrl)) == ui::ssCtrl) key = 0;
}

bool Transmitter::QueueTypedCharacter(char32_t ch) {
    TerminalState& t = term_;
    gchar buf[8];
    const int len = g_unichar_to_utf8(static_cast<gunichar>(ch), buf);
    const std::string bytes =
        platform::Utf8ToCodePage(std::string(buf, static_cast<size_t>(len)), t.TxCharset);
    if (bytes.empty()) return false;  // the code page has no such character
    const unsigned char b = static_cast<unsigned char>(bytes[0]);
    const bool cw = radio_.ModeClass == radio::ModeClass::CW;
    bool show = true;
    if (IsSendable(b, radio_.ModeClass, radio_.DataSubMode)) {
        t.TxQueue += static_cast<char>(b);
    } else if (b == 8) {
        if (!t.TxQueue.empty()) {
            const char last = t.TxQueue.back();
            t.TxQueue.pop_back();
            if (last == '\n' && !t.TxQueue.empty() && t.TxQueue.back() == '\r')
                t.TxQueue.pop_back();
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
        const std::string clip = ui_.ClipboardText();
        if (!clip.empty()) OnPaste(clip);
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
    const bool upper =
        (radio_.ModeClass == radio::ModeClass::CW && view_.cbCWUpperCase.Checked()) ||
        radio_.DataSubMode == 2;
    if (upper) ch = static_cast<char32_t>(g_unichar_toupper(static_cast<gunichar>(ch)));
}

}  // namespace terminal
