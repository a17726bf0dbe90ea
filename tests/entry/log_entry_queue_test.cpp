#include "entry/log_entry_queue.h"

#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/wait.h>
#include <unistd.h>

#include "logbook/logbook_support.h"

namespace {

using log_test::LogbookApp;
using logbook::LogEntryFields;
using logbook::ParseLogEntryMessage;

std::string Fields(std::initializer_list<std::string> items) {
    std::string s;
    for (const std::string& i : items) s += i + '\1';
    return s;
}

TEST(LogEntryMessage, FieldsAreReadByTheirKeys) {
    const LogEntryFields f =
        ParseLogEntryMessage(Fields({"call:dl1abc", "MHZ:14.070", "Mode:PSK31", "TX:599", "RX:579",
                                     "DATE:05 apr 2012", "TIME:1430", "TEND:1445", "NAME:hANS",
                                     "QTH:bad nr berlin", "LOCATOR:jo62QM", "NOTES:tnx: fb"}));
    EXPECT_EQ(f.Call, "DL1ABC");
    EXPECT_EQ(f.Mhz, "14.070");
    EXPECT_EQ(f.Mode, "PSK31");
    EXPECT_EQ(f.Tx, "599");
    EXPECT_EQ(f.Rx, "579");
    EXPECT_EQ(f.Date, "2012-04-05");
    EXPECT_EQ(f.StartMinutes, 14 * 60 + 30);
    EXPECT_EQ(f.EndMinutes, 14 * 60 + 45);
    EXPECT_EQ(f.Name, "Hans");
    EXPECT_EQ(f.Qth, "Bad nr berlin");
    EXPECT_EQ(f.Locator, "JO62qm");
    EXPECT_EQ(f.Notes, "tnx: fb");
}

TEST(LogEntryMessage, WhatIsLeftOut) {
    struct Case {
        std::string text;
        LogEntryFields expected;
    };
    LogEntryFields call;
    call.Call = "G4XYZ";
    LogEntryFields later;
    later.Call = "W1AW";
    LogEntryFields endOnly;
    endOnly.EndMinutes = 61;
    const Case cases[] = {
        {"CALL:G4XYZ", {}},                            // no byte 1: no field
        {Fields({"CALL:G4XYZ"}) + "NAME:Hans", call},  // text after the last byte 1
        {std::string("CALL:G4XYZ") + '\0' + Fields({"", "NAME:Hans"}), {}},  // cut at NUL
        {Fields({"CALL:G4XYZ", "FOO:bar", "NAMEX:x", "MHZ", ":x", "END:0101"}), call},
        {Fields({"CALL:G4XYZ", "CALL:W1AW"}), later},
        {Fields({"CALL:G4XYZ", "DATE:5 Apr 2012", "DATE:05 Foo 2012", "DATE:00 Apr 2012",
                 "TIME:930", "TIME:2460", "TEND:ab12", "NAME:H", "QTH:x", "LOCATOR:JO6"}),
         call},
        {Fields({"TEND:0101"}), endOnly},
        {Fields({"T:0101"}), endOnly},  // a key is found by where it occurs in the key text
    };
    for (const Case& c : cases) EXPECT_EQ(ParseLogEntryMessage(c.text), c.expected) << c.text;
}

TEST(LogEntryMessage, BytesThatAreNotUtf8BecomeCharacters) {
    const LogEntryFields f = ParseLogEntryMessage(Fields({"QTH:m\xfcnchen", "NOTES:ok \xc3\xa4"}));
    EXPECT_EQ(f.Qth, "M\xc3\xbcnchen");
    EXPECT_EQ(f.Notes, "ok \xc3\xa4");
}

// A second program on this computer (or a test) takes a queue of its own
// with --queue-key=KEY; a key that is not a whole positive number is refused
// rather than read as some other key (0 would make a private queue).
TEST(LogEntryQueueKey, TheCommandLineKeyIsAWholePositiveNumber) {
    const struct {
        const char* text;
        std::optional<key_t> key;
    } cases[] = {
        {"1238", 1238},
        {"0x4D6", 1238},
        {"0X5a000001", 0x5A000001},
        {"2147483647", 0x7FFFFFFF},
        {"0", std::nullopt},
        {"0x0", std::nullopt},
        {"-5", std::nullopt},
        {"+5", std::nullopt},
        {"0x-1", std::nullopt},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"12ab", std::nullopt},
        {" 12", std::nullopt},
        {"12 ", std::nullopt},
        {"2147483648", std::nullopt},
        {"0xFFFFFFFF", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(logbook::ParseQueueKey(c.text), c.key) << c.text;
}

class LogEntryQueue : public LogbookApp {
protected:
    void Send(const std::string& text, long type = logbook::kLogEntryMessageType) {
        ASSERT_TRUE(logbook::SendToQueue(queueKey, type, text));
    }
};

TEST_F(LogEntryQueue, TheQueueIsOwnersOnlyAndShowsItsIcon) {
    // Left world-writable by another program before we start.
    const int id = ::msgget(queueKey, IPC_CREAT | 0666);
    ASSERT_GE(id, 0);
    StartWith("");
    EXPECT_TRUE(app->LogQueue->IsOpen());
    EXPECT_TRUE(main().bmpIPC.Visible());
    msqid_ds ds{};
    ASSERT_EQ(::msgctl(id, IPC_STAT, &ds), 0);
    EXPECT_EQ(ds.msg_perm.mode & 0777, 0600u);
}

TEST_F(LogEntryQueue, AQueueMadeByAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs root";
    // Another user makes the queue first, open to all, and hands it to us,
    // keeping the creator's rights.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        const int id = ::msgget(queueKey, IPC_CREAT | IPC_EXCL | 0666);
        if (id < 0) ::_exit(3);
        msqid_ds ds{};
        if (::msgctl(id, IPC_STAT, &ds) != 0) ::_exit(4);
        ds.msg_perm.uid = 0;
        ::_exit(::msgctl(id, IPC_SET, &ds) == 0 ? 0 : 5);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    StartWith("");
    EXPECT_FALSE(app->LogQueue->IsOpen());
    EXPECT_FALSE(main().bmpIPC.Visible());
    EXPECT_NE(main().StatusBar.Caption().find("another user"), std::string::npos)
        << main().StatusBar.Caption();
    // The program goes on without the queue: what arrives there is not applied.
    Send(Fields({"CALL:G4XYZ"}));
    Tick(2);
    EXPECT_EQ(main().edCall.Text(), "");
}

TEST_F(LogEntryQueue, TestMessagesAndOtherTypes) {
    StartWith("");
    Send(Fields({"CALL:test", "MHZ:14.070"}));
    Tick();
    EXPECT_EQ(main().StatusBar.Caption(), "IPC communication is working");
    EXPECT_EQ(main().edFreq.Text(), "");

    Send(Fields({"CALL:G4XYZ"}), 42);
    Send("CALL:TEST");  // no field at all: nothing while no contact is in progress
    Tick(2);
    EXPECT_EQ(main().edCall.Text(), "");
    EXPECT_EQ(log().RecordCount(), 0u);
    EXPECT_TRUE(ui.Messages.empty());

    // With a contact in progress the same message saves it.
    app->Entry->StartContact();
    FillValidContact();
    Send("CALL:TEST");
    Tick();
    EXPECT_EQ(log().RecordCount(), 1u);
}

TEST_F(LogEntryQueue, LongMessagesAreCutAndOneMessageIsTakenATick) {
    StartWith("");
    // Cut at 1024 bytes: the notes field loses its end marker and with it
    // its value.
    Send(Fields({"CALL:G4XYZ", "NOTES:" + std::string(2000, 'x')}));
    Tick();
    EXPECT_EQ(main().edCall.Text(), "G4XYZ");
    EXPECT_EQ(main().edNotes.Text(), "");

    // One message a tick: the second waits for the next one.
    Send(Fields({"CALL:DL1ABC", "MHZ:14.070", "MODE:CW", "TX:599", "RX:599"}));
    Send(Fields({"CALL:TEST"}));
    Tick();
    EXPECT_EQ(log().RecordCount(), 1u);
    EXPECT_NE(main().StatusBar.Caption(), "IPC communication is working");
    Tick();
    EXPECT_EQ(main().StatusBar.Caption(), "IPC communication is working");
}

TEST_F(LogEntryQueue, ReportsStartAndSaveAContact) {
    StartWith("<My_Call Value=\"DL9TST\"/>");
    Send(Fields({"CALL:dl1abc", "MHZ:14.07", "MODE:PSK31", "TX:599", "RX:579", "DATE:05 Apr 2012",
                 "TIME:0930", "TEND:0945", "NAME:hans", "QTH:bad nr berlin", "LOCATOR:jo62qm",
                 "NOTES:via queue"}));
    Tick();
    ASSERT_EQ(log().RecordCount(), 1u) << ui.LastMessage();
    const logbook::TLogItems r = logbook::SplitLogLine(log().Lines()[0]);
    EXPECT_EQ(r[logbook::field::OwnCall], "DL9TST");
    EXPECT_EQ(r[logbook::field::Call], "DL1ABC");
    EXPECT_EQ(r[logbook::field::QsoDateTime], "20120405093000");
    EXPECT_EQ(r[logbook::field::Duration], "900");
    EXPECT_EQ(r[logbook::field::Freq], "14070000");
    EXPECT_EQ(r[logbook::field::Mode], "BPSK31");
    EXPECT_EQ(r[logbook::field::RstSent], "599");
    EXPECT_EQ(r[logbook::field::RstRcvd], "579");
    EXPECT_EQ(r[logbook::field::Name], "Hans");
    EXPECT_EQ(r[logbook::field::Qth], "Bad nr Berlin");
    EXPECT_EQ(r[logbook::field::Grid], "JO62qm");
    EXPECT_EQ(r[logbook::field::Notes], "via queue");
    EXPECT_EQ(LogText(), log().Lines()[0] + "\n");
    EXPECT_FALSE(app->Entry->QsoInProgress);
    EXPECT_EQ(main().edCall.Text(), "");
}

TEST_F(LogEntryQueue, AMessageWithoutReportsFillsTheEntryAndChecksTheCall) {
    StartWith("", log_test::RecordLine("DL1ABC", "20120101100000") + "\n", true);
    Send(Fields({"CALL:DL1ABC", "MHZ:14.070", "MODE:CW"}));
    Tick();
    EXPECT_EQ(main().edCall.Text(), "DL1ABC");
    EXPECT_EQ(main().edFreq.Text(), "14.070");
    EXPECT_EQ(main().cbMode.Text(), "CW");
    EXPECT_EQ(ui.LastMessage(), "QSO before!");
    EXPECT_EQ(log().RecordCount(), 1u);
    Send(Fields({"MHZ:fourteen"}));
    Tick();
    EXPECT_EQ(main().edFreq.Text(), "14.070");  // an invalid value changes nothing

    // A mode not in the list selects none; a wrong save shows its message.
    app->Entry->StartContact();
    main().edFreq.SetText("");
    Send(Fields({"MODE:XYZ", "CALL:K1ABC"}));
    Tick();
    EXPECT_EQ(main().cbMode.ItemIndex(), -1);
    EXPECT_EQ(ui.LastMessage(), "Frequency format invalid. Use format 9.999 (MHz)");
    EXPECT_EQ(log().RecordCount(), 1u);
}

}  // namespace
