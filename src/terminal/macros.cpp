#include "terminal/macros.h"

#include <cstdio>

#include <fmt/format.h>

#include "config/config_store.h"
#include "config/settings_table.h"
#include "platform/atomic_file.h"
#include "terminal/macro_expand.h"
#include "terminal/transmit.h"

namespace terminal {

namespace {

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
    return s;
}

std::string Element(int i) { return fmt::format("Macro{:02}", i); }

// The macro dialogs open in the data folder, named without its trailing "/".
std::string DialogFolder(const std::string& dataFolder) {
    return dataFolder.size() > 1 && dataFolder.back() == '/'
               ? dataFolder.substr(0, dataFolder.size() - 1)
               : dataFolder;
}

}  // namespace

MacroEntries ReadMacroFile(const std::string& file) {
    MacroEntries entries;
    config::ConfigStore store;
    // A file that does not open as a macro set reads as an empty one.
    if (!store.ConfigOpen(file, 0644)) return entries;
    for (int i = 1; i <= kMacroCount; ++i) {
        MacroEntry& e = entries[static_cast<size_t>(i - 1)];
        e.Caption = store.GetValue(Element(i) + "/Caption", "");
        e.Hint = store.GetValue(Element(i) + "/Hint", "");
        e.Text = ReplaceAll(store.GetValue(Element(i) + "/Macro", ""), "||", "\r\n");
    }
    return entries;
}

std::string WriteMacroFile(const std::string& file, const MacroEntries& entries) {
    config::ConfigStore store;
    // An existing set is read first so that what else it holds is kept.
    const bool opened = static_cast<bool>(store.ConfigOpen(file, 0644));
    for (int i = 1; i <= kMacroCount; ++i) {
        const MacroEntry& e = entries[static_cast<size_t>(i - 1)];
        store.SetValue(Element(i) + "/Caption", e.Caption);
        store.SetValue(Element(i) + "/Hint", e.Hint);
        store.SetValue(Element(i) + "/Macro", ReplaceAll(e.Text, "\r\n", "||"));
    }
    if (opened) {
        config::StoreResult r = store.Save();
        return r.ok ? std::string() : r.error;
    }
    // The file is not a readable set (not XML, say): the operator chose to replace it.
    platform::WriteResult w = platform::WriteFileAtomically(file, store.Text(), 0644);
    return w.ok ? std::string() : w.error;
}

bool StartsSending(const std::string& text) {
    return text.find("^t") != std::string::npos || text.find("^T") != std::string::npos;
}

// ---------------------------------------------------------------------------

Macros::Macros(MacroContext context) : c_(context) {}

const std::string& Macros::Text(int n) const {
    static const std::string kNone;
    if (n < 1 || n > kMacroCount) return kNone;
    return texts_[static_cast<size_t>(n - 1)];
}

void Macros::SetText(int n, const std::string& text) {
    if (n >= 1 && n <= kMacroCount) texts_[static_cast<size_t>(n - 1)] = text;
}

void Macros::SetBold(int n, bool bold) {
    ui::Button& b = c_.View.Macro(n);
    ui::Font font = b.GetFont();
    font.Bold = bold;
    b.SetFont(font);
}

void Macros::RememberForMode(const std::string& file, std::optional<radio::ModeClass> modeClass) {
    const radio::ModeClass mc = modeClass.value_or(c_.Radio.ModeClass);
    if (mc == radio::ModeClass::Data) {
        c_.Settings.Data_Macros = file;
        config::StoreSetting(c_.Config, c_.Settings, "Data_Macros");
    } else if (mc == radio::ModeClass::CW) {
        c_.Settings.CW_Macros = file;
        config::StoreSetting(c_.Config, c_.Settings, "CW_Macros");
    }
}

void Macros::LoadMacroSet(const std::string& file, std::optional<radio::ModeClass> modeClass) {
    const MacroEntries entries = ReadMacroFile(file);
    CurrentMacroFile = file;
    RememberForMode(file, modeClass);
    const TerminalView& f = c_.View;
    for (int i = 1; i <= kMacroCount; ++i) {
        const MacroEntry& e = entries[static_cast<size_t>(i - 1)];
        f.Macro(i).SetCaption(e.Caption);
        f.Macro(i).SetHint(e.Hint);
        texts_[static_cast<size_t>(i - 1)] = e.Text;
        if (!c_.CustomFontName.empty()) SetBold(i, StartsSending(e.Text));
    }
}

bool Macros::SaveMacroSet(const std::string& file) {
    const TerminalView& f = c_.View;
    MacroEntries entries;
    for (int i = 1; i <= kMacroCount; ++i)
        entries[static_cast<size_t>(i - 1)] = {f.Macro(i).Caption(), f.Macro(i).Hint(), Text(i)};
    const std::string error = WriteMacroFile(file, entries);
    if (!error.empty()) {
        c_.UI.ErrorBox("Unable to save macro set: " + error);
        return false;
    }
    CurrentMacroFile = file;
    RememberForMode(file, std::nullopt);
    return true;
}

void Macros::LoadDefaultMacros() {
    const std::string name = c_.Settings.Default_Macros;
    const std::string local = c_.DataFolder + "default.macro";
    if (!platform::FileExists(name) && !platform::FileExists(local)) {
        // First start: the set installed beside the program becomes the operator's own.
        std::string text;
        if (platform::ReadFile(c_.ShippedFiles + "default.macro", text)) {
            // Without the copy the buttons start empty, as with no shipped set.
            const platform::WriteResult w = platform::WriteFileAtomically(local, text, 0644);
            if (!w.ok) std::fprintf(stderr, "tarvo: %s\n", w.error.c_str());
        }
    }
    if (platform::FileExists(name)) {
        LoadMacroSet(name);
        OpenFileName = SaveFileName = name;
    }
    c_.View.btnSaveMacros.SetEnabled(false);
}

