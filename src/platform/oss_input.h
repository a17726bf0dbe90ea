// Capture from an OSS sound device ("/dev/dsp"): opened read-only, locked
// for reading so that a second program sees who holds it, set to 1024-byte
// fragments, unsigned 8-bit samples, one channel and the wanted rate.
#pragma once

#include <memory>
#include <string>

#include <poll.h>

#include "platform/sound_input.h"

struct flock;

namespace platform {

// The system calls capture makes, one by one, so that a test can stand in
// for a device (a device that answers another rate, a read cut short).
class OssCalls {
public:
    virtual ~OssCalls() = default;
    virtual int Open(const std::string& path);  // read-only; -1 and errno on failure
    virtual int SetLock(int fd, struct flock& lock);
    virtual int GetLock(int fd, struct flock& lock);
    virtual int Ioctl(int fd, unsigned long request, int& value);
    virtual int Poll(struct pollfd* fds, nfds_t count, int timeoutMs);
    virtual long Read(int fd, void* buffer, std::size_t n);
    virtual int Close(int fd);
};

// Which step of the set-up failed.
enum class OssStep {
    None,
    Open,  // errno in Errno
    Lock,  // LockHolder is the process holding the conflicting lock
    Fragment,
    FormatFailed,  // the call failed
    FormatOther,   // the device answered another format (Answered)
    Channels,
    SpeedFailed,
    SpeedOther,  // the device answered another rate (Answered)
};

struct OssOpenResult {
    OssStep Failed = OssStep::None;
    int Errno = 0;
    int LockHolder = 0;
    int Answered = 0;
    explicit operator bool() const { return Failed == OssStep::None; }
};

class OssInput : public SoundInput {
public:
    explicit OssInput(std::shared_ptr<OssCalls> calls = nullptr);
    ~OssInput() override;
    OssInput(const OssInput&) = delete;
    OssInput& operator=(const OssInput&) = delete;

    // Opens and configures the device; on any failure after the open the
    // device is closed again.
    OssOpenResult Open(const std::string& path, int sampleRate);
    void Close();
    int Handle() const { return fd_ < 0 ? 0 : fd_; }

    ReadResult ReadBlock(std::uint8_t* block, std::size_t n, const StopRequest& stop) override;

    // How long one wait for data lasts before stop is looked at again,
    // should a wake-up be lost.
    static constexpr int kPollMs = 100;

private:
    std::shared_ptr<OssCalls> calls_;
    int fd_ = -1;
};

}  // namespace platform
