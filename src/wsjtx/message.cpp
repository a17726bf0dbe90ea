/*
 * Turns a datagram into a Message and back. ReadMessage runs one Reader over the bytes, checks the
 * header and lets ReadBody pick the function for the type; WriteMessage puts the same fields
 * through a Writer, whose call operator std::visit selects. The two sides share no table of
 * fields, so the order of reads in a function and of writes in the matching operator must change
 * together. A failed read is not thrown: it stays in the Reader, which ReadMessage asks after the
 * header and again after the body.
 */
#include "wsjtx/message.h"

#include <bit>

namespace wsjtx {

namespace {

constexpr std::uint32_t kNullString = 0xffffffff;
constexpr std::int64_t kUnixEpochJulianDay = 2440588;  // 1970-01-01
// A time of day must be below this: 86399999 is the last millisecond of a day, 86400000 is already
// refused.
constexpr std::uint32_t kMsPerDay = 86400000;
// Dates outside these years are not a contact's and not a clock's.
constexpr std::int64_t kFirstJulianDay = 2415021;  // 1900-01-01
constexpr std::int64_t kLastJulianDay = 2524594;   // 2200-01-01
constexpr std::int32_t kMaxOffsetSeconds = 14 * 3600;

// A cursor over the datagram. Every read checks the bytes left; the first
// failure sticks, and later reads do nothing.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    // True exactly between fields; Trailing relies on it to tell an absent field from a cut one.
    bool AtEnd() const { return pos_ == bytes_.size(); }
    ReadError Error() const { return error_; }
    bool Ok() const { return error_ == ReadError::None; }
    // Keeps the first error only, so the result names the cause and not a later effect of it.
    void Fail(ReadError e) {
        if (Ok()) error_ = e;
    }

