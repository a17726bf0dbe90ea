/*
 * Runs a modal list in which one click answers: the click sets the modal result, ShowModal
 * returns, and Choose reads the selected entry.
 */
#include "terminal/chooser_form.h"

TfrmChooser::TfrmChooser(ui::Application& ui, const ui::Form& mainWindow)
    : ui::Form(ui, "frmChooser", "Choose"), main_(mainWindow) {
    BorderStyle = ui::BorderStyle::Dialog;
    SetBounds(0, 0, 220, 250);
    lbPrompt.SetBounds(8, 8, 200, 16);
    lbChoices.SetBounds(8, 28, 204, 176);
    btnOK.SetBounds(70, 212, 80, 28);
    btnOK.ModalRes = ui::ModalResult::Ok;
    lbChoices.OnClick = [this] { SetModalResult(ui::ModalResult::Ok); };
}

std::string TfrmChooser::Choose(const std::string& caption,
                                const std::vector<std::string>& choices) {
    SetCaption(caption);
    lbChoices.SetItems(choices);
    // Starting without a selection means that closing without a pick yields an empty string.
    lbChoices.SetItemIndex(-1);
    const ui::Form& m = main_;
    // Centred on the main window: 1000 wide against 220 puts the left edge 390 in.
    SetBounds(m.Left() + (m.Width() - Width()) / 2, m.Top() + (m.Height() - Height()) / 2, Width(),
              Height());
    ShowModal();
    const int i = lbChoices.ItemIndex();
    return i >= 0 && i < lbChoices.Count() ? lbChoices.Item(i) : std::string();
}
