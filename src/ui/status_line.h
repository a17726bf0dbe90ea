// The status line of the main window, as a service: a message may be held
// for a number of poll ticks before the radio's own status (the front panel
// text) may replace it.
#pragma once

#include <climits>
#include <string>

#include "ui/controls.h"

namespace ui {

class StatusLine {
public:
    // Held until something else is shown with a hold of its own.
    static constexpr int kHoldForever = INT_MAX;

    explicit StatusLine(Label& label) : label_(label) {}

    // Shows text and holds it for hold ticks.
    void Show(const std::string& text, int hold) {
        label_.SetCaption(text);
        hold_ = hold;
    }
    // Shows text; the hold running stays as it is.
    void Show(const std::string& text) { label_.SetCaption(text); }
    const std::string& Text() const { return label_.Caption(); }

    int Hold() const { return hold_; }
    void SetHold(int ticks) { hold_ = ticks; }
    // One poll tick passes; true when no message holds the line any more.
    bool CountDown() { return --hold_ <= 0; }

private:
    Label& label_;
    int hold_ = 0;
};

}  // namespace ui
