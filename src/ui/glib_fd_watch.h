// A readiness watch as a GLib source for the descriptor, in the default main
// context: what a backend on GLib's main loop gives for Application::WatchFd.
#pragma once

#include <functional>
#include <memory>

#include "ui/fd_watch.h"

namespace ui {

class GlibFdWatch : public FdWatch {
public:
    // after, when given, runs after each handler (while the watch may be gone).
    GlibFdWatch(int fd, unsigned events, FdHandler handler, std::function<void()> after = {});
    ~GlibFdWatch() override;
    void SetEvents(unsigned events) override;
    unsigned Events() const override { return events_; }
    int Fd() const override { return fd_; }

private:
    void Attach();
    void Detach();
    static int Ready(int fd, unsigned condition, void* data);

    int fd_;
    unsigned events_;
    std::shared_ptr<FdHandler> handler_;
    std::shared_ptr<std::function<void()>> after_;
    unsigned source_ = 0;
};

}  // namespace ui
