"""Closing the main window with a contact under way: the program asks, a
refusal keeps the window, a yes ends the program. The call is typed on the
keyboard, so the key handlers' upper-casing must reach the field."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tarvo_gui as gui  # noqa: E402

TITLE = "Tarvo - not connected"


def test(program):
    with gui.Program(program) as p:
        frame = p.wait_frame(TITLE)
        gui.click(frame, "Log start")

        call = gui.field_below(frame, "Call")
        gui.focus_window(TITLE)
        gui.click_at(*gui.centre(call))
        gui.type_text("dl1abc")
        gui.wait_for("the typed call", lambda: gui.text_of(call) == "DL1ABC")

        gui.close_window(TITLE)
        question = p.wait_window(("alert",))
        assert "Abandon contact with DL1ABC?" in gui.labels(question), gui.labels(question)
        assert gui.window_ids("^Tarvo$"), "the question is not captioned with the program's title"
        gui.click(question, "No")
        gui.wait_for("the question to close", lambda: not gui.window_ids("^Tarvo$"))
        assert p.running(), "the program ended although the close was refused"
        p.wait_frame(TITLE, 5)

        gui.close_window(TITLE)
        gui.click(p.wait_window(("alert",)), "Yes")
        status = p.wait_exit(30)
        assert status == 0, f"exit status {status}\n{p.log()}"


if __name__ == "__main__":
    sys.exit(gui.main(test))
