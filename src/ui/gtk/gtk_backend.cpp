#include "ui/gtk/gtk_backend.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <condition_variable>
#include <string>

#include "ui/form.h"
#include "ui/glib_fd_watch.h"
#include "ui/gtk/gtk_peer.h"
#include "ui/gtk/gtk_util.h"

namespace ui::gtk {

namespace {
WidgetPeer* PeerOf(Control& c) { return dynamic_cast<WidgetPeer*>(c.GetPeer()); }
}  // namespace

GtkBackend::GtkBackend(int& argc, char**& argv) : main_thread_(std::this_thread::get_id()) {
    gtk_init(&argc, &argv);
    // gtk_init adopts the user's locale; numbers are read and written with "."
    // whatever the locale says.
    std::setlocale(LC_NUMERIC, "C");
    // The forms are laid out in pixels for the classic widget set's default
    // font at 96 dpi (another resolution scales them and the fonts alike):
    // the same face whatever the desktop's theme says, or captions outgrow
    // their controls. An operator's own font still applies to the controls
    // it is given to.
    const std::string font =
        std::string(kDefaultFontFamily) + " " + std::to_string(kDefaultFontSize);
    g_object_set(gtk_settings_get_default(), "gtk-font-name", font.c_str(), nullptr);
    // Forms are laid out at fixed design sizes: buttons and entries give their
    // text the room a classic widget set gives it, not GTK's wider padding.
    gtk_rc_parse_string(
        "style \"tarvo-compact-button\" {\n"
        "  GtkButton::inner-border = { 0, 0, 0, 0 }\n"
        "  GtkButton::default-border = { 0, 0, 0, 0 }\n"
        "  GtkWidget::focus-padding = 0\n"
        "  xthickness = 1\n"
        "  ythickness = 1\n"
        "}\n"
        "style \"tarvo-compact-entry\" {\n"
        "  GtkEntry::inner-border = { 1, 1, 1, 1 }\n"
        "}\n"
        "style \"tarvo-grid-header\" {\n"
        "  GtkWidget::focus-line-width = 0\n"
        "  ythickness = 0\n"
        "}\n"
        "class \"GtkButton\" style \"tarvo-compact-button\"\n"
        "class \"GtkEntry\" style \"tarvo-compact-entry\"\n"
        // A grid's header row is as high as its text, so that the rows
        // below get the room the design gives them.
        "widget_class \"*GtkTreeView.GtkButton\" style \"tarvo-grid-header\"\n");
    gdk_event_handler_set(EventHandler, this, nullptr);
}

void GtkBackend::EventHandler(GdkEvent* event, gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    if (self->hold_keys_ > 0 && (event->type == GDK_KEY_PRESS || event->type == GDK_KEY_RELEASE)) {
        self->held_keys_.push_back(gdk_event_copy(event));
        return;
    }
    gtk_main_do_event(event);
}

void GtkBackend::ReleaseHeldKeys() {
    // Back into the queue in their order: they reach the window that has the
    // keyboard once the handler is done, or the message box it opened.
    std::vector<GdkEvent*> held;
    held.swap(held_keys_);
    for (GdkEvent* e : held) {
        gdk_event_put(e);
        gdk_event_free(e);
    }
}

GtkBackend::~GtkBackend() {
    gdk_event_handler_set(
        +[](GdkEvent* e, gpointer) { gtk_main_do_event(e); }, nullptr, nullptr);
    for (GdkEvent* e : held_keys_) gdk_event_free(e);
    if (popup_) {
        gtk_widget_destroy(popup_);
        g_object_unref(popup_);
    }
    std::lock_guard<std::mutex> lock(mu_);
    if (queue_source_) g_source_remove(queue_source_);
}

// ---- clock and event processing

std::uint64_t GtkBackend::TickCount() {
    return static_cast<std::uint64_t>(g_get_monotonic_time() / 1000);
}

void GtkBackend::ProcessMessages() {
    // Bounded, so that a source that is always ready cannot hold the caller.
    for (int i = 0; i < 10000 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
}

void GtkBackend::Delay(unsigned ms) {
    // A handler of a key, click or focus change that waits: what the operator
    // types meanwhile belongs after it (or to the box it then opens), not to
    // whichever field has the focus during the wait.
    bool hold = false;
    if (GdkEvent* current = gtk_get_current_event()) {
        switch (current->type) {
            case GDK_KEY_PRESS:
            case GDK_KEY_RELEASE:
            case GDK_BUTTON_PRESS:
            case GDK_BUTTON_RELEASE:
            case GDK_FOCUS_CHANGE: hold = true; break;
            default: break;
        }
        gdk_event_free(current);
    }
    if (hold) ++hold_keys_;
    struct Release {
        GtkBackend& b;
        bool hold;
        ~Release() {
            if (hold && --b.hold_keys_ == 0) b.ReleaseHeldKeys();
        }
    } release{*this, hold};
    const std::uint64_t end = TickCount() + ms;
    ProcessMessages();
    while (TickCount() < end) {
        bool fired = false;
        auto remaining = static_cast<guint>(end - TickCount());
        guint id = g_timeout_add_full(
            G_PRIORITY_DEFAULT, remaining > 0 ? remaining : 1,
            +[](gpointer p) -> gboolean {
                *static_cast<bool*>(p) = true;
                return FALSE;
            },
            &fired, nullptr);
        while (!fired && TickCount() < end) gtk_main_iteration_do(TRUE);
        if (!fired) g_source_remove(id);
    }
}

void GtkBackend::QueueAsync(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mu_);
    queue_.push_back(std::move(fn));
    if (!queue_source_)
        queue_source_ = g_idle_add_full(G_PRIORITY_DEFAULT, RunQueued, this, nullptr);
}

std::unique_ptr<FdWatch> GtkBackend::WatchFd(int fd, unsigned events, FdHandler onReady) {
    // Controls a handler created on a form already shown get their widgets
    // after it, as after a timer's tick.
    return std::make_unique<GlibFdWatch>(fd, events, std::move(onReady), [this] {
        Guarded("input", [&] { PeersForNewControls(); });
    });
}

gboolean GtkBackend::RunQueued(gpointer data) {
    auto* self = static_cast<GtkBackend*>(data);
    std::function<void()> job;
    {
        std::lock_guard<std::mutex> lock(self->mu_);
        self->queue_source_ = 0;
        if (self->queue_.empty()) return FALSE;
        job = std::move(self->queue_.front());
        self->queue_.pop_front();
        // One job per dispatch, each from a fresh source: a job that opens a
        // dialog does not hold back the ones queued after it.
        if (!self->queue_.empty())
            self->queue_source_ = g_idle_add_full(G_PRIORITY_DEFAULT, RunQueued, self, nullptr);
    }
    Guarded("queued work", job);
    return FALSE;
}

void GtkBackend::Synchronize(const std::function<void()>& fn) {
    if (std::this_thread::get_id() == main_thread_) {
        fn();
        return;
    }
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    QueueAsync([&] {
        struct Done {
            std::mutex& m;
            std::condition_variable& cv;
            bool& done;
            ~Done() {
                std::lock_guard<std::mutex> lock(m);
                done = true;
                cv.notify_all();
            }
        } d{m, cv, done};
        fn();
    });
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return done; });
}

