// The macro editor: caption, hint and text of one macro button, with a list
// of the codes a macro text may hold.
#pragma once

#include <string>

#include "ui/controls.h"
#include "ui/form.h"

class TfrmMacro : public ui::Form {
public:
    TfrmMacro(ui::Application& ui, const ui::Form& mainWindow);

    ui::Label lbCaption{*this, "lbCaption", "Button caption:"};
    ui::Edit edCaption{*this, "edCaption"};
    ui::Label lbFuncKey{*this, "lbFuncKey", "Function key:"};
    ui::Label txFuncKey{*this, "txFuncKey"};
    ui::Label lbHint{*this, "lbHint", "Hint:"};
    ui::Edit edHint{*this, "edHint"};
    ui::Label lbText{*this, "lbText", "Text:"};
    ui::Memo mmMacro{*this, "mmMacro"};
    ui::ListBox ListBox1{*this, "ListBox1"};
    ui::Button btnOK{*this, "btnOK", "OK"};
    ui::Button btnCancel{*this, "btnCancel", "Cancel"};
    ui::Button btnClear{*this, "btnClear", "Clear"};

    // Shows the editor centred on the main window; true when closed with OK,
    // and then the three texts hold what the operator left (line breaks CR LF).
    bool EditMacro(std::string& caption, const std::string& functionKey, std::string& hint,
                   std::string& text);

    // The text of mmMacro with CR LF line breaks.
    std::string MacroText() const;

    void ListBox1Click();
    void btnClearClick();

private:
    const ui::Form& main_;
};
