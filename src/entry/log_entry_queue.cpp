/*
 * Takes contacts that other programs put on a System V message queue and enters them as if they
 * had been typed. The queue must be opened first, which succeeds only when its owner and creator
 * fit; each poll then takes at most one message, cuts its text into optional fields and writes
 * those present into the window's controls. The state of the contact itself lives in the contact
 * entry, which a message can make start a contact, take over its times and save it. Parsing keeps
 * no state of its own, and the functions that send, remove a queue or read a key work without an
 * open queue object.
 */
#include "entry/log_entry_queue.h"
#include "platform/text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <unistd.h>

#include <fmt/printf.h>

#include "entry/contact_entry.h"
#include "logbook/field_checks.h"
#include "entry/received_words.h"

namespace logbook {

namespace {

// The layout msgrcv fills: a long for the type, then the text. The size passed to it counts mtext
// alone, and no NUL is added after the text.
struct QueueBuffer {
    long mtype;
    char mtext[kLogEntryMaxText];
};

// How long the status line keeps the queue's refusal before the radio's
// status may replace it.
constexpr int kStatusHoldTicks = 15;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = UpperAscii(c);
    return out;
}

// "dd Mon yyyy" as yyyy-mm-dd, when day, month and year are all there.
std::optional<std::string> ParseDate(std::string_view v) {
    if (v.size() != 11) return std::nullopt;
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // The parts are taken by position: "05 Mar 2024" gives day 5, month 3 and year 2024, so
    // "2024-03-05". A zero in any of them leaves the date out.
    const long long day = TextToInt(v.substr(0, 2), 0);
    const std::string mon = UpperAscii(v.substr(3, 3));
    int month = 0;
    for (int m = 0; m < 12; ++m)
        if (mon == kMonths[m]) month = m + 1;
    const long long year = TextToInt(v.substr(7, 4), 0);
    if (day == 0 || month == 0 || year == 0) return std::nullopt;
    return fmt::sprintf("%4d%c%.2d%c%.2d", year, kDateSeparator, month, kDateSeparator, day);
}

// "hhmm" as minutes of the day.
std::optional<int> ParseTime(std::string_view v) {
    if (v.size() != 4) return std::nullopt;
    for (const char c : v)
        if (!IsDigit(c)) return std::nullopt;
    const int h = (v[0] - '0') * 10 + (v[1] - '0');
    const int m = (v[2] - '0') * 10 + (v[3] - '0');
    if (h > 23 || m > 59) return std::nullopt;
    // "1430" gives 14 * 60 + 30 = 870.
    return h * 60 + m;
}

// A name or QTH: the first character upper case, up to 31 more lower case.
std::optional<std::string> NameValue(const std::string& v) {
    if (platform::Utf8Length(v) <= 1) return std::nullopt;
    return NameValueOf(Utf8Upper(v), Utf8Lower(v));
}

}  // namespace

bool MessageQueue::Open(key_t key) {
    error_.clear();
    // The 0600 applies only to a queue this call creates. One that exists keeps its owner and
    // mode, so both are read back and checked below.
    const int id = ::msgget(key, IPC_CREAT | 0600);
    if (id < 0) {
        error_ = std::string("cannot open the message queue: ") + std::strerror(errno);
        return false;
    }
    msqid_ds ds{};
    if (::msgctl(id, IPC_STAT, &ds) != 0) {
        error_ = std::string("cannot read the message queue's owner: ") + std::strerror(errno);
        return false;
    }
    if (ds.msg_perm.uid != ::geteuid()) {
        error_ = "the message queue belongs to another user";
        return false;
    }
    // Its creator keeps the rights of an owner whoever the queue was handed to.
    if (ds.msg_perm.cuid != ::geteuid()) {
        error_ = "the message queue was created by another user";
        return false;
    }
    if ((ds.msg_perm.mode & 0777) != 0600) {
        // Left open by another program: nobody else may hand us contacts.
        ds.msg_perm.mode =
            static_cast<decltype(ds.msg_perm.mode)>((ds.msg_perm.mode & ~0777u) | 0600u);
        // ds still holds the owner and the size limit that IPC_STAT read, so IPC_SET writes those
        // back unchanged and alters just the permission bits.
        if (::msgctl(id, IPC_SET, &ds) != 0) {
            error_ = std::string("cannot restrict the message queue: ") + std::strerror(errno);
            return false;
        }
    }
    // Stored only after the checks have passed, so Receive never reads from a refused queue. The
    // kernel keeps the queue and its waiting messages after the program ends, until it is removed.
    id_ = id;
    return true;
}

