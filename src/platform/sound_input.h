// A sound input read in whole blocks on the reader thread: an OSS device
// (oss_input.h) or a source of the desktop's sound server (pulse_input.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class ReadStatus {
    Block,    // the block is full
    Stopped,  // the stop request was seen before the block was full
    Failed,   // the device reported an error (Errno, Error)
    Ended,    // the device ended before the block was full
};

struct ReadResult {
    ReadStatus Status = ReadStatus::Block;
    int Errno = 0;
    std::string Error;  // what went wrong, for the sound server's messages
};

// A reader's end request: a flag, and an eventfd that ends a wait for data
// at once. One per reader, so a new reader on the same device never takes a
// wake-up meant for the one that is ending.
class StopRequest {
public:
    StopRequest();
    ~StopRequest();
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;
    void Request();  // any thread
    bool Requested() const { return requested_.load(); }
    int WakeFd() const { return wake_fd_; }

private:
    std::atomic<bool> requested_{false};
    int wake_fd_ = -1;
};

class SoundInput {
public:
    virtual ~SoundInput() = default;
    // Fills all n bytes of block, unless stop is set first. A device that
    // delivers a block in pieces (an emulated /dev/dsp hands out what the
    // server sent so far) is read until the block is full. Reader thread only.
    virtual ReadResult ReadBlock(std::uint8_t* block, std::size_t n, const StopRequest& stop) = 0;
};

}  // namespace platform
