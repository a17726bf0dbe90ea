// The program with its receive pane at hand: received bytes go through the
// pending text and the main tick, as they do from the radio.
#pragma once

#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "terminal/receive_text.h"
#include "entry/received_words.h"

namespace receive_test {

class ReceivePane : public test_support::AppFixture {
protected:
    void StartWith(const std::string& settings = {}) {
        Start(Conf(settings));
        ASSERT_TRUE(created);
    }
    ui::Memo& pane() { return main().RxPanel; }
    terminal::Receiver& rx() { return *app->Receiver; }
    terminal::TerminalState& term() { return app->Terminal; }
    // Bytes as the radio's reply parser hands them over, then one tick.
    void Receive(const std::string& bytes) {
        term().RxPending += bytes;
        Tick();
    }
    void ShowText(const std::vector<std::string>& lines) {
        pane().SetLines(lines);
        term().LastWasLineBreak = false;
    }
    // A person's double click with the caret left at `caret`.
    void DoubleClickAt(int caret) {
        pane().PeerSetSelection(caret, 0);
        pane().OnMouseDown(ui::MouseButton::Left, ui::ssLeft, 10, 10);
        pane().DblClick();
        pane().OnMouseUp(ui::MouseButton::Left, 0, 10, 10);
    }
    void Release(ui::MouseButton b) { pane().OnMouseUp(b, 0, 30, 12); }
};

}  // namespace receive_test
