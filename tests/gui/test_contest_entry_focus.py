"""Contest mode in a real window: leaving the call field with Tab runs the
worked-before check, and the keyboard focus goes where the check sends it,
not to the field the Tab pointed at. A new station: the received exchange.
A duplicate: the call is cleared and the focus is back in the call field."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pyatspi  # noqa: E402
import tarvo_gui as gui  # noqa: E402

TITLE = "Tarvo - not connected"
CONF = ('<?xml version="1.0" encoding="utf-8"?>\n'
        '<CONFIG><Settings><Contest_mode Value="True"/></Settings></CONFIG>\n')
# Dated after any contest start the program defaults to.
EARLIER = "ZZ9ZZ;DL1ABC;20990101000000;0;;;14070000;0;;CW;599;599;;;;;;;;;;;;;;;\n"


def focused(acc):
    return acc.getState().contains(pyatspi.STATE_FOCUSED)


def leave_call_field(p, call_text):
    """Starts the program, fills frequency, mode and call, and presses Tab in
    the call field. Returns the window and its entry fields."""
    frame = p.wait_frame(TITLE)
    call = gui.field_below(frame, "Call")
    # The entry's frequency field: the nearest text box left of the call (the
    # mode list between them is no text box; the radio display has a "MHz"
    # label of its own).
    cx, cy, _, _ = gui.extents(call)
    row = [t for t in gui.find_all(frame, "text") if abs(gui.extents(t)[1] - cy) <= 3]
    freq = max((t for t in row if gui.extents(t)[0] < cx), key=lambda t: gui.extents(t)[0])
    fields = {"call": call,
              "rsts": gui.field_below(frame, "RST s"),
              "exchr": gui.field_below(frame, "Exch r")}
    combo = gui.find(frame, "combo box")
    menu = combo.getChildAtIndex(0)
    index = next(i for i in range(menu.childCount) if menu.getChildAtIndex(i).name == "CW")
    combo.querySelection().selectChild(index)
    gui.wait_for("the mode", lambda: combo.name == "CW")

    gui.focus_window(TITLE)
    gui.click_at(*gui.centre(freq))
    gui.type_text("14.070")
    gui.click_at(*gui.centre(call))
    gui.type_text(call_text)
    gui.wait_for("the typed call", lambda: gui.text_of(call) == call_text.upper())
    gui.press_key("Tab")
    return frame, fields


def test(program):
    home = tempfile.mkdtemp(prefix="home-", dir=gui.ARTIFACTS)
    os.makedirs(os.path.join(home, "tarvo"))
    with open(os.path.join(home, "tarvo", "tarvo.conf"), "w") as f:
        f.write(CONF)
    with gui.Program(program, home=home) as p:
        _, fields = leave_call_field(p, "dl1abc")
        gui.wait_for("the focus in the received exchange", lambda: focused(fields["exchr"]))
        assert not focused(fields["rsts"])

    with open(os.path.join(home, "tarvo", "tarvo.log"), "w") as f:
        f.write(EARLIER)
    with gui.Program(program, home=home) as p:
        _, fields = leave_call_field(p, "dl1abc")
        gui.click(p.wait_window(("alert",)), "OK")  # "QSO before!"
        gui.wait_for("the cleared call field", lambda: gui.text_of(fields["call"]) == "")
        gui.wait_for("the focus back in the call field", lambda: focused(fields["call"]))
        assert not focused(fields["rsts"])


if __name__ == "__main__":
    sys.exit(gui.main(test))
