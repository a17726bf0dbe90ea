/*
 * Macros::Expand runs one Expansion over a macro text. Run converts the text to the transmit code
 * page and walks it byte by byte: plain bytes go to TxQueue and display_, PercentCode inserts
 * values and CaretCode performs actions, both returning the index after their code. Bytes are
 * queued as the walk goes, but the typing box is written at the end, and starting to send and
 * saving the contact wait until then too. A call prompt left empty sets abort_, which skips those
 * last steps and takes the bytes counted in added_ back from the queue's tail.
 */
#include "terminal/macro_expand.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fmt/format.h>
#include <glib.h>
#include <vector>

#include "platform/code_pages.h"
#include "terminal/macros.h"
#include "terminal/transmit.h"

namespace terminal {

// The digit count goes on past saturation, so a caller can skip the whole number. In "99999999999"
// the tenth digit would give 9999999999, which is cut to 2147483647; the eleventh is then just
// counted.
int LeadingNumber(const std::string& text, size_t from, size_t& digits) {
    long long v = 0;
    size_t i = from;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (v < INT_MAX) v = std::min<long long>(INT_MAX, v * 10 + (text[i] - '0'));
        ++i;
    }
    digits = i - from;
    return static_cast<int>(v);
}

namespace {

constexpr size_t kMaxChoices = 8;

// GLib returns a new string that must be freed here; on null the input is used unchanged. The
// result can be longer than the input, as "ß" becomes "SS".
std::string UpperUtf8(const std::string& s) {
    gchar* up = g_utf8_strup(s.c_str(), static_cast<gssize>(s.size()));
    std::string r = up ? up : s;
    g_free(up);
    return r;
}

}  // namespace

// One run of Macros::Expand: the walk through the text and its state.
class Expansion {
public:
    Expansion(Macros& macros, const std::string& text)
        : m_(macros), c_(macros.c_), f_(c_.View), t_(c_.Terminal), text_(text) {}

    void Run();

private:
    size_t PercentCode(size_t i);
    size_t CaretCode(size_t i);
    std::string Ask(const std::string& question);
    // Appends bytes of this expansion to the queue.
    void Queue(const std::string& bytes) {
        // Every append is counted, so that a cancel can find this expansion's bytes at the queue's
        // tail.
        t_.TxQueue += bytes;
        added_ += bytes.size();
    }
    void QueueByte(unsigned char c) { Queue(std::string(1, static_cast<char>(c))); }
    bool Sendable(unsigned char c) const {
        return IsSendable(c, c_.Radio.ModeClass, c_.Radio.DataSubMode);
    }

    Macros& m_;
    const MacroContext& c_;
    const TerminalView& f_;
    TerminalState& t_;
    const std::string& text_;
    std::string s_;        // the text in the transmit code page
    std::string display_;  // what the typing box will show
    // Set once at the start of Run; Sendable and the other mode checks read c_.Radio afresh.
    bool cw_ = false;
    bool abort_ = false, sendNow_ = false, logNow_ = false;
    int reports_ = 0;   // "%r" codes expanded so far
    size_t added_ = 0;  // bytes of this expansion at the end of the queue
};

