#include "ui/control.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/form.h"

namespace ui {

Control::Control(Control* parent, std::string name, Kind kind)
    : name_(std::move(name)), kind_(kind), parent_(parent) {
    if (parent_) {
        parent_->AddChild(this);
        font_ = parent_->font_;
    }
}

Control::~Control() {
    peer_.reset();
    if (parent_) parent_->RemoveChild(this);
}

void Control::RemoveChild(Control* c) {
    children_.erase(std::remove(children_.begin(), children_.end(), c), children_.end());
}

Form* Control::OwnerForm() {
    Control* c = this;
    while (c->parent_) c = c->parent_;
    return c->kind_ == Kind::Form ? static_cast<Form*>(c) : nullptr;
}

Application* Control::App() {
    Form* f = OwnerForm();
    return f ? &f->App() : nullptr;
}

Control* Control::FindControl(const std::string& name) {
    if (name_ == name) return this;
    for (Control* c : children_)
        if (Control* r = c->FindControl(name)) return r;
    return nullptr;
}

void Control::SetBounds(int left, int top, int width, int height) {
    Rect r{left, top, width, height};
    if (r == bounds_) return;
    bounds_ = r;
    Notify(Prop::Bounds);
}

void Control::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    Notify(Prop::Visible);
}

bool Control::Showing() const {
    for (const Control* c = this; c; c = c->parent_)
        if (!c->visible_) return false;
    return true;
}

void Control::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    Notify(Prop::Enabled);
}

void Control::SetCaption(const std::string& v) {
    if (v == caption_) return;
    caption_ = v;
    Notify(Prop::Caption);
}

void Control::SetHint(const std::string& v) {
    if (v == hint_) return;
    hint_ = v;
    Notify(Prop::Hint);
}

void Control::SetFont(const ui::Font& f) {
    parent_font_ = false;
    InheritFont(f);
}

void Control::InheritFont(const ui::Font& f) {
    if (!(f == font_)) {
        font_ = f;
        Notify(Prop::Font);
    }
    for (Control* c : children_)
        if (c->parent_font_) c->InheritFont(f);
}

void Control::SetColor(Color c) {
    if (c == color_) return;
    color_ = c;
    Notify(Prop::Color);
}

void Control::SetFocus() {
    if (Form* f = OwnerForm()) f->SetActiveControl(this);
}

bool Control::Focused() const {
    Form* f = const_cast<Control*>(this)->OwnerForm();
    return f && f->ActiveControl() == this;
}

void Control::Click() {
    if (OnClick) OnClick();
}

}  // namespace ui
