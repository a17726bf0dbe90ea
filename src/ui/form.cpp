/*
 * Carries out the behaviour of forms, timers and pop-up menus in the widget model and tells the
 * Application when a window, timer or menu has to follow. ShowModal and Close work through
 * SetVisible and share the modal result. Key handlers take the key by reference and consume it by
 * setting it to 0. Timers and menus enter themselves in their owner form's lists and leave them on
 * destruction, so the form must outlive them.
 */
#include "ui/form.h"

#include <algorithm>

#include "ui/application.h"

namespace ui {

Form::Form(Application& app, std::string name, std::string caption)
    : Control(nullptr, std::move(name), Kind::Form), app_(app) {
    // The qualified call skips Form::SetVisible, so a new form starts hidden without FormHidden or
    // OnHide being raised.
    Control::SetVisible(false);
    Control::SetCaption(caption);
}

Form::~Form() {
    if (OnDestroy) OnDestroy();
}

void Form::SetWindowState(ui::WindowState s) {
    if (s == state_) return;
    state_ = s;
    Notify(Prop::Bounds);
}

void Form::SetCaption(const std::string& v) { Control::SetCaption(v); }

void Form::SetVisible(bool v) {
    if (v == Visible()) return;
    Control::SetVisible(v);
    if (v) {
        app_.FormShown(*this);
        if (OnShow) OnShow();
    } else {
        app_.FormHidden(*this);
        if (OnHide) OnHide();
    }
}

ModalResult Form::ShowModal() {
    modal_result_ = ModalResult::None;
    // The backend's FormShown reads InModal() to decide whether the window becomes modal, so the
    // flag must be set before the form is shown.
    in_modal_ = true;
    SetVisible(true);
    ModalResult r = app_.RunModal(*this);
    in_modal_ = false;
    SetVisible(false);
    modal_result_ = r;
    return r;
}

void Form::SetModalResult(ModalResult r) { modal_result_ = r; }

bool Form::Close() {
    bool can = true;
    if (OnCloseQuery) OnCloseQuery(can);
    if (!can) return false;
    if (OnClose) OnClose();
    // Hiding the form also ends RunModal's loop, so a close without a chosen result counts as
    // Cancel; a result set by OnClose is kept.
    if (in_modal_ && modal_result_ == ModalResult::None) modal_result_ = ModalResult::Cancel;
    SetVisible(false);
    return true;
}

bool Form::DispatchKeyDown(Control* target, Key& key, ShiftState shift) {
    if (KeyPreview && OnKeyDown) {
        OnKeyDown(key, shift);
        if (key == 0) return false;
    }
    if (target && target != this && target->OnKeyDown && target->Enabled()) {
        target->OnKeyDown(key, shift);
        if (key == 0) return false;
    }
    // Without KeyPreview the form's own handler runs only when the form itself is the target;
    // testing the flag keeps it from running twice for one key.
    if (!KeyPreview && target == this && OnKeyDown) {
        OnKeyDown(key, shift);
        if (key == 0) return false;
    }
    return true;
}

bool Form::DispatchKeyPress(Control* target, char32_t& ch) {
    if (KeyPreview && OnKeyPress) {
        OnKeyPress(ch);
        if (ch == 0) return false;
    }
    if (target && target != this && target->OnKeyPress && target->Enabled()) {
        target->OnKeyPress(ch);
        if (ch == 0) return false;
    }
    return true;
}

void Form::DispatchKeyUp(Control* target, Key& key, ShiftState shift) {
    if (KeyPreview && OnKeyUp) {
        OnKeyUp(key, shift);
        if (key == 0) return;
    }
    if (target && target != this && target->OnKeyUp) target->OnKeyUp(key, shift);
}

void Form::SetActiveControl(Control* c) {
    if (c == active_) return;
    Control* old = active_;
    // Set before the handlers run, so OnExit already sees the new control in ActiveControl(), and
    // a nested call for the same control returns at once.
    active_ = c;
    if (old && old->OnExit) old->OnExit();
    if (c) {
        if (c->OnEnter) c->OnEnter();
        app_.FocusChanged(*c);
    }
}

void Form::ForEachControl(const std::function<void(Control&)>& fn) {
    std::function<void(Control&)> walk = [&](Control& c) {
        for (Control* child : c.Controls()) {
            fn(*child);
            walk(*child);
        }
    };
    walk(*this);
}

// ---- Timer

Timer::Timer(Form& owner, std::string name, unsigned interval, bool enabled)
    : owner_(owner), name_(std::move(name)), interval_(interval), enabled_(enabled) {
    owner_.timers_.push_back(this);
    if (enabled_) owner_.App().TimerChanged(*this);
}

Timer::~Timer() {
    owner_.App().TimerRemoved(*this);
    auto& v = owner_.timers_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void Timer::SetInterval(unsigned ms) {
    if (ms == interval_) return;
    interval_ = ms;
    owner_.App().TimerChanged(*this);
}

void Timer::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    owner_.App().TimerChanged(*this);
}

void Timer::Fire() {
    // A timer never runs inside its own handler (the handler may process events).
    if (running_ || !OnTimer) return;
    running_ = true;
    try {
        OnTimer();
    } catch (...) {
        // Cleared on this path too, or running_ would stay set and every later Fire would return
        // at once.
        running_ = false;
        throw;
    }
    running_ = false;
}

// ---- Menus

MenuItem::MenuItem(std::string name, std::string caption, long tag)
    : Caption(std::move(caption)), Tag(tag), name_(std::move(name)) {}

MenuItem& MenuItem::Add(std::string name, std::string caption, long tag) {
    // Each item has its own allocation, so the returned reference stays valid when items_ grows;
    // ClearItems ends its life.
    items_.push_back(std::make_unique<MenuItem>(std::move(name), std::move(caption), tag));
    return *items_.back();
}

MenuItem* MenuItem::Find(const std::string& name) {
    if (name_ == name) return this;
    for (auto& i : items_)
        if (MenuItem* r = i->Find(name)) return r;
    return nullptr;
}

PopupMenu::PopupMenu(Form& owner, std::string name)
    : owner_(owner), name_(name), root_(std::move(name), "") {
    owner_.menus_.push_back(this);
}

PopupMenu::~PopupMenu() {
    auto& v = owner_.menus_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void PopupMenu::Popup(int x, int y) {
    // Runs first, so the handler can still change the items before the backend receives the menu.
    if (OnPopup) OnPopup();
    owner_.App().MenuPopup(*this, x, y);
}

}  // namespace ui