void Expansion::Run() {
    s_ = platform::Utf8ToCodePage(text_, t_.TxCharset);
    if (s_.empty()) return;
    // The new text follows what the box already holds. It is built aside, so a cancelled expansion
    // leaves the box as it was.
    display_ = f_.TypeAhead.Text();
    cw_ = c_.Radio.ModeClass == radio::ModeClass::CW;
    std::vector<bool> prosign(s_.size(), false);
    if (cw_) s_ = ProsignSubstitution(s_, &prosign);
    const bool upper = (cw_ && f_.cbCWUpperCase.Checked()) || c_.Radio.DataSubMode == 2;

    size_t i = 0;
    while (i < s_.size() && !abort_) {
        unsigned char c = static_cast<unsigned char>(s_[i]);
        // Past the last byte d is a space, so a "%" or "^" at the very end counts as plain text,
        // and PercentCode and CaretCode can rely on s_[i + 1] being there.
        const unsigned char d = i + 1 < s_.size() ? static_cast<unsigned char>(s_[i + 1]) : ' ';
        if (upper && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        const bool code = c == '%' || c == '^';
        if (prosign[i] || (!code && Sendable(c)) || (code && d == ' ')) {
            // A prosign character is the radio's own, whatever the mode's list says.
            QueueByte(c);
            display_ +=
                platform::CodePageToUtf8(std::string(1, static_cast<char>(c)), t_.TxCharset);
            ++i;
        } else if (c == '\r' || c == '\n') {
            QueueByte(cw_ ? ' ' : c);
            // A CR LF pair queues two bytes but shows one line break, added by its LF.
            if (!(c == '\r' && d == '\n')) display_ += '\n';
            ++i;
        } else if (c == ';') {
            QueueByte(':');
            display_ += ';';
            ++i;
        } else if (c == '%') {
            i = PercentCode(i);
        } else if (c == '^') {
            i = CaretCode(i);
            c_.UI.Delay(50);
        } else {
            ++i;  // a byte this mode cannot send
        }
    }

    // With 8 bytes queued and 5 of them added here, the first 3 stay. If sending has left only 2,
    // the min limits the erase to those.
    if (abort_) {
        // Cancelled: what this expansion queued and is not yet sent is taken back.
        t_.TxQueue.erase(t_.TxQueue.size() - std::min(added_, t_.TxQueue.size()));
        return;
    }
    f_.TypeAhead.SetText(display_);
    // StartOrStop is called only from kIdle, so "^t" during a transmission leaves it alone.
    if (sendNow_ && t_.SendState == kIdle) c_.Tx.StartOrStop();
    if (logNow_ && !f_.edCall.Text().empty()) c_.Entry.SaveContact();
    f_.TypeAhead.SetSelStart(-1);
    f_.TypeAhead.SetFocus();
}

size_t Expansion::PercentCode(size_t i) {
    const char raw = s_[i + 1];
    const char code = static_cast<char>(std::tolower(static_cast<unsigned char>(raw)));
    size_t next = i + 2;
    std::string value;  // UTF-8
    switch (code) {
        case 'a': value = c_.Radio.Antenna == 1 ? c_.Settings.Ant_1 : c_.Settings.Ant_2; break;
        case 'c':
            if (f_.edCall.Text().empty()) {
                std::string answer;
                if (c_.UI.InputQuery("Enter call", "Type station call below:", answer))
                    f_.edCall.SetText(answer);
            }
            value = f_.edCall.Text();
            // Without a call the whole macro is given up, not just this code.
            if (value.empty()) abort_ = true;
            break;
        case 'g': {
            std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            // Local hours 0 to 11 give GM, 12 to 17 GA and 18 to 23 GE.
            value = local.tm_hour < 12 ? "GM" : local.tm_hour < 18 ? "GA" : "GE";
            break;
        }
        case 'm':
        case 'y': value = c_.Settings.My_Call; break;
        case 'n': value = f_.edName.Text().empty() ? std::string("OM") : f_.edName.Text(); break;
        case 'p': value = std::to_string(c_.Radio.PowerWatts); break;
        case 'q': value = c_.Settings.Radio; break;
        case 'r':
            if (f_.edRSTs.Text().empty())
                f_.edRSTs.SetText(c_.Radio.ModeClass == radio::ModeClass::Voice ? "59" : "599");
            value = f_.edRSTs.Text();
            // Outside contest mode the first "%r" in CW goes out in full and later ones pass
            // through CutNumbers; in contest mode the first does too.
            if (cw_ && (c_.Settings.Contest_mode || reports_ > 0)) value = CutNumbers(value);
            ++reports_;
            break;
        case 's':
            if (const auto other =
                    m_.ExternalModemVersion ? m_.ExternalModemVersion() : std::nullopt)
                value = fmt::format("Tarvo v{} by Pellam, Fldigi v{}", TARVO_VERSION, *other);
            else value = fmt::format("Tarvo v{} by Pellam", TARVO_VERSION);
            break;
        case 'x':
            value = f_.edExchs.Text();
            if (cw_) value = CutNumbers(value);
            break;
        case '?': {
            // In "%?Name?" at index 0 the closing mark is at 6, so the question is the 4 bytes
            // from 2 and the walk resumes at 7. Without a closing mark the rest of the text is the
            // question and the walk ends.
            const size_t close = s_.find('?', i + 2);
            value = Ask(
                s_.substr(i + 2, close == std::string::npos ? std::string::npos : close - (i + 2)));
            next = close == std::string::npos ? s_.size() : close + 1;
            break;
        }
        default:
            // Unknown codes pass through in data modes.
            if (c_.Radio.ModeClass == radio::ModeClass::Data)
                value = "%" + platform::CodePageToUtf8(std::string(1, raw), t_.TxCharset);
            break;
    }
    if (abort_) return next;
    // Done before the conversion so that accented letters are raised too; the walk in Run raises
    // only a to z.
    if (cw_ && f_.cbCWUpperCase.Checked()) value = UpperUtf8(value);
    // An inserted value obeys the rules of typed text, so that nothing in a
    // name or an answer can end the command or reach the radio as a control.
    std::string bytes;
    // The filter applies to the queued bytes alone: display_ receives value as it is, so a ";" in
    // a name shows as ";" but is queued as ":".
    for (char b : platform::Utf8ToCodePage(value, t_.TxCharset)) {
        if (b == ';') bytes += ':';
        else if (Sendable(static_cast<unsigned char>(b))) bytes += b;
    }
    Queue(bytes);
    display_ += value;
    return next;
}

std::string Expansion::Ask(const std::string& question) {
    if (question.empty()) return {};
    std::string prompt = question;
    std::vector<std::string> choices;
    // "Band|20m|40m" gives the prompt "Band" and the choices "20m" and "40m". A bar with nothing
    // after it still gives one choice, an empty one.
    const size_t bar = question.find('|');
    if (bar != std::string::npos) {
        prompt = question.substr(0, bar);
        size_t from = bar + 1;
        for (;;) {
            const size_t end = question.find('|', from);
            // Only the first eight are offered.
            if (choices.size() < kMaxChoices)
                choices.push_back(platform::CodePageToUtf8(
                    question.substr(from,
                                    end == std::string::npos ? std::string::npos : end - from),
                    t_.TxCharset));
            if (end == std::string::npos) break;
            from = end + 1;
        }
    }
    const std::string promptText = platform::CodePageToUtf8(prompt, t_.TxCharset);
    // A single choice offers nothing to pick, so it becomes the default of the input box below;
    // the same box serves when no chooser is set.
    if (choices.size() >= 2 && m_.Choose) return m_.Choose("Choose " + promptText, choices);
    // A cancelled box leaves the default answer, as an input box gives it.
    std::string answer = choices.empty() ? std::string() : choices.front();
    c_.UI.InputQuery("Enter answer", "Type " + promptText + " below:", answer);
    return answer;
}

size_t Expansion::CaretCode(size_t i) {
    const char code = static_cast<char>(std::tolower(static_cast<unsigned char>(s_[i + 1])));
    size_t next = i + 2;
    switch (code) {
        case 'c':
            display_.clear();
            t_.TxQueue.clear();
            // The counted bytes went with the queue; a later cancel must take back only what is
            // queued from here on.
            added_ = 0;
            break;
        // Only noted here, like "^t": Run acts after the whole text is expanded, so codes further
        // on can still fill in the contact.
        case 'l': logNow_ = true; break;
        // Queued directly, past the filter that PercentCode applies to inserted values.
        case 'r': Queue(c_.Tx.EndBytes()); break;
        case 's': c_.Entry.StartContact(); break;
        case 't': sendNow_ = true; break;
        case 'x': t_.EndQsoAfterSending = true; break;
        case 'z': {
            size_t digits = 0;
            // "^z30" gives 30 and skips 2 digits; "^z" without digits gives 0. The digits must be
            // skipped here or the walk would send them as text.
            const int seconds = LeadingNumber(s_, next, digits);
            next += digits;
            // The full original text is kept, codes included, so a repeat expands them anew with
            // the values of that moment.
            m_.RepeatText = text_;
            m_.RepeatSeconds = seconds;
            break;
        }
        default: break;
    }
    return next;
}

void Macros::Expand(const std::string& text) {
    // A copy: the text may be the repeat text that this expansion re-arms.
    const std::string own = text;
    // Stays raised for the whole run, prompts and delays included. A std::exception is caught
    // before the decrement, so it cannot leave the count too high.
    ++ExpansionDepth;
    try {
        Expansion(*this, own).Run();
    } catch (const std::exception& e) {
        // An expansion that cannot finish leaves what it queued; the program goes on.
        std::fprintf(stderr, "tarvo: a macro stopped: %s\n", e.what());
    }
    --ExpansionDepth;
}

}  // namespace terminal
