"""Enter typed right after the call, faster than the main timer ticks, saves
the contact in a real window; the next call typed at once lands in the
cleared entry, not in the contact just saved."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tarvo_gui as gui  # noqa: E402

TITLE = "Tarvo - not connected"
CONF = ('<?xml version="1.0" encoding="utf-8"?>\n'
        '<CONFIG><Settings><My_Call Value="DL9TST"/></Settings></CONFIG>\n')


def log_lines(home):
    try:
        with open(os.path.join(home, "tarvo", "tarvo.log")) as f:
            return [line for line in f.read().splitlines() if line]
    except FileNotFoundError:
        return []


def test(program):
    home = tempfile.mkdtemp(prefix="home-", dir=gui.ARTIFACTS)
    os.makedirs(os.path.join(home, "tarvo"))
    with open(os.path.join(home, "tarvo", "tarvo.conf"), "w") as f:
        f.write(CONF)
    with gui.Program(program, home=home) as p:
        frame = p.wait_frame(TITLE)
        call = gui.field_below(frame, "Call")
        cx, cy, _, _ = gui.extents(call)
        row = [t for t in gui.find_all(frame, "text") if abs(gui.extents(t)[1] - cy) <= 3]
        freq = max((t for t in row if gui.extents(t)[0] < cx), key=lambda t: gui.extents(t)[0])
        combo = gui.find(frame, "combo box")
        menu = combo.getChildAtIndex(0)
        index = next(i for i in range(menu.childCount) if menu.getChildAtIndex(i).name == "CW")
        combo.querySelection().selectChild(index)
        gui.wait_for("the mode", lambda: combo.name == "CW")

        gui.focus_window(TITLE)
        gui.click_at(*gui.centre(freq))
        gui.type_text("14.070")
        gui.click_at(*gui.centre(gui.find(frame, "push button", "Log start")))
        gui.wait_for("the start time", lambda: gui.text_of(gui.field_below(frame, "Time")) != "")
        gui.click_at(*gui.centre(call))
        # Call, Enter and the next call in one burst, 10 ms a key: well
        # inside one tick of the 500 ms timer that enables Save.
        gui.type_text("g4xyz", delay_ms=10)
        gui.press_key("Return")
        gui.type_text("dl1abc", delay_ms=10)
        gui.wait_for("the saved contact", lambda: len(log_lines(home)) == 1)
        gui.wait_for("the next call in the entry", lambda: gui.text_of(call) == "DL1ABC")
        fields = log_lines(home)[0].split(";")
        assert fields[0] == "DL9TST" and fields[1] == "G4XYZ", fields
        assert len(log_lines(home)) == 1


if __name__ == "__main__":
    sys.exit(gui.main(test))
