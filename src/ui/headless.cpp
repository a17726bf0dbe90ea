#include "ui/headless.h"

#include <algorithm>
#include <chrono>
#include <glib.h>

#include "ui/controls.h"
#include "ui/form.h"

namespace ui {

HeadlessApplication::HeadlessApplication() : main_thread_(std::this_thread::get_id()) {}

HeadlessApplication::~HeadlessApplication() = default;

void HeadlessApplication::TimerChanged(Timer& t) {
    auto it = std::find(timers_.begin(), timers_.end(), &t);
    if (t.Enabled() && t.Interval() > 0) {
        t.DueAt = now_ + t.Interval();
        if (it == timers_.end()) timers_.push_back(&t);
    } else if (it != timers_.end()) {
        timers_.erase(it);
    }
}

void HeadlessApplication::TimerRemoved(Timer& t) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), &t), timers_.end());
}

Timer* HeadlessApplication::NextDue(std::uint64_t limit) {
    Timer* best = nullptr;
    for (Timer* t : timers_) {
        if (t->Running() || t->DueAt > limit) continue;
        if (!best || t->DueAt < best->DueAt) best = t;
    }
    return best;
}

void HeadlessApplication::RunQueued() {
    for (;;) {
        std::function<void()> fn;
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (queue_.empty()) return;
            fn = std::move(queue_.front());
            queue_.pop_front();
        }
        fn();
    }
}

void HeadlessApplication::ProcessMessages() {
    RunQueued();
    // Timers already due (the clock does not move here).
    while (Timer* t = NextDue(now_)) {
        t->DueAt = now_ + std::max(1u, t->Interval());
        t->Fire();
        RunQueued();
    }
}

void HeadlessApplication::Delay(unsigned ms) {
    const std::uint64_t target = now_ + ms;
    RunQueued();
    while (Timer* t = NextDue(target)) {
        if (t->DueAt > now_) now_ = t->DueAt;
        t->DueAt = now_ + std::max(1u, t->Interval());
        t->Fire();
        RunQueued();
    }
    if (now_ < target) now_ = target;
}

void HeadlessApplication::QueueAsync(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mu_);
    queue_.push_back(std::move(fn));
    cv_.notify_all();
}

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
        std::lock_guard<std::mutex> lock(m);
        done = true;
        done_cv.notify_all();
    });
    std::unique_lock<std::mutex> lock(m);
    done_cv.wait(lock, [&] { return done; });
}

bool HeadlessApplication::PumpUntil(const std::function<bool()>& pred, unsigned wallMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wallMs);
    for (;;) {
        ProcessMessages();
        if (pred()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait_for(lock, std::chrono::milliseconds(5), [&] { return !queue_.empty(); });
    }
}

int HeadlessApplication::Run(Form& mainForm) {
    mainForm.Show();
    while (!terminated_ && mainForm.Visible()) Delay(100);
    return exit_code_;
}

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
    if (answer == ModalResult::None) {
        if ((buttons & mbDefaultNo) && (buttons & mbNo)) answer = ModalResult::No;
        else if (buttons & mbOK) answer = ModalResult::Ok;
        else if (buttons & mbYes) answer = ModalResult::Yes;
        else if (buttons & mbNo) answer = ModalResult::No;
        else answer = ModalResult::Cancel;
    }
    Messages.push_back({text, caption, type, buttons, answer});
    if (OnMessage) {
        const RecordedMessage shown = Messages.back();
        OnMessage(shown);
    }
    return answer;
}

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
        if (u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2)) {
            u = static_cast<unsigned char>(*p);
            next = p + 1;
        }
        p = next;
        Key key = u;
        if (u >= 'a' && u <= 'z') key = u - 'a' + 'A';
        if (u == '\n' || u == '\r') key = VK_RETURN;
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
                    if (e.SelLength() == 0 && s > 0) {
                        e.SetSelStart(s - 1);
                        e.SetSelLength(1);
                    }
                    e.InsertText("");
                } else if (ch >= 32) {
                    gchar buf[8];
                    int n = g_unichar_to_utf8(static_cast<gunichar>(ch), buf);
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
        Key up = key;
        f->DispatchKeyUp(&target, up, shift);
    }
}

}  // namespace ui
