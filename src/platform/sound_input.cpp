/*
 * Signals a reader to stop: the flag is set before the eventfd is written, so a reader woken by
 * the descriptor already finds the request.
 */
#include "platform/sound_input.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

StopRequest::StopRequest() : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopRequest::~StopRequest() {
    if (wake_fd_ >= 0) ::close(wake_fd_);
}

void StopRequest::Request() {
    requested_ = true;
    if (wake_fd_ < 0) return;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_fd_, &one, sizeof one);
}

}  // namespace platform
