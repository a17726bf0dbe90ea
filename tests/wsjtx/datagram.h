// WSJT-X datagrams built byte by byte from the protocol's layout (big-endian
// QDataStream), independently of the program's own writer, in the shapes
// that WSJT-X 2.6 and older versions send.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace wsjtx_test {

// Collects the bytes of one datagram. Each writer appends to the same string and returns the
// object, so calls chain in the order of the fields on the wire; nothing is checked, which lets
// the tests build broken datagrams as well. It converts to std::string, so a chain can be passed
// or returned where bytes are wanted.
class Datagram {
public:
    // A header: magic, schema, type and id.
    explicit Datagram(std::uint32_t type, std::string_view id = "WSJT-X", std::uint32_t schema = 3,
                      std::uint32_t magic = 0xadbccbda) {
        // Four bytes each for magic, schema, type and the length of the id, then the id itself: 16
        // bytes with an empty id, 22 with "WSJT-X".
        U32(magic).U32(schema).U32(type).Str(id);
    }
    // Appends the low bytes of v, highest first: Be(0x1234, 2) gives 12 34. bytes may be at most
    // 8, the width of v.
    Datagram& Be(std::uint64_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) b_.push_back(static_cast<char>(v >> (8 * i)));
        return *this;
    }
    Datagram& U8(std::uint8_t v) { return Be(v, 1); }
    Datagram& U16(std::uint16_t v) { return Be(v, 2); }
    Datagram& U32(std::uint32_t v) { return Be(v, 4); }
    Datagram& U64(std::uint64_t v) { return Be(v, 8); }
    // Goes through the unsigned type of the same width, so -12 is written as ff ff ff f4.
    Datagram& I32(std::int32_t v) { return Be(static_cast<std::uint32_t>(v), 4); }
    Datagram& Bool(bool v) { return U8(v ? 1 : 0); }
    // Writes the bit pattern of the double, not its value converted to an integer; memcpy is the
    // defined way to get at those bits.
    Datagram& Double(double v) {
        std::uint64_t u;
        std::memcpy(&u, &v, sizeof u);
        return U64(u);
    }
    // A length in bytes and then the bytes, with no terminator. An empty string is a length of 0,
    // which is not the same as Null.
    Datagram& Str(std::string_view s) {
        U32(static_cast<std::uint32_t>(s.size()));
        b_.append(s);
        return *this;
    }
    // A null string is the length ffffffff with nothing after it.
    Datagram& Null() { return U32(0xffffffff); }
    // A UTC QDateTime of a civil date and time.
    Datagram& Utc(int y, int m, int d, int hh, int mm, int ss = 0) {
        // The day number in 8 bytes, the milliseconds since midnight in 4 and a 1 for UTC, 13
        // bytes in all. 10:20:15 gives 37215 * 1000 = 37215000.
        return Be(static_cast<std::uint64_t>(JulianDay(y, m, d)), 8)
            .U32(static_cast<std::uint32_t>(((hh * 60 + mm) * 60 + ss) * 1000))
            .U8(1);
    }
    // Appends bytes without a length, for data that contradicts a length written before it.
    Datagram& Raw(std::string_view bytes) {
        b_.append(bytes);
        return *this;
    }
    const std::string& Bytes() const { return b_; }
    // Refers to the builder's own string, so a caller that keeps it beyond the full expression
    // needs a copy; the functions below return one.
    operator const std::string&() const { return b_; }

    static std::int64_t JulianDay(int y, int m, int d) {
        // The Fliegel and Van Flandern formula for the Gregorian calendar.
        const int a = (14 - m) / 12;
        // January and February count as months 10 and 11 of the year before, which puts the leap
        // day at the end of the year. For 2024-03-14, a = 0, yy = 6824 and mm = 0, so the sum is
        // 14 + 0 + 2490760 + 1706 - 68 + 17 - 32045 = 2460384.
        const int yy = y + 4800 - a;
        const int mm = m + 12 * a - 3;
        return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    }

private:
    std::string b_;
};

// Written out here instead of taken from the program's own enum, so that a wrong number there
// shows up in the tests.
enum : std::uint32_t {
    kHeartbeat = 0,
    kStatus = 1,
    kDecode = 2,
    kClear = 3,
    kQSOLogged = 5,
    kClose = 6,
    kReplay = 7,
    kLoggedADIF = 12,
    kHighlightCallsign = 13,
};

// Uses schema 2 by default, unlike the other builders, so an expected message has to say 2 as
// well.
inline std::string Heartbeat(std::string_view id = "WSJT-X", std::uint32_t schema = 2) {
    return Datagram(kHeartbeat, id, schema).U32(3).Str("2.6.1").Str("");
}

