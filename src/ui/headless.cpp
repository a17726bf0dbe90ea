/*
 * Runs the application's event loop in one thread against a counter for a clock. Queued functions,
 * ready descriptors and due timers are the three sources of work, and ProcessMessages and Delay
 * take them in that order. Other threads get in through QueueAsync, which fills a locked queue and
 * signals an eventfd. Synchronize builds on it and blocks its caller until the loop has run the
 * function. Dialog calls take their answers from the front of queues and log what was asked, and
 * the key helpers at the end send events through a control's form.
 */
#include "ui/headless.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <glib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "ui/controls.h"
#include "ui/form.h"

namespace ui {

// One watched descriptor. The list holds the entries; a handle that ends
// marks its entry dead, so a poll already under way skips it.
struct WatchEntry {
    int Fd;
    unsigned Events;
    FdHandler Handler;
    bool Dead = false;
    bool Dispatching = false;
};

struct HeadlessApplication::Watches {
    std::vector<std::shared_ptr<WatchEntry>> Entries;
};

class HeadlessApplication::Watch : public FdWatch {
public:
    Watch(std::weak_ptr<Watches> list, std::shared_ptr<WatchEntry> entry)
        : list_(std::move(list)), entry_(std::move(entry)) {}
    ~Watch() override {
        // Set before anything else, because a poll under way holds its own reference to the entry
        // and checks this flag before it calls the handler.
        entry_->Dead = true;
        // A handler that ends its own watch keeps running to its end.
        if (!entry_->Dispatching) entry_->Handler = nullptr;
        // The list is held weakly, so a handle may outlive the application; there is then nothing
        // left to remove it from.
        if (auto list = list_.lock()) std::erase(list->Entries, entry_);
    }
    // Takes effect at the next poll. In a poll already under way the results are masked with the
    // new value, so an event just switched off is not delivered.
    void SetEvents(unsigned events) override { entry_->Events = events; }
    unsigned Events() const override { return entry_->Events; }
    int Fd() const override { return entry_->Fd; }

private:
    std::weak_ptr<Watches> list_;
    std::shared_ptr<WatchEntry> entry_;
};

// The constructing thread becomes the main thread that Synchronize compares against. If eventfd
// fails, wake_fd_ is negative and each use of it is skipped.
HeadlessApplication::HeadlessApplication()
    : main_thread_(std::this_thread::get_id()), wake_fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      watches_(std::make_shared<Watches>()) {}

HeadlessApplication::~HeadlessApplication() {
    if (wake_fd_ >= 0) close(wake_fd_);
}

// The returned handle is what keeps the watch going: destroying it ends the watch. The descriptor
// stays the caller's and is not closed here.
std::unique_ptr<FdWatch> HeadlessApplication::WatchFd(int fd, unsigned events, FdHandler onReady) {
    auto entry = std::make_shared<WatchEntry>(WatchEntry{fd, events, std::move(onReady)});
    watches_->Entries.push_back(entry);
    return std::make_unique<Watch>(watches_, std::move(entry));
}

int HeadlessApplication::OpenWatches() const { return static_cast<int>(watches_->Entries.size()); }

void HeadlessApplication::PollWatches(int waitMs) {
    // A copy: handlers may open and end watches, their own included.
    std::vector<std::shared_ptr<WatchEntry>> polled;
    std::vector<pollfd> fds;
    for (const auto& e : watches_->Entries) {
        // Like a GLib source, a watch does not run again inside its own handler.
        if (e->Dead || e->Dispatching || e->Events == 0) continue;
        short want = 0;
        if (e->Events & kIoIn) want |= POLLIN | POLLPRI;
        if (e->Events & kIoOut) want |= POLLOUT;
        polled.push_back(e);
        fds.push_back(pollfd{e->Fd, want, 0});
    }
    const bool wake = waitMs > 0 && wake_fd_ >= 0;
    // Added last and without an entry in polled, so the loop below never reaches it. It only ends
    // the wait; RunQueued reads it empty.
    if (wake) fds.push_back(pollfd{wake_fd_, POLLIN, 0});
    if (fds.empty()) return;
    int n;
    do {
        // A negative time-out would make poll wait for ever, so it is raised to 0.
        n = poll(fds.data(), fds.size(), std::max(0, waitMs));
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return;
    for (std::size_t i = 0; i < polled.size(); ++i) {
        const short got = fds[i].revents;
        if (!got) continue;
        WatchEntry& e = *polled[i];
        // An earlier handler in this same round may have ended this watch.
        if (e.Dead || e.Dispatching) continue;
        unsigned rev = 0;
        if (got & (POLLIN | POLLPRI)) rev |= kIoIn;
        if (got & POLLOUT) rev |= kIoOut;
        if (got & (POLLERR | POLLHUP | POLLNVAL)) rev |= kIoErr;
        // A peer that hung up reads as the end of its input.
        if ((got & POLLHUP) && (e.Events & kIoIn)) rev |= kIoIn;
        // Errors pass even when not asked for. A hang-up on a watch for input gives kIoIn and
        // kIoErr; on a watch for output alone it gives just kIoErr.
        rev &= e.Events | kIoErr;
        if (!rev || !e.Handler) continue;
        e.Dispatching = true;
        // Clears the flag even if the handler throws. A watch that ended inside its own handler
        // loses the handler only here, since destroying the function while it runs would take its
        // captures away.
        struct Reset {
            WatchEntry& e;
            ~Reset() {
                e.Dispatching = false;
                if (e.Dead) e.Handler = nullptr;
            }
        } reset{e};
        e.Handler(rev);
    }
}

// Any change to a running timer restarts its full interval: at clock 1000000 an interval of 50 is
// due at 1000050. A disabled timer or a zero interval leaves the list.
void HeadlessApplication::TimerChanged(Timer& t) {
    auto it = std::find(timers_.begin(), timers_.end(), &t);
    if (t.Enabled() && t.Interval() > 0) {
        t.DueAt = now_ + t.Interval();
        if (it == timers_.end()) timers_.push_back(&t);
    } else if (it != timers_.end()) {
        timers_.erase(it);
    }
}

// The list holds plain pointers, so a timer must be taken out before it is destroyed.
void HeadlessApplication::TimerRemoved(Timer& t) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), &t), timers_.end());
}