std::optional<MessageQueue::Message> MessageQueue::Receive() {
    if (id_ < 0) return std::nullopt;
    QueueBuffer buf{};
    ssize_t n;
    do {
        // Type 0 takes the oldest message whatever its type. Without MSG_NOERROR a text over 1024
        // bytes would fail with E2BIG and stay in the queue, in the way of those behind it.
        n = ::msgrcv(id_, &buf, sizeof buf.mtext, 0, IPC_NOWAIT | MSG_NOERROR);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return std::nullopt;
    Message m;
    m.Type = buf.mtype;
    m.Text.assign(buf.mtext, static_cast<std::size_t>(n));
    return m;
}

// Lays out type and text by hand because the text's length varies. msgsnd refuses a type below 1.
// A missing queue is not created and a full one is not waited for: both give false.
bool SendToQueue(key_t key, long type, std::string_view text) {
    const int id = ::msgget(key, 0);
    if (id < 0) return false;
    std::string buf(sizeof(long) + text.size(), '\0');
    std::memcpy(buf.data(), &type, sizeof type);
    std::memcpy(buf.data() + sizeof(long), text.data(), text.size());
    return ::msgsnd(id, buf.data(), text.size(), IPC_NOWAIT) == 0;
}

bool RemoveQueue(key_t key) {
    const int id = ::msgget(key, 0);
    if (id < 0) return false;
    return ::msgctl(id, IPC_RMID, nullptr) == 0;
}

std::optional<key_t> ParseQueueKey(std::string_view text) {
    int base = 10;
    // from_chars knows no 0x prefix, so it is cut off here and the base switched: "0x4D6" and
    // "1238" give the same key. A bare "0x" stays decimal and fails at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    // from_chars takes a '-' that the option does not.
    if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
    std::int32_t key = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), key, base);
    // A number too large for 32 bits sets ec; characters left over after the digits show as an end
    // short of the text's end.
    if (ec != std::errc() || end != text.data() + text.size() || key <= 0) return std::nullopt;
    return static_cast<key_t>(key);
}

LogEntryFields ParseLogEntryMessage(std::string_view text) {
    // A key is recognised by where it is found in this string, and the case numbers below are
    // those positions counted from 1. DATE and TEND share the letters "TE", which puts them at 1
    // and 3. Inserting a key anywhere but at the end shifts the cases after it, and a new key must
    // not occur earlier in the string by chance.
    static constexpr std::string_view kKeys = "DATENDTIMECALLMHZMODETXRXNAMEQTHLOCATORNOTES";
    LogEntryFields f;
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    std::size_t start = 0;
    // Only a field closed by the byte 1 is read: "CALL:abc", byte 1, "MODE:PSK31" gives the call
    // ABC and no mode. When a key comes twice, the later value wins.
    for (std::size_t end = text.find('\1'); end != std::string_view::npos;
         end = text.find('\1', start)) {
        const std::string_view item = text.substr(start, end - start);
        start = end + 1;
        const std::size_t colon = item.find(':');
        // An empty key has to go here, since find would report it at position 0 and it would be
        // read as DATE.
        if (colon == std::string_view::npos || colon == 0) continue;
        const std::string key = UpperAscii(item.substr(0, colon));
        const std::string value = platform::AsUtf8(item.substr(colon + 1));
        const std::size_t at = kKeys.find(key);
        if (at == std::string_view::npos) continue;
        switch (at + 1) {
            case 1:
                if (auto d = ParseDate(item.substr(colon + 1))) f.Date = *d;
                break;
            case 3:
                if (auto t = ParseTime(item.substr(colon + 1))) f.EndMinutes = *t;
                break;
            case 7:
                // TIME sets both ends, so a TEND counts only when it comes after it: TIME:1200
                // then TEND:1210 gives 720 and 730, the other order 720 and 720.
                if (auto t = ParseTime(item.substr(colon + 1))) {
                    f.StartMinutes = *t;
                    f.EndMinutes = *t;
                }
                break;
            case 11: f.Call = UpperAscii(value); break;
            case 15: f.Mhz = value; break;
            case 18: f.Mode = value; break;
            case 22: f.Tx = value; break;
            case 24: f.Rx = value; break;
            case 26:
                if (auto n = NameValue(value)) f.Name = *n;
                break;
            case 30:
                if (auto n = NameValue(value)) f.Qth = *n;
                break;
            case 33:
                if (platform::Utf8Length(value) >= 4)
                    f.Locator = GridValueOf(Utf8Upper(value), Utf8Lower(value));
                break;
            case 40: f.Notes = value; break;
            default: break;
        }
    }
    return f;
}

