// Message, input, file and font dialogs. gtk_dialog_run runs a nested main
// loop, so timers and queued work go on while a dialog is open.
#include <string>
#include <vector>

#include "ui/gtk/gtk_backend.h"
#include "ui/gtk/gtk_util.h"

namespace ui::gtk {

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// MsgType. Custom, like a value outside the enum, ends up as GTK_MESSAGE_OTHER, for which GTK
// shows no icon.
GtkMessageType MessageTypeOf(MsgType t) {
    switch (t) {
        case MsgType::Warning: return GTK_MESSAGE_WARNING;
        case MsgType::Error: return GTK_MESSAGE_ERROR;
        case MsgType::Information: return GTK_MESSAGE_INFO;
        case MsgType::Confirmation: return GTK_MESSAGE_QUESTION;
        case MsgType::Custom: break;
    }
    return GTK_MESSAGE_OTHER;
}

// Strips spaces and tabs from both ends; blank input gives an empty string. For " *.txt " a is 1
// and b is 5, so five characters are kept.
std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Keeps empty parts, so positions still pair up in AddFilters: "a||b" gives "a", "" and "b", and
// an empty string gives one empty part.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t p = s.find(sep, start);
        parts.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return parts;
}

// "Text file (*.txt)|*.txt;*.TXT|All files|*" as file chooser filters.
void AddFilters(GtkFileChooser* chooser, const std::string& filter) {
    if (filter.empty()) return;
    std::vector<std::string> parts = Split(filter, '|');
    // Parts are taken as name and pattern list in turn. A name left over at the end without
    // patterns is dropped, as i + 1 must still be a valid index.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        GtkFileFilter* f = gtk_file_filter_new();
        gtk_file_filter_set_name(f, ValidUtf8(parts[i]).c_str());
        for (const std::string& pat : Split(parts[i + 1], ';')) {
            std::string p = Trim(pat);
            if (!p.empty()) gtk_file_filter_add_pattern(f, p.c_str());
        }
        // The chooser takes over the new filter's floating reference, so f is not released here.
        gtk_file_chooser_add_filter(chooser, f);
    }
}

std::string BaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Leaves the dialog alive when it returns: callers still read its entry or file name,
// RunFileDialog may run it again, and each caller destroys it afterwards.
int GtkBackend::RunDialog(GtkWidget* d) {
    // Over the window it belongs to and above it, so that it is seen and
    // takes the keyboard at once.
    GtkWindow* w = GTK_WINDOW(d);
    if (gtk_window_get_transient_for(w)) gtk_window_set_position(w, GTK_WIN_POS_CENTER_ON_PARENT);
    gtk_window_set_modal(w, TRUE);
    gtk_window_present(w);
    return gtk_dialog_run(GTK_DIALOG(d));
}

