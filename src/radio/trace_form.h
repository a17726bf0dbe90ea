// The communication trace window: the traffic with the radio, a box for raw
// commands, and saving the time-stamped trace.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "radio/radio_state.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace radio {
class RadioLink;
}

// A received or sent text as the trace shows it: control and non-ASCII bytes spelled out.
std::string TraceEscape(const std::string& bytes);

class TfrmTrace : public ui::Form {
public:
    TfrmTrace(ui::Application& ui, radio::RadioLink& link, radio::LinkState& linkState);

    ui::ListBox lbTrace{*this, "lbTrace"};
    ui::CheckBox cbDisablePolling{*this, "cbDisablePolling", "Disable Polling"};
    ui::Label lbTestCmd{*this, "lbTestCmd", "Test command:"};
    ui::Edit edTestCmd{*this, "edTestCmd"};
    ui::Button cbSave{*this, "cbSave", "Save"};

    // The trace keeps this many of the newest lines; once older ones are
    // dropped, the window's first line says so.
    static constexpr int kTraceLines = 20000;

    // Clears the trace, remembers the start and shows the window.
    void StartTrace();
    // Adds a line while the window is showing.
    void TraceLine(const std::string& text);
    // The kept lines with their times, as saving writes them.
    const std::deque<std::string>& TraceLog() const { return log_; }

    void edTestCmdKeyPress(char32_t& ch);
    void cbDisablePollingClick();
    void cbSaveClick();
    void FormClose();

private:
    ui::Application& ui_;
    radio::RadioLink& link_;
    radio::LinkState& link_state_;
    std::deque<std::string> log_;
    bool dropped_ = false;  // the list's first line is the notice
    std::uint64_t start_tick_ = 0;
};
