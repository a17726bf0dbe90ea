// The main window's own behaviour: panel arrangements and the roll-up button,
// the status-bar buttons, the rotary-knob keys, the clock, and starting
// programs and web pages.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "radio/radio_model.h"
#include "ui/types.h"

class Tarvo;

class MainShell {
public:
    explicit MainShell(Tarvo& app) : app_(app) {}

    // Lays out the groups for a panel state (0, 1, 2; others as 2) and stores it.
    void ArrangePanels(int state);
    void btnRollUpClick();
    void LayoutStatusButtons();
    void FormKeyDown(ui::Key& key, ui::ShiftState shift);
    // The clock step of the main tick.
    void ShowUtcTime();
    // The receive group's controls for a mode class (the CW case boxes, the
    // spot button, the waterfall panel); raised before the radio state holds
    // the new class.
    void ModeClassChanged(radio::ModeClass from, radio::ModeClass to);

    // Starts the program at path with the parameter text split into words;
    // never through a shell. False when the file is missing or it did not start.
    bool RunProgram(const std::string& path, const std::string& params);
    void OpenUrl(const std::string& url);

private:
    bool Spawn(const std::string& path, const std::vector<std::string>& args);
    // Programs we started are reaped as they end, so none stays a zombie.
    void ReapChildren();
    Tarvo& app_;
    std::vector<pid_t> children_;
};

// Splits a parameter text into words the way a shell splits plain words
// (blanks separate), with no quoting, globbing or expansion of any kind.
std::vector<std::string> SplitPlainWords(const std::string& text);

// Starts a program with an argument vector in a session of its own; its pid, or -1.
pid_t SpawnDetached(const std::string& path, const std::vector<std::string>& args);
