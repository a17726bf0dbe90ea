"""Every text the operator sees fits its control: the real program with the
default font and the simulated radio connected, with logs of 0, 1, 3 and
100,000 contest contacts, the macro and band editors, the statistics and the
DX cluster window with spots of a node. Each showing control's text is
measured with Pango at the font the control reports and compared with the
room the control has; the characters as GTK placed them must lie inside the
control (a caption drawn from the middle of its button is as cut as one that
is too long). The log grid shows its header and three rows, the newest
contact last."""

import os
import re
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gi  # noqa: E402

gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Pango, PangoCairo  # noqa: E402
import pyatspi  # noqa: E402

import sample_log  # noqa: E402
import tarvo_gui as gui  # noqa: E402
from test_cluster_window import Node  # noqa: E402

CONF = ('<?xml version="1.0" encoding="utf-8"?>\n'
        '<CONFIG><Settings><Comm_Trace Value="True"/></Settings></CONFIG>\n')
MAIN = re.compile(r"Tarvo - connected to .*")
TRACE = "Communications Trace"
ROW_HEIGHT = 18

# The pixels a control keeps from its text's room, left and right together
# (the backend's compact styles): button frame and focus line, entry frame and
# inner border, a grid cell's padding, a header's frame, the mode list's arrow.
INSET = {"push button": 4, "text": 6, "table cell": 4, "table column header": 2, "combo box": 28,
         "label": 0}

_context = PangoCairo.FontMap.get_default().create_context()
PangoCairo.context_set_resolution(_context, 96)


def text_width(text, attrs):
    desc = Pango.FontDescription()
    desc.set_family(attrs.get("family-name") or "Sans")
    desc.set_size(int(float(attrs.get("size", "8")) * Pango.SCALE))
    desc.set_weight(Pango.Weight(int(attrs.get("weight", "400"))))
    layout = Pango.Layout.new(_context)
    layout.set_font_description(desc)
    layout.set_text(text, -1)
    return layout.get_pixel_size()[0]


def attributes(acc):
    try:
        pairs = acc.queryText().getDefaultAttributes().split(";")
    except NotImplementedError:
        return {}
    return dict(p.split(":", 1) for p in pairs if ":" in p)


def shown_text(acc):
    """The control's text and where GTK put its first and last character."""
    try:
        t = acc.queryText()
    except NotImplementedError:
        return acc.name, None
    n = t.characterCount
    text = t.getText(0, n)
    if n == 0:
        return text, None
    first = t.getCharacterExtents(0, pyatspi.DESKTOP_COORDS)
    last = t.getCharacterExtents(n - 1, pyatspi.DESKTOP_COORDS)
    return text, (first[0], last[0] + last[2])


def problems_of(acc, role, font_attrs=None):
    """What is wrong with one control's text, or nothing."""
    text, placed = shown_text(acc)
    if not text or not text.strip():
        return []
    x, y, w, h = gui.extents(acc)
    where = f"{role} {text!r} at {x},{y} ({w}x{h})"
    attrs = font_attrs or attributes(acc)
    need = text_width(text, attrs)
    found = []
    if role == "check box":
        # The text starts after the box; the room is what is left of the control.
        room = x + w - 1 - placed[0] if placed else w - 21
    else:
        room = w - INSET.get(role, 0)
    if need > room:
        found.append(f"{where}: needs {need} pixels at {attrs.get('size')} pt, has {room}")
    if placed and (placed[0] < x or placed[1] > x + w):
        found.append(f"{where}: drawn from x {placed[0]} to {placed[1]}, outside the control")
    return found


def _placed(acc):
    """Whether GTK gives the control a place on the screen (a hidden header
    reports the lowest integer)."""
    return gui.extents(acc)[0] > -(1 << 30)


def visible_cells(table):
    """The header cells and the cells of the rows in view, read by position
    (a long grid has far too many cells to walk). A list without a header
    takes its columns from its first row."""
    tx, ty, tw, th = gui.extents(table)
    t = table.queryTable()
    headers = [h for h in (t.getColumnHeader(c) for c in range(t.nColumns))
               if h is not None and _placed(h)]
    header_h = max((gui.extents(hd)[3] for hd in headers), default=0)
    if headers:
        columns = headers
    else:
        columns = [t.getAccessibleAt(0, c) for c in range(t.nColumns)] if t.nRows else []
    xs = []
    for col in columns:
        hx, _, hw, _ = gui.extents(col)
        cx = hx + hw // 2
        if cx >= tx + tw:
            cx = hx + 4  # a column that runs past the grid's edge
        if cx >= tx + tw:
            break
        xs.append(cx)
    rows = []
    comp = table.queryComponent()
    yy = ty + header_h + 1
    last_top = None
    misses = 0  # a few in a row: past the last row
    while xs and yy < ty + th and misses < 4:
        row = []
        for cx in xs:
            cell = comp.getAccessibleAtPoint(cx, yy, pyatspi.DESKTOP_COORDS)
            if cell is not None and cell.getRoleName() == "table cell":
                row.append(cell)
        top = gui.extents(row[0])[1] if row else None
        if not row or top == last_top:
            yy += 2  # between two rows, or still on the last one
            misses += 1
            continue
        misses = 0
        rows.append(row)
        last_top = top
        yy = max(yy + 2, top + gui.extents(row[0])[3] + 1)
    return headers, header_h, rows