// A Status as WSJT-X 2.6 sends it; a null DX call and grid are what it sends
// when there is none.
inline std::string Status(std::uint64_t dialHz, std::string_view mode, std::string_view dxCall = {},
                          std::string_view dxGrid = {}, bool transmitting = false,
                          std::string_view id = "WSJT-X") {
    Datagram d(kStatus, id);
    d.U64(dialHz).Str(mode);
    if (dxCall.empty()) d.Null();
    else d.Str(dxCall);
    // The report, the Tx mode and three flags, of which only the middle one, transmitting, can be
    // chosen.
    d.Str("-10").Str(mode).Bool(false).Bool(transmitting).Bool(false);
    d.U32(1500).U32(1700).Str("OH2XX").Str("KP20");
    if (dxGrid.empty()) d.Null();
    else d.Str(dxGrid);
    // The datagram ends with a null string, four bytes long, so cutting off two leaves half a
    // length field.
    d.Bool(false).Null().Bool(false).U8(0).U32(0xffffffff).U32(0xffffffff).Str("Default").Null();
    return d;
}

inline std::string Decode(std::string_view message, std::string_view id = "WSJT-X",
                          std::string_view mode = "~", std::uint32_t ms = 12 * 3600000) {
    // Only the message, mode and time vary; the other values are fixed and the expected Decode in
    // the message tests repeats them.
    return Datagram(kDecode, id)
        .Bool(true)
        .U32(ms)
        .I32(-12)
        .Double(0.2)
        .U32(1234)
        .Str(mode)
        .Str(message)
        .Bool(false)
        .Bool(false);
}

// A QSOLogged with a start and an end on the same day. older: the layout of
// versions before 2.0, which end at the time on.
struct Qso {
    // The defaults describe one contact of 90 seconds; tests change just the fields they are
    // about. Both times share the one date, so a contact across midnight cannot be expressed.
    std::string Call = "K1ABC", Grid = "FN42", Mode = "FT8";
    std::uint64_t TxHz = 14075700;
    int Y = 2024, M = 3, D = 14, OnH = 10, OnM = 20, OnS = 15, OffH = 10, OffM = 21, OffS = 45;
    std::string Sent = "-10", Rcvd = "-12", Comments = "tnx", Name = "Bob";
    std::string ExchSent, ExchRcvd;
    bool Older = false;
};
inline std::string QsoLogged(const Qso& q, std::string_view id = "WSJT-X") {
    Datagram d(kQSOLogged, id);
    // The end time comes first on the wire, and the start only after the name.
    d.Utc(q.Y, q.M, q.D, q.OffH, q.OffM, q.OffS).Str(q.Call).Str(q.Grid).U64(q.TxHz).Str(q.Mode);
    d.Str(q.Sent).Str(q.Rcvd).Str("100").Str(q.Comments).Str(q.Name);
    d.Utc(q.Y, q.M, q.D, q.OnH, q.OnM, q.OnS);
    // The tail of newer versions. Its last string is the empty propagation mode, four zero bytes,
    // which a message test cuts off to put another in its place.
    if (!q.Older) d.Str("").Str("OH2XX").Str("KP20").Str(q.ExchSent).Str(q.ExchRcvd).Str("");
    return d;
}

// The LoggedADIF WSJT-X sends beside the QSOLogged of the same contact.
inline std::string LoggedAdif(const Qso& q, std::string_view id = "WSJT-X") {
    // One ADIF field: f("call", "K1ABC") gives "<call:5>K1ABC ". The length counts bytes, so a
    // value may itself contain < or >.
    auto f = [](std::string_view name, std::string_view v) {
        return "<" + std::string(name) + ":" + std::to_string(v.size()) + ">" + std::string(v) +
               " ";
    };
    char date[16], on[16], off[16], mhz[32];
    std::snprintf(date, sizeof date, "%04d%02d%02d", q.Y, q.M, q.D);
    std::snprintf(on, sizeof on, "%02d%02d%02d", q.OnH, q.OnM, q.OnS);
    std::snprintf(off, sizeof off, "%02d%02d%02d", q.OffH, q.OffM, q.OffS);
    // Six decimals keep single hertz: 14075700 becomes 14.075700.
    std::snprintf(mhz, sizeof mhz, "%.6f", static_cast<double>(q.TxHz) / 1e6);
    // ADIF has FT4 as a submode of MFSK, so this mode needs two fields.
    const bool ft4 = q.Mode == "FT4";
    std::string text = "\n<adif_ver:5>3.1.0\n<programid:6>WSJT-X\n<EOH>\n";
    text += f("call", q.Call) + f("gridsquare", q.Grid) + f("mode", ft4 ? "MFSK" : q.Mode);
    if (ft4) text += f("submode", "FT4");
    text += f("rst_sent", q.Sent) + f("rst_rcvd", q.Rcvd) + f("qso_date", date) + f("time_on", on) +
            f("qso_date_off", date) + f("time_off", off) + f("band", "20m") + f("freq", mhz) +
            f("station_callsign", "OH2XX") + f("my_gridsquare", "KP20") + f("tx_pwr", "100") +
            f("comment", q.Comments) + f("name", q.Name) + "<EOR>";
    return Datagram(kLoggedADIF, id).Str(text);
}

// Close and Clear are a header with no fields after it.
inline std::string Close(std::string_view id = "WSJT-X") { return Datagram(kClose, id); }
inline std::string Clear(std::string_view id = "WSJT-X") { return Datagram(kClear, id); }

}  // namespace wsjtx_test
