#include "ui/glib_fd_watch.h"

#include <cstdio>
#include <exception>
#include <glib-unix.h>
#include <glib.h>

namespace ui {

GlibFdWatch::GlibFdWatch(int fd, unsigned events, FdHandler handler, std::function<void()> after)
    : fd_(fd), events_(events), handler_(std::make_shared<FdHandler>(std::move(handler))),
      after_(after ? std::make_shared<std::function<void()>>(std::move(after)) : nullptr) {
    Attach();
}

GlibFdWatch::~GlibFdWatch() { Detach(); }

void GlibFdWatch::SetEvents(unsigned events) {
    if (events == events_) return;
    Detach();
    events_ = events;
    Attach();
}

void GlibFdWatch::Attach() {
    if (!events_) return;
    unsigned cond = G_IO_ERR | G_IO_HUP | G_IO_NVAL;
    if (events_ & kIoIn) cond |= G_IO_IN | G_IO_PRI;
    if (events_ & kIoOut) cond |= G_IO_OUT;
    source_ = g_unix_fd_add_full(
        G_PRIORITY_DEFAULT, fd_, static_cast<GIOCondition>(cond),
        +[](gint fd, GIOCondition got, gpointer data) -> gboolean {
            return GlibFdWatch::Ready(fd, got, data);
        },
        this, nullptr);
}

void GlibFdWatch::Detach() {
    // Removing the source that is being dispatched is allowed: GLib holds it
    // until its callback returns.
    if (source_) g_source_remove(source_);
    source_ = 0;
}

int GlibFdWatch::Ready(int /*fd*/, unsigned got, void* data) {
    auto* self = static_cast<GlibFdWatch*>(data);
    GSource* source = g_main_current_source();
    unsigned rev = 0;
    if (got & (G_IO_IN | G_IO_PRI)) rev |= kIoIn;
    if (got & G_IO_OUT) rev |= kIoOut;
    if (got & (G_IO_ERR | G_IO_HUP | G_IO_NVAL)) rev |= kIoErr;
    // A peer that hung up reads as the end of its input.
    if ((got & G_IO_HUP) && (self->events_ & kIoIn)) rev |= kIoIn;
    rev &= self->events_ | kIoErr;
    // The handler may end the watch or change its events; either removes
    // this source, and then nothing of the watch is touched again.
    std::shared_ptr<FdHandler> handler = self->handler_;
    std::shared_ptr<std::function<void()>> after = self->after_;
    if (rev && *handler) {
        try {
            (*handler)(rev);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tarvo: input: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "tarvo: input: unknown error\n");
        }
    }
    if (after) (*after)();
    if (!source || g_source_is_destroyed(source)) return FALSE;
    return TRUE;
}

}  // namespace ui
