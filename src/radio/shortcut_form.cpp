#include "radio/shortcut_form.h"

bool ShortcutOkAllowed(const std::string& name, const std::string& command) {
    return (!name.empty() && command.empty()) || (!command.empty() && command.back() == ';');
}

TfrmShortcut::TfrmShortcut(ui::Application& ui) : ui::Form(ui, "frmShortcut", "Shortcut") {
    BorderStyle = ui::BorderStyle::Dialog;
    SetBounds(220, 180, 360, 136);
    lbName.SetBounds(10, 14, 70, 18);
    edName.SetBounds(84, 10, 266, 24);
    lbCommand.SetBounds(10, 48, 70, 18);
    edCommand.SetBounds(84, 44, 266, 24);
    btnOK.SetBounds(184, 92, 78, 30);
    btnCancel.SetBounds(272, 92, 78, 30);
    btnOK.ModalRes = ui::ModalResult::Ok;
    btnCancel.ModalRes = ui::ModalResult::Cancel;
    edCommand.OnKeyUp = [this](ui::Key&, ui::ShiftState) { UpdateOkButton(); };
    edName.OnKeyUp = [this](ui::Key&, ui::ShiftState) { UpdateOkButton(); };
    // Enter in either box presses OK when OK can be pressed.
    for (ui::Edit* e : {&edName, &edCommand})
        e->OnKeyPress = [this](char32_t& ch) {
            if (ch != U'\r') return;
            ch = 0;
            UpdateOkButton();
            if (btnOK.Enabled()) btnOK.Click();
        };
}

void TfrmShortcut::UpdateOkButton() {
    btnOK.SetEnabled(ShortcutOkAllowed(edName.Text(), edCommand.Text()));
}

bool TfrmShortcut::Execute(std::string& name, std::string& command) {
    edName.SetText(name);
    edCommand.SetText(command);
    // The dialog is kept for the run: its OK state must follow what it shows now.
    UpdateOkButton();
    edName.SetFocus();
    if (ShowModal() != ui::ModalResult::Ok) return false;
    name = edName.Text();
    command = edCommand.Text();
    return true;
}
