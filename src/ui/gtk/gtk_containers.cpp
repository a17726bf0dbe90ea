// Controls that hold other controls: group boxes, panels, page controls and
// their tab sheets.
#include "ui/controls.h"
#include "ui/gtk/gtk_backend.h"
#include "ui/gtk/gtk_peer.h"

namespace ui::gtk {

namespace {

// GroupBox: a GtkFrame with its caption as the label. Design coordinates of
// the children count from the box's top left corner (the caption sits within
// them), so the children share a GtkFixed with the frame instead of sitting
// inside it.
class GroupBoxPeer : public FixedPeer {
public:
    GroupBoxPeer(GtkBackend& b, Control& c) : FixedPeer(b, c) {
        fixed_ = gtk_fixed_new();
        frame_ = gtk_frame_new(nullptr);
        // The frame goes in first, at 0,0, so it lies beneath the children added later and shares
        // their origin: a child at 8,16 is 8 pixels from the box's left edge and 16 from its top.
        gtk_fixed_put(GTK_FIXED(fixed_), frame_, 0, 0);
        gtk_widget_show(frame_);
        Init(fixed_, frame_, nullptr);
    }

protected:
    void ApplyAll() override {
        WidgetPeer::ApplyAll();
        Apply(Prop::Caption, -1);
    }
    void ApplyBounds() override {
        WidgetPeer::ApplyBounds();
        // GtkFixed gives a child the size it requests, so the frame is sized along with the box. A
        // width or height of 0 becomes -1, which leaves that dimension to GTK's natural size.
        int w = control_.Width() > 0 ? control_.Width() : -1;
        int h = control_.Height() > 0 ? control_.Height() : -1;
        gtk_widget_set_size_request(frame_, w, h);
    }
    void Apply(Prop what, int index) override {
        if (what != Prop::Caption) return WidgetPeer::Apply(what, index);
        GtkFrame* f = GTK_FRAME(frame_);
        std::string t = ValidUtf8(PlainCaption(control_.Caption()));
        const char* cur = gtk_frame_get_label(f);
        if (t.empty()) {
            if (cur) gtk_frame_set_label(f, nullptr);
        } else if (!cur || t != cur) {
            gtk_frame_set_label(f, t.c_str());
            // gtk_frame_set_label puts in a new label widget, which does not have the control's
            // font yet.
            ApplyFont();
        }
    }
    void ApplyFont() override {
        if (GtkWidget* l = gtk_frame_get_label_widget(GTK_FRAME(frame_)))
            ui::gtk::ApplyFont(l, control_.GetFont(), false);
    }
    void ApplyColor() override {}

private:
    GtkWidget* frame_ = nullptr;
};

// Panel: a GtkFixed in a GtkEventBox, for its colour and mouse events; a
// bevel puts a shadowed frame around it; a caption sits in the middle.
class PanelPeer : public FixedPeer {
public:
    PanelPeer(GtkBackend& b, Control& c) : FixedPeer(b, c) {
        box_ = gtk_event_box_new();
        fixed_ = gtk_fixed_new();
        gtk_container_add(GTK_CONTAINER(box_), fixed_);
        gtk_widget_show(fixed_);
        GtkWidget* outer = box_;
        // The bevel decides the widget tree, which is built once; changing BevelOuter later leaves
        // this peer as it is.
        auto bevel = static_cast<Panel&>(c).BevelOuter;
        if (bevel != Panel::Bevel::None) {
            outer = gtk_frame_new(nullptr);
            gtk_frame_set_shadow_type(
                GTK_FRAME(outer), bevel == Panel::Bevel::Lowered ? GTK_SHADOW_IN : GTK_SHADOW_OUT);
            gtk_container_add(GTK_CONTAINER(outer), box_);
            gtk_widget_show(box_);
        }
        Init(outer, box_, box_);
    }

protected:
    bool ClickOnRelease() const override { return true; }
    void ApplyAll() override {
        WidgetPeer::ApplyAll();
        Apply(Prop::Caption, -1);
    }
    void Apply(Prop what, int index) override {
        if (what != Prop::Caption) return WidgetPeer::Apply(what, index);
        std::string t = ValidUtf8(PlainCaption(control_.Caption()));
        // The label is made on the first non-empty caption. Once made it stays, and clearing the
        // caption only empties its text.
        if (t.empty() && !caption_) return;
        if (!caption_) {
            caption_ = gtk_label_new(nullptr);
            gtk_fixed_put(GTK_FIXED(fixed_), caption_, 0, 0);
            gtk_widget_show(caption_);
            ApplyFont();
        }
        if (t != gtk_label_get_text(GTK_LABEL(caption_)))
            gtk_label_set_text(GTK_LABEL(caption_), t.c_str());
        CentreCaption();
    }
    void ApplyBounds() override {
        WidgetPeer::ApplyBounds();
        CentreCaption();
    }
    void ApplyFont() override {
        if (caption_) {
            ui::gtk::ApplyFont(caption_, control_.GetFont(), false);
            CentreCaption();
        }
    }
    void ApplyColor() override { ApplyBackground(box_, control_.GetColor(), false); }

private:
    // Measures the label as it is now, so it has to run after a change of text, font or bounds. In
    // a 200 by 40 panel an 80 by 16 label goes to 60,12. A label wider than the panel would get a
    // negative offset; the limit of 0 keeps its start visible.
    void CentreCaption() {
        if (!caption_) return;
        GtkRequisition r;
        gtk_widget_size_request(caption_, &r);
        gtk_fixed_move(GTK_FIXED(fixed_), caption_, std::max(0, (control_.Width() - r.width) / 2),
                       std::max(0, (control_.Height() - r.height) / 2));
    }

