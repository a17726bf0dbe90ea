// The WSJT-X message reader against datagrams built from the protocol's
// layout, and the writer against the same bytes.
#include "wsjtx/message.h"

#include <gtest/gtest.h>

#include "wsjtx/datagram.h"

namespace wsjtx {

namespace {

using wsjtx_test::Datagram;
namespace t = wsjtx_test;

// Puts together the message a read should give. The type and the fields are passed separately and
// have to fit each other; the defaults for id and schema are those of most datagram builders.
Message Msg(MessageType type, Body fields, std::string id = "WSJT-X", std::uint32_t schema = 3) {
    Message m;
    m.Schema = schema;
    m.Type = type;
    m.Id = std::move(id);
    m.Fields = std::move(fields);
    return m;
}

// The message expected from t::Status(14074000, "FT8"), so its values must follow that builder.
// Fields left out here, such as the DX call and grid, stay at their defaults, which is also how
// null strings are read.
Status Status2_6() {
    Status s;
    s.DialFrequency = 14074000;
    s.Mode = "FT8";
    s.Report = "-10";
    s.TxMode = "FT8";
    s.RxDF = 1500;
    s.TxDF = 1700;
    s.DeCall = "OH2XX";
    s.DeGrid = "KP20";
    s.ConfigurationName = "Default";
    return s;
}

// The counterpart of a default t::Qso. The times are milliseconds since midnight, 10:21:45 being
// 37305000, with 1 for UTC and no offset.
QSOLogged Qso2_6() {
    QSOLogged q;
    q.TimeOff =
        QDateTime{Datagram::JulianDay(2024, 3, 14), (10 * 3600 + 21 * 60 + 45) * 1000, 1, 0};
    q.DxCall = "K1ABC";
    q.DxGrid = "FN42";
    q.TxFrequency = 14075700;
    q.Mode = "FT8";
    q.ReportSent = "-10";
    q.ReportReceived = "-12";
    q.TxPower = "100";
    q.Comments = "tnx";
    q.Name = "Bob";
    q.TimeOn = QDateTime{Datagram::JulianDay(2024, 3, 14), (10 * 3600 + 20 * 60 + 15) * 1000, 1, 0};
    q.MyCall = "OH2XX";
    q.MyGrid = "KP20";
    return q;
}

// The counterpart of t::Decode with the same text. 0.2 can be compared exactly because the eight
// bytes of the double are carried unchanged.
Decode Decode2_6() {
    Decode d;
    d.New = true;
    d.Time = 12 * 3600000;
    d.Snr = -12;
    d.DeltaTime = 0.2;
    d.DeltaFrequency = 1234;
    d.Mode = "~";
    d.Message = "CQ K1ABC FN42";
    return d;
}

// A row without want is a datagram to be refused, and error then says why. Accepted rows leave
// error at None.
struct ReadCase {
    const char* name;
    std::string bytes;
    std::optional<Message> want;
    ReadError error = ReadError::None;
};

// The table behind two tests: one reads every row, the other writes each accepted message and
// reads it back.
std::vector<ReadCase> ReadCases() {
    std::vector<ReadCase> c;
    // Each type WSJT-X 2.6 sends, with its null strings.
    c.push_back({"heartbeat", t::Heartbeat("WSJT-X - TEST"),
                 Msg(MessageType::Heartbeat, Heartbeat{3, "2.6.1", ""}, "WSJT-X - TEST", 2)});
    c.push_back({"status with null DX call, grid, submode and Tx message",
                 t::Status(14074000, "FT8"), Msg(MessageType::Status, Status2_6())});
    {
        Status s = Status2_6();
        s.DxCall = "K1ABC";
        s.DxGrid = "FN42";
        s.Transmitting = true;
        c.push_back({"status with a DX call", t::Status(14074000, "FT8", "K1ABC", "FN42", true),
                     Msg(MessageType::Status, s)});
    }
    c.push_back({"decode", t::Decode("CQ K1ABC FN42"), Msg(MessageType::Decode, Decode2_6())});
    c.push_back({"clear", t::Clear(), Msg(MessageType::Clear, Clear{})});
    c.push_back({"qso logged", t::QsoLogged(t::Qso{}), Msg(MessageType::QSOLogged, Qso2_6())});
    c.push_back({"close", t::Close(), Msg(MessageType::Close, Close{})});
    c.push_back({"logged adif", Datagram(t::kLoggedADIF).Str("<call:5>K1ABC<eor>"),
                 Msg(MessageType::LoggedADIF, LoggedADIF{"<call:5>K1ABC<eor>"})});
    // The type is known but its content is not kept: the reader must accept it without looking at
    // the string.
    c.push_back({"a type whose fields are not read", Datagram(t::kReplay).Str("whatever"),
                 Msg(MessageType::Replay, Unread{})});
    {
        // A colour is a kind byte, then alpha, red, green, blue and padding in 16 bits each. An
        // 8-bit value is repeated in both bytes, so 80 becomes 8080. An invalid colour has kind 0
        // and still carries all its bytes.
        HighlightCallsign h{"K1ABC", QColor::Rgb(0xff, 0x00, 0x80), QColor::Invalid(), true};
        c.push_back({"highlight callsign",
                     Datagram(t::kHighlightCallsign)
                         .Str("K1ABC")
                         .U8(1)
                         .U16(0xffff)
                         .U16(0xffff)
                         .U16(0)
                         .U16(0x8080)
                         .U16(0)
                         .U8(0)
                         .U16(0xffff)
                         .U16(0)
                         .U16(0)
                         .U16(0)
                         .U16(0)
                         .Bool(true),
                     Msg(MessageType::HighlightCallsign, h)});
    }

    // Older versions: the trailing fields are missing and take defaults.
    c.push_back({"heartbeat before schema 3", Datagram(t::kHeartbeat, "WSJT-X", 2),
                 Msg(MessageType::Heartbeat, Heartbeat{}, "WSJT-X", 2)});
    {
        Status s;
        s.DialFrequency = 7074000;
        s.Mode = "JT65";
        s.DxCall = "K1ABC";
        s.TxMode = "JT65";
        s.TxEnabled = true;
        // Ends after the transmitting flag; every later field must keep its default and not make
        // the read fail.
        c.push_back({"status of 1.4",
                     Datagram(t::kStatus)
                         .U64(7074000)
                         .Str("JT65")
                         .Str("K1ABC")
                         .Str("")
                         .Str("JT65")
                         .Bool(true)
                         .Bool(false),
                     Msg(MessageType::Status, s)});
    }
    {
        Decode d = Decode2_6();
        d.Message = "CQ DX K1ABC";
        c.push_back({"decode without low confidence and off air",
                     Datagram(t::kDecode)
                         .Bool(true)
                         .U32(12 * 3600000)
                         .I32(-12)
                         .Double(0.2)
                         .U32(1234)
                         .Str("~")
                         .Str("CQ DX K1ABC"),
                     Msg(MessageType::Decode, d)});
    }
    {
        QSOLogged q = Qso2_6();
        // The older layout stops before the station's own call and grid, so both are expected
        // empty.
        q.MyCall.clear();
        q.MyGrid.clear();
        t::Qso old;
        old.Older = true;
        c.push_back({"qso logged of 1.x, ending at the time on", t::QsoLogged(old),
                     Msg(MessageType::QSOLogged, q)});
    }
    c.push_back({"clear sent to WSJT-X, with its window", Datagram(t::kClear).U8(2),
                 Msg(MessageType::Clear, Clear{2})});

    // Newer versions: fields after the known ones are ignored.
    {
        Status s = Status2_6();
        // Six bytes that belong to no known field follow a complete Status; they must neither
        // change it nor count as an error.
        c.push_back({"status with a field of a later version",
                     t::Status(14074000, "FT8") + Datagram(0).Bytes().substr(0, 6),
                     Msg(MessageType::Status, s)});
        QSOLogged q = Qso2_6();
        q.PropagationMode = "TR";
        std::string bytes = t::QsoLogged(t::Qso{});
        bytes.resize(bytes.size() - 4);  // the empty propagation mode
        // A builder always starts with a header, 16 bytes for an empty id; removing it leaves just
        // the two strings. The first takes the place of the empty propagation mode cut off above,
        // the second is an unknown later field.
        bytes += Datagram(0, "").Str("TR").Str("more").Bytes().substr(16);
        c.push_back(
            {"qso logged with a propagation mode and more", bytes, Msg(MessageType::QSOLogged, q)});
    }
    {
        Datagram old(t::kHeartbeat, "X", 3);
        // A null revision must read the same as an empty one.
        old.U32(3).Str("2.7.0").Null();
        c.push_back({"heartbeat with a null revision", old,
                     Msg(MessageType::Heartbeat, Heartbeat{3, "2.7.0", ""}, "X")});
    }

    // What is not a message of the protocol.
    c.push_back({"empty", "", std::nullopt, ReadError::BadMagic});
    // Too short to hold the magic number, which counts as BadMagic and not as Truncated.
    c.push_back({"three bytes", "\xad\xbc\xcb", std::nullopt, ReadError::BadMagic});
    c.push_back({"bad magic", Datagram(t::kHeartbeat, "WSJT-X", 3, 0xadbccbdb), std::nullopt,
                 ReadError::BadMagic});
    c.push_back({"text", "CQ K1ABC FN42", std::nullopt, ReadError::BadMagic});
    // Schemas 2 and 3 are accepted in the rows above; one too high and zero are refused.
    c.push_back({"schema 4", Datagram(t::kClose, "WSJT-X", 4), std::nullopt, ReadError::BadSchema});
    c.push_back({"schema 0", Datagram(t::kClose, "WSJT-X", 0), std::nullopt, ReadError::BadSchema});
    c.push_back({"type 16", Datagram(16), std::nullopt, ReadError::UnknownType});
    // The first 12 bytes are complete, and two of the four bytes of the id's length follow.
    c.push_back({"header without the id", Datagram(t::kClose).Bytes().substr(0, 14), std::nullopt,
                 ReadError::Truncated});
    // The length says 256 but four bytes follow. The explicit 8 is needed because the literal
    // contains zero bytes, at which the string would otherwise end.
    c.push_back({"id longer than the datagram",
                 Datagram(t::kClose).Bytes().substr(0, 12) + std::string("\x00\x00\x01\x00WSJT", 8),
                 std::nullopt, ReadError::Truncated});
    // Only 13 bytes follow. The length has to be compared with what is left, as adding it to a
    // position in 32 bits could overflow.
    c.push_back({"string length 0x7fffffff",
                 Datagram(t::kLoggedADIF).U32(0x7fffffff).Raw("<call:5>K1ABC"), std::nullopt,
                 ReadError::Truncated});
    // Trailing fields may be missing only from a certain point on; without the first ones there is
    // no Status.
    c.push_back(
        {"status without its fields", Datagram(t::kStatus), std::nullopt, ReadError::Truncated});
    {
        std::string cut = t::Status(14074000, "FT8");
        // Leaves two of the last field's four bytes. A field that is wholly absent takes its
        // default, but one that has begun must be complete.
        cut.resize(cut.size() - 2);
        c.push_back(
            {"status ending inside its last field", cut, std::nullopt, ReadError::Truncated});
    }
    // Kind 3 has a zone name after it. The reader refuses it as a bad value instead of taking the
    // time for UTC.
    c.push_back({"date-time in a named time zone",
                 Datagram(t::kQSOLogged).U64(2460384).U32(0).U8(3).Str("Europe/Helsinki"),
                 std::nullopt, ReadError::BadValue});
    {
        // Exactly kMaxDatagram bytes still pass the length check and fail at the magic number.
        std::string big(kMaxDatagram, '\x5a');
        c.push_back({"64 KiB of garbage", big, std::nullopt, ReadError::BadMagic});
        // Starts with a valid heartbeat, so only its length can be the reason for refusal.
        big = t::Heartbeat() + std::string(kMaxDatagram, '\0');
        c.push_back({"longer than any message", big, std::nullopt, ReadError::TooLong});
    }
    return c;
}

TEST(WsjtxMessage, ReadsEachTypeOldAndNewLayoutsAndRefusesTheRest) {
    for (const ReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.name);
        const ReadResult r = ReadMessage(c.bytes);
        EXPECT_EQ(r.Error, c.error) << ReadErrorText(r.Error);
        // For refused rows both sides are empty, so an error must not come with a half-read
        // message.
        EXPECT_EQ(r.Value, c.want);
    }
}

// Every message read back from what the writer makes of it is the same
// message; the writer always writes the newest layout.
TEST(WsjtxMessage, WriterAndReaderAgree) {
    for (const ReadCase& c : ReadCases()) {
        // Refused rows have no message to write.
        if (!c.want) continue;
        SCOPED_TRACE(c.name);
        // Compares messages and not bytes: an older, shorter datagram comes back in the full
        // layout but with the same fields.
        EXPECT_EQ(ReadMessage(WriteMessage(*c.want)).Value, c.want);
    }
}

// Checks the bytes themselves, because a mistake shared by reader and writer would cancel out in
// the round trip.
TEST(WsjtxMessage, HighlightCallsignHasTheLayoutWsjtxReads) {
    Message m =
        Msg(MessageType::HighlightCallsign,
            HighlightCallsign{"K1ABC", QColor::Rgb(0x12, 0x34, 0x56), QColor::Invalid(), false},
            "WSJT-X - TEST");
    const std::string want = Datagram(t::kHighlightCallsign, "WSJT-X - TEST")
                                 .Str("K1ABC")
                                 .U8(1)
                                 .U16(0xffff)
                                 .U16(0x1212)
                                 .U16(0x3434)
                                 .U16(0x5656)
                                 .U16(0)
                                 .U8(0)
                                 .U16(0xffff)
                                 .U16(0)
                                 .U16(0)
                                 .U16(0)
                                 .U16(0)
                                 .Bool(false);
    EXPECT_EQ(WriteMessage(m), want);
}

TEST(WsjtxMessage, DateTimesAsSecondsSince1970) {
    const std::int64_t jd = Datagram::JulianDay(2024, 3, 14);
    const std::int64_t utc = 1710411615;  // 2024-03-14 10:20:15 UTC
    // 37215 seconds and 999 milliseconds; the fraction is cut off, not rounded up.
    const std::uint32_t ms = (10 * 3600 + 20 * 60 + 15) * 1000 + 999;
    EXPECT_EQ(UnixSeconds({jd, ms, 1, 0}), utc);
    // Kind 2 carries its own offset east of UTC in seconds, which is subtracted: 10:20:15 at +1
    // hour is 09:20:15 UTC.
    EXPECT_EQ(UnixSeconds({jd, ms, 2, 3600}), utc - 3600);
    // Kind 0 is local time without an offset of its own, so the second argument supplies it.
    EXPECT_EQ(UnixSeconds({jd, ms, 0, 0}, 7200), utc - 7200);
    // The first value past the end of the day; the last one accepted would be 86399999.
    EXPECT_EQ(UnixSeconds({jd, 86400000, 1, 0}), std::nullopt);
    EXPECT_EQ(UnixSeconds({INT64_MIN, 0xffffffff, 1, 0}), std::nullopt);  // a null QDateTime
    // An offset of 20 hours is out of range and gives no time, not a shifted one.
    EXPECT_EQ(UnixSeconds({jd, ms, 2, 20 * 3600}), std::nullopt);
    EXPECT_EQ(UnixSeconds(FromUnixSeconds(utc)), utc);
}

}  // namespace

}  // namespace wsjtx
