/*
 * Records blocks of 8-bit mono samples from an OSS device, with each system call going through a
 * replaceable object. Open must succeed before ReadBlock is used: it locks and configures the
 * descriptor and keeps it only when each step went through. ReadBlock then alternates between
 * checking for a stop, polling and reading until the block is full. Closing or reopening releases
 * the descriptor, and with it the lock.
 */
#include "platform/oss_input.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/soundcard.h>
#include <unistd.h>

namespace platform {

int OssCalls::Open(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }
int OssCalls::SetLock(int fd, struct flock& lock) { return ::fcntl(fd, F_SETLK, &lock); }
int OssCalls::GetLock(int fd, struct flock& lock) { return ::fcntl(fd, F_GETLK, &lock); }
int OssCalls::Ioctl(int fd, unsigned long request, int& value) {
    return ::ioctl(fd, request, &value);
}
int OssCalls::Poll(struct pollfd* fds, nfds_t count, int timeoutMs) {
    return ::poll(fds, count, timeoutMs);
}
long OssCalls::Read(int fd, void* buffer, std::size_t n) { return ::read(fd, buffer, n); }
int OssCalls::Close(int fd) { return ::close(fd); }

OssInput::OssInput(std::shared_ptr<OssCalls> calls)
    : calls_(calls ? std::move(calls) : std::make_shared<OssCalls>()) {}

OssInput::~OssInput() { Close(); }

// May be called repeatedly: fd_ is set to -1, so the descriptor is closed once, even when the
// destructor follows.
void OssInput::Close() {
    if (fd_ >= 0) calls_->Close(fd_);
    fd_ = -1;
}

OssOpenResult OssInput::Open(const std::string& path, int sampleRate) {
    Close();
    OssOpenResult r;
    const int fd = calls_->Open(path);
    if (fd < 0) {
        r.Failed = OssStep::Open;
        r.Errno = errno;
        return r;
    }
    // Errno is stored before the close, which could overwrite it. For FormatOther and SpeedOther
    // the call itself succeeded, so Answered is the value to report.
    auto fail = [&](OssStep step, int answered = 0) {
        r.Failed = step;
        r.Errno = errno;
        r.Answered = answered;
        calls_->Close(fd);
        return r;
    };

    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end of the file
    // F_SETLK returns at once instead of waiting. A read lock can be shared with other readers, so
    // only a write lock held elsewhere makes this fail.
    if (calls_->SetLock(fd, lock) < 0) {
        struct flock holder {};
        holder.l_type = F_RDLCK;
        holder.l_whence = SEEK_SET;
        // If the other lock has gone by now, the call leaves l_pid at its initial 0, and
        // LockHolder then names nobody.
        if (calls_->GetLock(fd, holder) == 0) r.LockHolder = holder.l_pid;
        return fail(OssStep::Lock);
    }

    int value = 10;  // 2^10 = 1024 bytes per fragment, no fragment count
    // OSS wants the fragment size before the format, channels and rate, as those calls can fix the
    // buffer layout.
    if (calls_->Ioctl(fd, SNDCTL_DSP_SETFRAGMENT, value) < 0) return fail(OssStep::Fragment);

    value = AFMT_U8;
    if (calls_->Ioctl(fd, SNDCTL_DSP_SETFMT, value) < 0) return fail(OssStep::FormatFailed);
    // The driver writes back the format it really chose, so a successful call is not proof that it
    // accepted the request; the rate below is checked in the same way.
    if (value != AFMT_U8) return fail(OssStep::FormatOther, value);

    value = 1;
    if (calls_->Ioctl(fd, SNDCTL_DSP_CHANNELS, value) < 0) return fail(OssStep::Channels);

    value = sampleRate;
    if (calls_->Ioctl(fd, SNDCTL_DSP_SPEED, value) < 0) return fail(OssStep::SpeedFailed);
    if (value != sampleRate) return fail(OssStep::SpeedOther, value);

    fd_ = fd;
    return r;
}

// Delivers a full block or a status that says why not. With n = 1024, a read of 600 bytes is
// followed by a request for the other 424.
ReadResult OssInput::ReadBlock(std::uint8_t* block, std::size_t n, const StopRequest& stop) {
    ReadResult r;
    std::size_t got = 0;
    while (got < n) {
        if (stop.Requested()) {
            r.Status = ReadStatus::Stopped;
            return r;
        }
        // Waiting in poll rather than in read lets a stop request end the
        // wait at once (the eventfd) instead of after the next block.
        struct pollfd fds[2] = {{fd_, POLLIN, 0}, {stop.WakeFd(), POLLIN, 0}};
        // Without a wake descriptor only the device is polled, and a stop is then noticed when the
        // wait runs out, after at most kPollMs.
        const int ready = calls_->Poll(fds, stop.WakeFd() >= 0 ? 2 : 1, kPollMs);
        if (ready < 0) {
            if (errno == EINTR) continue;
            r.Status = ReadStatus::Failed;
            r.Errno = errno;
            return r;
        }
        if (stop.WakeFd() >= 0 && (fds[1].revents & POLLIN)) continue;  // stop is set
        // Hang-up and error events go on to the read, which reports the cause; treating them as no
        // data would spin in this loop.
        if (ready == 0 || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
        const long k = calls_->Read(fd_, block + got, n - got);
        if (k < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            r.Status = ReadStatus::Failed;
            r.Errno = errno;
            return r;
        }
        // Bytes already in block are not reported to the caller, so a partial block at the end is
        // lost.
        if (k == 0) {
            r.Status = ReadStatus::Ended;
            return r;
        }
        got += static_cast<std::size_t>(k);
    }
    return r;
}

}  // namespace platform
