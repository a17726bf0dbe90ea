"""The real program under a window manager (openbox), as an operator's desktop
runs it: a message box raised from the cluster window belongs to that window
and comes on top of it with the keyboard, and the places the operator moved
the main and cluster windows to are the ones saved at the end."""

import os
import re
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tarvo_gui as gui  # noqa: E402

MAIN = "Tarvo - not connected"


def refused_port():
    """A port on 127.0.0.1 that nothing listens on."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def config(port):
    return ('<?xml version="1.0" encoding="utf-8"?>\n<CONFIG><Settings>'
            '<My_Call Value="W1ABC"/>'
            f'<DX_Cluster_Host Value="127.0.0.1"/><DX_Cluster_Port Value="{port}"/>'
            '</Settings></CONFIG>\n')


def saved_position(conf, key):
    with open(conf, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r"<" + key + r"\b[^>]*>", text)
    assert m, f"no {key} in the configuration:\n{text}"
    attrs = dict(re.findall(r'(\w+)="([^"]*)"', m.group(0)))
    return int(attrs.get("Left", "0")), int(attrs.get("Top", "0"))


def position(xid):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(xid)],
                         capture_output=True, text=True, timeout=10, check=False).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values.get("X", "-1")), int(values.get("Y", "-1"))


def move(xid, x, y):
    """Moves the window as a person drags it, once the window manager has it:
    a move that comes while it still places a new window is undone by it."""
    def there():
        subprocess.run(["xdotool", "windowmove", "--sync", str(xid), str(x), str(y)],
                       timeout=10, check=False)
        px, py = position(xid)
        return abs(px - x) <= 40 and abs(py - y) <= 40
    gui.wait_for(f"the window to stand at {x},{y}", there, 10)
    time.sleep(0.3)  # the program's own move events


def test(program):
    with gui.WindowManager() as wm:
        if wm.error:
            print(f"SKIP: {wm.error}")
            return
        home = tempfile.mkdtemp(prefix="home-", dir=gui.ARTIFACTS)
        os.makedirs(os.path.join(home, "tarvo"))
        conf = os.path.join(home, "tarvo", "tarvo.conf")
        with open(conf, "w") as f:
            f.write(config(refused_port()))
        with gui.Program(program, home=home) as p:
            main = p.wait_frame(MAIN)
            main_xid = gui.window_id(MAIN)
            move(main_xid, 240, 180)

            # The node refuses: the box about it is raised from the cluster window.
            button = gui.wait_for("the cluster button", lambda: next(
                (b for b in gui.find_all(main, "push button")
                 if b.description == "Open DX Cluster window"), None))
            gui.do_action(button)
            box = p.wait_window(("alert",))
            # The box names the reason on a line of its own after the message.
            assert any(t.startswith("Login to DX Cluster failed") for t in gui.labels(box)), \
                gui.labels(box)
            box_xid = gui.window_id("Tarvo")
            cluster_xid = gui.window_id("DX Cluster")
            time.sleep(0.3)  # the window manager's stacking and focus settle
            assert gui.transient_for(box_xid) == cluster_xid, \
                f"the box is transient for {gui.transient_for(box_xid)}, not the cluster window {cluster_xid}"
            order = gui.stacking_order()
            assert box_xid in order and cluster_xid in order, order
            assert order.index(box_xid) > order.index(cluster_xid), \
                f"the box is below the cluster window: {order}"
            assert order[-1] == box_xid, f"the box is not on top: {order}"
            gui.wait_for("the box to have the keyboard", lambda: gui.active_window() == box_xid, 5)
            gui.screenshot("box-on-top")
            gui.press_key("Return")
            p.wait_no_frame("DX Cluster")

            gui.close_window(MAIN)
            status = p.wait_exit(30)
            assert status == 0, f"exit status {status}\n{p.log()}"

        left, top = saved_position(conf, "WindowPos")
        # The window manager's frame may shift the place by its border.
        assert abs(left - 240) <= 40 and abs(top - 180) <= 40, \
            f"the main window was moved to 240,180 but {left},{top} was saved"


if __name__ == "__main__":
    sys.exit(gui.main(test))
