// The backup at program end against FTP servers that fail it: a real vsftpd
// that refuses the login or the upload, and servers of the test that accept
// and then stall. The program warns and still ends, within the upload's
// time-outs, and no warning or error shows the password.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "support/ftp_server.h"
#include "backup/log_backup.h"
#include "logbook/logbook_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// An FTP server on 127.0.0.1 that takes one connection and stalls at a
// chosen point: before its greeting, or after the login. It keeps the
// connection open until the client closes it or forty seconds pass.
class StallingFtpServer {
public:
    enum class Stall { BeforeGreeting, AfterLogin };
    explicit StallingFtpServer(Stall stall) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 1);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this, stall] { Serve(stall); });
    }
    ~StallingFtpServer() {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    int Port() const { return port_; }

private:
    void Serve(Stall stall) {
        const auto end = Clock::now() + std::chrono::seconds(40);
        pollfd p{listen_, POLLIN, 0};
        while (!stop_ && Clock::now() < end && ::poll(&p, 1, 20) <= 0) {}
        if (stop_ || Clock::now() >= end) return;
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        std::string got;
        auto say = [fd](const std::string& s) { ::send(fd, s.data(), s.size(), MSG_NOSIGNAL); };
        if (stall == Stall::AfterLogin) say("220 test server\r\n");
        while (!stop_ && Clock::now() < end) {
            pollfd c{fd, POLLIN, 0};
            if (::poll(&c, 1, 20) <= 0) continue;
            char buf[512];
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
            if (stall != Stall::AfterLogin) continue;
            for (std::size_t at; (at = got.find("\r\n")) != std::string::npos;
                 got.erase(0, at + 2)) {
                const std::string cmd = got.substr(0, 4);
                if (cmd == "USER") say("331 password please\r\n");
                else if (cmd == "PASS") say("230 logged in\r\n");
                // Everything after the login waits for ever.
            }
        }
        ::close(fd);
    }

    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class FtpBackupFaults : public log_test::LogbookApp {
protected:
    void StartBackingUpTo(const std::string& target) {
        StartWith("<Backup_Log Value=\"True\"/><Backup_File Value=\"" + target + "\"/>",
                  log_test::RecordLine("DL1ABC", "20120101100000") + "\n", true);
        FillValidContact("G4XYZ");
        main().btnLogSave.Click();
        ui.Messages.clear();
    }
    // Closes the program as the operator does; gives the seconds it took.
    double CloseProgram() {
        const auto start = Clock::now();
        EXPECT_TRUE(main().Close());
        app->Shutdown();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    void ExpectOneWarningWithoutTheSecret() {
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0].Text, "Backup failed");
        EXPECT_EQ(ui.Messages[0].Type, ui::MsgType::Warning);
        for (const auto& m : ui.Messages)
            EXPECT_EQ(m.Text.find("s3cret"), std::string::npos) << m.Text;
    }
};

TEST_F(FtpBackupFaults, ARefusedLoginOrUploadWarnsAndTheProgramEnds) {
    log_test::FtpServer server;
    if (const std::string why = server.Start(); !why.empty()) GTEST_SKIP() << why;
    const std::string at = "@127.0.0.1:" + std::to_string(server.Port());
    const std::pair<const char*, std::string> refusals[] = {
        {"a user the server does not know", "ftp://op:s3cret" + at + "/up/tarvo.log"},
        {"a folder the server does not let us write", "ftp://anonymous:s3cret" + at + "/tarvo.log"},
    };
    for (const auto& [what, target] : refusals) {
        SCOPED_TRACE(what);
        app.reset();
        StartBackingUpTo(target);
        EXPECT_LT(CloseProgram(), 10.0);
        ExpectOneWarningWithoutTheSecret();
    }
    EXPECT_EQ(server.Uploaded("tarvo.log"), "");
}

TEST(FtpUploadStalls, AServerThatStallsFailsTheUploadWithinItsTimeOuts) {
    app_test::TempDir dir;
    dir.Write("tarvo.log", "a;log;line\n");
    logbook::UploadTimeouts quick;
    quick.ConnectSeconds = 2;
    quick.ResponseSeconds = 2;
    quick.LowSpeedSeconds = 2;
    quick.TotalSeconds = 10;
    for (auto stall :
         {StallingFtpServer::Stall::BeforeGreeting, StallingFtpServer::Stall::AfterLogin}) {
        SCOPED_TRACE(static_cast<int>(stall));
        StallingFtpServer server(stall);
        logbook::FtpTarget target{"op", "s3cret", "127.0.0.1:" + std::to_string(server.Port()),
                                  "tarvo.log"};
        const auto start = Clock::now();
        const logbook::UploadResult r = logbook::FtpUpload(target, dir.File("tarvo.log"), quick);
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_FALSE(r.ok);
        EXPECT_LT(took, 6.0);
        EXPECT_EQ(r.error.find("s3cret"), std::string::npos) << r.error;
    }
}

TEST_F(FtpBackupFaults, AServerThatNeverGreetsHoldsTheEndNoLongerThanTheTimeOuts) {
    StallingFtpServer server(StallingFtpServer::Stall::BeforeGreeting);
    StartBackingUpTo("ftp://op:s3cret@127.0.0.1:" + std::to_string(server.Port()) +
                     "/up/tarvo.log");
    const logbook::UploadTimeouts defaults;
    const double took = CloseProgram();
    // The greeting is waited for as a part of the connection.
    EXPECT_GE(took, defaults.ConnectSeconds - 1.0);
    EXPECT_LT(took, defaults.ConnectSeconds + defaults.ResponseSeconds + 5.0);
    ExpectOneWarningWithoutTheSecret();
}

}  // namespace
