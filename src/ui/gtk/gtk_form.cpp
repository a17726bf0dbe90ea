// A form: a GtkWindow holding a GtkFixed at the design client size. The window
// sees every key first and hands it to the model's key dispatch.
#include "ui/form.h"
#include "ui/gtk/gtk_backend.h"
#include "ui/gtk/gtk_keys.h"
#include "ui/gtk/gtk_peer.h"

namespace ui::gtk {

namespace {

// Types a character a key handler substituted into the focused text widget.
void InsertChar(GtkWidget* focus, char32_t ch) {
    // Control characters, and the zero that means no character, are never inserted as text.
    if (!focus || ch < 32) return;
    gchar buf[8];
    // g_unichar_to_utf8 writes no terminating zero, so the byte count n has to go along with buf.
    int n = g_unichar_to_utf8(static_cast<gunichar>(ch), buf);
    if (GTK_IS_EDITABLE(focus)) {
        GtkEditable* e = GTK_EDITABLE(focus);
        if (!gtk_editable_get_editable(e)) return;
        // As in ordinary typing, the new character replaces the selection. The position is read
        // only after the deletion, which can move the cursor, and the insertion then advances pos
        // past the new text.
        gtk_editable_delete_selection(e);
        gint pos = gtk_editable_get_position(e);
        gtk_editable_insert_text(e, buf, n, &pos);
        gtk_editable_set_position(e, pos);
    } else if (GTK_IS_TEXT_VIEW(focus)) {
        GtkTextView* v = GTK_TEXT_VIEW(focus);
        GtkTextBuffer* b = gtk_text_view_get_buffer(v);
        gboolean editable = gtk_text_view_get_editable(v);
        // The interactive calls honour the editable flag and any read-only ranges in the buffer,
        // so a read-only view keeps its text.
        gtk_text_buffer_delete_selection(b, TRUE, editable);
        gtk_text_buffer_insert_interactive_at_cursor(b, buf, n, editable);
        gtk_text_view_scroll_mark_onscreen(v, gtk_text_buffer_get_insert(b));
    }
}

class FormPeer : public FixedPeer {
public:
    FormPeer(GtkBackend& b, Form& f) : FixedPeer(b, f), form_(f) {
        GtkWidget* win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        fixed_ = gtk_fixed_new();
        gtk_container_add(GTK_CONTAINER(win), fixed_);
        gtk_widget_show(fixed_);
        Init(win, win, nullptr);
        Connect(win, "delete-event", G_CALLBACK(OnDelete));
        Connect(win, "key-press-event", G_CALLBACK(OnKeyPress));
        Connect(win, "key-release-event", G_CALLBACK(OnKeyRelease));
        Connect(win, "set-focus", G_CALLBACK(OnSetFocus), true);
        // Before GTK's own handler, which ends the signal's emission.
        Connect(win, "configure-event", G_CALLBACK(OnConfigure));
        Connect(win, "focus-in-event", G_CALLBACK(OnFocusIn));
        Connect(win, "window-state-event", G_CALLBACK(OnWindowState));
        b.FormPeerCreated(f);
    }
    ~FormPeer() override { backend_.FormPeerDestroyed(form_); }

    GtkWindow* Window() const override { return GTK_WINDOW(outer_); }
    GtkWidget* FocusTarget() const override { return nullptr; }

protected:
    void ApplyAll() override {
        GtkWindow* w = Window();
        // Only a hint to the window manager. Whether the window can be resized is settled in
        // ApplyBounds.
        switch (form_.BorderStyle) {
            case BorderStyle::Dialog:
                gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_DIALOG);
                break;
            case BorderStyle::ToolWindow:
                gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_UTILITY);
                break;
            default: break;
        }
        Apply(Prop::Caption, -1);
        ApplyBounds();
        Apply(Prop::Enabled, -1);
        ApplyColor();
    }

    void Apply(Prop what, int index) override {
        switch (what) {
            case Prop::Caption: {
                std::string t = ValidUtf8(form_.Caption());
                const char* cur = gtk_window_get_title(Window());
                if (!cur || t != cur) gtk_window_set_title(Window(), t.c_str());
                break;
            }
            case Prop::Visible:  // the backend shows and hides the window
            case Prop::Font:
            case Prop::Hint: break;
            // Only the contents are disabled; the window stays sensitive and goes on receiving its
            // own events.
            case Prop::Enabled: gtk_widget_set_sensitive(fixed_, form_.Enabled()); break;
            default: WidgetPeer::Apply(what, index);
        }
    }

