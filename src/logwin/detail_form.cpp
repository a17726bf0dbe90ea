/*
 * Shows a list of strings in a small dialog; SetDetails replaces the list, and the copy button
 * puts what the list box then holds on the clipboard.
 */
#include "logwin/detail_form.h"

#include <algorithm>

#include "ui/application.h"

namespace logbook {

TfrmDetail::TfrmDetail(ui::Application& app) : ui::Form(app, "frmDetail", "Details") {
    BorderStyle = ui::BorderStyle::Dialog;
    SetBounds(0, 0, 183, 248);
    lbDetails.SetBounds(8, 8, 167, 196);
    btnCopy.SetBounds(8, 212, 76, 28);
    btnCopy.SetHint("Copy list to clipboard");
    btnClose.SetBounds(99, 212, 76, 28);
    btnClose.ModalRes = ui::ModalResult::Cancel;
    btnCopy.OnClick = [this] { btnCopyClick(); };
}

void TfrmDetail::SetDetails(std::vector<std::string> items) {
    lbDetails.SetItems(std::move(items));
}

void TfrmDetail::btnCopyClick() {
    // As a list's text: every item followed by a line end.
    std::string text;
    // An empty list gives empty text; the items a and b give four characters.
    for (const std::string& item : lbDetails.Items()) text += item + "\n";
    App().SetClipboardText(text);
}

}  // namespace logbook
