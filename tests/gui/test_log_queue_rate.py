"""Contacts handed to the log-entry queue faster than the program saves them
(a logger catching up after a pause): the real program saves them at the pace
of its main timer, one per half second while each takes less than that, not
one per half second plus however long the last one took. At one contact a
second the queue never fills."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tarvo_gui as gui  # noqa: E402

CONTACTS = 30


def logged(home):
    path = os.path.join(home, "tarvo", "tarvo.log")
    if not os.path.exists(path):
        return 0
    with open(path, encoding="latin-1") as f:
        return sum(1 for line in f if line.strip())


def test(program):
    with gui.Program(program) as p:
        p.wait_frame("Tarvo - not connected")
        gui.wait_for("the log-entry queue", p.queue_open, timeout=10)
        for n in range(CONTACTS):
            text = "".join(f + "\x01" for f in (
                "CALL:RT%dXY" % n, "MHZ:14.0%02d" % n, "MODE:CW", "TX:599", "RX:579"))
            assert p.queue_send(text), f"queue send {n} failed"
        start = time.monotonic()
        gui.wait_for(f"{CONTACTS} contacts in the log", lambda: logged(p.home) == CONTACTS,
                     timeout=CONTACTS * 2, interval=0.2)
        per_contact = (time.monotonic() - start) / CONTACTS
        # Each contact waits 400 ms inside its save; the timer's pace is what is checked.
        assert per_contact < 0.8, f"{per_contact:.2f} s per contact"


if __name__ == "__main__":
    sys.exit(gui.main(test))
