// A sound device for capture tests: the set-up calls are recorded and
// answered as the test says; the samples come from a pipe the test writes.
#pragma once

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/soundcard.h>
#include <unistd.h>
#include <vector>

#include "platform/oss_input.h"

namespace waterfall_test {

// Stands in for an OSS device by way of a pipe: Open creates it and hands out the read end, Read
// takes samples from there, and Write fills the other end. Set-up calls are logged as text for
// Calls and Count to look up. The mutex guards the log and both descriptors, so a capture thread
// and the test can work at once; the answer fields have no lock and belong before the capture
// starts. Write needs an earlier Open, since that is what creates the pipe.
class FakeOss : public platform::OssCalls {
public:
    ~FakeOss() override {
        CloseWriter();
        if (read_end_ >= 0) ::close(read_end_);
    }

    // What the device answers.
    bool Missing = false;
    // Ioctl logs the request before it fails, so a refused call still counts.
    std::string FailAt;  // "fragment", "format", "channels" or "speed": that call fails
    int FormatAnswer = AFMT_U8;
    int SpeedAnswer = 0;  // 0: the rate asked for
    bool ReadFails = false;

    int Open(const std::string& path) override {
        // Logged ahead of the Missing check, so failed attempts show up too.
        Record("open " + path);
        if (Missing) {
            errno = ENOENT;
            return -1;
        }
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
        std::lock_guard<std::mutex> lock(mu_);
        // A second Open replaces the pipe; the old ends would leak otherwise.
        if (read_end_ >= 0) ::close(read_end_);
        if (write_end_ >= 0) ::close(write_end_);
        read_end_ = fds[0];
        write_end_ = fds[1];
        return fds[0];
    }
    int SetLock(int, struct flock& l) override {
        Record("lock " + std::string(l.l_type == F_RDLCK ? "read" : "other") + " " +
               std::to_string(l.l_start) + " " + std::to_string(l.l_len));
        return 0;
    }
    int Ioctl(int, unsigned long request, int& value) override {
        std::string name = request == SNDCTL_DSP_SETFRAGMENT ? "fragment"
                           : request == SNDCTL_DSP_SETFMT    ? "format"
                           : request == SNDCTL_DSP_CHANNELS  ? "channels"
                           : request == SNDCTL_DSP_SPEED     ? "speed"
                                                             : "other";
        // Logs the value asked for, before the answer overwrites it: "speed 8000" even if
        // SpeedAnswer is 11025.
        Record(name + " " + std::to_string(value));
        if (name == FailAt) {
            errno = EINVAL;
            return -1;
        }
        if (name == "format") value = FormatAnswer;
        if (name == "speed" && SpeedAnswer) value = SpeedAnswer;
        return 0;
    }
    long Read(int fd, void* buffer, std::size_t n) override {
        if (ReadFails) {
            errno = EIO;
            return -1;
        }
        // Runs without the mutex: a read waiting on an empty pipe would otherwise block Write and
        // CloseWriter, which are what end the wait.
        return ::read(fd, buffer, n);
    }
    int Close(int fd) override {
        Record("close");
        std::lock_guard<std::mutex> lock(mu_);
        // Forgotten here so that the destructor does not close the same number twice.
        if (fd == read_end_) read_end_ = -1;
        return ::close(fd);
    }

    // Samples into the device.
    void Write(const std::vector<std::uint8_t>& bytes) {
        std::lock_guard<std::mutex> lock(mu_);
        [[maybe_unused]] auto n = ::write(write_end_, bytes.data(), bytes.size());
    }
    // The device goes away: what was written can still be read, then the end.
    void CloseWriter() {
        std::lock_guard<std::mutex> lock(mu_);
        if (write_end_ >= 0) ::close(write_end_);
        write_end_ = -1;
    }

    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(mu_);
        // Returns a copy, so the caller can walk it while another thread records.
        return calls_;
    }
    int Count(const std::string& call) {
        int n = 0;
        for (const std::string& c : Calls()) n += c == call;
        return n;
    }

private:
    void Record(const std::string& call) {
        std::lock_guard<std::mutex> lock(mu_);
        calls_.push_back(call);
    }
    std::mutex mu_;
    std::vector<std::string> calls_;
    int read_end_ = -1, write_end_ = -1;
};

}  // namespace waterfall_test
