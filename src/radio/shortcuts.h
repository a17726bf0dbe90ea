// Shortcuts: named command strings in the main window's list, kept in the
// shortcut file, loaded when the radio connects and emptied at disconnect.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "radio/radio_state.h"
#include "ui/application.h"
#include "ui/controls.h"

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

class RadioLink;

// The main window's controls of the shortcut list.
struct ShortcutView {
    ui::ListBox& lbShortcuts;
    ui::PopupMenu& ShortcutsPopupMenu;
    const ui::Edit& edCall;  // names a new shortcut
};

class ShortcutList {
public:
    // fileName: the shortcut file of this configuration; dataFolder (with its
    // "/") is where the import and load dialogs start. Both are decided at
    // start, after the list is made.
    ShortcutList(ui::Application& ui, const LinkState& link, const RadioState& radio,
                 RadioLink& radioLink, ShortcutView view, const std::string& fileName,
                 const std::string& dataFolder)
        : ui_(ui), link_(link), radio_(radio), radio_link_(radioLink), view_(view),
          file_name_(fileName), data_folder_(dataFolder) {}

    // The dialog that edits a shortcut's name and commands; false when cancelled.
    std::function<bool(std::string& name, std::string& command)> EditDialog;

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
    ui::Application& ui_;
    const LinkState& link_;
    const RadioState& radio_;
    RadioLink& radio_link_;
    ShortcutView view_;
    const std::string& file_name_;
    const std::string& data_folder_;
    std::vector<std::string> lines_;
};

}  // namespace radio