ModalResult GtkBackend::MessageDlg(const std::string& text, const std::string& caption,
                                   MsgType type, MsgButtons buttons) {
    // The text goes in as an argument to "%s", since a percent sign in it would otherwise be read
    // as a format directive.
    GtkWidget* d = gtk_message_dialog_new(DialogParent(), GTK_DIALOG_MODAL, MessageTypeOf(type),
                                          GTK_BUTTONS_NONE, "%s", ValidUtf8(text).c_str());
    gtk_window_set_title(GTK_WINDOW(d), ValidUtf8(caption).c_str());
    // A box without buttons could not be answered, so no flags means OK.
    if (buttons == 0) buttons = mbOK;
    // Left to right as GTK lays out a dialog: the affirmative answer last.
    if (buttons & mbCancel)
        gtk_dialog_add_button(GTK_DIALOG(d), GTK_STOCK_CANCEL,
                              static_cast<int>(ModalResult::Cancel));
    // Each button's response id is its ModalResult value, which lets the answer be cast straight
    // back below.
    if (buttons & mbNo)
        gtk_dialog_add_button(GTK_DIALOG(d), GTK_STOCK_NO, static_cast<int>(ModalResult::No));
    if (buttons & mbYes)
        gtk_dialog_add_button(GTK_DIALOG(d), GTK_STOCK_YES, static_cast<int>(ModalResult::Yes));
    if (buttons & mbOK)
        gtk_dialog_add_button(GTK_DIALOG(d), GTK_STOCK_OK, static_cast<int>(ModalResult::Ok));
    // The default-No flag counts only when there is a No button; otherwise the choice falls to
    // Yes, then OK.
    if ((buttons & mbDefaultNo) && (buttons & mbNo)) {
        // Enter and the focus both on No: Yes must be chosen on purpose.
        const int no = static_cast<int>(ModalResult::No);
        gtk_dialog_set_default_response(GTK_DIALOG(d), no);
        if (GtkWidget* b = gtk_dialog_get_widget_for_response(GTK_DIALOG(d), no))
            gtk_widget_grab_focus(b);
    } else if (buttons & mbYes)
        gtk_dialog_set_default_response(GTK_DIALOG(d), static_cast<int>(ModalResult::Yes));
    else if (buttons & mbOK)
        gtk_dialog_set_default_response(GTK_DIALOG(d), static_cast<int>(ModalResult::Ok));
    int resp = RunDialog(d);
    gtk_widget_destroy(d);
    // GTK's own responses, such as the one for a closed window, are negative. The ModalResult
    // values used as button ids must therefore stay above zero.
    if (resp > 0) return static_cast<ModalResult>(resp);
    // Closed without a button (Escape, the window's close button).
    if (buttons & mbCancel) return ModalResult::Cancel;
    if (buttons & mbNo) return ModalResult::No;
    return ModalResult::Ok;
}

// Takes its parent explicitly, so that RunFileDialog can put the question above the open file
// chooser rather than above a form. Closing the box counts as No.
bool GtkBackend::AskYesNo(GtkWindow* parent, const std::string& text, const std::string& caption) {
    GtkWidget* d = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                          GTK_BUTTONS_YES_NO, "%s", ValidUtf8(text).c_str());
    gtk_window_set_title(GTK_WINDOW(d), ValidUtf8(caption).c_str());
    int resp = RunDialog(d);
    gtk_widget_destroy(d);
    return resp == GTK_RESPONSE_YES;
}

bool GtkBackend::InputQuery(const std::string& caption, const std::string& prompt,
                            std::string& value) {
    GtkWidget* d = gtk_dialog_new_with_buttons(
        ValidUtf8(caption).c_str(), DialogParent(), GTK_DIALOG_MODAL, GTK_STOCK_CANCEL,
        GTK_RESPONSE_CANCEL, GTK_STOCK_OK, GTK_RESPONSE_OK, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
    GtkWidget* box = gtk_vbox_new(FALSE, 6);
    gtk_container_set_border_width(GTK_CONTAINER(box), 8);
    GtkWidget* label = gtk_label_new(ValidUtf8(prompt).c_str());
    gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), ValidUtf8(value).c_str());
    // Enter in the entry triggers the dialog's default response, so this works together with the
    // OK default set above.
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_entry_set_width_chars(GTK_ENTRY(entry), 40);
    gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), entry, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d))), box, TRUE, TRUE, 0);
    // Running the dialog shows only its window, so the widgets packed into it must be shown here.
    gtk_widget_show_all(box);
    int resp = RunDialog(d);
    bool ok = resp == GTK_RESPONSE_OK;
    // The text belongs to the entry and has to be copied before the dialog is destroyed. On any
    // other response value keeps what the caller passed in.
    if (ok) value = gtk_entry_get_text(GTK_ENTRY(entry));
    gtk_widget_destroy(d);
    return ok;
}

