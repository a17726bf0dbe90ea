// The GTK 2 backend of the widget model: the GLib main loop, timers, dialogs
// and one peer per control.
#pragma once

#include "ui/gtk/gtk_inc.h"

#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "ui/application.h"

namespace ui {
class MenuItem;
}

namespace ui::gtk {

class GtkBackend : public ui::Application {
public:
    GtkBackend(int& argc, char**& argv);
    ~GtkBackend() override;
    GtkBackend(const GtkBackend&) = delete;
    GtkBackend& operator=(const GtkBackend&) = delete;

    std::uint64_t TickCount() override;
    void ProcessMessages() override;
    void Delay(unsigned ms) override;
    void Synchronize(const std::function<void()>& fn) override;
    void QueueAsync(std::function<void()> fn) override;
    std::unique_ptr<FdWatch> WatchFd(int fd, unsigned events, FdHandler onReady) override;

    int Run(Form& mainForm) override;
    void Terminate(int exitCode = 0) override;

    ModalResult MessageDlg(const std::string& text, const std::string& caption, MsgType type,
                           MsgButtons buttons) override;
    bool InputQuery(const std::string& caption, const std::string& prompt,
                    std::string& value) override;
    bool OpenDialog(FileDialog& dlg) override;
    bool SaveDialog(FileDialog& dlg) override;
    bool FontDialog(Font& font) override;

    std::string ClipboardText() override;
    void SetClipboardText(const std::string& text) override;
    void Beep() override;
    ScreenInfo Screen() override;

    void FormShown(Form& form) override;
    void FormHidden(Form& form) override;
    ModalResult RunModal(Form& form) override;
    void TimerChanged(Timer& timer) override;
    void TimerRemoved(Timer& timer) override;
    void MenuPopup(PopupMenu& menu, int x, int y) override;
    void FocusChanged(Control& control) override;

    // ---- for the peers
    // While peers are destroyed their widgets' signals are ignored.
    struct Teardown {
        explicit Teardown(GtkBackend& b) : b_(b) { ++b_.teardown_; }
        ~Teardown() { --b_.teardown_; }
        GtkBackend& b_;
    };
    bool TearingDown() const { return teardown_ > 0; }
    // Set while a focus change reported by GTK is passed to the model, so the
    // model's FocusChanged does not grab the focus back.
    bool SyncingFocus() const { return syncing_focus_ > 0; }
    struct FocusSync {
        explicit FocusSync(GtkBackend& b) : b_(b) { ++b_.syncing_focus_; }
        ~FocusSync() { --b_.syncing_focus_; }
        GtkBackend& b_;
    };
    void FormPeerCreated(Form& form) { forms_.insert(&form); }
    void FormPeerDestroyed(Form& form);
    // Creates peers for the control and every descendant that has none.
    void EnsurePeers(Control& c);
    // The window dialogs belong to: the innermost modal form, else the form
    // the operator is in (the one that last had the keyboard), else the main form.
    GtkWindow* DialogParent();
    // Gives widgets to the controls made on shown forms since the last call.
    void PeersForNewControls();
    // A form's window took the keyboard focus.
    void FormActivated(Form& form) { active_form_ = &form; }

private:
    static gboolean TimerFired(gpointer data);
    // Every event from GDK passes here first: keys typed while a handler of
    // the operator's input waits in Delay are held until it returns.
    static void EventHandler(GdkEvent* event, gpointer data);
    void ReleaseHeldKeys();
    static gboolean RunQueued(gpointer data);
    static void MenuActivated(GtkMenuItem* item, gpointer data);
    // Runs a menu item chosen from a pop-up, if the menu and item still exist.
    void RunMenuItem(Form* owner, PopupMenu* menu, const std::vector<int>& path, MenuItem* item);
    // Asks a yes/no question above the given window.
    bool AskYesNo(GtkWindow* parent, const std::string& text, const std::string& caption);
    bool RunFileDialog(FileDialog& dlg, bool save);
    // Shows a dialog over its parent and runs it; its response.
    int RunDialog(GtkWidget* d);

    std::thread::id main_thread_;
    int teardown_ = 0;
    int syncing_focus_ = 0;
    Form* main_form_ = nullptr;
    Form* active_form_ = nullptr;       // the form that last had the keyboard
    std::set<Form*> forms_;             // forms that have a peer
    std::set<Form*> shown_;             // forms on screen
    std::vector<Form*> modal_;          // modal forms, innermost last
    GtkWidget* popup_ = nullptr;        // the pop-up menu last opened
    int hold_keys_ = 0;                 // Delays running inside an input handler
    std::vector<GdkEvent*> held_keys_;  // copies, in the order typed

    std::mutex mu_;
    std::deque<std::function<void()>> queue_;
    guint queue_source_ = 0;
};

}  // namespace ui::gtk