    // A resizable form is sized through its window, a fixed one through the size request of its
    // contents, because GTK shrinks a non-resizable window to what its contents ask for.
    void ApplyBounds() override {
        GtkWindow* win = Window();
        // -1 is GTK's value for an unset size, so a width or height of zero or less leaves that
        // side to GTK.
        int w = form_.Width() > 0 ? form_.Width() : -1;
        int h = form_.Height() > 0 ? form_.Height() : -1;
        bool resizable = form_.Resizable();
        if (static_cast<bool>(gtk_window_get_resizable(win)) != resizable)
            gtk_window_set_resizable(win, resizable);
        int rw = 0, rh = 0;
        gtk_widget_get_size_request(fixed_, &rw, &rh);
        if (resizable) {
            // A size request is also a minimum. One left from when the form was fixed would keep
            // the user from making the window smaller.
            if (rw != -1 || rh != -1) gtk_widget_set_size_request(fixed_, -1, -1);
            if (w > 0 && h > 0) {
                int cw = 0, ch = 0;
                gtk_window_get_size(win, &cw, &ch);
                if (cw != w || ch != h) {
                    gtk_window_set_default_size(win, w, h);
                    gtk_window_resize(win, w, h);
                }
            }
        } else if (rw != w || rh != h) {
            gtk_widget_set_size_request(fixed_, w, h);
        }
        int x = 0, y = 0;
        gtk_window_get_position(win, &x, &y);
        // Until the window is mapped its reported position says little, so the move is always
        // made. Afterwards an equal position is left alone, which keeps a move reported by
        // OnConfigure from being requested again.
        if (!gtk_widget_get_mapped(outer_) || x != form_.Left() || y != form_.Top())
            gtk_window_move(win, form_.Left(), form_.Top());
        ApplyWindowState();
    }

    void ApplyColor() override { ApplyBackground(outer_, form_.GetColor(), false); }

private:
    // Compares with the last state requested or reported, not with GTK. When the user maximizes
    // the window, OnWindowState has already stored Maximized, so no second request goes out.
    void ApplyWindowState() {
        WindowState s = form_.GetWindowState();
        if (s == shown_state_) return;
        shown_state_ = s;
        GtkWindow* win = Window();
        switch (s) {
            case WindowState::Minimized: gtk_window_iconify(win); break;
            case WindowState::Maximized:
                // The window may be coming from Minimized, and maximizing alone would not bring it
                // back up.
                gtk_window_deiconify(win);
                gtk_window_maximize(win);
                break;
            case WindowState::Normal:
                gtk_window_deiconify(win);
                gtk_window_unmaximize(win);
                break;
        }
    }

    // The control that has the keyboard focus, or the form itself; its caret
    // and selection are reported first.
    Control* KeyTarget() {
        GtkWidget* focus = gtk_window_get_focus(Window());
        // A focused widget with no peer, or one whose control belongs to another form, falls
        // through to the form itself.
        if (WidgetPeer* p = focus ? WidgetPeer::FromWidget(focus) : nullptr)
            if (p != this && p->GetControl().OwnerForm() == &form_) {
                p->ReportState();
                return &p->GetControl();
            }
        return &form_;
    }

    // Returning TRUE stops GTK's default handling of delete-event, which would destroy the window
    // while this peer still uses it.
    static gboolean OnDelete(GtkWidget*, GdkEvent*, FormPeer* self) {
        if (self->backend_.TearingDown()) return TRUE;
        // A person closing the window: the form decides and hides itself.
        Guarded("closing a window", [&] { self->form_.Close(); });
        return TRUE;
    }

    // A key goes through two stages: DispatchKeyDown with the key code, then DispatchKeyPress with
    // the character, if there is one. A false from either sets stop, and GTK then does nothing
    // more with the key; otherwise GTK handles it as usual, which includes typing it.
    static gboolean OnKeyPress(GtkWidget*, GdkEventKey* ev, FormPeer* self) {
        if (self->backend_.TearingDown()) return FALSE;
        bool stop = false;
        Guarded("key press", [&] {
            Form& f = self->form_;
            Control* target = self->KeyTarget();
            ShiftState shift = ShiftOfState(ev->state);
            // A key without a code skips this stage but can still produce a character below.
            if (Key key = KeyOfEvent(*ev)) {
                if (!f.DispatchKeyDown(target, key, shift)) {
                    stop = true;
                    return;
                }
            }
            char32_t ch = CharOfEvent(*ev);
            if (ch == 0) return;
            // DispatchKeyPress can change ch, so the original is kept for comparison. If a handler
            // turns 'a' into 'A', InsertChar types 'A' and stop keeps GTK from adding the 'a'; a
            // handler that sets 0 swallows the character.
            const char32_t typed = ch;
            if (!f.DispatchKeyPress(target, ch) || ch == 0) {
                stop = true;
                return;
            }
            if (ch != typed) {
                // A handler changed the character: type the new one instead.
                InsertChar(gtk_window_get_focus(self->Window()), ch);
                stop = true;
            }
        });
        return stop;
    }