// FileName is both the starting suggestion and the result; it is written only once a path has been
// accepted.
bool GtkBackend::RunFileDialog(FileDialog& dlg, bool save) {
    std::string title = !dlg.Title.empty() ? dlg.Title : save ? "Save file" : "Open file";
    GtkWidget* d = gtk_file_chooser_dialog_new(
        ValidUtf8(title).c_str(), DialogParent(),
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, GTK_STOCK_CANCEL,
        GTK_RESPONSE_CANCEL, save ? GTK_STOCK_SAVE : GTK_STOCK_OPEN, GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(d);
    gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
    AddFilters(chooser, dlg.Filter);

    std::string folder = dlg.InitialDir;
    std::string name = dlg.FileName;
    // An absolute FileName overrides InitialDir: "/home/a/log.txt" gives folder "/home/a" and name
    // "log.txt". For "/log.txt" the slash is at 0, and the cut would leave an empty folder, hence
    // the explicit "/".
    if (!name.empty() && name[0] == '/') {
        size_t slash = name.rfind('/');
        folder = slash == 0 ? "/" : name.substr(0, slash);
        name = name.substr(slash + 1);
    }
    if (!folder.empty()) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    if (save && !name.empty()) gtk_file_chooser_set_current_name(chooser, ValidUtf8(name).c_str());
    // When opening, only an existing regular file given by absolute path is preselected.
    if (!save && !dlg.FileName.empty() && dlg.FileName[0] == '/' &&
        g_file_test(dlg.FileName.c_str(), G_FILE_TEST_IS_REGULAR))
        gtk_file_chooser_set_filename(chooser, dlg.FileName.c_str());

    bool chosen = false;
    // Each continue runs the same chooser again, so the operator stays in it after declining to
    // replace a file. Any response but accept leaves the loop with chosen still false.
    while (RunDialog(d) == GTK_RESPONSE_ACCEPT) {
        gchar* fn = gtk_file_chooser_get_filename(chooser);
        // The chooser returns null when the selection has no local path.
        if (!fn) continue;
        std::string path = fn;
        g_free(fn);
        // The search starts at index 1, so a leading dot is not taken for an extension: with
        // DefaultExt "txt", "notes" becomes "notes.txt" and ".notes" becomes ".notes.txt", while
        // "notes.log" stays.
        if (save && !dlg.DefaultExt.empty() && BaseName(path).find('.', 1) == std::string::npos)
            path += dlg.DefaultExt[0] == '.' ? dlg.DefaultExt : "." + dlg.DefaultExt;
        // Checked after the extension is added, so the question concerns the file that would
        // really be written.
        if (save && dlg.OverwritePrompt && g_file_test(path.c_str(), G_FILE_TEST_EXISTS) &&
            !AskYesNo(GTK_WINDOW(d),
                      "The file \"" + BaseName(path) + "\" already exists. Replace it?", title))
            continue;
        dlg.FileName = path;
        chosen = true;
        break;
    }
    gtk_widget_destroy(d);
    return chosen;
}

bool GtkBackend::OpenDialog(FileDialog& dlg) { return RunFileDialog(dlg, false); }
bool GtkBackend::SaveDialog(FileDialog& dlg) { return RunFileDialog(dlg, true); }

bool GtkBackend::FontDialog(Font& font) {
    GtkWidget* d = gtk_font_selection_dialog_new("Font");
    // This constructor takes no parent, so it is set here, before RunDialog decides whether to
    // centre the dialog.
    if (GtkWindow* parent = DialogParent()) gtk_window_set_transient_for(GTK_WINDOW(d), parent);
    gtk_window_set_modal(GTK_WINDOW(d), TRUE);
    gtk_font_selection_dialog_set_font_name(GTK_FONT_SELECTION_DIALOG(d), FontName(font).c_str());
    bool ok = RunDialog(d) == GTK_RESPONSE_OK;
    if (ok) {
        // The name is a newly allocated string to be freed here; if it is null, font stays
        // unchanged although the result is still true.
        gchar* name = gtk_font_selection_dialog_get_font_name(GTK_FONT_SELECTION_DIALOG(d));
        if (name) {
            ParseFontName(name, font);
            g_free(name);
        }
    }
    gtk_widget_destroy(d);
    return ok;
}

}  // namespace ui::gtk
