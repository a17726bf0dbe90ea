// Shortcuts: named command strings in the main window's list, kept in the
// shortcut file, loaded when the radio connects and emptied at disconnect.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/types.h"

class Tarvo;
namespace ui { class PopupMenu; }

namespace radio {

// A shortcut line: the name before the first "|", the commands after it.
struct ShortcutParts {
    std::string Name;
    std::string Command;
    bool HasCommand = false;  // the line holds a "|"
};
ShortcutParts SplitShortcut(const std::string& line);

// The lines of a shortcut file: "\n", "\r\n" and "\r" end a line; a line end
// at the very end adds no empty line.
std::vector<std::string> ShortcutFileLines(const std::string& text);
// The file text: every line followed by "\n".
std::string ShortcutFileText(const std::vector<std::string>& lines);

// Builds the shortcut list's menu; choosing an item calls onChoose with its name.
void BuildShortcutsMenu(ui::PopupMenu& menu, std::function<void(const std::string&)> onChoose);

class ShortcutList {
public:
    explicit ShortcutList(Tarvo& app) : app_(app) {}

    // The lines, parallel to the items of the list box.
    const std::vector<std::string>& Lines() const { return lines_; }

    // Replaces the lines with the file's when it exists, then refills and
    // enables the list box. True when the file was read.
    bool LoadShortcuts(const std::string& fileName);
    void ClearShortcuts();

    // The menu's actions.
    void ExecuteShortcut();
    void AddShortcut(bool insert);
    void EditShortcut();
    void DeleteShortcut();
    void LoadShortcutsFromFile();
    void ImportShortcuts();
    void ExportShortcuts();
    // Runs the menu item of that name.
    void MenuClick(const std::string& itemName);

    // Handlers of the list box and its menu.
    void lbShortcutsDblClick() { ExecuteShortcut(); }
    void lbShortcutsKeyDown(ui::Key& key, ui::ShiftState shift);
    void lbShortcutsMouseUp(ui::MouseButton button, int x, int y);
    void ShortcutsPopupMenuPopup();

    // Writes the lines to the shortcut file; a failure is shown.
    bool Save();

private:
    void FillListBox();
    Tarvo& app_;
    std::vector<std::string> lines_;
};

}  // namespace radio
