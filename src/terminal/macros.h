// The macro set: sixteen buttons with their captions, hints and texts, the
// macro set files, the choice of a set for CW and data modes, the editor, and
// the countdown that repeats a macro.
#pragma once

#include <array>
#include <string>

#include "ui/types.h"

class Tarvo;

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

class Macros {
public:
    explicit Macros(Tarvo& app);

    // The texts, 1 to 16 (empty outside).
    const std::string& Text(int n) const;
    void SetText(int n, const std::string& text);

    std::string CurrentMacroFile;
    // File names the open and save dialogs suggest.
    std::string OpenFileName, SaveFileName;

    // Loads a set; it becomes the set of the mode class given (the current
    // one unless a mode change is under way).
    void LoadMacroSet(const std::string& file, int modeClass = -1);
    // False (with a message shown) when the file could not be written.
    bool SaveMacroSet(const std::string& file);
    // At start: the set named by Default_Macros, when it exists.
    void LoadDefaultMacros();
    void SelectMacroSetForMode(int modeClass, const std::string& wanted);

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
    void RememberForMode(const std::string& file, int modeClass);
    void SetBold(int n, bool bold);
    Tarvo& app_;
    std::array<std::string, kMacroCount> texts_;
};

}  // namespace terminal
