"""The real program in a real window: it shows the main window with its
groups, and closing the window as a person does ends the program cleanly and
writes a private configuration file."""

import os
import stat
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tarvo_gui as gui  # noqa: E402

TITLE = "Tarvo - not connected"


def test(program):
    with gui.Program(program) as p:
        frame = p.wait_frame(TITLE)
        assert frame.getRoleName() == "frame", frame.getRoleName()

        groups = gui.names(frame, "panel")
        for caption in (" Radio status ", " Logging ", " Band ", " Mode ", " Shortcuts "):
            assert caption in groups, f"group {caption!r} missing from {groups}"
        gui.find(frame, "push button", "Settings")
        gui.screenshot("main-window")

        gui.close_window(TITLE)
        status = p.wait_exit(30)
        assert status == 0, f"exit status {status}\n{p.log()}"

        conf = os.path.join(p.home, "tarvo", "tarvo.conf")
        assert os.path.isfile(conf), f"no configuration file at {conf}"
        mode = stat.S_IMODE(os.stat(conf).st_mode)
        assert mode == 0o600, f"configuration file mode {oct(mode)}"
        with open(conf, encoding="utf-8", errors="replace") as f:
            text = f.read()
        assert "WindowPos" in text, "no WindowPos element in the configuration file"


if __name__ == "__main__":
    sys.exit(gui.main(test))
