// Labels, buttons, check boxes, spin edits and images.
#include <algorithm>

#include "ui/controls.h"
#include "ui/gtk/gtk_backend.h"
#include "ui/gtk/gtk_peer.h"
#include "ui/gtk/gtk_pictures.h"

namespace ui::gtk {

namespace {

// Label: a GtkLabel in an event box (mouse events; a window only when the
// label has a background colour, so it stays transparent over pictures).
class LabelPeer : public WidgetPeer {
public:
    LabelPeer(GtkBackend& b, Control& c) : WidgetPeer(b, c) {
        GtkWidget* box = gtk_event_box_new();
        gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
        GtkWidget* label = gtk_label_new(nullptr);
        gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.0f);
        gtk_container_add(GTK_CONTAINER(box), label);
        gtk_widget_show(label);
        Init(box, label, box);
    }

protected:
    bool ClickOnRelease() const override { return true; }
    void ApplyAll() override {
        WidgetPeer::ApplyAll();
        Apply(Prop::Caption, -1);
    }
    void Apply(Prop what, int index) override {
        if (what != Prop::Caption) return WidgetPeer::Apply(what, index);
        std::string t = ValidUtf8(control_.Caption());
        if (t != gtk_label_get_text(GTK_LABEL(main_)))
            gtk_label_set_text(GTK_LABEL(main_), t.c_str());
    }
    void ApplyBounds() override {
        if (!static_cast<Label&>(control_).AutoSize) return WidgetPeer::ApplyBounds();
        // An auto-sized label is as large as its text.
        if (WidgetPeer* parent = ParentPeer()) parent->MoveChild(*this);
        gtk_widget_set_size_request(outer_, -1, -1);
    }
    void ApplyColor() override {
        GtkEventBox* box = GTK_EVENT_BOX(outer_);
        bool coloured = control_.GetColor() != clDefault;
        if (static_cast<bool>(gtk_event_box_get_visible_window(box)) != coloured)
            gtk_event_box_set_visible_window(box, coloured);
        ApplyBackground(outer_, control_.GetColor(), false);
    }
};

// Button: a GtkButton around a mnemonic label of our own, so that its font
// stays when the caption changes.
class ButtonPeer : public WidgetPeer {
public:
    ButtonPeer(GtkBackend& b, Control& c) : WidgetPeer(b, c) {
        GtkWidget* btn = gtk_button_new();
        GtkWidget* box = gtk_hbox_new(FALSE, 2);
        GtkWidget* label = gtk_label_new(nullptr);
        image_ = gtk_image_new();
        gtk_box_pack_start(GTK_BOX(box), image_, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
        gtk_container_add(GTK_CONTAINER(btn), box);
        gtk_widget_show(box);
        gtk_widget_show(label);
        Init(btn, label, btn);
        Connect(btn, "clicked", G_CALLBACK(OnClicked));
    }
    GtkWidget* FocusTarget() const override { return outer_; }

protected:
    void ApplyAll() override {
        WidgetPeer::ApplyAll();
        Apply(Prop::Caption, -1);
        Apply(Prop::Picture, -1);
    }
    void Apply(Prop what, int index) override {
        if (what == Prop::Picture) {
            const std::string& file = static_cast<Button&>(control_).Picture();
            // A picture that cannot be read shows nothing rather than GTK's
            // broken-image icon.
            GdkPixbuf* pb =
                file.empty() ? nullptr : gdk_pixbuf_new_from_file(file.c_str(), nullptr);
            if (!pb) {
                gtk_image_clear(GTK_IMAGE(image_));
                gtk_widget_hide(image_);
            } else {
                gtk_image_set_from_pixbuf(GTK_IMAGE(image_), pb);
                g_object_unref(pb);
                gtk_widget_show(image_);
            }
            UpdateCanFocus();
            return;
        }
        if (what != Prop::Caption) return WidgetPeer::Apply(what, index);
        if (control_.Caption() == caption_ && !first_) return;
        first_ = false;
        caption_ = control_.Caption();
        gtk_label_set_text_with_mnemonic(GTK_LABEL(main_), Mnemonic(caption_).c_str());
        UpdateCanFocus();
    }
    // A blank button is not a Tab stop (disabled ones GTK passes over itself).
    void UpdateCanFocus() {
        const auto& b = static_cast<const Button&>(control_);
        const bool can = !b.Caption().empty() || !b.Picture().empty();
        if (static_cast<bool>(gtk_widget_get_can_focus(outer_)) != can)
            gtk_widget_set_can_focus(outer_, can);
    }
    void ApplyColor() override {
        GdkColor g = ToGdkColor(control_.GetColor());
        const GdkColor* pc = control_.GetColor() == clDefault ? nullptr : &g;
        gtk_widget_modify_bg(outer_, GTK_STATE_NORMAL, pc);
        gtk_widget_modify_bg(outer_, GTK_STATE_PRELIGHT, pc);
    }

private:
    static void OnClicked(GtkButton*, ButtonPeer* self) {
        if (self->Quiet() || self->backend_.TearingDown()) return;
        Guarded("button click", [&] { self->control_.Click(); });
    }
    std::string caption_;
    bool first_ = true;
    GtkWidget* image_ = nullptr;
};

class CheckBoxPeer : public WidgetPeer {
public:
    CheckBoxPeer(GtkBackend& b, Control& c) : WidgetPeer(b, c) {
        GtkWidget* cb = gtk_check_button_new();
        GtkWidget* label = gtk_label_new(nullptr);
        gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
        gtk_container_add(GTK_CONTAINER(cb), label);
        gtk_widget_show(label);
        Init(cb, label, cb);
        Connect(cb, "toggled", G_CALLBACK(OnToggled));
    }
    GtkWidget* FocusTarget() const override { return outer_; }

protected:
    void ApplyAll() override {
        WidgetPeer::ApplyAll();
        Apply(Prop::Caption, -1);
        Apply(Prop::Checked, -1);
    }
    void Apply(Prop what, int index) override {
        auto& cb = static_cast<CheckBox&>(control_);
        GtkToggleButton* t = GTK_TOGGLE_BUTTON(outer_);
        switch (what) {
            case Prop::Caption:
                gtk_label_set_text_with_mnemonic(GTK_LABEL(main_), Mnemonic(cb.Caption()).c_str());
                break;
            case Prop::Checked:
                if (static_cast<bool>(gtk_toggle_button_get_active(t)) != cb.Checked())
                    gtk_toggle_button_set_active(t, cb.Checked());
                break;
            default: WidgetPeer::Apply(what, index);
        }
    }

private:
    static void OnToggled(GtkToggleButton* t, CheckBoxPeer* self) {
        if (self->Quiet() || self->backend_.TearingDown()) return;
        Guarded("check box", [&] {
            auto& cb = static_cast<CheckBox&>(self->control_);
            bool on = gtk_toggle_button_get_active(t);
            if (on != cb.Checked()) cb.SetChecked(on);
            // The handler may have set it back.
            Hush h(*self);
            if (static_cast<bool>(gtk_toggle_button_get_active(t)) != cb.Checked())
                gtk_toggle_button_set_active(t, cb.Checked());
        });
    }
};

class SpinEditPeer : public WidgetPeer {
public:
    SpinEditPeer(GtkBackend& b, Control& c) : WidgetPeer(b, c) {
        auto& s = static_cast<SpinEdit&>(c);
        GtkObject* adj =
            gtk_adjustment_new(s.Value(), s.MinValue, std::max(s.MinValue, s.MaxValue), 1, 10, 0);
        GtkWidget* spin = gtk_spin_button_new(GTK_ADJUSTMENT(adj), 1, 0);
        gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(spin), TRUE);
        Init(spin, spin, spin);
        Connect(spin, "value-changed", G_CALLBACK(OnValueChanged));
    }

protected:
    bool TextColours() const override { return true; }
    void ApplyAll() override {
        WidgetPeer::ApplyAll();
        Apply(Prop::Text, -1);
    }
    void Apply(Prop what, int index) override {
        if (what != Prop::Text) return WidgetPeer::Apply(what, index);
        auto& s = static_cast<SpinEdit&>(control_);
        GtkSpinButton* sb = GTK_SPIN_BUTTON(outer_);
        double lo = 0, hi = 0;
        gtk_spin_button_get_range(sb, &lo, &hi);
        int max = std::max(s.MinValue, s.MaxValue);
        if (static_cast<int>(lo) != s.MinValue || static_cast<int>(hi) != max)
            gtk_spin_button_set_range(sb, s.MinValue, max);
        if (gtk_spin_button_get_value_as_int(sb) != s.Value())
            gtk_spin_button_set_value(sb, s.Value());
    }

private:
    static void OnValueChanged(GtkSpinButton* sb, SpinEditPeer* self) {
        if (self->Quiet() || self->backend_.TearingDown()) return;
        Guarded("spin edit", [&] {
            auto& s = static_cast<SpinEdit&>(self->control_);
            s.SetValue(gtk_spin_button_get_value_as_int(sb));
            Hush h(*self);
            if (gtk_spin_button_get_value_as_int(sb) != s.Value())
                gtk_spin_button_set_value(sb, s.Value());
        });
    }
};

// Image: a GtkImage showing the pixels, cut or scaled to the control's size so
// that nothing is drawn outside it (no window of its own: labels may lie on top).
class ImagePeer : public WidgetPeer {
public:
    ImagePeer(GtkBackend& b, Control& c) : WidgetPeer(b, c) {
        GtkWidget* box = gtk_event_box_new();
        gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
        GtkWidget* img = gtk_image_new();
        gtk_misc_set_alignment(GTK_MISC(img), 0.0f, 0.0f);
        gtk_container_add(GTK_CONTAINER(box), img);
        gtk_widget_show(img);
        Init(box, img, box);
        if (static_cast<Image&>(c).CrossCursor) {
            // The box has no window of its own to carry a cursor: the pointer
            // changes while it is inside the box.
            gtk_widget_add_events(box, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
            Connect(box, "enter-notify-event", G_CALLBACK(OnCrossing));
            Connect(box, "leave-notify-event", G_CALLBACK(OnCrossing));
        }
    }

protected:
    bool ClickOnRelease() const override { return true; }
    void ApplyAll() override {
        WidgetPeer::ApplyAll();
        Render();
    }
    void Apply(Prop what, int index) override {
        if (what == Prop::Picture) Render();
        else WidgetPeer::Apply(what, index);
    }
    void ApplyBounds() override {
        int w = control_.Width(), h = control_.Height();
        WidgetPeer::ApplyBounds();
        if (w != shown_w_ || h != shown_h_) Render();
    }
    void ApplyColor() override {}

private:
    static gboolean OnCrossing(GtkWidget* w, GdkEventCrossing* ev, ImagePeer*) {
        GdkWindow* win = gtk_widget_get_window(w);
        if (!win) return FALSE;
        GdkCursor* cross = ev->type == GDK_ENTER_NOTIFY ? gdk_cursor_new(GDK_CROSSHAIR) : nullptr;
        gdk_window_set_cursor(win, cross);
        if (cross) gdk_cursor_unref(cross);
        return FALSE;
    }

    void Render() {
        auto& im = static_cast<Image&>(control_);
        shown_w_ = im.Width();
        shown_h_ = im.Height();
        int bw = im.BitmapWidth(), bh = im.BitmapHeight();
        const std::vector<std::uint32_t>* pixels = &im.Pixels();
        std::vector<std::uint32_t> builtIn;
        if ((bw <= 0 || bh <= 0) && !im.PictureName.empty() &&
            BuiltInPicture(im.PictureName, im.Width(), im.Height(), bw, bh, builtIn))
            pixels = &builtIn;
        const auto& px = *pixels;
        if (bw <= 0 || bh <= 0 || px.size() < static_cast<size_t>(bw) * static_cast<size_t>(bh)) {
            gtk_image_clear(GTK_IMAGE(main_));
            return;
        }
        const int stride = (bw * 3 + 3) & ~3;
        auto* data =
            static_cast<guchar*>(g_malloc(static_cast<gsize>(stride) * static_cast<gsize>(bh)));
        for (int y = 0; y < bh; ++y) {
            guchar* row = data + static_cast<ptrdiff_t>(y) * stride;
            const std::uint32_t* src = px.data() + static_cast<ptrdiff_t>(y) * bw;
            for (int x = 0; x < bw; ++x) {
                row[3 * x] = static_cast<guchar>(src[x] >> 16);
                row[3 * x + 1] = static_cast<guchar>(src[x] >> 8);
                row[3 * x + 2] = static_cast<guchar>(src[x]);
            }
        }
        GdkPixbuf* pb = gdk_pixbuf_new_from_data(
            data, GDK_COLORSPACE_RGB, FALSE, 8, bw, bh, stride,
            [](guchar* p, gpointer) { g_free(p); }, nullptr);
        const int w = im.Width() > 0 ? im.Width() : bw;
        const int h = im.Height() > 0 ? im.Height() : bh;
        GdkPixbuf* shown = nullptr;
        if (im.Stretch && (w != bw || h != bh))
            shown = gdk_pixbuf_scale_simple(pb, w, h, GDK_INTERP_BILINEAR);
        else if (w < bw || h < bh)
            shown = gdk_pixbuf_new_subpixbuf(pb, 0, 0, std::min(w, bw), std::min(h, bh));
        gtk_image_set_from_pixbuf(GTK_IMAGE(main_), shown ? shown : pb);
        if (shown) g_object_unref(shown);
        g_object_unref(pb);
    }

    int shown_w_ = -1, shown_h_ = -1;
};

}  // namespace

std::unique_ptr<WidgetPeer> NewSimplePeer(GtkBackend& b, Control& c) {
    switch (c.GetKind()) {
        case Kind::Label: return std::make_unique<LabelPeer>(b, c);
        case Kind::Button: return std::make_unique<ButtonPeer>(b, c);
        case Kind::CheckBox: return std::make_unique<CheckBoxPeer>(b, c);
        case Kind::SpinEdit: return std::make_unique<SpinEditPeer>(b, c);
        default: return std::make_unique<ImagePeer>(b, c);
    }
}

}  // namespace ui::gtk
