"""The record editor in a real window: a double click on a row of the log
grid opens "Edit Log Record" with that record, and OK after a change
rewrites that line of the log file and leaves the other lines alone. The
middle button opens the log menu on a block of selected rows, and its
search selects the found row."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tarvo_gui as gui  # noqa: E402

TITLE = "Tarvo - not connected"
LINES = ["ZZ9ZZ;DL1ABC;20120101100000;0;;;14070000;0;;CW;599;579;;;Fritz;;;;;;;;;;;;",
         "ZZ9ZZ;G4XYZ;201201021015;60;;;7030000;0;;SSB;59;57;;;;Leeds;;;;;;;;;;;"]


def test(program):
    home = tempfile.mkdtemp(prefix="home-", dir=gui.ARTIFACTS)
    os.makedirs(os.path.join(home, "tarvo"))
    log_path = os.path.join(home, "tarvo", "tarvo.log")
    with open(log_path, "w") as f:
        f.write("".join(line + "\n" for line in LINES))
    with gui.Program(program, home=home) as p:
        frame = p.wait_frame(TITLE)
        table = gui.find(frame, "table")
        gui.wait_for("the second record in the grid", lambda: gui.cell(table, 1, 4) == "G4XYZ")
        gui.focus_window(TITLE)
        cell = table.queryTable().getAccessibleAt(1, 4)
        gui.click_at(*gui.centre(cell), repeat=2)

        editor = p.wait_window(("dialog", "frame"), name="Edit Log Record")
        call = gui.field_below(editor, "Call")
        assert gui.text_of(call) == "G4XYZ", gui.text_of(call)
        assert gui.text_of(gui.field_below(editor, "QTH")) == "Leeds"
        assert gui.text_of(gui.field_below(editor, "Time started")) == "10:15"
        assert gui.text_of(gui.field_below(editor, "Time ended")) == "10:16"
        name = gui.field_below(editor, "Name")
        gui.click_at(*gui.centre(name))
        gui.type_text("Hans")
        gui.wait_for("the typed name", lambda: gui.text_of(name) == "Hans")
        gui.click(editor, "OK")
        p.wait_no_frame("Edit Log Record")

        def written():
            with open(log_path) as f:
                return f.read().splitlines()
        edited = LINES[1].replace(";;;;Leeds;", ";;;Hans;Leeds;")
        gui.wait_for("the rewritten line", lambda: written() == [LINES[0], edited])
        gui.wait_for("the grid row", lambda: gui.cell(table, 1, 7) == "Hans")

        # A block of rows, and the log menu on the middle button, which keeps
        # the block: the items for selected records are on. The grid shows one
        # row at a time: the second record's, which is in view.
        # The view scrolls to the block's first row; the click goes to where
        # the rows are shown.
        shown = gui.centre(table.queryTable().getAccessibleAt(1, 4))
        gui.click_at(*shown)
        gui.press_key("shift+Up")
        gui.wait_for("both rows selected",
                     lambda: table.queryTable().isRowSelected(0) and table.queryTable().isRowSelected(1))
        gui.click_at(*shown, button=2)
        menu = p.wait_window(("window",))

        def sensitive(caption):
            state = gui.find(menu, "menu item", caption).getState()
            return state.contains(gui.pyatspi.STATE_SENSITIVE)
        assert sensitive("Statistics (selected records)")
        assert sensitive("Export (selected records)")
        assert not sensitive("Search next")
        item = gui.find(menu, "menu item", "Search for call")
        gui.do_action(item)
        box = p.wait_window(("dialog",), name="Search")
        gui.type_text("dl")
        gui.press_key("Return")
        p.wait_no_frame("Search")
        found = p.wait_window(("alert", "dialog"))
        assert "Found!" in gui.labels(found), gui.labels(found)
        gui.click(found, "OK")
        gui.wait_for("the found row selected", lambda: table.queryTable().isRowSelected(0))
        assert not table.queryTable().isRowSelected(1)


if __name__ == "__main__":
    sys.exit(gui.main(test))
