/*
 * Builds the tqsl command line, runs it as a child process and turns what it wrote into a verdict
 * for the log. RunProcess collects the child's output and the way it ended in a ProcessResult.
 * JudgeUpload reads that result and, for a run that ended by itself, passes the output on to
 * ParseTqslStatus to find the deciding line. The functions keep no state between calls; the result
 * struct carries everything from one step to the next.
 */
#include "lotw/tqsl.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace lotw {

std::vector<std::string> TqslArguments(const std::string& program, const std::string& location,
                                       const std::string& file) {
    // Each element reaches the child as one argument without a shell, so a location or file name
    // with spaces needs no quoting.
    return {program, "-x", "-d", "-u", "-a", "compliant", "-l", location, file};
}

// A line that fails a check is skipped and leaves an earlier good one in force. "12:00:00 Final
// Status: Success (0)" gives the description "Success" and code 0; text without such a line gives
// nullopt.
std::optional<TqslStatus> ParseTqslStatus(std::string_view text) {
    static constexpr std::string_view kMark = "Final Status:";
    std::optional<TqslStatus> last;
    std::size_t start = 0;
    while (start < text.size()) {
        // CR and LF each end a line, so a CR LF pair only adds an empty line, which holds no mark
        // and is passed over.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const std::size_t at = line.find(kMark);
        if (at == std::string_view::npos) continue;
        std::string_view rest = line.substr(at + kMark.size());
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
        // The shortest ending that can hold a code is "(0)", three characters.
        if (rest.size() < 3 || rest.back() != ')') continue;
        // Searching from the back lets the description hold parentheses of its own: "Done (part)
        // (9)" gives "Done (part)" and 9.
        const std::size_t open = rest.rfind('(');
        if (open == std::string_view::npos) continue;
        // The 2 takes off both parentheses: in " Success (0)" the size is 12 and open is 9, which
        // leaves one digit.
        const std::string_view digits = rest.substr(open + 1, rest.size() - open - 2);
        // Four digits at most keep the code within 9999, so the sum below cannot overflow an int.
        if (digits.empty() || digits.size() > 4) continue;
        int code = 0;
        bool ok = true;
        for (char c : digits) {
            if (c < '0' || c > '9') ok = false;
            else code = code * 10 + (c - '0');
        }
        if (!ok) continue;
        std::string_view desc = rest.substr(0, open);
        while (!desc.empty() && (desc.front() == ' ' || desc.front() == '\t'))
            desc.remove_prefix(1);
        while (!desc.empty() && (desc.back() == ' ' || desc.back() == '\t')) desc.remove_suffix(1);
        last = TqslStatus{std::string(desc), code};
    }
    return last;
}

// The order of the tests matters: a run that did not start, timed out or was cancelled returns
// before its output is read, so a status line it may have written cannot set Mark.
UploadVerdict JudgeUpload(const ProcessResult& run, int timeoutSeconds) {
    UploadVerdict v;
    if (!run.Started) {
        v.Message = "LoTW upload failed: tqsl could not be started: " + run.StartError;
        return v;
    }
    if (run.TimedOut) {
        v.Message = "LoTW upload failed: tqsl did not finish within " +
                    std::to_string(timeoutSeconds) + " s and was ended";
        return v;
    }
    if (run.Cancelled) {
        v.Message = "LoTW upload cancelled";
        return v;
    }
    // Once a status line is found it alone decides; the exit code and signal serve only for the
    // message when there is none.
    const std::optional<TqslStatus> s = ParseTqslStatus(run.Output);
    if (!s) {
        // tqsl has been seen to exit 0 with its error only in its own window.
        v.Message = run.Signal != 0
                        ? "LoTW upload failed: tqsl ended by signal " + std::to_string(run.Signal)
                        : "LoTW upload failed: tqsl ended without a final status (exit " +
                              std::to_string(run.ExitCode) + ")";
        return v;
    }
    if (s->Code == 0 || s->Code == 9) {
        v.Mark = true;
        v.Message = s->Description + " (" + std::to_string(s->Code) + ")";
        return v;
    }
    v.Message = "LoTW upload failed: " + s->Description + " (" + std::to_string(s->Code) + ")";
    return v;
}

