// The macro set: sixteen buttons with their captions, hints and texts, the
// macro set files, the choice of a set for CW and data modes, the editor, and
// the countdown that repeats a macro.
#pragma once

#include <array>
#include <string>

#include <functional>
#include <optional>
#include <vector>

#include "config/config_store.h"
#include "config/settings.h"
#include "entry/contact_entry.h"
#include "radio/modem.h"
#include "radio/radio_state.h"
#include "terminal/terminal_state.h"
#include "terminal/terminal_view.h"
#include "ui/application.h"
#include "ui/status_line.h"
#include "ui/types.h"

namespace terminal {

inline constexpr int kMacroCount = 16;

// One macro as its file keeps it; the text's line breaks are CR LF.
struct MacroEntry {
    std::string Caption, Hint, Text;
    bool operator==(const MacroEntry&) const = default;
};
using MacroEntries = std::array<MacroEntry, kMacroCount>;

// Reads a macro set file. A file that is missing, empty, not XML or without
// some entries gives empty fields for what it lacks.
MacroEntries ReadMacroFile(const std::string& file);
// Writes a macro set file through a temporary file renamed over the old one,
// keeping whatever else an existing readable file holds. Empty on success,
// else what failed.
std::string WriteMacroFile(const std::string& file, const MacroEntries& entries);

// Whether a macro text starts sending ("^t" in either case), shown in bold.
bool StartsSending(const std::string& text);

class Transmitter;

// What the macro set and its expansion work with. The folders are the data
// folder and the shipped files' folder (each with its "/"); customFontName is
// empty while the window keeps its own font (then no caption turns bold).
struct MacroContext {
    ui::Application& UI;
    config::ConfigStore& Config;
    config::Settings& Settings;
    const radio::RadioState& Radio;
    TerminalState& Terminal;
    ui::StatusLine& Status;
    Transmitter& Tx;
    logbook::ContactEntry& Entry;
    TerminalView View;
    const std::string& DataFolder;
    const std::string& ShippedFiles;  // where the files shipped with the program are
    const std::string& CustomFontName;
};

class Macros {
public:
    explicit Macros(MacroContext context);

    // The macro editor (caption, key name, hint, text); false when cancelled.
    std::function<bool(std::string& caption, const std::string& key, std::string& hint,
                       std::string& text)>
        EditDialog;
    // A choice of two or more answers for "%?question|a|b?"; the answer chosen.
    std::function<std::string(const std::string& prompt, const std::vector<std::string>& choices)>
        Choose;
    // The version of another modem program in use for "%s"; unset or empty: none.
    std::function<std::optional<std::string>()> ExternalModemVersion;

    // Expands a macro text (UTF-8) and queues the result (see macro_expand.h).
    void Expand(const std::string& text);

    // The texts, 1 to 16 (empty outside).
    const std::string& Text(int n) const;
    void SetText(int n, const std::string& text);

    std::string CurrentMacroFile;
    // File names the open and save dialogs suggest.
    std::string OpenFileName, SaveFileName;

    // Loads a set; it becomes the set of the mode class given (the current
    // one unless a mode change is under way).
    void LoadMacroSet(const std::string& file,
                      std::optional<radio::ModeClass> modeClass = std::nullopt);
    // False (with a message shown) when the file could not be written.
    bool SaveMacroSet(const std::string& file);
    // At start: the set named by Default_Macros, when it exists.
    void LoadDefaultMacros();
    void SelectMacroSetForMode(radio::ModeClass modeClass, const std::string& wanted);
    // Answer to the mode-class event: the set remembered for CW or data.
    void ModeClassChanged(radio::ModeClass to);
    // Function keys and Ctrl shortcuts of the typing box.
    void TypeAheadKeyUp(ui::Key& key, ui::ShiftState shift);

    void btnOpenMacrosClick();
    void btnSaveMacrosClick();
    void MacroClick(int tag);
    void MacroMouseUp(int tag, ui::MouseButton button);

    // The repeat countdown.
    int RepeatSeconds = 0;
    std::string RepeatText;
    void mr_TimerTimer();
    // Starts the countdown when a repeat is armed (the radio is back in receive).
    void RestartRepeatIfPending();
    // Ends an armed or running countdown and drops its text; true when there
    // was one (the caller tells the operator).
    bool StopRepeat();
    // Set while an expansion runs, so that a countdown falling due while one of
    // its prompts is open waits for it instead of expanding inside it.
    int ExpansionDepth = 0;

private:
    friend class Expansion;
    void RememberForMode(const std::string& file, std::optional<radio::ModeClass> modeClass);
    void SetBold(int n, bool bold);
    MacroContext c_;
    std::array<std::string, kMacroCount> texts_;
};

}  // namespace terminal
