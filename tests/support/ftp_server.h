// A real FTP server for the backup tests: vsftpd on 127.0.0.1, on a free
// port, taking anonymous uploads into a folder of the test's own. It runs in
// the foreground as a process group of its own and is stopped with it.
#pragma once

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "../app/temp_dir.h"

namespace log_test {

class FtpServer {
public:
    // Empty when it runs; otherwise why it cannot run here.
    std::string Start() {
        const std::string exe = "/usr/sbin/vsftpd";
        if (::access(exe.c_str(), X_OK) != 0) return "vsftpd is not installed";
        if (::geteuid() != 0) return "vsftpd's anonymous upload needs root";
        if (::getpwnam("ftp") == nullptr) return "no ftp user";
        namespace fs = std::filesystem;
        fs::permissions(dir_.Folder(), fs::perms(0755));
        fs::create_directories(dir_.File("root/up"));
        fs::create_directories(dir_.File("empty"));
        fs::permissions(dir_.File("root"), fs::perms(0555));
        fs::permissions(dir_.File("root/up"), fs::perms(0777));
        port_ = FreePort();
        if (port_ == 0) return "no free port";
        dir_.Write("vsftpd.conf",
                   "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" +
                       std::to_string(port_) +
                       "\nbackground=NO\nanonymous_enable=YES\nno_anon_password=YES\n"
                       "anon_root=" +
                       dir_.File("root") +
                       "\nwrite_enable=YES\nanon_upload_enable=YES\nanon_umask=022\n"
                       "local_enable=NO\nseccomp_sandbox=NO\npasv_enable=YES\n"
                       "pasv_address=127.0.0.1\nconnect_from_port_20=NO\n"
                       "secure_chroot_dir=" +
                       dir_.File("empty") +
                       "\nftp_username=ftp\nxferlog_enable=NO\nsyslog_enable=NO\n"
                       "dirmessage_enable=NO\nuse_localtime=NO\n");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        const std::string log = dir_.File("vsftpd.out");
        posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        const std::string conf = dir_.File("vsftpd.conf");
        char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>(conf.c_str()), nullptr};
        char* envp[] = {nullptr};
        const int rc = posix_spawn(&pid_, exe.c_str(), &fa, &attr, argv, envp);
        posix_spawn_file_actions_destroy(&fa);
        posix_spawnattr_destroy(&attr);
        if (rc != 0) {
            pid_ = -1;
            return "cannot start vsftpd";
        }
        // Up to 5 s for the server to listen.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            if (Listening()) return {};
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return "vsftpd ended: " + dir_.Read("vsftpd.out");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "vsftpd does not listen";
    }

    ~FtpServer() { Stop(); }

    void Stop() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGTERM);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(-pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
    }

    int Port() const { return port_; }
    // The folder uploads go to, as "up/<name>" on the server.
    std::string Uploaded(const std::string& name) const { return dir_.Read("root/up/" + name); }

    // A port on 127.0.0.1 with nothing listening.
    static int FreePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int port = 0;
        if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        ::close(s);
        return port;
    }

private:
    bool Listening() const {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port_));
        const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        return ok;
    }

    app_test::TempDir dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace log_test
