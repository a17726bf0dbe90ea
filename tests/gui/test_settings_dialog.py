"""The settings dialog in a real window: the Settings button opens it, the
call typed in lower case shows in capitals, another radio is chosen, and OK
applies both at once: connected to the simulated radio, the caption names
the new call and radio and the band and mode buttons follow the radio. The
configuration file written at the end holds both and stays private."""

import os
import stat
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pyatspi  # noqa: E402
import tarvo_gui as gui  # noqa: E402

TITLE = "Tarvo - not connected"
CONF = ('<?xml version="1.0" encoding="utf-8"?>\n'
        '<CONFIG><Settings><My_Call Value="DL1ABC"/><Radio Value="Elecraft K3"/>'
        '</Settings></CONFIG>\n')


def box_right_of(root, caption, role):
    """The control of the role on the row of the label with the caption."""
    label = gui.find(root, "label", caption)
    lx, ly, lw, lh = gui.extents(label)

    def nearest():
        best = None
        for acc in gui.find_all(root, role):
            x, y, _, h = gui.extents(acc)
            if x >= lx + lw - 2 and abs((y + h // 2) - (ly + lh // 2)) <= 8 and \
                    (best is None or x < best[0]):
                best = (x, acc)
        return best[1] if best else None
    return gui.wait_for(f"{role} beside {caption!r}", nearest)


def show_page(dialog, caption, label):
    """Clicks the page's tab and waits until a label of the page shows."""
    tabs = gui.find(dialog, "page tab list")
    tab = next(tabs.getChildAtIndex(i) for i in range(tabs.childCount)
               if tabs.getChildAtIndex(i).name == caption)
    gui.click_at(*gui.centre(tab))
    shown = gui.find(dialog, "label", label)
    gui.wait_for(f"page {caption!r}", lambda: shown.getState().contains(pyatspi.STATE_SHOWING))


def sensitive(acc):
    return acc.getState().contains(pyatspi.STATE_SENSITIVE)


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

        call = box_right_of(dialog, "Your call:", "text")
        assert gui.text_of(call) == "DL1ABC", gui.text_of(call)
        gui.focus_window("Settings")
        gui.click_at(*gui.centre(call))
        gui.press_key("ctrl+a")
        gui.type_text("pa3xyz")
        gui.wait_for("the call in capitals", lambda: gui.text_of(call) == "PA3XYZ")

        # A password shows as stars, to a person and to a screen reader alike.
        show_page(dialog, "DX Cluster", "Password:")
        password = box_right_of(dialog, "Password:", "password text")
        gui.click_at(*gui.centre(password))
        gui.type_text("secret")
        gui.wait_for("the password as stars", lambda: gui.text_of(password) == "******")

        show_page(dialog, "Radio control", "Radio:")
        radio = box_right_of(dialog, "Radio:", "combo box")
        assert radio.name == "Elecraft K3", radio.name
        menu = radio.getChildAtIndex(0)
        index = next(i for i in range(menu.childCount) if menu.getChildAtIndex(i).name == "Elecraft K2")
        radio.querySelection().selectChild(index)
        gui.wait_for("the K2 chosen", lambda: radio.name == "Elecraft K2")
        speed = box_right_of(dialog, "Speed:", "combo box")
        gui.wait_for("the fixed K2 speed", lambda: speed.name == "4800" and not sensitive(speed))
        gui.screenshot("settings-radio-page")

        gui.click(dialog, "OK")
        p.wait_no_frame("Settings")

        gui.click(frame, "Connect")
        connected = p.wait_frame("Tarvo - connected to PA3XYZ\u00b4s Elecraft K2", timeout=20)
        gui.wait_for("the CW button enabled", lambda: sensitive(gui.find(connected, "push button", "CW")))
        assert not sensitive(gui.find(connected, "push button", "AM")), "AM enabled for the K2"
        assert not sensitive(gui.find(connected, "push button", "FM")), "FM enabled for the K2"
        assert not sensitive(gui.find(connected, "push button", "Settings")), "Settings enabled while connected"
        gui.screenshot("settings-applied")

        gui.close_window("Tarvo - connected to PA3XYZ\u00b4s Elecraft K2")
        status = p.wait_exit(30)
        assert status == 0, f"exit status {status}\n{p.log()}"

    mode = stat.S_IMODE(os.stat(conf).st_mode)
    assert mode == 0o600, f"configuration file mode {oct(mode)}"
    with open(conf, encoding="utf-8") as f:
        text = f.read()
    assert '<My_Call Value="PA3XYZ"' in text, text
    assert '<Radio Value="Elecraft K2"' in text, text
    assert '<Speed Value="4800"' in text, text
    assert '<DX_Cluster_Password Value="secret"' in text, "the password is kept as typed"


if __name__ == "__main__":
    sys.exit(gui.main(test))