// Finds the earliest timer due at or before limit. On a tie the one listed first wins, and timers
// that report Running are passed over.
Timer* HeadlessApplication::NextDue(std::uint64_t limit) {
    Timer* best = nullptr;
    for (Timer* t : timers_) {
        if (t->Running() || t->DueAt > limit) continue;
        if (!best || t->DueAt < best->DueAt) best = t;
    }
    return best;
}

void HeadlessApplication::RunQueued() {
    if (wake_fd_ >= 0) {
        std::uint64_t count;
        // Emptied before the queue is looked at. The other way round, work queued between the two
        // steps would lose its signal; this way the worst case is one needless wake-up.
        while (read(wake_fd_, &count, sizeof count) > 0) {}
    }
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (queue_.empty()) return;
            fn = std::move(queue_.front());
            queue_.pop_front();
        }
        // Called with the lock released and the item already taken out, so the function may queue
        // more work or pump messages itself. What it queues runs in this same loop.
        fn();
    }
}

void HeadlessApplication::ProcessMessages() {
    RunQueued();
    PollWatches(0);
    RunQueued();
    // Timers already due (the clock does not move here).
    while (Timer* t = NextDue(now_)) {
        // Moved on before Fire, so a change the handler makes to its timer is not overwritten. The
        // step of at least 1 puts the timer past now_, which lets this loop end.
        t->DueAt = now_ + std::max(1u, t->Interval());
        t->Fire();
        RunQueued();
    }
}

// Steps the clock from one due time to the next. From 1000000 with ms 100, a timer of 30 fires at
// 1000030, 1000060 and 1000090, and the clock then ends at 1000100.
void HeadlessApplication::Delay(unsigned ms) {
    const std::uint64_t target = now_ + ms;
    for (;;) {
        // Input that is already there comes before the timer this step brings
        // due: a reply waiting in a socket beats its time-out.
        RunQueued();
        PollWatches(0);
        RunQueued();
        Timer* t = NextDue(target);
        if (!t) break;
        // An overdue timer fires at the present time; the clock never runs backwards.
        if (t->DueAt > now_) now_ = t->DueAt;
        t->DueAt = now_ + std::max(1u, t->Interval());
        t->Fire();
    }
    // A handler that calls Delay itself may already have taken the clock past this target.
    if (now_ < target) now_ = target;
}

