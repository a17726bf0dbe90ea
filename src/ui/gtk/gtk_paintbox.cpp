// PaintBox: a drawing area that paints the control's Drawing with cairo on
// every expose; a changed drawing only queues a redraw.
#include "ui/gtk/gtk_peer.h"

#include "ui/drawing.h"
#include "ui/drawing_cairo.h"

namespace ui::gtk {

namespace {

class PaintBoxPeer : public WidgetPeer {
public:
    PaintBoxPeer(GtkBackend& b, Control& c) : WidgetPeer(b, c) {
        GtkWidget* area = gtk_drawing_area_new();
        Init(area, area, area);
        Connect(area, "expose-event", G_CALLBACK(OnExpose));
    }

protected:
    bool ClickOnRelease() const override { return true; }
    void Apply(Prop what, int index) override {
        if (what == Prop::Picture) gtk_widget_queue_draw(main_);
        else WidgetPeer::Apply(what, index);
    }
    void ApplyColor() override {}

private:
    static gboolean OnExpose(GtkWidget* w, GdkEventExpose*, PaintBoxPeer* self) {
        GdkWindow* win = gtk_widget_get_window(w);
        if (!win) return FALSE;
        cairo_t* cr = gdk_cairo_create(win);
        GtkAllocation a;
        gtk_widget_get_allocation(w, &a);
        PaintDrawing(cr, static_cast<PaintBox&>(self->control_).Picture(), a.width, a.height);
        cairo_destroy(cr);
        return TRUE;
    }
};

}  // namespace

std::unique_ptr<WidgetPeer> NewPaintBoxPeer(GtkBackend& b, Control& c) {
    return std::make_unique<PaintBoxPeer>(b, c);
}

}  // namespace ui::gtk
