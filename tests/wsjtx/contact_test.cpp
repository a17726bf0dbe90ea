// What the link makes of WSJT-X's messages: contacts, their log records and
// the station a decode invites.
#include "wsjtx/contact.h"

#include <gtest/gtest.h>

#include "wsjtx/datagram.h"

namespace wsjtx {

namespace {

namespace t = wsjtx_test;
namespace f = logbook::field;

// Parses a datagram that must hold a QSOLogged. It uses EXPECT because ASSERT cannot be used in a
// function that returns a value; after a failure the caller gets an empty QSOLogged. std::get
// throws if the datagram is of another type.
QSOLogged Read(const std::string& datagram) {
    const ReadResult r = ReadMessage(datagram);
    EXPECT_TRUE(r.Value) << ReadErrorText(r.Error);
    return r.Value ? std::get<QSOLogged>(r.Value->Fields) : QSOLogged{};
}

// The same for a LoggedADIF, giving its text, or an empty string after a failed read.
std::string Adif(const std::string& datagram) {
    const ReadResult r = ReadMessage(datagram);
    EXPECT_TRUE(r.Value) << ReadErrorText(r.Error);
    return r.Value ? std::get<LoggedADIF>(r.Value->Fields).Text : std::string();
}

// Builds both datagrams from one Qso and takes each through its own path, so any difference
// between the two records comes from the conversion.
TEST(WsjtxContact, QsoLoggedAndItsAdifGiveTheSameRecord) {
    RecordContext ctx{"MYCALL", false, logbook::LocatorToLatLon("KP20")};
    // FT4 takes another route in ADIF: the builder writes it as MFSK with submode FT4, and the
    // record must say FT4 again.
    for (const char* mode : {"FT8", "FT4"}) {
        SCOPED_TRACE(mode);
        t::Qso q;
        q.Mode = mode;
        // Six characters, because a four-character locator gives no distance and the QRB check
        // below needs one.
        q.Grid = "FN42hn";
        // The angle brackets look like an ADIF tag inside the value, so the comment has to be
        // taken by its stated length of 12. The record drops the brackets and the semicolon.
        q.Comments = "tnx; 73 <gl>";
        const std::optional<Contact> a = ContactOf(Read(t::QsoLogged(q)));
        const std::optional<Contact> b = ContactOfAdif(Adif(t::LoggedAdif(q)));
        ASSERT_TRUE(a && b);
        const logbook::TLogItems r = RecordOf(*a, ctx);
        // The whole record is compared, so the field checks below hold for both paths.
        EXPECT_EQ(RecordOf(*b, ctx), r);
        EXPECT_EQ(r[f::OwnCall], "OH2XX");  // WSJT-X's own call, not the setting
        EXPECT_EQ(r[f::Call], "K1ABC");
        EXPECT_EQ(r[f::QsoDateTime], "20240314102015");
        // From 10:20:15 to 10:21:45 is 90 seconds.
        EXPECT_EQ(r[f::Duration], "90");
        // The ADIF text carries 14.075700 MHz, which has to come back as exactly this many Hz.
        EXPECT_EQ(r[f::Freq], "14075700");
        EXPECT_EQ(r[f::RxFreq], "0");
        EXPECT_EQ(r[f::Mode], mode);
        EXPECT_EQ(r[f::RstSent], "-10");
        EXPECT_EQ(r[f::RstRcvd], "-12");
        EXPECT_EQ(r[f::Name], "Bob");
        EXPECT_EQ(r[f::Notes], "tnx 73 gl");
        EXPECT_EQ(r[f::Grid], "FN42hn");
        // Only the label is checked, which leaves the distance and its format open.
        EXPECT_EQ(r[f::Custom].substr(0, 5), "QRB: ");
        EXPECT_EQ(r[f::ExchSent], "");
    }
}

TEST(WsjtxContact, RecordFieldsThatDependOnTheProgram) {
    Contact c;
    c.Call = "k1abc";
    c.Start = 1710411615;
    c.End = 1710411600;  // before the start: no duration
    c.FreqHz = 7074000;
    c.Mode = "FT8";
    c.Grid = "FN42";
    c.ExchSent = "599 001";
    c.ExchRcvd = "599 123";
    // The second member of the context decides whether the exchanges go into the record; here they
    // are left out although the contact has them.
    const logbook::TLogItems out = RecordOf(c, {"OH2XX", false, {}});
    EXPECT_EQ(out[f::OwnCall], "OH2XX");
    EXPECT_EQ(out[f::Call], "K1ABC");
    EXPECT_EQ(out[f::Duration], "0");
    EXPECT_EQ(out[f::ExchSent], "");
    EXPECT_EQ(out[f::Custom], "");  // a 4-character locator gives no distance
    // The same contact with only that flag changed, so the difference comes from the flag alone.
    const logbook::TLogItems in = RecordOf(c, {"OH2XX", true, {}});
    EXPECT_EQ(in[f::ExchSent], "599 001");
    EXPECT_EQ(in[f::ExchRcvd], "599 123");
    // A call in the contact itself goes before the one in the context, which is used when this
    // field is empty.
    c.OperatorCall = "OH2YY";
    EXPECT_EQ(RecordOf(c, {"OH2XX", false, {}})[f::OwnCall], "OH2YY");
}

TEST(WsjtxContact, ContactsWithoutCallOrStartAreNone) {
    // A call that is blank, is broken by a space or line feed, is the <...> placeholder or has
    // bytes outside ASCII gives no contact at all, not one with a repaired call.
    for (const char* call : {" ", "K1\nABC", "K1 ABC", "<...>", "K1ABC\xc3\xa9"}) {
        t::Qso noCall;
        noCall.Call = call;
        EXPECT_FALSE(ContactOf(Read(t::QsoLogged(noCall)))) << call;
    }
    QSOLogged nullOn = Read(t::QsoLogged(t::Qso{}));
    // The call stays valid here, so the null date is the only reason for refusal.
    nullOn.TimeOn = QDateTime{INT64_MIN, 0xffffffff, 1, 0};
    EXPECT_FALSE(ContactOf(nullOn));
    // 31 February does not exist; the next two lines lack the start time and any field at all.
    EXPECT_FALSE(ContactOfAdif("<call:5>K1ABC<qso_date:8>20240231<time_on:4>1020<eor>"));
    EXPECT_FALSE(ContactOfAdif("<call:5>K1ABC<qso_date:8>20240301<eor>"));
    EXPECT_FALSE(ContactOfAdif("no record"));
    const auto older = ContactOfAdif("<call:5>K1ABC<qso_date:8>20240301<time_on:4>1020<eor>");
    ASSERT_TRUE(older);
    // The four-digit time is accepted as hours and minutes. A missing end time or frequency does
    // not refuse the contact but leaves 0.
    EXPECT_EQ(older->End, 0);
    EXPECT_EQ(older->FreqHz, 0u);
}

TEST(WsjtxContact, OutsideTextBecomesLogText) {
    t::Qso q;
    q.Call = "k1abc";
    // The lone byte e9 is not valid UTF-8 and is taken as Latin-1, becoming c3 a9. CR and LF each
    // turn into a space, hence the two spaces before X.
    q.Name = "Ren\xe9\r\nX";
    // Already valid UTF-8, so it must not be converted a second time; only the tab becomes a
    // space.
    q.Comments = "caf\xc3\xa9\t73";
    const logbook::TLogItems r = RecordOf(*ContactOf(Read(t::QsoLogged(q))), {"OH2XX", false, {}});
    EXPECT_EQ(r[f::Call], "K1ABC");
    EXPECT_EQ(r[f::Name], "Ren\xc3\xa9  X");
    EXPECT_EQ(r[f::Notes], "caf\xc3\xa9 73");
}

// A submode, when there is one, replaces the mode, and the result is in upper case.
TEST(WsjtxContact, ModeOfAdifTakesTheSubmode) {
    EXPECT_EQ(ModeOfAdif("MFSK", "FT4"), "FT4");
    EXPECT_EQ(ModeOfAdif("FT8", ""), "FT8");
    EXPECT_EQ(ModeOfAdif("mfsk", "q65"), "Q65");
}

TEST(WsjtxContact, CallToAnswer) {
    struct Case {
        const char* message;
        std::optional<std::string> call;
    };
    // After CQ or QRZ the caller is looked for, past a word such as DX, POTA or 290. In a directed
    // message the first word must be our own call and the second is the answer. Brackets round a
    // call are removed, but <...> names nobody.
    const Case cases[] = {
        {"CQ K1ABC FN42", "K1ABC"},
        {"CQ DX K1ABC FN42", "K1ABC"},
        {"CQ POTA K1ABC FN42", "K1ABC"},
        {"CQ 290 K1ABC FN42", "K1ABC"},
        {"CQ K1ABC/P", "K1ABC/P"},
        {"QRZ K1ABC FN42", "K1ABC"},
        {"CQ <K1ABC/P>", "K1ABC/P"},
        {"OH2XX K1ABC FN42", "K1ABC"},
        {"OH2XX K1ABC -12", "K1ABC"},
        {"<OH2XX> K1ABC R-12", "K1ABC"},
        {"oh2xx k1abc fn42", "K1ABC"},
        {"  CQ   K1ABC  FN42 ", "K1ABC"},
        {"OH2YY K1ABC FN42", std::nullopt},  // a call to someone else
        {"K1ABC OH2YY RR73", std::nullopt},
        {"CQ <...>", std::nullopt},
        {"CQ DX", std::nullopt},
        {"CQ", std::nullopt},
        {"", std::nullopt},
        {"TNX BOB 73 GL", std::nullopt},
        {"OH2XX <...> -12", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(CallToAnswer(c.message, "OH2XX"), c.call) << c.message;
    // With no own call set, a directed message cannot be known to be for us.
    EXPECT_EQ(CallToAnswer("OH2XX K1ABC FN42", ""), std::nullopt);
}

TEST(WsjtxContact, ParseColor) {
    EXPECT_EQ(ParseColor("#FF8000"), QColor::Rgb(0xff, 0x80, 0x00));
    EXPECT_EQ(ParseColor(" #00ff7f "), QColor::Rgb(0x00, 0xff, 0x7f));
    // Needs the # and exactly six hex digits: five, seven, a G or a colour name are refused.
    for (const char* bad : {"", "FF8000", "#FF800", "#FF80000", "#GG8000", "red"})
        EXPECT_EQ(ParseColor(bad), std::nullopt) << bad;
}

}  // namespace

}  // namespace wsjtx
