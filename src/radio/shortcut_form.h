// The shortcut editor: a name and the commands it sends.
#pragma once

#include <string>

#include "ui/controls.h"
#include "ui/form.h"

// Whether OK may be pressed: a name with no command, or a command that ends with ";".
bool ShortcutOkAllowed(const std::string& name, const std::string& command);

class TfrmShortcut : public ui::Form {
public:
    explicit TfrmShortcut(ui::Application& ui);

    ui::Label lbName{*this, "lbName", "Name:"};
    ui::Edit edName{*this, "edName"};
    ui::Label lbCommand{*this, "lbCommand", "Command:"};
    ui::Edit edCommand{*this, "edCommand"};
    ui::Button btnOK{*this, "btnOK", "OK"};
    ui::Button btnCancel{*this, "btnCancel", "Cancel"};

    // Shows the dialog with the given texts; on OK returns true with the
    // texts as typed.
    bool Execute(std::string& name, std::string& command);
    void UpdateOkButton();
};