void HeadlessApplication::QueueAsync(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(mu_);
        queue_.push_back(std::move(fn));
        cv_.notify_all();
    }
    if (wake_fd_ >= 0) {
        const std::uint64_t one = 1;
        // The result can be ignored: a write refused because the counter is full leaves the
        // descriptor readable, which is all the poll needs.
        [[maybe_unused]] const ssize_t n = write(wake_fd_, &one, sizeof one);
    }
}

// From another thread this blocks until the main thread pumps its queue. On the main thread the
// function runs at once, since waiting there would leave nobody to run it.
void HeadlessApplication::Synchronize(const std::function<void()>& fn) {
    if (std::this_thread::get_id() == main_thread_) {
        fn();
        return;
    }
    std::mutex m;
    std::condition_variable done_cv;
    bool done = false;
    QueueAsync([&] {
        fn();
        // Held through the notify, so the waiting thread cannot return and destroy done_cv while
        // it is still being used.
        std::lock_guard<std::mutex> lock(m);
        done = true;
        done_cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(m);
    done_cv.wait(lock, [&] { return done; });
}

// Measures real time and does not itself move the virtual clock. The predicate is tested after
// each pump, so at least once even with a limit of 0.
bool HeadlessApplication::PumpUntil(const std::function<bool()>& pred, unsigned wallMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wallMs);
    for (;;) {
        ProcessMessages();
        if (pred()) return true;
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        // Input on a watch or queued work ends the wait early.
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (!queue_.empty()) continue;
        }
        // At least 1 ms, as a remainder under a millisecond rounds to 0 and would spin. At most 5
        // ms, so a change made by a thread that queues nothing is still noticed soon.
        PollWatches(static_cast<int>(std::clamp<long long>(left, 1, 5)));
    }
}

int HeadlessApplication::Run(Form& mainForm) {
    mainForm.Show();
    while (!terminated_ && mainForm.Visible()) Delay(100);
    return exit_code_;
}

// Only sets flags. Run looks at them between steps, so the current Delay still finishes.
void HeadlessApplication::Terminate(int exitCode) {
    terminated_ = true;
    exit_code_ = exitCode;
}

ModalResult HeadlessApplication::MessageDlg(const std::string& text, const std::string& caption,
                                            MsgType type, MsgButtons buttons) {
    ModalResult answer = DefaultAnswer;
    if (!MessageAnswers.empty()) {
        answer = MessageAnswers.front();
        MessageAnswers.pop_front();
    }
    // Also reached by a queued None. mbYesNo gives Yes; mbYesNo with mbDefaultNo gives No.
    if (answer == ModalResult::None) {
        if ((buttons & mbDefaultNo) && (buttons & mbNo)) answer = ModalResult::No;
        else if (buttons & mbOK) answer = ModalResult::Ok;
        else if (buttons & mbYes) answer = ModalResult::Yes;
        else if (buttons & mbNo) answer = ModalResult::No;
        else answer = ModalResult::Cancel;
    }
    Messages.push_back({text, caption, type, buttons, answer});
    if (OnMessage) {
        // A copy, because OnMessage may bring up another box, and the growing vector would
        // invalidate a reference.
        const RecordedMessage shown = Messages.back();
        OnMessage(shown);
    }
    return answer;
}

// The prompt is logged even when no answer is queued. On Cancel, value keeps what it had.
bool HeadlessApplication::InputQuery(const std::string& /*caption*/, const std::string& prompt,
                                     std::string& value) {
    InputPrompts.push_back(prompt);
    if (InputAnswers.empty()) return false;
    auto a = InputAnswers.front();
    InputAnswers.pop_front();
    if (!a) return false;
    value = *a;
    return true;
}

static bool Answer(std::deque<std::optional<std::string>>& answers, FileDialog& dlg,
                   std::vector<FileDialog>& log) {
    // Logged before the answer is filled in, so the log shows the file name the caller proposed.
    log.push_back(dlg);
    if (answers.empty()) return false;
    auto a = answers.front();
    answers.pop_front();
    if (!a) return false;
    dlg.FileName = *a;
    return true;
}

