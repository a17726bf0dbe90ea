"""The pictures in real windows: the great-circle map from the status bar's
map button and the rate graph from the statistics window's "Rate graph"
button are drawn (not blank) over the whole picture at the window's size."""

import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tarvo_gui as gui  # noqa: E402
import sample_log  # noqa: E402

TITLE = "Tarvo - not connected"
CONF = ('<?xml version="1.0" encoding="utf-8"?>\n'
        '<CONFIG><Settings><My_Locator Value="JO62QM"/></Settings></CONFIG>\n')


def capture(title, name):
    """The window's picture: (path, width, height) of a capture of its X
    window, and the window's own size."""
    xid = gui.window_id(title)
    path = os.path.join(gui.ARTIFACTS, name + ".png")
    subprocess.run(["/usr/bin/import", "-window", str(xid), path], timeout=20, check=True)
    geo = subprocess.run(["xdotool", "getwindowgeometry", str(xid)], capture_output=True,
                         text=True, timeout=10).stdout
    size = geo.split("Geometry:")[1].split()[0]
    w, h = (int(v) for v in size.split("x"))
    return path, w, h


def image_facts(path, crop=None):
    """Width, height and the number of distinct colours of an image (or of a
    region "WxH+X+Y" of it)."""
    args = ["/usr/bin/convert", path]
    if crop:
        args += ["-crop", crop, "+repage"]
    out = subprocess.run(args + ["-format", "%w %h %k", "info:"], capture_output=True, text=True,
                         timeout=20, check=True).stdout.split()
    return int(out[0]), int(out[1]), int(out[2])


def test(program):
    home = tempfile.mkdtemp(prefix="home-", dir=gui.ARTIFACTS)
    os.makedirs(os.path.join(home, "tarvo"))
    with open(os.path.join(home, "tarvo", "tarvo.conf"), "w") as f:
        f.write(CONF)
    rng = random.Random(31)
    with open(os.path.join(home, "tarvo", "tarvo.log"), "w") as f:
        f.write("".join(sample_log.record(i, rng) + "\n" for i in range(300)))
    with gui.Program(program, home=home) as p:
        frame = p.wait_frame(TITLE)
        gui.click(frame, "M")
        p.wait_frame("Great-circle map")
        gui.wait_for("the map window mapped", lambda: gui.window_ids("^Great-circle map$"))
        path, w, h = capture("Great-circle map", "great-circle-map")
        iw, ih, _ = image_facts(path)
        assert (iw, ih) == (w, h) == (900, 680), (iw, ih, w, h)
        # The map's own 640 x 640: sea, land, worked countries, rings, texts.
        _, _, colours = image_facts(path, "640x640+0+0")
        assert colours > 20, colours
        # Its four corners lie outside the globe and the middle inside it.
        _, _, corner = image_facts(path, "20x20+0+0")
        assert corner == 1, corner
        gui.close_window("Great-circle map")
        p.wait_no_frame("Great-circle map")

        table = gui.find(frame, "table")
        # The grid shows the newest records; the middle button opens its menu.
        last = 299
        gui.wait_for("the log in the grid", lambda: gui.cell(table, last, 4) != "")
        gui.focus_window(TITLE)
        gui.click_at(*gui.centre(table.queryTable().getAccessibleAt(last, 4)), button=2)
        menu = p.wait_window(("window",))
        gui.do_action(gui.find(menu, "menu item", "Statistics (all records)"))
        stats = p.wait_frame("Statistics for selected records")
        gui.click(stats, "Rate graph")
        p.wait_frame("Rate graph")
        gui.wait_for("the graph window mapped", lambda: gui.window_ids("^Rate graph$"))
        path, w, h = capture("Rate graph", "rate-graph")
        iw, ih, _ = image_facts(path)
        assert (iw, ih) == (w, h) == (760, 460), (iw, ih, w, h)
        _, _, colours = image_facts(path, "760x420+0+0")
        assert colours > 10, colours


if __name__ == "__main__":
    sys.exit(gui.main(test))
