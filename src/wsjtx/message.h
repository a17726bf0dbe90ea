// The datagrams of the WSJT-X UDP protocol: a big-endian stream of Qt's
// serialised types (QDataStream, Qt 5.4 layout). A header (magic, schema,
// type, id) and the fields of the type. Newer versions of the sender append
// fields at the end: a reader takes what is there and ignores what follows.
// Reading and writing are pure; nothing here touches a socket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace wsjtx {

inline constexpr std::uint32_t kMagic = 0xadbccbda;
// The newest schema we read and the one we write.
inline constexpr std::uint32_t kSchema = 3;
// A datagram of the protocol never comes near this; a longer one is not read.
inline constexpr std::size_t kMaxDatagram = 64 * 1024;

enum class MessageType : std::uint32_t {
    Heartbeat = 0,
    Status = 1,
    Decode = 2,
    Clear = 3,
    Reply = 4,
    QSOLogged = 5,
    Close = 6,
    Replay = 7,
    HaltTx = 8,
    FreeText = 9,
    WSPRDecode = 10,
    Location = 11,
    LoggedADIF = 12,
    HighlightCallsign = 13,
    SwitchConfiguration = 14,
    Configure = 15,
};
inline constexpr std::uint32_t kLastMessageType = 15;

// QDateTime: the Julian day, milliseconds since midnight and the time spec
// (0 local time, 1 UTC, 2 an offset from UTC in seconds).
struct QDateTime {
    std::int64_t JulianDay = 0;
    std::uint32_t Ms = 0;
    std::uint8_t Spec = 1;
    std::int32_t OffsetSeconds = 0;

    bool operator==(const QDateTime&) const = default;
};
// Seconds since 1970-01-01 UTC; nothing for a null or impossible date or
// time. localOffsetSeconds is what local time (spec 0) is ahead of UTC.
std::optional<std::int64_t> UnixSeconds(const QDateTime& t, std::int32_t localOffsetSeconds = 0);
// The UTC QDateTime of a moment.
QDateTime FromUnixSeconds(std::int64_t seconds);

// QColor as Qt streams it; spec 0 is the invalid colour that clears a highlight.
struct QColor {
    std::int8_t Spec = 0;  // 1: RGB
    std::uint16_t Alpha = 0xffff, Red = 0, Green = 0, Blue = 0, Pad = 0;

    static QColor Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);
    static QColor Invalid() { return QColor{}; }
    bool Valid() const { return Spec != 0; }
    bool operator==(const QColor&) const = default;
};

// Null strings (length 0xffffffff) read as empty ones: nothing here tells
// the two apart.
struct Heartbeat {
    std::uint32_t MaxSchema = 2;  // absent before schema 3: 2
    std::string Version, Revision;
    bool operator==(const Heartbeat&) const = default;
};

struct Status {
    std::uint64_t DialFrequency = 0;  // Hz
    std::string Mode, DxCall, Report, TxMode;
    bool TxEnabled = false, Transmitting = false, Decoding = false;
    // Fields of later versions; the defaults when the sender has none.
    std::uint32_t RxDF = 0, TxDF = 0;
    std::string DeCall, DeGrid, DxGrid;
    bool TxWatchdog = false;
    std::string SubMode;
    bool FastMode = false;
    std::uint8_t SpecialOperation = 0;
    std::uint32_t FrequencyTolerance = 0xffffffff, TRPeriod = 0xffffffff;
    std::string ConfigurationName, TxMessage;
    bool operator==(const Status&) const = default;
};

struct Decode {
    bool New = false;
    std::uint32_t Time = 0;  // ms since midnight UTC
    std::int32_t Snr = 0;
    double DeltaTime = 0;
    std::uint32_t DeltaFrequency = 0;
    std::string Mode, Message;
    bool LowConfidence = false, OffAir = false;
    bool operator==(const Decode&) const = default;
};

struct Clear {
    std::uint8_t Window = 0;  // only in a Clear sent to WSJT-X
    bool operator==(const Clear&) const = default;
};

struct QSOLogged {
    QDateTime TimeOff;
    std::string DxCall, DxGrid;
    std::uint64_t TxFrequency = 0;  // Hz: the dial plus the audio offset
    std::string Mode, ReportSent, ReportReceived, TxPower, Comments, Name;
    QDateTime TimeOn;
    // Fields of later versions.
    std::string OperatorCall, MyCall, MyGrid, ExchangeSent, ExchangeReceived, PropagationMode;
    bool operator==(const QSOLogged&) const = default;
};

struct Close {
    bool operator==(const Close&) const = default;
};

struct LoggedADIF {
    std::string Text;  // an ADIF header and one record
    bool operator==(const LoggedADIF&) const = default;
};

struct HighlightCallsign {
    std::string Call;
    QColor Background, Foreground;
    bool HighlightLast = false;
    bool operator==(const HighlightCallsign&) const = default;
};

// A type of the protocol whose fields we do not read (Reply, Replay, ...).
struct Unread {
    bool operator==(const Unread&) const = default;
};

using Body = std::variant<Heartbeat, Status, Decode, Clear, QSOLogged, Close, LoggedADIF,
                          HighlightCallsign, Unread>;

struct Message {
    std::uint32_t Schema = kSchema;
    MessageType Type = MessageType::Heartbeat;
    std::string Id;  // the sender's unique key, "WSJT-X" or "WSJT-X - NAME"
    Body Fields;
    bool operator==(const Message&) const = default;
};

// Why a datagram was not read.
enum class ReadError {
    None,
    BadMagic,     // not a datagram of this protocol
    TooLong,      // longer than any message of it
    BadSchema,    // 0, or newer than we know
    UnknownType,  // a type number past the known ones
    Truncated,    // the header or a field runs past the end
    BadValue,     // a value the type cannot hold (a date-time in a named time zone)
};
std::string_view ReadErrorText(ReadError e);

struct ReadResult {
    std::optional<Message> Value;
    ReadError Error = ReadError::None;
};

// Reads one datagram. A message is refused whole when anything in it is
// wrong; the bytes after its last known field are ignored.
ReadResult ReadMessage(std::string_view datagram);

// The datagram of a message, at the given schema (at most kSchema).
std::string WriteMessage(const Message& m);

}  // namespace wsjtx