// ---- the loop

int GtkBackend::Run(Form& mainForm) {
    main_form_ = &mainForm;
    Guarded("showing the main window", [&] {
        if (!mainForm.Visible()) mainForm.Show();
    });
    while (!terminated_ && mainForm.Visible()) gtk_main_iteration_do(TRUE);
    return exit_code_;
}

void GtkBackend::Terminate(int exitCode) {
    terminated_ = true;
    exit_code_ = exitCode;
    g_main_context_wakeup(nullptr);
}

// ---- forms

void GtkBackend::EnsurePeers(Control& c) {
    if (!c.GetPeer()) {
        std::unique_ptr<WidgetPeer> p = CreatePeer(*this, c);
        if (!p) return;
        WidgetPeer* raw = p.get();
        c.SetPeer(std::move(p));
        raw->Attach();
    }
    std::vector<Control*> children = c.Controls();
    for (Control* child : children) EnsurePeers(*child);
}

void GtkBackend::PeersForNewControls() {
    std::vector<Form*> shown(shown_.begin(), shown_.end());
    for (Form* f : shown)
        if (forms_.count(f)) EnsurePeers(*f);
}

void GtkBackend::FormPeerDestroyed(Form& form) {
    forms_.erase(&form);
    shown_.erase(&form);
    std::erase(modal_, &form);
    if (main_form_ == &form) main_form_ = nullptr;
    if (active_form_ == &form) active_form_ = nullptr;
}

GtkWindow* GtkBackend::DialogParent() {
    auto visibleWindow = [&](Form* f) -> GtkWindow* {
        if (!f || !forms_.count(f) || !f->Visible()) return nullptr;
        WidgetPeer* p = PeerOf(*f);
        return p ? p->Window() : nullptr;
    };
    for (auto it = modal_.rbegin(); it != modal_.rend(); ++it)
        if (GtkWindow* w = visibleWindow(*it)) return w;
    if (GtkWindow* w = visibleWindow(active_form_)) return w;
    return visibleWindow(main_form_);
}