    // Big-endian: the bytes 01 02 give 0x01 << 8 | 0x02 = 258. A failed read returns 0 and leaves
    // the cursor where it was.
    std::uint64_t Unsigned(std::size_t bytes) {
        if (!Ok()) return 0;
        // The position never passes the size, so this subtraction cannot wrap; adding to the
        // position instead could.
        if (bytes_.size() - pos_ < bytes) {
            Fail(ReadError::Truncated);
            return 0;
        }
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < bytes; ++i)
            v = v << 8 | static_cast<unsigned char>(bytes_[pos_ + i]);
        pos_ += bytes;
        return v;
    }
    std::uint8_t U8() { return static_cast<std::uint8_t>(Unsigned(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Unsigned(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Unsigned(4)); }
    std::uint64_t U64() { return Unsigned(8); }
    std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
    std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
    bool Bool() { return U8() != 0; }
    double Double() { return std::bit_cast<double>(U64()); }

    // The length counts bytes, not characters. After a failed length read n is 0, so the error has
    // to be tested as well as the null mark.
    std::string Utf8() {
        const std::uint32_t n = U32();
        if (!Ok() || n == kNullString) return {};
        // Checked before the string is built: a false length such as 0xfffffff0 ends as Truncated
        // and allocates nothing.
        if (bytes_.size() - pos_ < n) {
            Fail(ReadError::Truncated);
            return {};
        }
        std::string s(bytes_.substr(pos_, n));
        pos_ += n;
        return s;
    }

    QDateTime DateTime() {
        QDateTime t;
        t.JulianDay = I64();
        t.Ms = U32();
        t.Spec = U8();
        // The offset is on the wire only for spec 2. Reading it for spec 0 or 1 would eat the
        // first four bytes of the next field.
        if (t.Spec == 2) t.OffsetSeconds = I32();
        // A named time zone carries fields we do not read.
        else if (t.Spec > 2) Fail(ReadError::BadValue);
        return t;
    }

    // Takes 11 bytes: the spec and five 16-bit values. The padding must be read too, or the next
    // field would start two bytes early.
    QColor Color() {
        QColor c;
        c.Spec = static_cast<std::int8_t>(U8());
        c.Alpha = U16();
        c.Red = U16();
        c.Green = U16();
        c.Blue = U16();
        c.Pad = U16();
        return c;
    }

    // Reads a field of a later version of the sender, when the message has
    // it: a message ends after any of its fields, never inside one.
    template <typename T, typename F>
    void Trailing(T& into, F read) {
        // With no bytes left the field keeps its default, and so do the trailing ones after it.
        // With some bytes but too few, the read fails as Truncated and ReadMessage refuses the
        // message.
        if (Ok() && !AtEnd()) into = read();
    }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    ReadError error_ = ReadError::None;
};

// Every field here may be absent: a heartbeat that ends after the id is read with MaxSchema 2 and
// empty strings.
Heartbeat ReadHeartbeat(Reader& r) {
    Heartbeat h;
    r.Trailing(h.MaxSchema, [&] { return r.U32(); });
    r.Trailing(h.Version, [&] { return r.Utf8(); });
    r.Trailing(h.Revision, [&] { return r.Utf8(); });
    return h;
}

// The first seven fields are required; a Status that ends before Transmitting is Truncated. From
// Decoding on, the message may stop after any field.
Status ReadStatus(Reader& r) {
    Status s;
    s.DialFrequency = r.U64();
    s.Mode = r.Utf8();
    s.DxCall = r.Utf8();
    s.Report = r.Utf8();
    s.TxMode = r.Utf8();
    s.TxEnabled = r.Bool();
    s.Transmitting = r.Bool();
    r.Trailing(s.Decoding, [&] { return r.Bool(); });
    r.Trailing(s.RxDF, [&] { return r.U32(); });
    r.Trailing(s.TxDF, [&] { return r.U32(); });
    r.Trailing(s.DeCall, [&] { return r.Utf8(); });
    r.Trailing(s.DeGrid, [&] { return r.Utf8(); });
    r.Trailing(s.DxGrid, [&] { return r.Utf8(); });
    r.Trailing(s.TxWatchdog, [&] { return r.Bool(); });
    r.Trailing(s.SubMode, [&] { return r.Utf8(); });
    r.Trailing(s.FastMode, [&] { return r.Bool(); });
    r.Trailing(s.SpecialOperation, [&] { return r.U8(); });
    r.Trailing(s.FrequencyTolerance, [&] { return r.U32(); });
    r.Trailing(s.TRPeriod, [&] { return r.U32(); });
    r.Trailing(s.ConfigurationName, [&] { return r.Utf8(); });
    r.Trailing(s.TxMessage, [&] { return r.Utf8(); });
    return s;
}

Decode ReadDecode(Reader& r) {
    Decode d;
    d.New = r.Bool();
    d.Time = r.U32();
    d.Snr = r.I32();
    d.DeltaTime = r.Double();
    d.DeltaFrequency = r.U32();
    d.Mode = r.Utf8();
    d.Message = r.Utf8();
    r.Trailing(d.LowConfidence, [&] { return r.Bool(); });
    r.Trailing(d.OffAir, [&] { return r.Bool(); });
    return d;
}

// The end time comes first and the start time only after the name, so the start cannot be found
// without reading all between. Both are of variable length, as the spec decides.
QSOLogged ReadQsoLogged(Reader& r) {
    QSOLogged q;
    q.TimeOff = r.DateTime();
    q.DxCall = r.Utf8();
    q.DxGrid = r.Utf8();
    q.TxFrequency = r.U64();
    q.Mode = r.Utf8();
    q.ReportSent = r.Utf8();
    q.ReportReceived = r.Utf8();
    q.TxPower = r.Utf8();
    q.Comments = r.Utf8();
    q.Name = r.Utf8();
    q.TimeOn = r.DateTime();
    r.Trailing(q.OperatorCall, [&] { return r.Utf8(); });
    r.Trailing(q.MyCall, [&] { return r.Utf8(); });
    r.Trailing(q.MyGrid, [&] { return r.Utf8(); });
    r.Trailing(q.ExchangeSent, [&] { return r.Utf8(); });
    r.Trailing(q.ExchangeReceived, [&] { return r.Utf8(); });
    r.Trailing(q.PropagationMode, [&] { return r.Utf8(); });
    return q;
}

HighlightCallsign ReadHighlight(Reader& r) {
    HighlightCallsign h;
    h.Call = r.Utf8();
    h.Background = r.Color();
    h.Foreground = r.Color();
    r.Trailing(h.HighlightLast, [&] { return r.Bool(); });
    return h;
}

// Each branch returns its own struct, which becomes that alternative of Body; HandleMessage in the
// link relies on the type and the alternative agreeing.
Body ReadBody(MessageType type, Reader& r) {
    switch (type) {
        case MessageType::Heartbeat: return ReadHeartbeat(r);
        case MessageType::Status: return ReadStatus(r);
        case MessageType::Decode: return ReadDecode(r);
        case MessageType::Clear: {
            Clear c;
            r.Trailing(c.Window, [&] { return r.U8(); });
            return c;
        }
        case MessageType::QSOLogged: return ReadQsoLogged(r);
        case MessageType::Close: return Close{};
        case MessageType::LoggedADIF: return LoggedADIF{r.Utf8()};
        case MessageType::HighlightCallsign: return ReadHighlight(r);
        // A known type without a reader is no error: its header is kept and its bytes are left
        // unread.
        default: return Unread{};
    }
}

// Appends fields to one buffer, the mirror of Reader. It has no error state: the calls only
// append.
class Writer {
public:
    void Unsigned(std::uint64_t v, std::size_t bytes) {
        // The index is tested before it is lowered, so the unsigned count stops at 0 without
        // wrapping. For 258 in two bytes it shifts by 8, then by 0, and gives 01 02.
        for (std::size_t i = bytes; i-- > 0;) out_.push_back(static_cast<char>(v >> (8 * i)));
    }
    void U8(std::uint8_t v) { Unsigned(v, 1); }
    void U16(std::uint16_t v) { Unsigned(v, 2); }
    void U32(std::uint32_t v) { Unsigned(v, 4); }
    void U64(std::uint64_t v) { Unsigned(v, 8); }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void I64(std::int64_t v) { U64(static_cast<std::uint64_t>(v)); }
    void Bool(bool v) { U8(v ? 1 : 0); }
    void Double(double v) { U64(std::bit_cast<std::uint64_t>(v)); }
    // An empty string is written with length 0, never with the null mark.
    void Utf8(std::string_view s) {
        U32(static_cast<std::uint32_t>(s.size()));
        out_.append(s);
    }
    void DateTime(const QDateTime& t) {
        I64(t.JulianDay);
        U32(t.Ms);
        U8(t.Spec);
        if (t.Spec == 2) I32(t.OffsetSeconds);
    }
    void Color(const QColor& c) {
        U8(static_cast<std::uint8_t>(c.Spec));
        for (std::uint16_t v : {c.Alpha, c.Red, c.Green, c.Blue, c.Pad}) U16(v);
    }

    void operator()(const Heartbeat& h) {
        U32(h.MaxSchema);
        Utf8(h.Version);
        Utf8(h.Revision);
    }
    // Writes the trailing fields too, whatever the schema, in the order ReadStatus takes them.
    // Leaving one out would shift those after it.
    void operator()(const Status& s) {
        U64(s.DialFrequency);
        for (const std::string* t : {&s.Mode, &s.DxCall, &s.Report, &s.TxMode}) Utf8(*t);
        Bool(s.TxEnabled);
        Bool(s.Transmitting);
        Bool(s.Decoding);
        U32(s.RxDF);
        U32(s.TxDF);
        for (const std::string* t : {&s.DeCall, &s.DeGrid, &s.DxGrid}) Utf8(*t);
        Bool(s.TxWatchdog);
        Utf8(s.SubMode);
        Bool(s.FastMode);
        U8(s.SpecialOperation);
        U32(s.FrequencyTolerance);
        U32(s.TRPeriod);
        Utf8(s.ConfigurationName);
        Utf8(s.TxMessage);
    }
    void operator()(const Decode& d) {
        Bool(d.New);
        U32(d.Time);
        I32(d.Snr);
        Double(d.DeltaTime);
        U32(d.DeltaFrequency);
        Utf8(d.Mode);
        Utf8(d.Message);
        Bool(d.LowConfidence);
        Bool(d.OffAir);
    }
    void operator()(const Clear& c) { U8(c.Window); }
    void operator()(const QSOLogged& q) {
        DateTime(q.TimeOff);
        Utf8(q.DxCall);
        Utf8(q.DxGrid);
        U64(q.TxFrequency);
        for (const std::string* t :
             {&q.Mode, &q.ReportSent, &q.ReportReceived, &q.TxPower, &q.Comments, &q.Name})
            Utf8(*t);
        DateTime(q.TimeOn);
        for (const std::string* t : {&q.OperatorCall, &q.MyCall, &q.MyGrid, &q.ExchangeSent,
                                     &q.ExchangeReceived, &q.PropagationMode})
            Utf8(*t);
    }
    void operator()(const Close&) {}
    void operator()(const LoggedADIF& a) { Utf8(a.Text); }
    void operator()(const HighlightCallsign& h) {
        Utf8(h.Call);
        Color(h.Background);
        Color(h.Foreground);
        Bool(h.HighlightLast);
    }
    // Adds nothing, so a message that holds Unread is written as its header alone.
    void operator()(const Unread&) {}

    std::string Take() { return std::move(out_); }

private:
    std::string out_;
};

}  // namespace

std::optional<std::int64_t> UnixSeconds(const QDateTime& t, std::int32_t localOffsetSeconds) {
    // The range check comes first and also keeps the multiplication below far from overflow. A
    // default QDateTime has day 0 and is refused here.
    if (t.JulianDay < kFirstJulianDay || t.JulianDay > kLastJulianDay || t.Ms >= kMsPerDay)
        return std::nullopt;
    // Milliseconds are cut, not rounded. Day 2440589 at 3600000 ms gives 86400 + 3600 = 90000.
    std::int64_t s = (t.JulianDay - kUnixEpochJulianDay) * 86400 + t.Ms / 1000;
    switch (t.Spec) {
        case 0: return s - localOffsetSeconds;
        case 1: return s;
        case 2:
            if (t.OffsetSeconds < -kMaxOffsetSeconds || t.OffsetSeconds > kMaxOffsetSeconds)
                return std::nullopt;
            // The offset is how far the written time is ahead of UTC, so it is taken away: 90000
            // at an offset of 7200 is 82800 in UTC.
            return s - t.OffsetSeconds;
        default: return std::nullopt;
    }
}

QDateTime FromUnixSeconds(std::int64_t seconds) {
    std::int64_t days = seconds / 86400, rest = seconds % 86400;
    // Division rounds toward zero, so a moment before 1970 leaves a negative rest. For -1 the rest
    // becomes 86399 and the day -1, which is 23:59:59 on Julian day 2440587.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    QDateTime t;
    t.JulianDay = kUnixEpochJulianDay + days;
    t.Ms = static_cast<std::uint32_t>(rest * 1000);
    t.Spec = 1;
    return t;
}

QColor QColor::Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // Qt keeps 16 bits a channel: 0xab becomes 0xabab.
    QColor c;
    // Alpha keeps its default of 0xffff, which is fully opaque.
    c.Spec = 1;
    c.Red = static_cast<std::uint16_t>(r * 0x101);
    c.Green = static_cast<std::uint16_t>(g * 0x101);
    c.Blue = static_cast<std::uint16_t>(b * 0x101);
    return c;
}

