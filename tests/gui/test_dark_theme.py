"""A dark GTK 2 theme (light text on dark grey, written by the test) leaves
the radio display readable: its texts stay dark over its fixed pale picture,
as a screenshot shows."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tarvo_gui as gui  # noqa: E402
from test_window_texts import gray_pixels  # noqa: E402

DARK_GTKRC = """
style "dark" {
  fg[NORMAL] = "#e8e8e8"
  fg[INSENSITIVE] = "#9a9a9a"
  bg[NORMAL] = "#2b2b2b"
  text[NORMAL] = "#f0f0f0"
  base[NORMAL] = "#1c1c1c"
}
class "GtkWidget" style "dark"
"""


def contrast(shot, acc):
    """How much darker the darkest ink of the control's text is than the
    background around it (0 to 255; negative: the text is lighter)."""
    x, y, w, h = gui.extents(acc)
    rows = gray_pixels(shot, x, y, w, h)
    values = sorted(v for r in rows for v in r)
    background = values[len(values) // 2]
    return background - values[0], background - values[-1]


def test(program):
    rc = os.path.join(gui.ARTIFACTS, "dark-gtkrc")
    with open(rc, "w") as f:
        f.write(DARK_GTKRC)
    os.environ["GTK2_RC_FILES"] = rc
    with gui.Program(program) as p:
        frame = p.wait_frame("Tarvo - not connected")
        texts = [gui.find(frame, "label", t) for t in ("--.---", "MHz", "---")]
        clock = gui.wait_for("the clock", lambda: next(
            (lb for lb in gui.find_all(frame, "label") if gui.re.fullmatch(r"\d\d:\d\d:\d\d", lb.name)),
            None))
        time.sleep(0.5)
        shot = gui.screenshot("dark-theme")
        found = []
        for acc in [clock, *texts]:
            darker, lighter = contrast(shot, acc)
            # Dark ink on the pale panel, and no ink lighter than the panel.
            if darker < 100 or lighter < -30:
                found.append(f"display text {acc.name!r} at {gui.extents(acc)}: darkest ink "
                             f"{darker} below the background, lightest {-lighter} above it")
        assert not found, "\n  ".join([""] + found)


if __name__ == "__main__":
    sys.exit(gui.main(test))
