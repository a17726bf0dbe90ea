#include "radio/shortcuts.h"
#include "platform/text.h"

#include <fmt/printf.h>

#include "platform/atomic_file.h"
#include "radio/band_control.h"
#include "radio/radio_link.h"
#include "ui/form.h"

namespace radio {

namespace {

const char kFileFilter[] = "Shortcut files (*.shortcuts)|*.shortcuts|All files|*";

struct MenuEntry {
    const char* name;
    const char* caption;
};
const MenuEntry kMenu[] = {
    {"mnuAddShortcut", "Add Shortcut"},
    {"mnuInsertShortcut", "Insert Shortcut"},
    {"mnuEditShortcut", "Edit Shortcut"},
    {"mnuDeleteShortcut", "Delete Shortcut"},
    {"mnuShortcutsSep1", "-"},
    {"mnuExecuteShortcut", "Execute Shortcut"},
    {"mnuShortcutsSep2", "-"},
    {"mnuLoadShortcuts", "Load shortcuts"},
    {"mnuImportShortcuts", "Import shortcuts"},
    {"mnuExportShortcuts", "Export shortcuts"},
};

}  // namespace

ShortcutParts SplitShortcut(const std::string& line) {
    ShortcutParts p;
    const size_t bar = line.find('|');
    if (bar == std::string::npos) {
        p.Name = line;
        return p;
    }
    p.Name = line.substr(0, bar);
    p.Command = line.substr(bar + 1);
    p.HasCommand = true;
    return p;
}

std::vector<std::string> ShortcutFileLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::string ShortcutFileText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

void BuildShortcutsMenu(ui::PopupMenu& menu, std::function<void(const std::string&)> onChoose) {
    for (const MenuEntry& e : kMenu) {
        ui::MenuItem& item = menu.Add(e.name, e.caption);
        if (!item.IsSeparator()) {
            const std::string name = e.name;
            item.OnClick = [onChoose, name] { onChoose(name); };
        }
    }
}

// ---------------------------------------------------------------------------

void ShortcutList::FillListBox() {
    ui::ListBox& lb = view_.lbShortcuts;
    std::vector<std::string> names;
    names.reserve(lines_.size());
    for (const std::string& l : lines_) names.push_back(SplitShortcut(l).Name);
    lb.SetItems(std::move(names));
}

bool ShortcutList::LoadShortcuts(const std::string& fileName) {
    std::string text;
    const bool read = platform::FileExists(fileName) && platform::ReadFile(fileName, text);
    if (read) lines_ = ShortcutFileLines(text);
    FillListBox();
    view_.lbShortcuts.SetEnabled(true);
    return read;
}

void ShortcutList::ClearShortcuts() {
    lines_.clear();
    view_.lbShortcuts.ClearItems();
}

bool ShortcutList::Save() {
    const platform::WriteResult r =
        platform::WriteFileAtomically(file_name_, ShortcutFileText(lines_));
    if (!r.ok) ui_.ErrorBox(r.error);
    return r.ok;
}

void ShortcutList::ExecuteShortcut() {
    const int i = view_.lbShortcuts.ItemIndex();
    if (!link_.Connected || i < 0 || i >= static_cast<int>(lines_.size())) return;
    const ShortcutParts p = SplitShortcut(lines_[static_cast<size_t>(i)]);
    if (p.HasCommand) radio_link_.SendCommand(p.Command);
}

void ShortcutList::AddShortcut(bool insert) {
    auto& f = view_;
    ui::ListBox& lb = f.lbShortcuts;
    const int s = lb.ItemIndex();
    std::string name, command;
    if (link_.Connected) {
        name = platform::Trim(fmt::sprintf("%s (%5.3f MHz)", f.edCall.Text(),
                                           static_cast<double>(radio_.FrequencyKHz / 1000)),
                              platform::Blank::SpaceOrTab);
        command = fmt::sprintf("FA%s;MD%d;", radio_.FrequencyText, radio_.RadioMode);
    }
    if (!EditDialog || !EditDialog(name, command)) return;
    name = platform::Trim(name, platform::Blank::SpaceOrTab);
    command = platform::Trim(command, platform::Blank::SpaceOrTab);
    if (name.empty()) return;
    const std::string line = name + "|" + command;
    if (insert && !lines_.empty() && s >= 0 && s < static_cast<int>(lines_.size())) {
        lb.InsertItem(s, name);
        lines_.insert(lines_.begin() + s, line);
        lb.SetItemIndex(s);
    } else {
        lb.AddItem(name);
        lines_.push_back(line);
        // An insert without a selection appends, and shows what it appended.
        lb.SetItemIndex(insert && s < 0 ? lb.Count() - 1 : s + 1);
    }
    Save();
}

void ShortcutList::EditShortcut() {
    ui::ListBox& lb = view_.lbShortcuts;
    const int i = lb.ItemIndex();
    if (i < 0 || i >= static_cast<int>(lines_.size())) return;
    std::string& line = lines_[static_cast<size_t>(i)];
    const ShortcutParts p = SplitShortcut(line);
    std::string name = p.HasCommand ? p.Name : line;
    std::string command = p.HasCommand ? p.Command : line;
    if (!EditDialog || !EditDialog(name, command)) return;
    name = platform::Trim(name, platform::Blank::SpaceOrTab);
    command = platform::Trim(command, platform::Blank::SpaceOrTab);
    if (name.empty()) return;
    lb.SetItem(i, name);
    line = command.empty() ? name : name + "|" + command;
    Save();
}

void ShortcutList::DeleteShortcut() {
    ui::ListBox& lb = view_.lbShortcuts;
    const int i = lb.ItemIndex();
    if (i < 0 || i >= static_cast<int>(lines_.size())) return;
    lb.DeleteItem(i);
    lines_.erase(lines_.begin() + i);
    Save();
}

void ShortcutList::LoadShortcutsFromFile() {
    ui::FileDialog dlg;
    dlg.Title = "Load shortcuts from file";
    dlg.InitialDir =
        data_folder_.empty() ? data_folder_ : data_folder_.substr(0, data_folder_.size() - 1);
    dlg.Filter = kFileFilter;
    if (!ui_.OpenDialog(dlg)) return;
    // The loaded set becomes the program's set.
    if (LoadShortcuts(dlg.FileName) && !lines_.empty()) Save();
}

void ShortcutList::ImportShortcuts() {
    ui::FileDialog dlg;
    dlg.Title = "Import shortcuts from file";
    dlg.Filter = kFileFilter;
    if (!ui_.OpenDialog(dlg)) return;
    std::string text;
    if (!platform::FileExists(dlg.FileName) || !platform::ReadFile(dlg.FileName, text)) return;
    ui::ListBox& lb = view_.lbShortcuts;
    for (std::string& l : ShortcutFileLines(text)) {
        lb.AddItem(SplitShortcut(l).Name);
        lines_.push_back(std::move(l));
    }
    Save();
}

void ShortcutList::ExportShortcuts() {
    if (lines_.empty()) return;
    std::vector<std::string> chosen;
    const int i = view_.lbShortcuts.ItemIndex();
    if (i >= 0 && i < static_cast<int>(lines_.size()))
        chosen.push_back(lines_[static_cast<size_t>(i)]);
    if (chosen.empty()) return;
    ui::FileDialog dlg;
    dlg.Title = "Export selected shortcuts to";
    dlg.DefaultExt = ".shortcuts";
    dlg.Filter = kFileFilter;
    if (!ui_.SaveDialog(dlg)) return;
    const platform::WriteResult r =
        platform::WriteFileAtomically(dlg.FileName, ShortcutFileText(chosen));
    if (!r.ok) ui_.ErrorBox(r.error);
}

void ShortcutList::MenuClick(const std::string& itemName) {
    if (itemName == "mnuAddShortcut") AddShortcut(false);
    else if (itemName == "mnuInsertShortcut") AddShortcut(true);
    else if (itemName == "mnuEditShortcut") EditShortcut();
    else if (itemName == "mnuDeleteShortcut") DeleteShortcut();
    else if (itemName == "mnuExecuteShortcut") ExecuteShortcut();
    else if (itemName == "mnuLoadShortcuts") LoadShortcutsFromFile();
    else if (itemName == "mnuImportShortcuts") ImportShortcuts();
    else if (itemName == "mnuExportShortcuts") ExportShortcuts();
}

void ShortcutList::lbShortcutsKeyDown(ui::Key& key, ui::ShiftState shift) {
    if ((shift & ui::ssShift) == 0 || (key != ui::VK_UP && key != ui::VK_DOWN)) return;
    ui::ListBox& lb = view_.lbShortcuts;
    const int i = lb.ItemIndex();
    const int last = static_cast<int>(lines_.size()) - 1;
    if (i < 0 || i > last) return;
    // The key is left to the list box, whose own arrow action then moves the
    // selection onto the moved item.
    if (key == ui::VK_UP) {
        if (i == 0) {
            ui_.Beep();
            return;
        }
        std::swap(lines_[static_cast<size_t>(i)], lines_[static_cast<size_t>(i - 1)]);
        lb.Exchange(i, i - 1);
        lb.SetItemIndex(i);
    } else {
        if (i == last) {
            ui_.Beep();
            return;
        }
        std::swap(lines_[static_cast<size_t>(i)], lines_[static_cast<size_t>(i + 1)]);
        lb.Exchange(i, i + 1);
        lb.SetItemIndex(i + 1 == last ? last : i);
    }
    Save();
}

void ShortcutList::lbShortcutsMouseUp(ui::MouseButton button, int x, int y) {
    if (button != ui::MouseButton::Middle) return;
    auto& f = view_;
    ScreenPoint(f.lbShortcuts, x, y);
    f.ShortcutsPopupMenu.Popup(x, y);
}

void ShortcutList::ShortcutsPopupMenuPopup() {
    auto& f = view_;
    const bool selected = f.lbShortcuts.ItemIndex() >= 0;
    for (const char* name : {"mnuEditShortcut", "mnuDeleteShortcut"})
        if (ui::MenuItem* item = f.ShortcutsPopupMenu.Find(name)) item->Enabled = selected;
}

}  // namespace radio
