"""The settings dialog's "Online" page in a real window: its tab is whole
within the dialog beside the nine others, the LoTW and call-book boxes show,
the service list offers the two call books, and both passwords show as
stars. OK stores the chosen service and the station location."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pyatspi  # noqa: E402
import tarvo_gui as gui  # noqa: E402
from test_settings_dialog import box_right_of, show_page, sensitive  # noqa: E402

TITLE = "Tarvo - not connected"
CONF = ('<?xml version="1.0" encoding="utf-8"?>\n'
        '<CONFIG><Settings><My_Call Value="DL1ABC"/><Radio Value="Elecraft K3"/>'
        '</Settings></CONFIG>\n')


def test(program):
    home = tempfile.mkdtemp(prefix="home-", dir=gui.ARTIFACTS)
    os.makedirs(os.path.join(home, "tarvo"))
    conf = os.path.join(home, "tarvo", "tarvo.conf")
    with open(conf, "w") as f:
        f.write(CONF)
    os.chmod(conf, 0o600)
    with gui.Program(program, args=("--simulate",), home=home) as p:
        frame = p.wait_frame(TITLE)
        settings = gui.find(frame, "push button", "Settings")
        gui.wait_for("the Settings button enabled", lambda: sensitive(settings))
        gui.do_action(settings)
        dialog = p.wait_window(("dialog", "frame"), "Settings")

        # Every tab, the last one too, lies whole within the dialog.
        dx, dy, dw, dh = gui.extents(dialog)
        tabs = gui.find(dialog, "page tab list")
        names = [tabs.getChildAtIndex(i).name for i in range(tabs.childCount)]
        assert "Online" in names, names
        for i in range(tabs.childCount):
            x, y, w, h = gui.extents(tabs.getChildAtIndex(i))
            assert w > 0 and x >= dx and x + w <= dx + dw, f"tab {names[i]!r} at {x}+{w}, dialog {dx}+{dw}"

        show_page(dialog, "Online", "Station location:")
        service = box_right_of(dialog, "Service:", "combo box")
        assert service.name == "None", service.name
        menu = service.getChildAtIndex(0)
        items = [menu.getChildAtIndex(i).name for i in range(menu.childCount)]
        assert items == ["None", "QRZ.com", "HamQTH"], items
        service.querySelection().selectChild(items.index("HamQTH"))
        gui.wait_for("HamQTH chosen", lambda: service.name == "HamQTH")

        location = box_right_of(dialog, "Station location:", "text")
        gui.focus_window("Settings")
        gui.click_at(*gui.centre(location))
        gui.type_text("Home QTH")
        gui.wait_for("the location typed", lambda: gui.text_of(location) == "Home QTH")
        for label in ("LoTW password:", "Call-book password:"):
            box = box_right_of(dialog, label, "password text")
            gui.click_at(*gui.centre(box))
            gui.type_text("pw")
            gui.wait_for(f"{label} as stars", lambda: gui.text_of(box) == "**")
        gui.screenshot("settings-online-page")

        gui.click(dialog, "OK")
        p.wait_no_frame("Settings")
        gui.close_window(TITLE)
        status = p.wait_exit(30)
        assert status == 0, f"exit status {status}\n{p.log()}"

    with open(conf, encoding="utf-8") as f:
        text = f.read()
    assert '<Lookup_Service Value="HamQTH"' in text, text
    assert '<LoTW_Location Value="Home QTH"' in text, text


if __name__ == "__main__":
    sys.exit(gui.main(test))
