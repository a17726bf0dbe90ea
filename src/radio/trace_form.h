// The communication trace window: the traffic with the radio, a box for raw
// commands, and saving the time-stamped trace.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/controls.h"
#include "ui/form.h"

class Tarvo;

// A received or sent text as the trace shows it: control and non-ASCII bytes spelled out.
std::string TraceEscape(const std::string& bytes);

class TfrmTrace : public ui::Form {
public:
    explicit TfrmTrace(Tarvo& app);

    ui::ListBox lbTrace{*this, "lbTrace"};
    ui::CheckBox cbDisablePolling{*this, "cbDisablePolling", "Disable Polling"};
    ui::Label lbTestCmd{*this, "lbTestCmd", "Test command:"};
    ui::Edit edTestCmd{*this, "edTestCmd"};
    ui::Button cbSave{*this, "cbSave", "Save"};

    // Clears the trace, remembers the start and shows the window.
    void StartTrace();
    // Adds a line while the window is showing.
    void TraceLine(const std::string& text);
    const std::vector<std::string>& TraceLog() const { return log_; }

    void edTestCmdKeyPress(char32_t& ch);
    void cbDisablePollingClick();
    void cbSaveClick();
    void FormClose();

private:
    Tarvo& app_;
    std::vector<std::string> log_;
    std::uint64_t start_tick_ = 0;
};
