"""The keyboard in a real window. Connected, Tab goes from the radio buttons straight
into the log entry in reading order, passing blank buttons by. Keys typed
while the worked-before check runs and its "QSO before!" box is up reach no
field; once the box is closed the typing goes on in the call field."""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pyatspi  # noqa: E402
import tarvo_gui as gui  # noqa: E402
import test_contest_entry_focus as contest  # noqa: E402


def focused_control(frame):
    """The accessible that has the keyboard focus in the window, or None."""
    def walk(acc):
        for i in range(acc.childCount):
            c = acc.getChildAtIndex(i)
            if c is None:
                continue
            if c.getState().contains(pyatspi.STATE_FOCUSED):
                return c
            if c.getRoleName() not in ("table", "tree table") and (found := walk(c)):
                return found
        return None
    return walk(frame)


def tab_to_call(frame):
    """Tabs from Disconnect until the call field has the focus; the stops on the way."""
    call = gui.field_below(frame, "Call")
    connect = gui.find(frame, "push button", "Disconnect")
    connect.queryComponent().grabFocus()
    gui.wait_for("the focus on Disconnect", lambda: connect.getState().contains(pyatspi.STATE_FOCUSED))
    stops = []
    for _ in range(30):
        gui.press_key("Tab")
        time.sleep(0.1)
        now = gui.wait_for("a focused control", lambda: focused_control(frame), 3)
        stops.append((now.getRoleName(), now.name))
        if now.getState().contains(pyatspi.STATE_FOCUSED) and gui.extents(now) == gui.extents(call):
            return stops
    return stops + [("...", "never reached the call field")]


def test(program):
    home = tempfile.mkdtemp(prefix="home-", dir=gui.ARTIFACTS)
    os.makedirs(os.path.join(home, "tarvo"))
    with open(os.path.join(home, "tarvo", "tarvo.conf"), "w") as f:
        f.write(contest.CONF)
    with open(os.path.join(home, "tarvo", "tarvo.log"), "w") as f:
        f.write(contest.EARLIER)
    with gui.Program(program, args=("--simulate",), home=home) as p:
        frame = p.wait_frame(contest.TITLE)
        # Connected, the band buttons can be pressed and the blank ones show.
        gui.click(frame, "Connect")
        frame = p.wait_frame(gui.re.compile(r"Tarvo - connected to .*"), timeout=20)
        gui.focus_window(frame.name)
        stops = tab_to_call(frame)
        blank = [s for s in stops if s[0] == "push button" and not s[1]]
        assert not blank, f"Tab stopped at blank buttons on the way: {stops}"
        # Settings, date, time, frequency, mode, call.
        assert len(stops) <= 6, f"{len(stops)} Tabs from Connect to the call field: {stops}"

        gui.click(frame, "Disconnect")

        # A duplicate: typing goes on right after Tab and while the box is up.
        frame, fields = contest.leave_call_field(p, "dl1abc")
        gui.type_text("qrp", 5)
        box = p.wait_window(("alert",))
        assert "QSO before!" in gui.labels(box), gui.labels(box)
        gui.type_text("xyz")
        time.sleep(0.3)
        gui.press_key("Return")
        gui.wait_for("the focus back in the call field",
                     lambda: fields["call"].getState().contains(pyatspi.STATE_FOCUSED))
        gui.type_text("k3lr")
        gui.wait_for("the next call typed", lambda: gui.text_of(fields["call"]) == "K3LR")
        strays = [gui.text_of(t) for t in gui.find_all(frame, "text")
                  if any(k in gui.text_of(t).lower() for k in ("q", "r", "p", "x", "y", "z"))
                  and t is not fields["call"] and gui.extents(t) != gui.extents(fields["call"])]
        assert not strays, f"keys typed during the check or its box reached other fields: {strays}"

if __name__ == "__main__":
    sys.exit(gui.main(test))
