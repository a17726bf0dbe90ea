"""The program unpacked from the Debian package, with a fresh home folder:
it reads its shipped files from share/tarvo (the country data and the default
macro set it copies into the new data folder) and shows its main window."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gui"))
import tarvo_gui as gui  # noqa: E402

TITLE = "Tarvo - not connected"
MISSING = "Warning: Country/prefix data not found"


def test(program):
    with gui.Program(program) as p:
        frame = p.wait_frame(TITLE)
        texts = gui.labels(frame)
        assert MISSING not in texts, f"country data not found from share/tarvo: {texts}"
        macro = os.path.join(p.home, "tarvo", "default.macro")
        assert os.path.isfile(macro), "the shipped default macro set was not copied"
        gui.close_window(TITLE)
        status = p.wait_exit(30)
        assert status == 0, f"exit status {status}\n{p.log()}"


if __name__ == "__main__":
    sys.exit(gui.main(test))