def check_window(frame):
    found = []
    grids = []

    def walk(acc):
        for i in range(acc.childCount):
            c = acc.getChildAtIndex(i)
            if c is None or not c.getState().contains(pyatspi.STATE_SHOWING):
                continue
            role = c.getRoleName()
            if role == "table":
                grids.append(c)
                continue
            if role == "text" and not c.getState().contains(pyatspi.STATE_SINGLE_LINE):
                continue  # text panes wrap and scroll
            if role == "combo box":
                # The list reports no font: it has the window's, as the labels.
                labels = gui.find_all(frame, "label")
                label = next((lb for lb in labels if lb.name == "Mode"), labels[0])
                found.extend(problems_of(c, role, attributes(label)))
            elif role in INSET or role == "check box":
                found.extend(problems_of(c, role))
            if role != "combo box":
                walk(c)

    walk(frame)
    for table in grids:
        headers, _, rows = visible_cells(table)
        for hd in headers:
            found.extend(problems_of(hd, "table column header"))
        for row in rows:
            for cell in row:
                found.extend(problems_of(cell, "table cell"))
    return found, grids


def gray_pixels(shot, x, y, w, h):
    """Rows of gray levels (0 black .. 255 white) of a part of a screenshot."""
    import subprocess
    raw = subprocess.run(["/usr/bin/convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                          "-colorspace", "Gray", "-depth", "8", "gray:-"],
                         capture_output=True, timeout=20, check=True).stdout
    return [raw[r * w:(r + 1) * w] for r in range(h)]


def check_drawn_captions(frame, shot):
    """The ink of every button caption on the screen lies where GTK says the
    caption is: a caption drawn with a stale size is off to one side."""
    found = []
    for b in gui.find_all(frame, "push button"):
        if not b.getState().contains(pyatspi.STATE_SHOWING):
            continue
        text, placed = shown_text(b)
        if not text.strip() or not placed:
            continue
        x, y, w, h = gui.extents(b)
        rows = gray_pixels(shot, x + 2, y + 2, w - 4, h - 4)
        background = sorted(rows[len(rows) // 2])[len(rows[0]) // 2]
        ink = [c for c in range(w - 4) if any(r[c] < background - 50 for r in rows)]
        if not ink:
            continue
        left, right = x + 2 + ink[0], x + 2 + ink[-1] + 1
        if left < placed[0] - 2 or right > placed[1] + 2:
            found.append(f"push button {text!r} at {x},{y} ({w}x{h}): its caption is drawn from x "
                         f"{left} to {right}, GTK places it from {placed[0]} to {placed[1]}")
    return found


def log_grid_rows(frame):
    """The log grid's header height and the texts of its rows in view."""
    tables = [t for t in gui.find_all(frame, "table")
              if t.getState().contains(pyatspi.STATE_SHOWING)]
    table = max(tables, key=lambda t: t.queryTable().nColumns)
    _, y, _, h = gui.extents(table)
    headers, header_h, rows = visible_cells(table)
    full = [[c.name for c in r] for r in rows
            if gui.extents(r[0])[1] >= y + header_h - 1 and sum(gui.extents(r[0])[1::2]) <= y + h]
    return header_h, h, full


# Editors opened from the main window: the button, the mouse button that opens
# the editor from it, and the editor's title (band buttons work while connected).
MACRO_EDITOR = ("CQ", 3, "Edit macro")
BAND_EDITOR = ("20m", 2, "Edit Band")


def check_editors(p, frame, *editors):
    found = []
    for caption, mouse, title in editors:
        gui.click_at(*gui.centre(gui.find(frame, "push button", caption)), button=mouse)
        editor = p.wait_frame(title)
        time.sleep(0.3)
        problems, _ = check_window(editor)
        found.extend(f"{title}: {problem}" for problem in problems)
        gui.click(editor, "Cancel")
        p.wait_no_frame(title)
    return found


STATISTICS = "Statistics for selected records"


def check_statistics(p, frame):
    """The statistics of all records, opened from the log grid's middle-button
    menu: the header of every column and the counts."""
    tables = [t for t in gui.find_all(frame, "table")
              if t.getState().contains(pyatspi.STATE_SHOWING)]
    table = max(tables, key=lambda t: t.queryTable().nColumns)
    gui.click_at(*gui.centre(visible_cells(table)[2][0][4]), button=2)
    menu = p.wait_window(("window",))
    gui.do_action(gui.find(menu, "menu item", "Statistics (all records)"))
    stats = p.wait_frame(STATISTICS)
    gui.wait_for("the counts", lambda: visible_cells(gui.find(stats, "table"))[2])
    time.sleep(0.3)
    problems, _ = check_window(stats)
    gui.close_window(STATISTICS)
    p.wait_no_frame(STATISTICS)
    return [f"{STATISTICS}: {problem}" for problem in problems]


def contest_record(line, i):
    """The record with the serial numbers of a contest exchange: the grid
    shows its reports as "599 014" sent and "579 1234" received."""
    fields = line.split(";")
    fields[12] = "%03d" % (1 + i % 999)
    fields[13] = str(1000 + i * 37 % 9000)
    return ";".join(fields)


def spot(spotter, freq, call, comment):
    """A spot line as nodes write it: the spotter in 7-15, the frequency
    right-aligned up to 24, the call from 27, the comment in 40-69 and the
    time at 71."""
    return "DX de " + (spotter + ":").ljust(9) + freq.rjust(9) + "  " + call.ljust(12) + " " + \
        comment.ljust(30) + " 1234Z JN79\r\n"


# Long fields of real spots: a skimmer's spotter, a portable call, a VHF
# frequency, a comment of the whole 30 characters; a click on the spot of
# the longest country name of the country file (its zones, distance and
# bearing go on the status line).
SPOTS = [spot("DL1ABC-#", "144300.0", "VK9/DL1ABC/P", "WORKED ON 20M CW TNX GREAT SIG"),
         spot("W3LPL", "14025.5", "HK0NA", "CQ CQ")]
LONGEST_COUNTRY = "HK0NA"


def run_cluster(program):
    node = Node()
    try:
        home = tempfile.mkdtemp(prefix="home-cluster-", dir=gui.ARTIFACTS)
        os.makedirs(os.path.join(home, "tarvo"))
        with open(os.path.join(home, "tarvo", "tarvo.conf"), "w") as f:
            f.write('<?xml version="1.0" encoding="utf-8"?>\n<CONFIG><Settings>'
                    '<My_Call Value="W1ABC"/><My_Locator Value="JO62qm"/>'
                    f'<DX_Cluster_Host Value="127.0.0.1"/><DX_Cluster_Port Value="{node.port}"/>'
                    '</Settings></CONFIG>\n')
        with gui.Program(program, home=home) as p:
            frame = p.wait_frame("Tarvo - not connected")
            button = gui.wait_for("the cluster button", lambda: next(
                (b for b in gui.find_all(frame, "push button")
                 if b.description == "Open DX Cluster window"), None))
            gui.do_action(button)
            cluster = p.wait_frame("DX Cluster")
            gui.find(cluster, "label", "Connected to 127.0.0.1", timeout=15)
            for line in SPOTS:
                node.send(line)
            table = gui.find(cluster, "table")
            gui.wait_for("the spots", lambda: table.queryTable().nRows >= len(SPOTS), timeout=15)
            row = next(r for r in range(table.queryTable().nRows)
                       if gui.cell(table, r, 1) == LONGEST_COUNTRY)
            gui.click_at(*gui.centre(table.queryTable().getAccessibleAt(row, 1)))
            gui.wait_for("the spot's country on the status line",
                         lambda: any("QTF:" in n for n in gui.labels(cluster)))
            time.sleep(0.3)
            gui.screenshot("cluster")
            problems, _ = check_window(cluster)
            # And with the filters shown below the grid.
            gui.do_action(next(b for b in gui.find_all(cluster, "push button")
                               if b.description == "Show filter settings"))
            gui.wait_for("the filters", lambda: gui.find(cluster, "check box", "70cm").getState()
                         .contains(pyatspi.STATE_SHOWING))
            time.sleep(0.3)
            gui.screenshot("cluster-filters")
            problems.extend(check_window(cluster)[0])
            return [f"DX Cluster: {problem}" for problem in problems]
    finally:
        node.close()


def run(program, count, lines):
    home = tempfile.mkdtemp(prefix=f"home-{count}-", dir=gui.ARTIFACTS)
    os.makedirs(os.path.join(home, "tarvo"))
    with open(os.path.join(home, "tarvo", "tarvo.conf"), "w") as f:
        f.write(CONF)
    if count:
        with open(os.path.join(home, "tarvo", "tarvo.log"), "w") as f:
            f.writelines(line + "\n" for line in lines[:count])
    with gui.Program(program, args=["--simulate"], home=home) as p:
        frame = p.wait_frame("Tarvo - not connected")
        # As the window first shows, with nothing over it.
        gui.wait_for("the loaded log", lambda: log_grid_rows(frame)[2] or not count)
        time.sleep(0.5)
        found = check_drawn_captions(frame, gui.screenshot(f"start-{count}"))
        if count == 0:
            found.extend(check_editors(p, frame, MACRO_EDITOR))
        if count == 3:
            found.extend(check_statistics(p, frame))
        gui.click(frame, "Connect")
        frame = p.wait_frame(MAIN)
        trace = p.wait_frame(TRACE)
        # A contact being entered: date, time, reports, the radio's frequency
        # and mode, a call and the longest mode name.
        gui.click(frame, "Log start")
        call = gui.field_below(frame, "Call")
        call.queryEditableText().setTextContents("DL1ABC")
        combo = gui.find(frame, "combo box")
        menu = combo.getChildAtIndex(0)
        modes = [menu.getChildAtIndex(i).name for i in range(menu.childCount)]
        longest = max(range(len(modes)), key=lambda i: text_width(modes[i], {"size": "7"}))
        combo.querySelection().selectChild(longest)
        gui.wait_for("the mode", lambda: combo.name == modes[longest])
        date = gui.field_below(frame, "Date")
        gui.wait_for("the date", lambda: re.fullmatch(r"\d{4}-\d\d-\d\d", gui.text_of(date)))
        time.sleep(1.2)  # two ticks of the main timer: clock, meter and status line settle
        gui.screenshot(f"window-{count}")

        for window in (frame, trace):
            problems, _ = check_window(window)
            found.extend(problems)
        if count == 0:
            found.extend(check_editors(p, frame, BAND_EDITOR))
        found = [f"with {count} contacts: {p}" for p in found]

        header_h, height, rows = log_grid_rows(frame)
        if header_h + 3 * ROW_HEIGHT > height:
            found.append(f"header {header_h} and three rows of {ROW_HEIGHT} overflow "
                         f"the grid's {height} pixels")
        shown = min(count, 3)
        calls = [r[4] for r in rows if len(r) > 4]
        if len(calls) < shown:
            found.append(f"with {count} contacts the grid shows {len(calls)} whole rows: {calls}")
        elif count and calls[shown - 1] != lines[count - 1].split(";")[1]:
            newest = lines[count - 1].split(";")[1]
            found.append(f"with {count} contacts the newest ({newest}) is not "
                         f"the last row in view: {calls}")
        if count >= 3:
            found.extend(save_contact(frame, count))
        return found


def save_contact(frame, count):
    """A save adds one row and leaves the saved contact last in view."""
    # The entry's "MHz" label, not the radio display's.
    label = max((lb for lb in gui.find_all(frame, "label") if lb.name == "MHz"),
                key=lambda lb: gui.extents(lb)[1])
    lx, ly, _, lh = gui.extents(label)
    freq = min((t for t in gui.find_all(frame, "text")
                if abs(gui.extents(t)[0] - lx) <= 3 and gui.extents(t)[1] >= ly + lh - 2),
               key=lambda t: gui.extents(t)[1])
    freq.queryEditableText().setTextContents("14.070")
    save = min((b for b in gui.find_all(frame, "push button") if b.name == "Save"),
               key=lambda b: gui.extents(b)[1])
    gui.wait_for("the Save button", lambda: save.getState().contains(pyatspi.STATE_SENSITIVE))
    gui.do_action(save)
    try:
        gui.wait_for("the saved contact in view",
                     lambda: (log_grid_rows(frame)[2] or [[""] * 5])[-1][4] == "DL1ABC")
    except gui.GuiError:
        gui.screenshot(f"save-{count}")
        return [f"with {count} contacts, after a save the grid shows "
                f"{[r[4] for r in log_grid_rows(frame)[2]]}"]
    rows = log_grid_rows(frame)[2]
    return [] if len(rows) >= 3 else [f"after a save with {count} contacts the grid shows {rows}"]


def test(program):
    lines = sample_log.write_log(os.path.join(gui.ARTIFACTS, "sample.log"), 100000)
    lines = [contest_record(line, i) for i, line in enumerate(lines)]
    found = run_cluster(program)
    for count in (0, 1, 3, 100000):
        found.extend(run(program, count, lines))
    assert not found, "\n  ".join([""] + found)


if __name__ == "__main__":
    sys.exit(gui.main(test))