void GtkBackend::FormShown(Form& form) {
    EnsurePeers(form);
    WidgetPeer* p = PeerOf(form);
    GtkWindow* win = p ? p->Window() : nullptr;
    if (!win) return;
    if (form.InModal()) {
        GtkWindow* parent = DialogParent();
        if (parent && parent != win) gtk_window_set_transient_for(win, parent);
        gtk_window_set_modal(win, TRUE);
    }
    shown_.insert(&form);
    // Presented, it is the window the operator is in even before the window
    // manager's focus arrives.
    active_form_ = &form;
    gtk_window_present(win);
    if (Control* a = form.ActiveControl()) FocusChanged(*a);
}

void GtkBackend::FormHidden(Form& form) {
    shown_.erase(&form);
    WidgetPeer* p = PeerOf(form);
    GtkWindow* win = p ? p->Window() : nullptr;
    if (!win) return;
    gtk_widget_hide(GTK_WIDGET(win));
    if (gtk_window_get_modal(win)) {
        gtk_window_set_modal(win, FALSE);
        gtk_window_set_transient_for(win, nullptr);
    }
}

ModalResult GtkBackend::RunModal(Form& form) {
    modal_.push_back(&form);
    while (!terminated_ && form.Visible() && form.GetModalResult() == ModalResult::None)
        gtk_main_iteration_do(TRUE);
    std::erase(modal_, &form);
    ModalResult r = form.GetModalResult();
    return r == ModalResult::None ? ModalResult::Cancel : r;
}

void GtkBackend::FocusChanged(Control& control) {
    if (SyncingFocus()) return;
    WidgetPeer* p = PeerOf(control);
    if (!p) return;
    GtkWidget* target = p->FocusTarget();
    if (!target) return;
    GtkWidget* top = gtk_widget_get_toplevel(target);
    if (GTK_IS_WINDOW(top)) {
        GtkWidget* cur = gtk_window_get_focus(GTK_WINDOW(top));
        if (cur && WidgetPeer::FromWidget(cur) == p) return;
    }
    gtk_widget_grab_focus(target);
}

// ---- timers

void GtkBackend::TimerChanged(Timer& t) {
    if (t.Handle) {
        g_source_remove(t.Handle);
        t.Handle = 0;
    }
    if (t.Enabled() && t.Interval() > 0)
        t.Handle = g_timeout_add_full(G_PRIORITY_DEFAULT, t.Interval(), TimerFired, &t, nullptr);
}

void GtkBackend::TimerRemoved(Timer& t) {
    if (t.Handle) {
        g_source_remove(t.Handle);
        t.Handle = 0;
    }
}

gboolean GtkBackend::TimerFired(gpointer data) {
    auto* t = static_cast<Timer*>(data);
    auto& self = static_cast<GtkBackend&>(t->Owner().App());
    GSource* source = g_main_current_source();
    const gint64 started = g_get_monotonic_time();
    Guarded("timer", [&] { t->Fire(); });
    // Controls a handler created on a form already shown get their widgets now.
    Guarded("timer", [&] { self.PeersForNewControls(); });
    // The handler may have restarted, stopped or destroyed the timer: its
    // source then is already gone and the timer is not touched again.
    if (!source || g_source_is_destroyed(source)) return FALSE;
    // The next tick falls due one interval after this one began, however long
    // the handler took: GLib would count the interval from the handler's end,
    // and a handler that waits (the log-entry queue's) would slow its timer down.
    const gint64 due = started + gint64{t->Interval()} * 1000;
    const gint64 left = std::max<gint64>(0, due - g_get_monotonic_time());
    t->Handle = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>((left + 999) / 1000),
                                   TimerFired, t, nullptr);
    return FALSE;
}

// ---- clipboard, beep, screen

std::string GtkBackend::ClipboardText() {
    GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gchar* t = gtk_clipboard_wait_for_text(cb);
    std::string s = t ? t : "";
    g_free(t);
    return s;
}

void GtkBackend::SetClipboardText(const std::string& text) {
    GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    std::string v = ValidUtf8(text);
    gtk_clipboard_set_text(cb, v.c_str(), static_cast<gint>(v.size()));
}

void GtkBackend::Beep() { gdk_beep(); }

ScreenInfo GtkBackend::Screen() {
    ScreenInfo info;
    GdkScreen* s = gdk_screen_get_default();
    if (!s) return info;
    info.Width = gdk_screen_get_width(s);
    info.Height = gdk_screen_get_height(s);
    double r = gdk_screen_get_resolution(s);
    int ppi = r > 0 ? static_cast<int>(std::lround(r)) : 96;
    info.PixelsPerInchX = info.PixelsPerInchY = ppi;
    return info;
}

}  // namespace ui::gtk