    // The target is looked up afresh, so if the press moved the focus, the release goes to the
    // newly focused control. GTK sees every release, whatever the form does with it.
    static gboolean OnKeyRelease(GtkWidget*, GdkEventKey* ev, FormPeer* self) {
        if (self->backend_.TearingDown()) return FALSE;
        Guarded("key release", [&] {
            if (Key key = KeyOfEvent(*ev))
                self->form_.DispatchKeyUp(self->KeyTarget(), key, ShiftOfState(ev->state));
        });
        return FALSE;
    }

    static void OnSetFocus(GtkWindow*, GtkWidget* w, FormPeer* self) {
        if (self->backend_.TearingDown()) return;
        Guarded("focus change", [&] {
            Control* c = nullptr;
            if (w) {
                WidgetPeer* p = WidgetPeer::FromWidget(w);
                // Focus on a widget without a control, on the form or on another form's control
                // leaves the active control as it was. Only a null widget clears it.
                if (!p || &p->GetControl() == &self->form_ ||
                    p->GetControl().OwnerForm() != &self->form_)
                    return;
                c = &p->GetControl();
            }
            // Focus leaving to nothing (the focused control was hidden or
            // disabled) still ends the old control's turn.
            GtkBackend::FocusSync sync(self->backend_);
            // The sync object above lives until the end of this block and so spans the whole call.
            self->form_.SetActiveControl(c);
        });
    }

    static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* ev, FormPeer* self) {
        if (self->backend_.TearingDown()) return FALSE;
        Guarded("window move", [&] {
            Form& f = self->form_;
            // Events for a hidden or unmapped window must not overwrite the bounds the form was
            // given.
            if (!f.Visible() || !gtk_widget_get_mapped(self->outer_)) return;
            int x = 0, y = 0;
            // The same call that ApplyBounds compares with, so both sides measure the position
            // alike.
            gtk_window_get_position(self->Window(), &x, &y);
            int w = f.Width(), h = f.Height();
            // A form of fixed size keeps its own width and height and takes only the position.
            if (f.Resizable()) {
                w = ev->width;
                h = ev->height;
            }
            if (x != f.Left() || y != f.Top() || w != f.Width() || h != f.Height())
                f.SetBounds(x, y, w, h);
        });
        // GTK's own handler must still run, as it lays out the contents for the new size.
        return FALSE;
    }

    static gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, FormPeer* self) {
        if (!self->backend_.TearingDown()) self->backend_.FormActivated(self->form_);
        return FALSE;
    }

    static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* ev, FormPeer* self) {
        if (self->backend_.TearingDown()) return FALSE;
        Guarded("window state", [&] {
            GdkWindowState s = ev->new_window_state;
            // Minimized is tested first because a maximized window that is iconified carries both
            // flags.
            WindowState ws = (s & GDK_WINDOW_STATE_ICONIFIED)   ? WindowState::Minimized
                             : (s & GDK_WINDOW_STATE_MAXIMIZED) ? WindowState::Maximized
                                                                : WindowState::Normal;
            // Stored before the form is told, so that if SetWindowState leads back to
            // ApplyWindowState, the states match and nothing is requested.
            self->shown_state_ = ws;
            self->form_.SetWindowState(ws);
        });
        return FALSE;
    }

    Form& form_;
    // A new GTK window starts out normal, so a form in that state needs no request.
    WindowState shown_state_ = WindowState::Normal;
};

}  // namespace

// The cast is unchecked: the control passed in must be a Form.
std::unique_ptr<WidgetPeer> NewFormPeer(GtkBackend& b, Control& c) {
    return std::make_unique<FormPeer>(b, static_cast<Form&>(c));
}

}  // namespace ui::gtk
