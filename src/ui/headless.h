// The headless backend: no display, a virtual clock, dialogs answered from a
// script and every message recorded. Tests drive windows through it.
//
// Readiness watches are real descriptors. ProcessMessages and every step of
// Delay poll them without waiting (input already there runs its handler
// before a timer the step brings due), so the virtual clock still drives the
// time-outs of a peer that stays silent; PumpUntil waits for them in real
// time, in bounded slices.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui/application.h"

namespace ui {

struct RecordedMessage {
    std::string Text;
    std::string Caption;
    MsgType Type;
    MsgButtons Buttons;
    ModalResult Answer;
};

class HeadlessApplication : public Application {
public:
    HeadlessApplication();
    ~HeadlessApplication() override;

    // --- the virtual clock
    std::uint64_t TickCount() override { return now_; }
    // Advances the clock by ms, firing the timers that fall due, in order.
    void Advance(unsigned ms) { Delay(ms); }
    void Delay(unsigned ms) override;
    void ProcessMessages() override;
    void Synchronize(const std::function<void()>& fn) override;
    void QueueAsync(std::function<void()> fn) override;
    std::unique_ptr<FdWatch> WatchFd(int fd, unsigned events, FdHandler onReady) override;
    // Watches open now (for tests: a watch ends with its owner).
    int OpenWatches() const;
    // Processes queued work until the predicate holds or the wall-clock
    // limit passes (for tests that wait on worker threads); returns the predicate.
    bool PumpUntil(const std::function<bool()>& pred, unsigned wallMs = 5000);

    int Run(Form& mainForm) override;
    void Terminate(int exitCode = 0) override;

    // --- scripted dialogs
    // Answers for message boxes, taken in order; when none is queued the
    // box gets DefaultAnswer, or when that is None its default button: No
    // with mbDefaultNo, otherwise its first button.
    std::deque<ModalResult> MessageAnswers;
    ModalResult DefaultAnswer = ModalResult::None;
    std::vector<RecordedMessage> Messages;
    // Runs while a box is up, after its answer is chosen: what a test does
    // meanwhile, as another program would.
    std::function<void(const RecordedMessage&)> OnMessage;
    // The last message's text, or empty.
    std::string LastMessage() const {
        return Messages.empty() ? std::string() : Messages.back().Text;
    }

    // Input boxes: each answer is a value, or nullopt for Cancel.
    std::deque<std::optional<std::string>> InputAnswers;
    std::vector<std::string> InputPrompts;
    // File dialogs: each answer is a file name, or nullopt for Cancel.
    std::deque<std::optional<std::string>> OpenAnswers, SaveAnswers;
    std::vector<FileDialog> FileDialogs;
    std::deque<std::optional<Font>> FontAnswers;
    // Modal forms: the script sets the form's controls and returns its result.
    // Without a script a modal form returns Cancel.
    std::function<ModalResult(Form&)> OnShowModal;
    std::vector<std::string> ModalForms;

    ModalResult MessageDlg(const std::string& text, const std::string& caption, MsgType type,
                           MsgButtons buttons) override;
    bool InputQuery(const std::string& caption, const std::string& prompt,
                    std::string& value) override;
    bool OpenDialog(FileDialog& dlg) override;
    bool SaveDialog(FileDialog& dlg) override;
    bool FontDialog(Font& font) override;

    std::string Clipboard;
    std::string ClipboardText() override { return Clipboard; }
    void SetClipboardText(const std::string& text) override { Clipboard = text; }
    int Beeps = 0;
    void Beep() override { ++Beeps; }
    ScreenInfo ScreenData;
    ScreenInfo Screen() override { return ScreenData; }

    // Menus popped up, by name, with where.
    struct Popped {
        std::string Menu;
        int X, Y;
    };
    std::vector<Popped> Popups;

    void FormShown(Form&) override {}
    void FormHidden(Form&) override {}
    ModalResult RunModal(Form& form) override;
    void TimerChanged(Timer& timer) override;
    void TimerRemoved(Timer& timer) override;
    void MenuPopup(PopupMenu& menu, int x, int y) override;
    void FocusChanged(Control&) override {}

    const std::vector<Timer*>& ActiveTimers() const { return timers_; }

private:
    Timer* NextDue(std::uint64_t limit);
    void RunQueued();
    // Polls the watches (and, with a wait, the queue's wake-up) for at most
    // waitMs real milliseconds and runs the handlers of those that are ready.
    void PollWatches(int waitMs);

    struct Watches;
    class Watch;

    std::uint64_t now_ = 1000000;
    std::vector<Timer*> timers_;
    std::thread::id main_thread_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    int wake_fd_ = -1;  // an eventfd QueueAsync signals, so PumpUntil's poll wakes
    std::shared_ptr<Watches> watches_;
};

// Helpers that act as a person at the keyboard would.
// Types text into a control: key down, key press and, for an edit box or an
// editable memo, the character inserted at the caret unless a handler
// swallowed it (a backspace deletes backward, Enter gives a line break).
void TypeText(Control& target, const std::string& utf8);
// Presses one key (key down, then key up) with the given shift state.
void PressKey(Control& target, Key key, ShiftState shift = 0);

}  // namespace ui
