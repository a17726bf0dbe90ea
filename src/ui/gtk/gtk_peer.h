// The base of every GTK peer: the widgets of one control, their placement in
// the parent's GtkFixed, the common properties and the mouse events.
#pragma once

#include "ui/gtk/gtk_inc.h"

#include <memory>
#include <utility>
#include <vector>

#include "ui/control.h"
#include "ui/gtk/gtk_util.h"

namespace ui::gtk {

class GtkBackend;

class WidgetPeer : public ui::Peer {
public:
    WidgetPeer(GtkBackend& backend, Control& control);
    ~WidgetPeer() override;
    WidgetPeer(const WidgetPeer&) = delete;
    WidgetPeer& operator=(const WidgetPeer&) = delete;

    Control& GetControl() const { return control_; }
    GtkBackend& Backend() const { return backend_; }
    // The widget placed in the parent.
    GtkWidget* Outer() const { return outer_; }
    // Where the keyboard focus goes for this control (nullptr: nowhere).
    virtual GtkWidget* FocusTarget() const { return main_; }
    // The form's window, for a form's peer.
    virtual GtkWindow* Window() const { return nullptr; }

    // Containers put their children's outer widgets in place.
    virtual void AddChild(WidgetPeer& child);
    virtual void MoveChild(WidgetPeer& child);

    // The model changed: make the widgets show it. Writes that already hold
    // are skipped, so a change that came from the widget is not echoed.
    void Changed(Prop what, int index) final;
    // Puts the peer into its parent and applies every property.
    void Attach();
    // Tells the model what the person changed that the widget does not signal
    // (caret and selection), before a mouse or key event reaches the handlers.
    virtual void ReportState() {}

    // The peer of a widget or of its nearest ancestor that has one.
    static WidgetPeer* FromWidget(GtkWidget* w);

protected:
    // outer: placed in the parent; main: carries font, colours and hint;
    // events: receives mouse input (nullptr: none).
    void Init(GtkWidget* outer, GtkWidget* main, GtkWidget* events);
    // Marks a further widget as belonging to this control (focus lookup).
    void Tag(GtkWidget* w);

    // Applies one property; the base handles the ones every control has.
    virtual void Apply(Prop what, int index);
    // Every property, in an order that suits the kind.
    virtual void ApplyAll();
    virtual void ApplyBounds();
    virtual void ApplyFont();
    virtual void ApplyColor();
    // Whether the font colour is the text colour (entries, text views).
    virtual bool TextColours() const { return false; }
    // Whether a left click fires the control's OnClick (controls whose own
    // signal does not already do it).
    virtual bool ClickOnRelease() const { return false; }

    // Connects a signal with this peer as data; disconnected when the peer goes.
    gulong Connect(gpointer instance, const char* signal, GCallback cb, bool after = false);

    // Set while the peer writes to its widgets: their signals are then not
    // passed to the model.
    bool Quiet() const { return quiet_ > 0; }
    struct Hush {
        explicit Hush(WidgetPeer& p) : p_(p) { ++p_.quiet_; }
        ~Hush() { --p_.quiet_; }
        WidgetPeer& p_;
    };

    WidgetPeer* ParentPeer() const;

    GtkBackend& backend_;
    Control& control_;
    GtkWidget* outer_ = nullptr;
    GtkWidget* main_ = nullptr;
    GtkWidget* events_ = nullptr;

private:
    static gboolean OnButtonPress(GtkWidget* w, GdkEventButton* ev, WidgetPeer* self);
    static gboolean OnButtonRelease(GtkWidget* w, GdkEventButton* ev, WidgetPeer* self);
    static gboolean OnMotion(GtkWidget* w, GdkEventMotion* ev, WidgetPeer* self);
    // Widget-relative coordinates of a root position.
    void ToControl(double xRoot, double yRoot, int& x, int& y) const;

    int quiet_ = 0;
    bool pressed_ = false;
    std::vector<std::pair<GObject*, gulong>> handlers_;
    std::vector<GtkWidget*> tagged_;
};

// Peers for every kind of control.
std::unique_ptr<WidgetPeer> CreatePeer(GtkBackend& backend, Control& control);

// Factories of the kinds, one per file group.
std::unique_ptr<WidgetPeer> NewFormPeer(GtkBackend& b, Control& c);
std::unique_ptr<WidgetPeer> NewContainerPeer(GtkBackend& b, Control& c);  // GroupBox, Panel
std::unique_ptr<WidgetPeer> NewSimplePeer(GtkBackend& b,
                                          Control& c);  // Label, Button, CheckBox, SpinEdit, Image
std::unique_ptr<WidgetPeer> NewPagePeer(GtkBackend& b, Control& c);  // PageControl, TabSheet
std::unique_ptr<WidgetPeer> NewTextPeer(GtkBackend& b, Control& c);  // Edit, Memo, ComboBox
std::unique_ptr<WidgetPeer> NewListPeer(GtkBackend& b, Control& c);  // ListBox, RadioGroup
std::unique_ptr<WidgetPeer> NewGridPeer(GtkBackend& b, Control& c);  // StringGrid
std::unique_ptr<WidgetPeer> NewPaintBoxPeer(GtkBackend& b, Control& c);

}  // namespace ui::gtk

namespace ui::gtk {

// A peer whose children sit in a GtkFixed at their design coordinates.
class FixedPeer : public WidgetPeer {
public:
    using WidgetPeer::WidgetPeer;
    void AddChild(WidgetPeer& child) override;
    void MoveChild(WidgetPeer& child) override;

protected:
    // Tab follows the children's reading order.
    void UpdateFocusChain();
    GtkWidget* fixed_ = nullptr;
};

}  // namespace ui::gtk
