// The widget model: controls with properties and events, placed at design
// coordinates inside forms. A control without a peer is pure state (the headless
// backend); a backend may attach a peer that mirrors every property change.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/types.h"

namespace ui {

class Application;
class Form;
class PopupMenu;

enum class Kind {
    Form,
    GroupBox,
    Panel,
    Label,
    Button,
    Edit,
    Memo,
    CheckBox,
    RadioGroup,
    ComboBox,
    ListBox,
    StringGrid,
    SpinEdit,
    PageControl,
    TabSheet,
    Image,
    PaintBox
};

// What changed, so that a peer updates only that. Index is a row or item when
// the change concerns one only, -1 for all.
enum class Prop {
    Bounds,
    Visible,
    Enabled,
    Caption,
    Hint,
    Font,
    Color,
    Text,
    Checked,
    Items,
    ItemIndex,
    Cells,
    Selection,
    ReadOnly,
    Picture,
    Structure,
    Scroll,
    Focus,
    RowCount  // a grid's rows were added or removed at the end; columns and other rows unchanged
};

class Peer {
public:
    virtual ~Peer() = default;
    virtual void Changed(Prop what, int index) = 0;
};

class Control {
public:
    Control(Control* parent, std::string name, Kind kind);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }
    Kind GetKind() const { return kind_; }
    Control* Parent() const { return parent_; }
    const std::vector<Control*>& Controls() const { return children_; }
    Form* OwnerForm();
    Application* App();
    // Finds a control by name in this control's subtree (itself included).
    Control* FindControl(const std::string& name);

    int Left() const { return bounds_.Left; }
    int Top() const { return bounds_.Top; }
    int Width() const { return bounds_.Width; }
    int Height() const { return bounds_.Height; }
    int Right() const { return bounds_.Left + bounds_.Width; }
    int Bottom() const { return bounds_.Top + bounds_.Height; }
    const Rect& Bounds() const { return bounds_; }
    void SetLeft(int v) { SetBounds(v, bounds_.Top, bounds_.Width, bounds_.Height); }
    void SetTop(int v) { SetBounds(bounds_.Left, v, bounds_.Width, bounds_.Height); }
    void SetWidth(int v) { SetBounds(bounds_.Left, bounds_.Top, v, bounds_.Height); }
    void SetHeight(int v) { SetBounds(bounds_.Left, bounds_.Top, bounds_.Width, v); }
    virtual void SetBounds(int left, int top, int width, int height);

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible and every parent visible (and the form shown).
    bool Showing() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);

    const std::string& Caption() const { return caption_; }
    virtual void SetCaption(const std::string& v);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& v);
    bool ShowHint() const { return show_hint_; }
    void SetShowHint(bool v) { show_hint_ = v; }

    const ui::Font& GetFont() const { return font_; }
    // Sets this control's own font; children that still follow their parent's
    // font (ParentFont) take it too, as in the classic widget sets.
    void SetFont(const ui::Font& f);
    bool ParentFont() const { return parent_font_; }
    Color GetColor() const { return color_; }
    void SetColor(Color c);

    long Tag = 0;
    bool DoubleBuffered = false;
    ui::PopupMenu* ContextMenu = nullptr;  // opened by the peer on a right click

    // Keyboard focus within the form.
    void SetFocus();
    bool Focused() const;

    // Events. Key handlers may set the key (or character) to 0 to consume it.
    std::function<void()> OnClick, OnDblClick, OnChange, OnEnter, OnExit;
    std::function<void(MouseButton, ShiftState, int x, int y)> OnMouseDown, OnMouseUp;
    std::function<void(ShiftState, int x, int y)> OnMouseMove;
    std::function<void(Key&key, ShiftState)> OnKeyDown, OnKeyUp;
    std::function<void(char32_t& ch)> OnKeyPress;

    // What a person's click does: fires OnClick (a check box toggles first).
    virtual void Click();
    void DblClick() {
        if (OnDblClick) OnDblClick();
    }

    // The backend's mirror of this control, if any.
    Peer* GetPeer() const { return peer_.get(); }
    void SetPeer(std::unique_ptr<Peer> p) { peer_ = std::move(p); }

protected:
    void Notify(Prop what, int index = -1) {
        if (peer_) peer_->Changed(what, index);
    }
    void FireChange() {
        if (OnChange) OnChange();
    }

private:
    friend class Form;
    void AddChild(Control* c) { children_.push_back(c); }
    void InheritFont(const ui::Font& f);
    void RemoveChild(Control* c);

    std::string name_;
    Kind kind_;
    Control* parent_;
    std::vector<Control*> children_;
    Rect bounds_;
    bool visible_ = true;
    bool enabled_ = true;
    bool show_hint_ = true;
    bool parent_font_ = true;
    std::string caption_, hint_;
    ui::Font font_;
    Color color_ = clDefault;
    std::unique_ptr<Peer> peer_;
};

}  // namespace ui
