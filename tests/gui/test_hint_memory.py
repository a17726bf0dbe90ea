"""A screen reader asking for a button's tool tip over and over, as it does
whenever the pointer or the focus passes: the program's memory stays where it
was. (The accessibility layer of the toolkit hands out the tool tip as a copy
it never frees unless the program gives the widget a description of its own.)"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tarvo_gui as gui  # noqa: E402

QUERIES = 20000


def rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def ask(button, times):
    for _ in range(times):
        # The client library keeps what it was told: every question goes to the program.
        button.clearCache()
        assert button.description == "Open DX Cluster window", button.description


def test(program):
    with gui.Program(program) as p:
        main = p.wait_frame("Tarvo - not connected")
        button = gui.wait_for("the cluster button", lambda: next(
            (b for b in gui.find_all(main, "push button")
             if b.description == "Open DX Cluster window"), None))
        ask(button, 2000)
        # The first ticks store the window's position and write the
        # configuration once: let that settle before measuring.
        time.sleep(1.5)
        ask(button, 200)
        before = rss_kb(p.pid)
        ask(button, QUERIES)
        grown = rss_kb(p.pid) - before
        # A copy per question would be at least 32 bytes each: 625 KB.
        assert grown < 200, f"{QUERIES} questions for a tool tip took {grown} KB"


if __name__ == "__main__":
    sys.exit(gui.main(test))
