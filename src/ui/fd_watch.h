// A readiness watch: a file descriptor the main loop waits on beside its
// timers, with a handler run on the main thread when the descriptor can be
// read or written. Made by Application::WatchFd; the watch ends when its handle
// is destroyed, also from inside its own handler.
#pragma once

#include <functional>

namespace ui {

// What a watch waits for, and what its handler is told (a mask of these).
inline constexpr unsigned kIoIn = 1;   // data to read, or the peer closed
inline constexpr unsigned kIoOut = 2;  // room to write
inline constexpr unsigned kIoErr = 4;  // an error or hang-up; reported whatever was asked

class FdWatch {
public:
    virtual ~FdWatch() = default;
    FdWatch() = default;
    FdWatch(const FdWatch&) = delete;
    FdWatch& operator=(const FdWatch&) = delete;

    // Changes what the watch waits for; 0 pauses it (no handler runs then).
    virtual void SetEvents(unsigned events) = 0;
    virtual unsigned Events() const = 0;
    virtual int Fd() const = 0;
};

using FdHandler = std::function<void(unsigned revents)>;

}  // namespace ui