void Macros::ModeClassChanged(radio::ModeClass to) {
    // The set chosen for the mode class, else the one on the buttons.
    std::string wanted;
    const std::string& chosen = to == radio::ModeClass::CW     ? c_.Settings.CW_Macros
                                : to == radio::ModeClass::Data ? c_.Settings.Data_Macros
                                                               : std::string();
    if (to == radio::ModeClass::CW || to == radio::ModeClass::Data)
        wanted = chosen.empty() ? CurrentMacroFile : chosen;
    SelectMacroSetForMode(to, wanted);
}

void Macros::SelectMacroSetForMode(radio::ModeClass modeClass, const std::string& wanted) {
    if (modeClass != radio::ModeClass::CW && modeClass != radio::ModeClass::Data) return;
    if (wanted == CurrentMacroFile) return;
    // The radio state still holds the old mode class while it changes.
    LoadMacroSet(wanted, modeClass);
    // The set on the buttons is now the file's own: nothing is left to save, and
    // saving must not write this set over the one that was edited.
    c_.View.btnSaveMacros.SetEnabled(false);
}

void Macros::btnOpenMacrosClick() {
    ui::FileDialog dlg;
    dlg.Title = "Open macro set";
    dlg.DefaultExt = ".macro";
    dlg.Filter = "Macro set (*.macro)|*.macro";
    dlg.InitialDir = DialogFolder(c_.DataFolder);
    dlg.FileName = OpenFileName;
    if (!c_.UI.OpenDialog(dlg) || !platform::FileExists(dlg.FileName)) return;
    OpenFileName = dlg.FileName;
    LoadMacroSet(dlg.FileName);
    SaveFileName = dlg.FileName;
    c_.View.btnSaveMacros.SetEnabled(false);
}

void Macros::btnSaveMacrosClick() {
    ui::FileDialog dlg;
    dlg.Title = "Save macro set as";
    dlg.DefaultExt = ".macro";
    dlg.Filter = "Macro file (*.macro)|*.macro";
    dlg.InitialDir = DialogFolder(c_.DataFolder);
    dlg.FileName = SaveFileName;
    if (!c_.UI.SaveDialog(dlg)) return;
    SaveFileName = dlg.FileName;
    if (!SaveMacroSet(dlg.FileName)) return;
    OpenFileName = dlg.FileName;
    c_.View.btnSaveMacros.SetEnabled(false);
}

void Macros::MacroClick(int tag) {
    if (!c_.Tx.CanStart()) return;
    Expand(Text(tag));
}

void Macros::MacroMouseUp(int tag, ui::MouseButton button) {
    if (button != ui::MouseButton::Right || tag < 1 || tag > kMacroCount || !EditDialog) return;
    ui::Button& b = c_.View.Macro(tag);
    std::string caption = b.Caption(), hint = b.Hint(), text = Text(tag);
    const std::string key = tag <= 12 ? fmt::format("F{}", tag) : std::string();
    if (!EditDialog(caption, key, hint, text)) return;
    b.SetCaption(caption);
    b.SetHint(hint);
    SetText(tag, text);
    SetBold(tag, StartsSending(text));
    c_.View.btnSaveMacros.SetEnabled(true);
}

// ---------------------------------------------------------------------------
// The repeat countdown

void Macros::mr_TimerTimer() {
    if (ExpansionDepth > 0) return;  // a prompt of an expansion is open
    --RepeatSeconds;
    if (RepeatSeconds <= 0) {
        c_.View.mr_Timer.SetEnabled(false);
        if (!RepeatText.empty()) {
            c_.Status.Show("");
            Expand(RepeatText);
        }
        return;
    }
    c_.Status.Show(fmt::format("Repeating macro in {} seconds. Esc to abort.", RepeatSeconds), 5);
}

void Macros::RestartRepeatIfPending() {
    if (RepeatSeconds >= 1 && !RepeatText.empty()) c_.View.mr_Timer.SetEnabled(true);
}

bool Macros::StopRepeat() {
    ui::Timer& timer = c_.View.mr_Timer;
    if (!timer.Enabled() && RepeatSeconds <= 0) return false;
    timer.SetEnabled(false);
    RepeatSeconds = 0;
    RepeatText.clear();
    return true;
}

void Macros::TypeAheadKeyUp(ui::Key& key, ui::ShiftState shift) {
    if (key >= ui::VK_F1 && key <= ui::VK_F12) {
        Expand(Text(static_cast<int>(key - ui::VK_F1) + 1));
        return;
    }
    if ((shift & (ui::ssShift | ui::ssAlt | ui::ssCtrl)) != ui::ssCtrl) return;
    const bool cw = c_.Radio.ModeClass == radio::ModeClass::CW;
    static const struct {
        ui::Key key;
        const char* text;
        bool cwOnly;
    } kShortcuts[] = {{'A', " AR ", true}, {'B', " BT ", true}, {'C', "%c ", false},
                      {'G', "%g ", false}, {'K', " KN ", true}, {'M', "%m ", false},
                      {'N', "%n ", false}, {'R', "%r ", false}, {'S', " SK ", true},
                      {'X', "%s ", false}};
    for (const auto& s : kShortcuts) {
        if (s.key != key) continue;
        if (!s.cwOnly || cw) Expand(s.text);
        return;
    }
}

}  // namespace terminal
