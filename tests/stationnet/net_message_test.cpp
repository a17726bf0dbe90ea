// The network's messages: what a writer sends, a reader takes back whole,
// and a malformed or inconsistent message is refused before it reaches a log.
#include <gtest/gtest.h>

#include "logbook/log_record.h"
#include "stationnet/net_message.h"

namespace stationnet {
namespace {

// Checks the topic parser, the encoder and reader of each message kind, and the rules for station
// names. Line builds a complete log record for the contact tests, and kTopics fixes the log name
// that a topic has to carry. A contact is read in two steps: ParseTopic takes keeper and number
// from the topic, then ReadContact compares them with those in the payload. Payloads are key=value
// lines with a format version, and a refused one gives a result that tests false.
std::string Line(const std::string& call, const std::string& exch = "001") {
    logbook::TLogItems r;
    r[logbook::field::OwnCall] = "ZZ9ZZ";
    r[logbook::field::Call] = call;
    r[logbook::field::QsoDateTime] = "20270102101500";
    r[logbook::field::Freq] = "14025000";
    r[logbook::field::Mode] = "CW";
    r[logbook::field::ExchSent] = exch;
    r[logbook::field::Notes] = "a=b ; c";  // '=' in a value is text; ';' is cleaned by the log
    return logbook::JoinLogItems(r);
}

const Topics kTopics("CQWW-2027");

TEST(NetTopics, NamesAndKinds) {
    struct Case {
        std::string topic;
        TopicKind kind;
        std::string station;
        std::uint64_t seq;
    };
    // A topic that fails in any part is Unknown as a whole: "qso/pos1/0" has a valid station, yet
    // Station stays empty and Seq 0. Number 0 is refused, so contact numbers start at 1.
    const Case cases[] = {
        {"tarvo/CQWW-2027/qso/pos1/17", TopicKind::Contact, "pos1", 17},
        {"tarvo/CQWW-2027/qso/pos1/0", TopicKind::Unknown, "", 0},
        {"tarvo/CQWW-2027/qso/pos1/x7", TopicKind::Unknown, "", 0},
        {"tarvo/CQWW-2027/qso/pos 1/7", TopicKind::Unknown, "", 0},
        {"tarvo/CQWW-2027/qso/pos1/7/8", TopicKind::Unknown, "", 0},
        {"tarvo/CQWW-2027/pos/shack.pc", TopicKind::Position, "shack.pc", 0},
        {"tarvo/CQWW-2027/sync/pos2", TopicKind::Sync, "pos2", 0},
        {"tarvo/CQWW-2027/serial/req", TopicKind::SerialRequest, "", 0},
        {"tarvo/CQWW-2027/serial/ans/pos2", TopicKind::SerialAnswer, "pos2", 0},
        {"tarvo/CQWW-2027/chat", TopicKind::Chat, "", 0},
        {"tarvo/CQWW-2027/spot", TopicKind::Spot, "", 0},
        {"tarvo/CQWW-2027/pass/pos3", TopicKind::Pass, "pos3", 0},
        {"tarvo/OTHER/chat", TopicKind::Unknown, "", 0},
        {"tarvo/CQWW-2027/", TopicKind::Unknown, "", 0},
    };
    for (const Case& c : cases) {
        const TopicParts p = ParseTopic(kTopics, c.topic);
        EXPECT_EQ(p.Kind, c.kind) << c.topic;
        EXPECT_EQ(p.Station, c.station) << c.topic;
        EXPECT_EQ(p.Seq, c.seq) << c.topic;
    }
    // Ties the builder to the parser, so that neither can change its format alone.
    EXPECT_EQ(ParseTopic(kTopics, kTopics.Contact("pos1", 9)).Seq, 9u);
}

TEST(NetMessages, EachKindReadsBackWhatWasWritten) {
    const ContactMessage contact{{"pos1", 17, 3}, false, Line("DL1ABC")};
    const TopicParts ct = ParseTopic(kTopics, kTopics.Contact("pos1", 17));
    EXPECT_EQ(ReadContact(ct, Encode(contact)), contact);
    const ContactMessage gone{{"pos1", 17, 4}, true, ""};
    // The tombstone uses the same topic as the record, because the version is in the payload and
    // not in the topic.
    EXPECT_EQ(ReadContact(ct, Encode(gone)), gone);

    // The three numbers differ, so a reader that swaps two of them fails the comparison.
    PositionStatus p{
        "pos2", PositionState::Offline, true, "20m", "CW", "14025000", true, 812, 31, 1798880000};
    EXPECT_EQ(ReadPosition(ParseTopic(kTopics, kTopics.Position("pos2")), Encode(p)), p);
    EXPECT_EQ(ReadSerialRequest(Encode(SerialRequest{"pos2", 5})), (SerialRequest{"pos2", 5}));
    EXPECT_EQ(ReadSerialAnswer(Encode(SerialAnswer{5, 123})), (SerialAnswer{5, 123}));
    // The text holds an '=' itself, so only the first '=' of a line may end the key.
    EXPECT_EQ(ReadChat(Encode(ChatLine{"pos1", "pos2", "QSY 14.030 = ok?"})),
              (ChatLine{"pos1", "pos2", "QSY 14.030 = ok?"}));
    // An empty addressee means everyone and must read back, although an empty name is not valid
    // elsewhere.
    EXPECT_EQ(ReadChat(Encode(ChatLine{"pos1", "", "all: break"})),
              (ChatLine{"pos1", "", "all: break"}));
    const SpotShare spot{"pos3", "DX de W3LPL:     14025.0  DL1ABC       cq                1500Z"};
    EXPECT_EQ(ReadSpot(Encode(spot)), spot);
    EXPECT_EQ(ReadPass(Encode(PassMessage{"pos1", "JA1XYZ", "21025000"})),
              (PassMessage{"pos1", "JA1XYZ", "21025000"}));
    // A line break typed into a chat line cannot start a key of its own.
    auto chat = ReadChat(Encode(ChatLine{"pos1", "", "hello\nfrom=pos9"}));
    // Stops here when nothing was read, since the next line looks into the result.
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->From, "pos1");
}

TEST(NetMessages, ContactReaderRefusesMalformedAndForgedMessages) {
    const TopicParts t = ParseTopic(kTopics, kTopics.Contact("pos1", 17));
    const std::string rec = "rec=" + Line("DL1ABC") + "\n";
    const std::string good = "v=1\nkeeper=pos1\nseq=17\nver=2\n" + rec;
    // The unchanged message must be accepted first; otherwise the refusals below could come from a
    // fault they all share.
    ASSERT_TRUE(ReadContact(t, good));
    struct Case {
        const char* why;
        std::string payload;
    };
    // Most cases change one thing in the good message. The version that is too long,
    // 99999999999999999999, is above the largest 64-bit number, 18446744073709551615. The NUL case
    // gives its length of 3, because a plain C string would end before the NUL. The case with too
    // many fields cuts the line break off the record first, so that "x;" lands in the same line.
    const Case cases[] = {
        {"empty", ""},
        {"no format version", "keeper=pos1\nseq=17\nver=2\n" + rec},
        {"a later format", "v=2\nkeeper=pos1\nseq=17\nver=2\n" + rec},
        {"another keeper than the topic", "v=1\nkeeper=pos2\nseq=17\nver=2\n" + rec},
        {"another number than the topic", "v=1\nkeeper=pos1\nseq=18\nver=2\n" + rec},
        {"version 0", "v=1\nkeeper=pos1\nseq=17\nver=0\n" + rec},
        {"version not a number", "v=1\nkeeper=pos1\nseq=17\nver=2x\n" + rec},
        {"version too long", "v=1\nkeeper=pos1\nseq=17\nver=99999999999999999999\n" + rec},
        {"no record", "v=1\nkeeper=pos1\nseq=17\nver=2\n"},
        {"a key twice", good + "ver=9\n"},
        {"a line without '='", good + "garbage\n"},
        {"a NUL", good + std::string("x=\0", 3)},
        {"too few fields", "v=1\nkeeper=pos1\nseq=17\nver=2\nrec=OWN;DL1ABC;\n"},
        {"too many fields",
         "v=1\nkeeper=pos1\nseq=17\nver=2\n" + rec.substr(0, rec.size() - 1) + "x;\n"},
        {"no call", "v=1\nkeeper=pos1\nseq=17\nver=2\nrec=" + Line("") + "\n"},
        {"deleted with a record", "v=1\nkeeper=pos1\nseq=17\nver=2\ndeleted=1\n" + rec},
        {"deleted not a flag", "v=1\nkeeper=pos1\nseq=17\nver=2\ndeleted=yes\n"},
        {"oversized", good + "pad=" + std::string(kMaxMessageBytes, 'x') + "\n"},
    };
    for (const Case& c : cases) EXPECT_FALSE(ReadContact(t, c.payload)) << c.why;
    // A well-formed message on a topic that is not a contact's is no contact.
    EXPECT_FALSE(ReadContact(ParseTopic(kTopics, kTopics.Chat()), good));
}

TEST(NetMessages, OtherReadersRefuseBadNamesAndNumbers) {
    EXPECT_FALSE(ReadSerialAnswer("v=1\nid=5\nserial=0\n"));
    EXPECT_FALSE(ReadSerialAnswer("v=1\nid=5\nserial=-3\n"));
    // Names become topic levels, where '/' separates levels and '#' is an MQTT wildcard.
    EXPECT_FALSE(ReadSerialRequest("v=1\nfrom=pos/1\nid=5\n"));
    EXPECT_FALSE(ReadSerialRequest("v=1\nfrom=#\nid=5\n"));
    EXPECT_FALSE(ReadChat("v=1\nfrom=pos1\nto=a b\ntext=x\n"));
    // The frequency is whole hertz, as in 21025000; a value in MHz with a point is refused.
    EXPECT_FALSE(ReadPass("v=1\nfrom=pos1\ncall=DL1ABC\nfreq=14.025\n"));
    const TopicParts pos = ParseTopic(kTopics, kTopics.Position("pos2"));
    EXPECT_FALSE(ReadPosition(pos, "v=1\nstation=pos3\nstate=on\n"));  // speaks for another
    EXPECT_FALSE(ReadPosition(pos, "v=1\nstation=pos2\nstate=maybe\n"));
    // Station and state are enough for a status, so the two refusals above come from their values
    // and not from absent keys.
    EXPECT_TRUE(ReadPosition(pos, "v=1\nstation=pos2\nstate=on\n"));
}

TEST(NetNames, HostNamesBecomeTopicLevels) {
    EXPECT_TRUE(ValidName("shack-pc.local"));
    EXPECT_FALSE(ValidName(""));
    EXPECT_FALSE(ValidName("a/b"));
    // '+' is the MQTT wildcard for one level.
    EXPECT_FALSE(ValidName("+"));
    EXPECT_FALSE(ValidName(std::string(33, 'a')));
    EXPECT_EQ(NameFromHost("my pc/2"), "my-pc-2");
    // 80 characters are far past the length limit, so the name has to be cut and not just cleaned.
    EXPECT_TRUE(ValidName(NameFromHost(std::string(80, 'h'))));
}

}  // namespace
}  // namespace stationnet
