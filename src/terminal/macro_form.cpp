#include "terminal/macro_form.h"
#include "platform/text.h"

namespace {

const char* const kHelp[] = {"     Control commands",
                             "",
                             "^c - clear typeahead text",
                             "^l - save QSO to log",
                             "^r - go to receive",
                             "^s - set QSO start time",
                             "^t - start sending now",
                             "^x - set QSO end time",
                             "^zxx - repeat macro in xx secs",
                             "",
                             "     Text expansions",
                             "",
                             "%a - antenna",
                             "%c - contact's call",
                             "%g - greeting (GA, GE ...)",
                             "%m - my call",
                             "%n - contact's name",
                             "%p - power",
                             "%q - radio model",
                             "%r - report sent",
                             "%s - software version",
                             "%x - exchange sent",
                             "%?...? - ask for input"};

}  // namespace

TfrmMacro::TfrmMacro(ui::Application& ui, const ui::Form& mainWindow)
    : ui::Form(ui, "frmMacro", "Edit macro"), main_(mainWindow) {
    BorderStyle = ui::BorderStyle::Dialog;
    SetBounds(0, 0, 564, 280);
    lbCaption.SetBounds(8, 12, 96, 16);
    edCaption.SetBounds(104, 8, 120, 23);
    lbFuncKey.SetBounds(236, 12, 84, 16);
    txFuncKey.SetBounds(320, 12, 30, 16);
    lbHint.SetBounds(8, 40, 96, 16);
    edHint.SetBounds(104, 36, 244, 23);
    lbText.SetBounds(8, 66, 96, 16);
    mmMacro.SetBounds(8, 84, 340, 152);
    mmMacro.WordWrap = false;
    mmMacro.ScrollBars = true;
    // The longest line beside the scroll bar.
    ListBox1.SetBounds(356, 8, 200, 228);
    ListBox1.SetItems(std::vector<std::string>(std::begin(kHelp), std::end(kHelp)));
    btnOK.SetBounds(8, 244, 80, 28);
    btnOK.ModalRes = ui::ModalResult::Ok;
    btnCancel.SetBounds(96, 244, 80, 28);
    btnCancel.ModalRes = ui::ModalResult::Cancel;
    btnClear.SetBounds(268, 244, 80, 28);
    ListBox1.OnClick = [this] { ListBox1Click(); };
    btnClear.OnClick = [this] { btnClearClick(); };
}

bool TfrmMacro::EditMacro(std::string& caption, const std::string& functionKey, std::string& hint,
                          std::string& text) {
    edCaption.SetText(caption);
    txFuncKey.SetCaption(functionKey);
    edHint.SetText(hint);
    mmMacro.SetText(text);
    ListBox1.SetItemIndex(-1);
    const ui::Form& m = main_;
    SetBounds(m.Left() + (m.Width() - Width()) / 2, m.Top() + (m.Height() - Height()) / 2, Width(),
              Height());
    if (ShowModal() != ui::ModalResult::Ok) return false;
    caption = edCaption.Text();
    hint = edHint.Text();
    text = MacroText();
    return true;
}

std::string TfrmMacro::MacroText() const {
    std::string text;
    for (size_t i = 0; i < mmMacro.Lines().size(); ++i) {
        if (i) text += "\r\n";
        text += mmMacro.Lines()[i];
    }
    return text;
}

void TfrmMacro::ListBox1Click() {
    const int i = ListBox1.ItemIndex();
    if (i < 0 || i >= ListBox1.Count()) return;
    const std::string& entry = ListBox1.Item(i);
    if (entry.size() <= 2) return;
    const std::string code = platform::Trim(entry.substr(0, 2), platform::Blank::SpaceOrTab);
    if (code.empty()) return;
    // The code goes to the end of the text, as received text is appended.
    if (mmMacro.LineCount() == 0) mmMacro.AddLine("");
    mmMacro.SetLine(mmMacro.LineCount() - 1, mmMacro.Lines().back() + code);
    mmMacro.SetSelStart(-1);
    mmMacro.ScrollToEnd();
}

void TfrmMacro::btnClearClick() {
    edCaption.SetText("");
    edHint.SetText("");
    mmMacro.Clear();
}
