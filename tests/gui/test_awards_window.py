"""The awards window in a real window: "Awards" in the log menu (middle
button on the log grid) opens it with the counts at the top and a row for
each country worked."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tarvo_gui as gui  # noqa: E402

TITLE = "Tarvo - not connected"
LINES = ["ZZ9ZZ;W1AW;20120101100000;0;;Y;14070000;0;;CW;599;579;;;;;;;;;;;;;;;",
         "ZZ9ZZ;DL1ABC;20120102101500;0;;;7030000;0;;SSB;59;57;;;Fritz;;;;;;;;;;;;",
         "ZZ9ZZ;DL2XYZ;20120103100000;0;;;21070000;0;;CW;599;599;;;;;;;;;;;;;;;"]


def test(program):
    home = tempfile.mkdtemp(prefix="home-", dir=gui.ARTIFACTS)
    os.makedirs(os.path.join(home, "tarvo"))
    with open(os.path.join(home, "tarvo", "tarvo.log"), "w") as f:
        f.write("".join(line + "\n" for line in LINES))
    with gui.Program(program, home=home) as p:
        frame = p.wait_frame(TITLE)
        table = gui.find(frame, "table")
        gui.wait_for("the log in the grid", lambda: table.queryTable().nRows >= 3)
        gui.focus_window(TITLE)
        shown = gui.centre(table.queryTable().getAccessibleAt(table.queryTable().nRows - 1, 4))
        gui.click_at(*shown)
        gui.click_at(*shown, button=2)
        menu = p.wait_window(("window",))
        gui.do_action(gui.find(menu, "menu item", "Awards"))

        win = p.wait_frame("Awards")
        gui.wait_for("the counts", lambda: any(
            "DXCC: 2 worked, 1 confirmed" in t for t in gui.labels(win)), timeout=10)
        grid = gui.find(win, "table")
        gui.wait_for("a row per country", lambda: grid.queryTable().nRows == 2)
        countries = sorted(gui.cell(grid, r, 0) for r in range(2))
        assert countries[0].startswith("Fed. Rep. of Germany"), countries
        assert countries[1].startswith("United States"), countries


if __name__ == "__main__":
    sys.exit(gui.main(test))
