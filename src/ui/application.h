// Application services: the event loop, timers, the clock, modal dialogs and
// the rest of what the widget set offers besides controls. A backend derives
// from Application: the headless one for tests, the GTK 2 one on screen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/fd_watch.h"
#include "ui/types.h"

namespace ui {

class Form;
class Timer;
class Control;
class PopupMenu;

struct FileDialog {
    std::string Title;
    std::string InitialDir;
    std::string FileName;    // in: suggested; out: chosen
    std::string DefaultExt;  // with its dot, e.g. ".txt"
    std::string Filter;      // "Text file (*.txt)|*.txt|All files|*"
    bool OverwritePrompt = true;
};

struct ScreenInfo {
    int Width = 1920;
    int Height = 1080;
    int PixelsPerInchX = 96;
    int PixelsPerInchY = 96;
};

class Application {
public:
    virtual ~Application() = default;

    std::string Title = "Tarvo";

    // Monotonic milliseconds.
    virtual std::uint64_t TickCount() = 0;
    // Runs pending events (timers that fell due, input, queued work) once.
    virtual void ProcessMessages() = 0;
    // Waits at least ms of the tick count while processing events, so timers
    // and handlers run during the wait.
    virtual void Delay(unsigned ms) = 0;
    // Runs fn on the main thread and waits until it has run. Called from
    // worker threads; on the main thread it runs fn at once.
    virtual void Synchronize(const std::function<void()>& fn) = 0;
    // Queues fn to run on the main thread at the next event processing.
    virtual void QueueAsync(std::function<void()> fn) = 0;
    // Watches fd for the events (kIoIn, kIoOut) and runs onReady on the main
    // thread with what is ready, for as long as the handle lives. The
    // descriptor stays the caller's: close it only after the handle is gone.
    virtual std::unique_ptr<FdWatch> WatchFd(int fd, unsigned events, FdHandler onReady) = 0;

    // The event loop, until Terminate.
    virtual int Run(Form& mainForm) = 0;
    virtual void Terminate(int exitCode = 0) = 0;
    bool Terminated() const { return terminated_; }
    int ExitCode() const { return exit_code_; }

    // Message box with an icon, a caption and buttons; returns the button chosen.
    virtual ModalResult MessageDlg(const std::string& text, const std::string& caption,
                                   MsgType type, MsgButtons buttons) = 0;
    // The classic ShowMessage: information with the application title.
    void ShowMessage(const std::string& text) {
        MessageDlg(text, Title, MsgType::Information, mbOK);
    }
    // Error and warning boxes titled with the application title.
    void ErrorBox(const std::string& text) { MessageDlg(text, Title, MsgType::Error, mbOK); }
    void WarningBox(const std::string& text) { MessageDlg(text, Title, MsgType::Warning, mbOK); }
    // Asks for a text; returns false when cancelled (value unchanged then).
    virtual bool InputQuery(const std::string& caption, const std::string& prompt,
                            std::string& value) = 0;
    virtual bool OpenDialog(FileDialog& dlg) = 0;
    virtual bool SaveDialog(FileDialog& dlg) = 0;
    virtual bool FontDialog(Font& font) = 0;

    virtual std::string ClipboardText() = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
    virtual void Beep() = 0;
    virtual ScreenInfo Screen() = 0;

    // Hooks the widget model calls; a backend mirrors them on screen.
    virtual void FormShown(Form& form) = 0;
    virtual void FormHidden(Form& form) = 0;
    // Runs until the form's modal result is set; timers keep running.
    virtual ModalResult RunModal(Form& form) = 0;
    virtual void TimerChanged(Timer& timer) = 0;
    virtual void TimerRemoved(Timer& timer) = 0;
    virtual void MenuPopup(PopupMenu& menu, int x, int y) = 0;
    virtual void FocusChanged(Control& control) = 0;

protected:
    bool terminated_ = false;
    int exit_code_ = 0;
};

}  // namespace ui
