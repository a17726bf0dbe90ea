// The chooser of a "%?" prompt with choices: a click on an entry answers.
#pragma once

#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/form.h"

class TfrmChooser : public ui::Form {
public:
    TfrmChooser(ui::Application& ui, const ui::Form& mainWindow);

    ui::Label lbPrompt{*this, "lbPrompt", "Select an answer:"};
    ui::ListBox lbChoices{*this, "lbChoices"};
    ui::Button btnOK{*this, "btnOK", "OK"};

    // Shows the choices under the caption; the chosen entry, or empty.
    std::string Choose(const std::string& caption, const std::vector<std::string>& choices);

private:
    const ui::Form& main_;
};