namespace {

// Closes its descriptor at the end of the scope, on early returns too. It must not be copied, as
// both copies would close the same number; -1 means there is nothing to close.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

// One thread does it all: each turn of the main loop reads some output, asks whether the child has
// exited, then checks the deadline and cancelled().
ProcessResult RunProcess(const std::vector<std::string>& argv, unsigned timeoutMs,
                         const std::function<bool()>& cancelled) {
    ProcessResult r;
    if (argv.empty() || argv[0].empty()) {
        r.StartError = "no program named";
        return r;
    }
    int fds[2];
    // Close-on-exec keeps both original pipe ends out of the new program; the copies that dup2
    // makes as descriptors 1 and 2 lose that flag and stay open.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        r.StartError = std::strerror(errno);
        return r;
    }
    Fd readEnd{fds[0]}, writeEnd{fds[1]};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 1);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A group of its own, so that ending it ends what it started too.
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    // Group 0 means a new group whose id is the child's own pid, which is what lets kill(-pid)
    // below reach the whole group.
    posix_spawnattr_setpgroup(&attr, 0);
    // Ignored and blocked signals are inherited through exec. Resetting them here means the
    // SIGTERM sent below is not ignored or blocked just because this program had it so.
    sigset_t def, none;
    sigemptyset(&def);
    for (int sig : {SIGPIPE, SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&def, sig);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &def);
    posix_spawnattr_setsigmask(&attr, &none);

    std::vector<char*> args;
    // The pointers refer to the strings in argv, which outlive the spawn call; the list must end
    // with a null pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = argv[0].find('/') == std::string::npos
                       ? posix_spawnp(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ)
                       : posix_spawn(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(writeEnd.fd);
    // With the parent's write end still open, read would never report end of file. Setting -1
    // stops the destructor from closing a number that may by then belong to something else.
    writeEnd.fd = -1;
    // posix_spawn returns the error number itself, so rc is used here and not errno.
    if (rc != 0) {
        r.StartError = argv[0] + ": " + std::strerror(rc);
        return r;
    }
    r.Started = true;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool open = true;
    int status = 0;
    bool reaped = false;
    char buf[4096];
    while (!reaped) {
        if (open) {
            pollfd p{readEnd.fd, POLLIN, 0};
            // The wait of at most 50 ms also sets the pace at which exit, deadline and
            // cancellation are checked while the child is silent.
            if (::poll(&p, 1, 50) > 0) {
                const ssize_t n = ::read(readEnd.fd, buf, sizeof buf);
                if (n > 0) {
                    // Beyond the cap, output is still read but dropped, so the child does not
                    // block on a full pipe. With 262000 bytes kept, room is 144.
                    const std::size_t room =
                        kMaxProcessOutput - std::min(kMaxProcessOutput, r.Output.size());
                    r.Output.append(buf, std::min(room, static_cast<std::size_t>(n)));
                } else if (n == 0 || errno != EINTR) {
                    // End of file does not mean the child has exited; the loop goes on with short
                    // sleeps until waitpid reports it.
                    open = false;
                }
            }
        } else {
            ::usleep(20000);
        }
        // Asked before the deadline is checked, so a child that has just finished counts as
        // finished, even if late.
        const pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid) {
            reaped = true;
            break;
        }
        const bool late = std::chrono::steady_clock::now() >= deadline;
        const bool stop = cancelled && cancelled();
        if (late || stop) {
            ::kill(-pid, SIGTERM);
            ::kill(pid, SIGTERM);
            // A short grace, then for good.
            for (int i = 0; i < 20 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) ::usleep(25000);
            // The grace is up to 20 waits of 25 ms, half a second. If the child was already
            // collected there, waitpid returns -1 here and SIGKILL is not sent to a pid that may
            // have been reused.
            if (::waitpid(pid, &status, WNOHANG) == 0) {
                ::kill(-pid, SIGKILL);
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
            }
            // Cancellation wins when both hold, so at most one of the two flags is set.
            r.TimedOut = late && !stop;
            r.Cancelled = stop;
            return r;
        }
    }
    // What is still in the pipe after the exit.
    while (open) {
        // A zero timeout takes only what is ready now; a process the child left behind may still
        // hold the pipe open and must not keep us waiting.
        pollfd p{readEnd.fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) break;
        const ssize_t n = ::read(readEnd.fd, buf, sizeof buf);
        if (n <= 0) break;
        const std::size_t room = kMaxProcessOutput - std::min(kMaxProcessOutput, r.Output.size());
        r.Output.append(buf, std::min(room, static_cast<std::size_t>(n)));
    }
    // Only one of the two is filled in: ExitCode stays -1 after a signal, Signal stays 0 after a
    // normal exit.
    if (WIFEXITED(status)) r.ExitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) r.Signal = WTERMSIG(status);
    return r;
}

}  // namespace lotw