bool LogEntryQueue::Open(key_t key) {
    const bool ok = queue_.Open(key);
    ipc_icon_.SetVisible(ok);
    if (!ok) status_.Show("Log entry interface not available: " + queue_.Error(), kStatusHoldTicks);
    return ok;
}

// Apply waits through ui_.Delay. busy_ makes a Poll that arrives during such a wait return at
// once, so that two messages never fill the entry together.
void LogEntryQueue::Poll() {
    if (busy_ || !queue_.IsOpen()) return;
    std::optional<MessageQueue::Message> m = queue_.Receive();
    // A message of another type has already left the queue at this point and is dropped.
    if (!m || m->Type != kLogEntryMessageType) return;
    busy_ = true;
    const LogEntryFields fields = ParseLogEntryMessage(m->Text);
    m.reset();
    Apply(fields);
    busy_ = false;
}

void LogEntryQueue::Apply(const LogEntryFields& in) {
    auto& f = view_;
    ContactEntry& entry = entry_;
    if (in.Call && *in.Call == "TEST") {
        status_.Show("IPC communication is working", 15);
        return;
    }
    // Started before any field is filled, so that the message's own values are written after
    // whatever StartContact does.
    if (in.Tx && in.Rx && !entry.QsoInProgress) {
        entry.StartContact();
        ui_.Delay(200);
    }
    // The date goes in before the times, because onEntryDate reads it back from the control.
    if (in.Date) f.edDate.SetText(*in.Date);
    // The day of the times: the entry's date, else today's (UTC).
    auto onEntryDate = [&](int minutes) {
        const std::string& d = f.edDate.Text();
        if (IsValidDate(d)) return EntryDateTime(d, minutes);
        const DateTime now = entry.UtcNow();
        // floor drops the time of day: at 45000.75, 720 minutes give 45000 + 0.5.
        return std::floor(now) + minutes / 1440.0;
    };
    if (in.StartMinutes && *in.StartMinutes != 0 && !f.edTime.Text().empty()) {
        entry.QsoStartedAt = onEntryDate(*in.StartMinutes);
        f.edTime.SetText(fmt::sprintf("%.2d%c%.2d", *in.StartMinutes / 60, kTimeSeparator,
                                      *in.StartMinutes % 60));
    }
    if (in.EndMinutes && *in.EndMinutes != 0) entry.QsoEndedAt = onEntryDate(*in.EndMinutes);
    if (in.Call) f.edCall.SetText(*in.Call);
    if (in.Mhz && platform::IsValidFreq(*in.Mhz, 5)) {
        if (const std::optional<double> v = platform::TextToFloat(*in.Mhz))
            f.edFreq.SetText(fmt::sprintf("%5.3f", *v));
    }
    if (in.Mode) {
        // A mode starting with P gets a B in front, so "PSK31" is entered as "BPSK31".
        const std::string mode =
            !in.Mode->empty() && in.Mode->front() == 'P' ? "B" + *in.Mode : *in.Mode;
        f.cbMode.SetText(mode);
    }
    if (in.Tx) f.edRSTs.SetText(*in.Tx);
    if (in.Rx) f.edRSTr.SetText(*in.Rx);
    if (in.Name) f.edName.SetText(*in.Name);
    if (in.Locator) f.edGrid.SetText(*in.Locator);
    // The parser leaves only the first letter upper case, as in "New york"; this makes it "New
    // York".
    if (in.Qth) f.edQTH.SetText(QthValueOf(*in.Qth));
    if (in.Notes) f.edNotes.SetText(*in.Notes);
    ui_.Delay(200);
    // Asked again after the wait. A contact already running before the message is saved as well as
    // one started above; with none running, a message with call, mode and frequency goes through
    // the call field's exit handling instead.
    if (entry.QsoInProgress) entry.SaveContact();
    else if (in.Call && in.Mode && in.Mhz) entry.edCallExit();
}

}  // namespace logbook
