// Forms (windows), timers and pop-up menus.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/control.h"

namespace ui {

class Timer;
class PopupMenu;

enum class BorderStyle { Sizeable, Single, Dialog, ToolWindow };
enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

class Form : public Control {
public:
    Form(Application& app, std::string name, std::string caption = {});
    ~Form() override;

    Application& App() const { return app_; }

    ui::BorderStyle BorderStyle = BorderStyle::Sizeable;
    bool Resizable() const { return BorderStyle == BorderStyle::Sizeable; }
    // When set, the form's key handlers see keys before the focused control.
    bool KeyPreview = false;

    ui::WindowState GetWindowState() const { return state_; }
    void SetWindowState(ui::WindowState s);

    void SetCaption(const std::string& v) override;
    void SetVisible(bool v) override;

    // Shows the form modally and returns its modal result.
    ModalResult ShowModal();
    ModalResult GetModalResult() const { return modal_result_; }
    // Setting a result other than None ends a running ShowModal.
    void SetModalResult(ModalResult r);
    bool InModal() const { return in_modal_; }

    // What a person's close does: asks OnCloseQuery, then runs OnClose and hides.
    // Returns whether the form closed.
    bool Close();

    std::function<void()> OnShow, OnHide, OnDestroy;
    std::function<void(bool& canClose)> OnCloseQuery;
    std::function<void()> OnClose;

    // Key dispatch as a person's key press: the form first when KeyPreview,
    // then the focused control. Returns false when a handler consumed it.
    bool DispatchKeyDown(Control* target, Key& key, ShiftState shift);
    bool DispatchKeyPress(Control* target, char32_t& ch);
    void DispatchKeyUp(Control* target, Key& key, ShiftState shift);

    Control* ActiveControl() const { return active_; }
    void SetActiveControl(Control* c);

    // Timers and menus belong to a form; they register themselves here.
    const std::vector<Timer*>& Timers() const { return timers_; }
    const std::vector<ui::PopupMenu*>& Menus() const { return menus_; }

    // Every control of the form, in creation order.
    void ForEachControl(const std::function<void(Control&)>& fn);

    // Sets once the design client size; windows are then laid out from it.
    int ClientWidth() const { return Width(); }
    int ClientHeight() const { return Height(); }

private:
    friend class Timer;
    friend class PopupMenu;
    Application& app_;
    ui::WindowState state_ = WindowState::Normal;
    ModalResult modal_result_ = ModalResult::None;
    bool in_modal_ = false;
    Control* active_ = nullptr;
    std::vector<Timer*> timers_;
    std::vector<ui::PopupMenu*> menus_;
};

class Timer {
public:
    Timer(Form& owner, std::string name, unsigned interval = 1000, bool enabled = true);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    const std::string& Name() const { return name_; }
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    std::function<void()> OnTimer;
    // Runs the handler now (used by backends when the timer falls due).
    void Fire();
    bool Running() const { return running_; }
    Form& Owner() const { return owner_; }
    // Backend bookkeeping: when the timer falls due next, and the backend's handle.
    std::uint64_t DueAt = 0;
    unsigned Handle = 0;

private:
    Form& owner_;
    std::string name_;
    unsigned interval_;
    bool enabled_;
    bool running_ = false;
};

class MenuItem {
public:
    MenuItem(std::string name, std::string caption, long tag = 0);
    const std::string& Name() const { return name_; }
    std::string Caption;
    long Tag = 0;
    bool Checked = false;
    bool RadioItem = false;
    bool Enabled = true;
    bool Visible = true;
    // A function key shown beside the caption (VK_F1 .. VK_F12; 0 none). The
    // key itself is handled by the control that has the focus.
    Key ShortCut = 0;
    std::function<void()> OnClick;
    MenuItem& Add(std::string name, std::string caption, long tag = 0);
    std::vector<std::unique_ptr<MenuItem>>& Items() { return items_; }
    const std::vector<std::unique_ptr<MenuItem>>& Items() const { return items_; }
    MenuItem* Find(const std::string& name);
    void ClearItems() { items_.clear(); }
    void Click() {
        if (OnClick) OnClick();
    }
    bool IsSeparator() const { return Caption == "-"; }

private:
    std::string name_;
    std::vector<std::unique_ptr<MenuItem>> items_;
};

class PopupMenu {
public:
    PopupMenu(Form& owner, std::string name);
    ~PopupMenu();
    const std::string& Name() const { return name_; }
    MenuItem& Root() { return root_; }
    MenuItem& Add(std::string name, std::string caption, long tag = 0) {
        return root_.Add(std::move(name), std::move(caption), tag);
    }
    MenuItem* Find(const std::string& name) { return root_.Find(name); }
    // Opens the menu at screen coordinates; returns at once (the chosen item's
    // OnClick runs later).
    void Popup(int x, int y);
    std::function<void()> OnPopup;
    Form& Owner() const { return owner_; }

private:
    Form& owner_;
    std::string name_;
    MenuItem root_;
};

}  // namespace ui