    GtkWidget* box_ = nullptr;
    GtkWidget* caption_ = nullptr;
};

// PageControl: a GtkNotebook; each TabSheet is a page holding a GtkFixed.
class PageControlPeer : public WidgetPeer {
public:
    PageControlPeer(GtkBackend& b, Control& c) : WidgetPeer(b, c) {
        GtkWidget* nb = gtk_notebook_new();
        Init(nb, nb, nb);
        Connect(nb, "switch-page", G_CALLBACK(OnSwitchPage), true);
    }

    void AddChild(WidgetPeer& child) override {
        if (child.GetControl().GetKind() != Kind::TabSheet) return;
        // GTK switches to the first page as it is appended and emits switch-page; without the
        // Hush, OnSwitchPage could overwrite the model's active page with 0.
        Hush h(*this);
        GtkWidget* tab =
            gtk_label_new(ValidUtf8(PlainCaption(child.GetControl().Caption())).c_str());
        // GtkNotebook does not switch to a page whose child is hidden, so the sheet is shown
        // before the index is applied.
        if (child.GetControl().Visible()) gtk_widget_show(child.Outer());
        gtk_notebook_append_page(GTK_NOTEBOOK(outer_), child.Outer(), tab);
        Apply(Prop::ItemIndex, -1);
    }

protected:
    void ApplyAll() override {
        WidgetPeer::ApplyAll();
        Apply(Prop::ItemIndex, -1);
    }
    void Apply(Prop what, int index) override {
        if (what != Prop::ItemIndex) return WidgetPeer::Apply(what, index);
        GtkNotebook* nb = GTK_NOTEBOOK(outer_);
        int i = static_cast<PageControl&>(control_).ActivePageIndex();
        // The active index may refer to a page not appended yet: with index 2, the first two
        // appends change nothing here and the third, making 3 pages, selects it. A negative index
        // leaves the current page alone.
        if (i >= 0 && i < gtk_notebook_get_n_pages(nb) && i != gtk_notebook_get_current_page(nb))
            gtk_notebook_set_current_page(nb, i);
    }

private:
    static void OnSwitchPage(GtkNotebook*, gpointer, guint page, PageControlPeer* self) {
        // Destroying the notebook removes its pages and can emit switch-page, which must not reach
        // the model.
        if (self->Quiet() || self->backend_.TearingDown()) return;
        Guarded("page change", [&] {
            static_cast<PageControl&>(self->control_).SetActivePageIndex(static_cast<int>(page));
        });
    }
};

// A page of the notebook: a bare GtkFixed whose caption lives on the notebook's tab, not in the
// widget itself.
class TabSheetPeer : public FixedPeer {
public:
    TabSheetPeer(GtkBackend& b, Control& c) : FixedPeer(b, c) {
        fixed_ = gtk_fixed_new();
        Init(fixed_, fixed_, nullptr);
    }

protected:
    void ApplyAll() override {
        WidgetPeer::ApplyAll();
        Apply(Prop::Caption, -1);
    }
    void ApplyBounds() override {}  // a page fills its notebook
    void Apply(Prop what, int index) override {
        if (what != Prop::Caption) return WidgetPeer::Apply(what, index);
        GtkWidget* nb = gtk_widget_get_parent(outer_);
        // Until PageControlPeer::AddChild has appended the sheet there is no tab to change;
        // AddChild reads the caption from the control when it makes the tab's label.
        if (!nb || !GTK_IS_NOTEBOOK(nb)) return;
        std::string t = ValidUtf8(PlainCaption(control_.Caption()));
        const char* cur = gtk_notebook_get_tab_label_text(GTK_NOTEBOOK(nb), outer_);
        if (!cur || t != cur) gtk_notebook_set_tab_label_text(GTK_NOTEBOOK(nb), outer_, t.c_str());
    }
};

}  // namespace

std::unique_ptr<WidgetPeer> NewContainerPeer(GtkBackend& b, Control& c) {
    if (c.GetKind() == Kind::GroupBox) return std::make_unique<GroupBoxPeer>(b, c);
    // Every other kind becomes a panel, and PanelPeer casts the control to Panel, so callers may
    // pass only group boxes and panels.
    return std::make_unique<PanelPeer>(b, c);
}

std::unique_ptr<WidgetPeer> NewPagePeer(GtkBackend& b, Control& c) {
    if (c.GetKind() == Kind::PageControl) return std::make_unique<PageControlPeer>(b, c);
    return std::make_unique<TabSheetPeer>(b, c);
}

}  // namespace ui::gtk
