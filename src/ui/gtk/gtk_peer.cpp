#include "ui/gtk/gtk_peer.h"

#include "ui/controls.h"

#include <algorithm>

#include "ui/form.h"
#include "ui/gtk/gtk_backend.h"
#include "ui/gtk/gtk_keys.h"

namespace ui::gtk {

namespace {
constexpr const char* kPeerKey = "tarvo-peer";
}

WidgetPeer::WidgetPeer(GtkBackend& backend, Control& control)
    : backend_(backend), control_(control) {}

WidgetPeer::~WidgetPeer() {
    GtkBackend::Teardown teardown(backend_);
    for (auto& [obj, id] : handlers_) {
        if (g_signal_handler_is_connected(obj, id)) g_signal_handler_disconnect(obj, id);
        g_object_unref(obj);
    }
    for (GtkWidget* w : tagged_) {
        g_object_set_data(G_OBJECT(w), kPeerKey, nullptr);
        g_object_unref(w);
    }
    if (outer_) {
        gtk_widget_destroy(outer_);
        g_object_unref(outer_);
    }
}

void WidgetPeer::Init(GtkWidget* outer, GtkWidget* main, GtkWidget* events) {
    outer_ = outer;
    g_object_ref_sink(outer_);
    main_ = main;
    events_ = events;
    Tag(outer_);
    if (main_ && main_ != outer_) Tag(main_);
    if (events_) {
        gint mask = GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK;
        if (control_.OnMouseMove) mask |= GDK_POINTER_MOTION_MASK;
        if (!gtk_widget_get_realized(events_)) gtk_widget_add_events(events_, mask);
        Connect(events_, "button-press-event", G_CALLBACK(OnButtonPress));
        Connect(events_, "button-release-event", G_CALLBACK(OnButtonRelease));
        if (control_.OnMouseMove) Connect(events_, "motion-notify-event", G_CALLBACK(OnMotion));
    }
}

void WidgetPeer::Tag(GtkWidget* w) {
    g_object_ref(w);
    g_object_set_data(G_OBJECT(w), kPeerKey, this);
    tagged_.push_back(w);
}

gulong WidgetPeer::Connect(gpointer instance, const char* signal, GCallback cb, bool after) {
    GObject* obj = G_OBJECT(instance);
    g_object_ref(obj);
    gulong id = g_signal_connect_data(obj, signal, cb, this, nullptr,
                                      after ? G_CONNECT_AFTER : static_cast<GConnectFlags>(0));
    handlers_.emplace_back(obj, id);
    return id;
}

WidgetPeer* WidgetPeer::FromWidget(GtkWidget* w) {
    for (; w; w = gtk_widget_get_parent(w))
        if (auto* p = static_cast<WidgetPeer*>(g_object_get_data(G_OBJECT(w), kPeerKey))) return p;
    return nullptr;
}

WidgetPeer* WidgetPeer::ParentPeer() const {
    Control* p = control_.Parent();
    return p ? dynamic_cast<WidgetPeer*>(p->GetPeer()) : nullptr;
}

void WidgetPeer::AddChild(WidgetPeer&) {}
void WidgetPeer::MoveChild(WidgetPeer&) {}

void WidgetPeer::Attach() {
    if (WidgetPeer* parent = ParentPeer()) parent->AddChild(*this);
    Hush h(*this);
    Guarded("creating a window", [&] {
        ApplyAll();
        Apply(Prop::Visible, -1);
    });
}

void WidgetPeer::Changed(Prop what, int index) {
    if (!outer_) return;
    Hush h(*this);
    Guarded("updating a window", [&] { Apply(what, index); });
}

void WidgetPeer::ApplyAll() {
    ApplyBounds();
    Apply(Prop::Enabled, -1);
    Apply(Prop::Hint, -1);
    ApplyFont();
    ApplyColor();
}

void WidgetPeer::Apply(Prop what, int) {
    switch (what) {
        case Prop::Bounds: ApplyBounds(); break;
        case Prop::Visible:
            if (control_.Visible() != static_cast<bool>(gtk_widget_get_visible(outer_))) {
                if (control_.Visible()) gtk_widget_show(outer_);
                else gtk_widget_hide(outer_);
            }
            break;
        case Prop::Enabled:
            if (control_.Enabled() != static_cast<bool>(gtk_widget_get_sensitive(outer_)))
                gtk_widget_set_sensitive(outer_, control_.Enabled());
            break;
        case Prop::Hint: {
            GtkWidget* w = outer_;
            const bool shown = control_.ShowHint() && !control_.Hint().empty();
            const std::string text = shown ? ValidUtf8(control_.Hint()) : std::string();
            // The accessibility layer reads a widget's description from its
            // tooltip as a fresh copy it never frees, at every change and every
            // query; a description of its own is returned as it is. Set first,
            // so that the tooltip's change notice already finds it.
            atk_object_set_description(gtk_widget_get_accessible(w), text.c_str());
            if (shown) gtk_widget_set_tooltip_text(w, text.c_str());
            else gtk_widget_set_has_tooltip(w, FALSE);
            break;
        }
        case Prop::Font: ApplyFont(); break;
        case Prop::Color: ApplyColor(); break;
        default: break;
    }
}

void WidgetPeer::ApplyBounds() {
    if (WidgetPeer* parent = ParentPeer()) parent->MoveChild(*this);
    int w = control_.Width() > 0 ? control_.Width() : -1;
    int h = control_.Height() > 0 ? control_.Height() : -1;
    int cw = 0, ch = 0;
    gtk_widget_get_size_request(outer_, &cw, &ch);
    if (cw != w || ch != h) gtk_widget_set_size_request(outer_, w, h);
}

void WidgetPeer::ApplyFont() {
    if (main_) ui::gtk::ApplyFont(main_, control_.GetFont(), TextColours());
}

void WidgetPeer::ApplyColor() {
    if (main_) ApplyBackground(main_, control_.GetColor(), TextColours());
}

void WidgetPeer::ToControl(double xRoot, double yRoot, int& x, int& y) const {
    x = static_cast<int>(xRoot);
    y = static_cast<int>(yRoot);
    GdkWindow* win = gtk_widget_get_window(outer_);
    if (!win) return;
    int ox = 0, oy = 0;
    gdk_window_get_origin(win, &ox, &oy);
    if (!gtk_widget_get_has_window(outer_)) {
        GtkAllocation a;
        gtk_widget_get_allocation(outer_, &a);
        ox += a.x;
        oy += a.y;
    }
    x -= ox;
    y -= oy;
}

namespace {
MouseButton ButtonOf(guint b) {
    return b == 3 ? MouseButton::Right : b == 2 ? MouseButton::Middle : MouseButton::Left;
}
ShiftState ButtonBit(guint b) { return b == 3 ? ssRight : b == 2 ? ssMiddle : ssLeft; }
}  // namespace

gboolean WidgetPeer::OnButtonPress(GtkWidget*, GdkEventButton* ev, WidgetPeer* self) {
    if (self->backend_.TearingDown()) return FALSE;
    bool stop = false;
    Guarded("mouse button", [&] {
        Control& c = self->control_;
        if (!c.Enabled()) return;
        self->ReportState();
        int x, y;
        self->ToControl(ev->x_root, ev->y_root, x, y);
        ShiftState s = ShiftOfState(ev->state) | ButtonBit(ev->button);
        if (ev->type == GDK_BUTTON_PRESS) {
            self->pressed_ = ev->button == 1;
            if (c.OnMouseDown) c.OnMouseDown(ButtonOf(ev->button), s, x, y);
            if (ev->button == 3 && c.ContextMenu) {
                c.ContextMenu->Popup(static_cast<int>(ev->x_root), static_cast<int>(ev->y_root));
                stop = true;
            }
        } else if (ev->type == GDK_2BUTTON_PRESS && ev->button == 1) {
            if (c.OnMouseDown) c.OnMouseDown(ButtonOf(ev->button), s | ssDouble, x, y);
            c.DblClick();
        }
    });
    return stop;
}

gboolean WidgetPeer::OnButtonRelease(GtkWidget*, GdkEventButton* ev, WidgetPeer* self) {
    if (self->backend_.TearingDown()) return FALSE;
    Guarded("mouse button", [&] {
        Control& c = self->control_;
        bool wasPressed = self->pressed_;
        self->pressed_ = false;
        if (!c.Enabled()) return;
        self->ReportState();
        int x, y;
        self->ToControl(ev->x_root, ev->y_root, x, y);
        ShiftState s = ShiftOfState(ev->state);
        if (c.OnMouseUp) c.OnMouseUp(ButtonOf(ev->button), s, x, y);
        if (ev->button == 1 && wasPressed && self->ClickOnRelease()) {
            GtkAllocation a;
            gtk_widget_get_allocation(self->outer_, &a);
            if (x >= 0 && y >= 0 && x < a.width && y < a.height) c.Click();
        }
    });
    return FALSE;
}

gboolean WidgetPeer::OnMotion(GtkWidget*, GdkEventMotion* ev, WidgetPeer* self) {
    if (self->backend_.TearingDown()) return FALSE;
    Guarded("mouse move", [&] {
        Control& c = self->control_;
        if (!c.OnMouseMove || !c.Enabled()) return;
        int x, y;
        self->ToControl(ev->x_root, ev->y_root, x, y);
        c.OnMouseMove(ShiftOfState(ev->state), x, y);
    });
    return FALSE;
}

// ---- FixedPeer

void FixedPeer::AddChild(WidgetPeer& child) {
    const Control& c = child.GetControl();
    gtk_fixed_put(GTK_FIXED(fixed_), child.Outer(), c.Left(), c.Top());
    UpdateFocusChain();
}

void FixedPeer::UpdateFocusChain() {
    // GTK would tab through a GtkFixed by the children's centres, so that a
    // tall group beside a short one is visited after it.
    GList* chain = nullptr;
    for (Control* c : ui::ReadingOrder(control_)) {
        auto* p = dynamic_cast<WidgetPeer*>(c->GetPeer());
        if (p && gtk_widget_get_parent(p->Outer()) == fixed_)
            chain = g_list_prepend(chain, p->Outer());
    }
    chain = g_list_reverse(chain);
    gtk_container_set_focus_chain(GTK_CONTAINER(fixed_), chain);
    g_list_free(chain);
}

void FixedPeer::MoveChild(WidgetPeer& child) {
    const Control& c = child.GetControl();
    GtkWidget* w = child.Outer();
    if (gtk_widget_get_parent(w) != fixed_) return;
    gint x = 0, y = 0;
    gtk_container_child_get(GTK_CONTAINER(fixed_), w, "x", &x, "y", &y, nullptr);
    if (x != c.Left() || y != c.Top()) {
        gtk_fixed_move(GTK_FIXED(fixed_), w, c.Left(), c.Top());
        UpdateFocusChain();
    }
}

// ---- factory

std::unique_ptr<WidgetPeer> CreatePeer(GtkBackend& backend, Control& control) {
    switch (control.GetKind()) {
        case Kind::Form: return NewFormPeer(backend, control);
        case Kind::GroupBox:
        case Kind::Panel: return NewContainerPeer(backend, control);
        case Kind::Label:
        case Kind::Button:
        case Kind::CheckBox:
        case Kind::SpinEdit:
        case Kind::Image: return NewSimplePeer(backend, control);
        case Kind::PageControl:
        case Kind::TabSheet: return NewPagePeer(backend, control);
        case Kind::Edit:
        case Kind::Memo:
        case Kind::ComboBox: return NewTextPeer(backend, control);
        case Kind::ListBox:
        case Kind::RadioGroup: return NewListPeer(backend, control);
        case Kind::StringGrid: return NewGridPeer(backend, control);
        case Kind::PaintBox: return NewPaintBoxPeer(backend, control);
    }
    return nullptr;
}

}  // namespace ui::gtk
