"""The "Log" window in a real window: Ctrl+L in the call box opens it with
every record, a click on the "Call" header sorts the rows by call without
touching the file, and typing into the call filter narrows them."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tarvo_gui as gui  # noqa: E402

TITLE = "Tarvo - not connected"
LINES = ["ZZ9ZZ;W1AW;20120101100000;0;;;14070000;0;;CW;599;579;;;;;;;;;;;;;;;",
         "ZZ9ZZ;DL1ABC;201201021015;0;;;7030000;0;;SSB;59;57;;;Fritz;;;;;;;;;;;;",
         "ZZ9ZZ;G4XYZ;20120103100000;0;;;21070000;0;;CW;599;599;;;;Leeds;;;;;;;;;;;"]


def test(program):
    home = tempfile.mkdtemp(prefix="home-", dir=gui.ARTIFACTS)
    os.makedirs(os.path.join(home, "tarvo"))
    log_path = os.path.join(home, "tarvo", "tarvo.log")
    text = "".join(line + "\n" for line in LINES)
    with open(log_path, "w") as f:
        f.write(text)
    with gui.Program(program, home=home) as p:
        frame = p.wait_frame(TITLE)
        main_table = gui.find(frame, "table")
        gui.wait_for("the log in the grid", lambda: gui.cell(main_table, 2, 4) == "G4XYZ")
        gui.focus_window(TITLE)
        call = gui.field_below(frame, "Call")
        gui.click_at(*gui.centre(call))
        gui.press_key("ctrl+l")

        win = p.wait_frame("Log")
        table = gui.find(win, "table")
        gui.wait_for("three rows", lambda: table.queryTable().nRows == 3)
        assert [gui.cell(table, r, 4) for r in range(3)] == ["W1AW", "DL1ABC", "G4XYZ"]
        assert gui.cell(table, 1, 10) == "40m"

        header = table.queryTable().getColumnHeader(4)
        gui.click_at(*gui.centre(header))
        gui.wait_for("the rows by call",
                     lambda: [gui.cell(table, r, 4) for r in range(3)] == ["DL1ABC", "G4XYZ", "W1AW"])
        with open(log_path) as f:
            assert f.read() == text

        # The call box is the leftmost edit of the filter row.
        box = min(gui.find_all(win, "text"), key=lambda acc: gui.extents(acc)[0])
        gui.focus_window("Log")
        gui.click_at(*gui.centre(box))
        gui.type_text("g4")
        gui.wait_for("the filtered row", lambda: table.queryTable().nRows == 1
                     and gui.cell(table, 0, 4) == "G4XYZ")
        assert any("1 of 3 contacts" in t for t in gui.labels(win)), gui.labels(win)


if __name__ == "__main__":
    sys.exit(gui.main(test))