bool HeadlessApplication::OpenDialog(FileDialog& dlg) {
    return Answer(OpenAnswers, dlg, FileDialogs);
}
bool HeadlessApplication::SaveDialog(FileDialog& dlg) {
    return Answer(SaveAnswers, dlg, FileDialogs);
}

bool HeadlessApplication::FontDialog(Font& font) {
    if (FontAnswers.empty()) return false;
    auto a = FontAnswers.front();
    FontAnswers.pop_front();
    if (!a) return false;
    font = *a;
    return true;
}

ModalResult HeadlessApplication::RunModal(Form& form) {
    ModalForms.push_back(form.Name());
    ModalResult r = ModalResult::Cancel;
    if (OnShowModal) r = OnShowModal(form);
    // A result set on the form itself wins over the one the script returns.
    if (form.GetModalResult() != ModalResult::None) r = form.GetModalResult();
    return r;
}

void HeadlessApplication::MenuPopup(PopupMenu& menu, int x, int y) {
    Popups.push_back({menu.Name(), x, y});
}

// ---- person-like input

void PressKey(Control& target, Key key, ShiftState shift) {
    Form* f = target.OwnerForm();
    if (!f) return;
    Key k = key;
    f->DispatchKeyDown(&target, k, shift);
    // A fresh copy, so key up carries the original code whatever key down did with its own. No key
    // press is sent, so this call inserts no text itself.
    Key up = key;
    f->DispatchKeyUp(&target, up, shift);
}

void TypeText(Control& target, const std::string& utf8) {
    Form* f = target.OwnerForm();
    if (!f) return;
    const char* p = utf8.c_str();
    const char* end = p + utf8.size();
    while (p < end) {
        gunichar u = g_utf8_get_char_validated(p, end - p);
        const char* next = g_utf8_next_char(p);
        // A malformed or cut-off sequence is taken one byte at a time, the byte's value serving as
        // the character: a lone 0xE9 becomes U+00E9.
        if (u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2)) {
            u = static_cast<unsigned char>(*p);
            next = p + 1;
        }
        p = next;
        Key key = u;
        if (u >= 'a' && u <= 'z') key = u - 'a' + 'A';
        if (u == '\n' || u == '\r') key = VK_RETURN;
        // Only the capitals A to Z carry shift; other shifted characters such as '!' are sent
        // without it.
        ShiftState shift = (u >= 'A' && u <= 'Z') ? ssShift : 0;
        Key k = key;
        bool go = f->DispatchKeyDown(&target, k, shift);
        char32_t ch = (u == '\n') ? U'\r' : static_cast<char32_t>(u);
        if (go) go = f->DispatchKeyPress(&target, ch);
        if (go && ch != 0 && target.GetKind() == Kind::Edit) {
            auto& e = static_cast<Edit&>(target);
            if (!e.ReadOnly()) {
                if (ch == 8) {
                    int s = e.SelStart();
                    // With nothing selected, the character before the caret is selected first, so
                    // that inserting empty text deletes it. At position 0 there is nothing to
                    // delete.
                    if (e.SelLength() == 0 && s > 0) {
                        e.SetSelStart(s - 1);
                        e.SetSelLength(1);
                    }
                    e.InsertText("");
                } else if (ch >= 32) {
                    gchar buf[8];
                    int n = g_unichar_to_utf8(static_cast<gunichar>(ch), buf);
                    // g_unichar_to_utf8 writes no terminating zero, so the length has to be
                    // passed.
                    e.InsertText(std::string(buf, static_cast<size_t>(n)));
                }
            }
        } else if (go && ch != 0 && target.GetKind() == Kind::Memo) {
            auto& m = static_cast<Memo&>(target);
            if (!m.ReadOnly) {
                if (ch == 8) {
                    m.DeleteBackward();
                } else if (ch == '\r') {
                    m.InsertText("\n");
                } else if (ch >= 32) {
                    gchar buf[8];
                    int n = g_unichar_to_utf8(static_cast<gunichar>(ch), buf);
                    m.InsertText(std::string(buf, static_cast<size_t>(n)));
                }
            }
        }
        // Sent even when a handler swallowed the key down or the key press.
        Key up = key;
        f->DispatchKeyUp(&target, up, shift);
    }
}

}  // namespace ui