std::string_view ReadErrorText(ReadError e) {
    switch (e) {
        case ReadError::None: return "read";
        case ReadError::BadMagic: return "not a WSJT-X message";
        case ReadError::TooLong: return "too long";
        case ReadError::BadSchema: return "unknown schema";
        case ReadError::UnknownType: return "unknown message type";
        case ReadError::Truncated: return "a field runs past the end";
        case ReadError::BadValue: return "a value out of range";
    }
    // Reached only by a number that is none of the enumerators. The switch has no default, so a
    // compiler can warn when a new one is not handled.
    return "unknown error";
}

// Value is set only at the very end, so a result holds either a message or an error, never both.
// The checks run from the outside in: size, magic, header, schema, type, body.
ReadResult ReadMessage(std::string_view datagram) {
    ReadResult result;
    if (datagram.size() > kMaxDatagram) {
        result.Error = ReadError::TooLong;
        return result;
    }
    Reader r(datagram);
    // Fewer than four bytes cannot hold the magic and count as a foreign datagram, not as a
    // truncated message.
    if (datagram.size() < 4 || r.U32() != kMagic) {
        result.Error = ReadError::BadMagic;
        return result;
    }
    Message m;
    m.Schema = r.U32();
    const std::uint32_t type = r.U32();
    m.Id = r.Utf8();
    // Asked before the schema and type are judged, since a failed read leaves them 0, and 0 is
    // also the number of Heartbeat.
    if (!r.Ok()) {
        result.Error = r.Error();
        return result;
    }
    if (m.Schema == 0 || m.Schema > kSchema) {
        result.Error = ReadError::BadSchema;
        return result;
    }
    // Tested on the plain number, before it is turned into the enum that ReadBody switches on.
    if (type > kLastMessageType) {
        result.Error = ReadError::UnknownType;
        return result;
    }
    m.Type = static_cast<MessageType>(type);
    m.Fields = ReadBody(m.Type, r);
    if (!r.Ok()) {
        result.Error = r.Error();
        return result;
    }
    result.Value = std::move(m);
    return result;
}

// The type and the fields are written as given and not compared: the caller must set a Type that
// fits the alternative in Fields.
std::string WriteMessage(const Message& m) {
    Writer w;
    w.U32(kMagic);
    w.U32(m.Schema);
    w.U32(static_cast<std::uint32_t>(m.Type));
    w.Utf8(m.Id);
    // The Writer is passed as an lvalue, so the body lands in the same buffer as the header.
    std::visit(w, m.Fields);
    return w.Take();
}

}  // namespace wsjtx
