"""Helpers for the window checks: start the program, find its windows and
controls through AT-SPI, act on them as a person would, and stop it.

Run under tests/gui/run_gui_test.sh, which provides DISPLAY, the session bus
and GTK_MODULES. Every wait is bounded.
"""

import ctypes
import os
import re
import subprocess
import sys
import tempfile
import time

import pyatspi

ARTIFACTS = os.environ.get("TARVO_GUI_ARTIFACTS") or tempfile.mkdtemp(prefix="tarvo-gui-")
os.makedirs(ARTIFACTS, exist_ok=True)

# A dead or busy peer must not hold a test for long.
pyatspi.setTimeout(3000, 15000)


class GuiError(AssertionError):
    pass


def wait_for(what, fn, timeout=10.0, interval=0.1):
    """Calls fn until it returns something true; fails after timeout seconds."""
    end = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = fn()
            if value:
                return value
        except Exception as e:  # the accessible tree changes under us
            last_error = e
        if time.monotonic() >= end:
            detail = f" (last error: {last_error})" if last_error else ""
            raise GuiError(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(interval)


def _matches(pattern, text):
    if isinstance(pattern, re.Pattern):
        return pattern.fullmatch(text or "") is not None
    return (text or "") == pattern


class Program:
    """The program under test, started with HOME set to a fresh folder and a
    log-entry queue of its own (a running Tarvo keeps the usual key)."""

    _count = 0

    def __init__(self, path, args=(), home=None, first_start=False):
        self.path = path
        self.home = home or tempfile.mkdtemp(prefix="home-", dir=ARTIFACTS)
        # Without a configuration file the program starts with its settings
        # dialog; the checks of other windows start from an empty one.
        conf = os.path.join(self.home, "tarvo", self._conf_name(args))
        if not first_start and not os.path.exists(conf):
            os.makedirs(os.path.dirname(conf), exist_ok=True)
            fd = os.open(conf, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
            with os.fdopen(fd, "w") as f:
                f.write('<?xml version="1.0" encoding="utf-8"?>\n<CONFIG/>\n')
        Program._count += 1
        self.queue_key = _new_queue()
        self.log_path = os.path.join(ARTIFACTS, f"program-{Program._count}.log")
        env = dict(os.environ, HOME=self.home)
        self._log = open(self.log_path, "ab")
        args = [f"--queue-key={self.queue_key}", *args]
        self.proc = subprocess.Popen([path, *args], env=env, stdout=self._log,
                                     stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                     cwd=self.home)

    @staticmethod
    def _conf_name(args):
        words = [a for a in args if not a.startswith("--")]
        return (words[0] if words else "tarvo") + ".conf"

    def __enter__(self):
        return self

    def __exit__(self, exc_type, exc, tb):
        if exc_type is not None and self.running():
            screenshot("failure")
        self.stop()
        return False

    @property
    def pid(self):
        return self.proc.pid

    def running(self):
        return self.proc.poll() is None

    def app(self, timeout=20.0):
        """The program's accessible application."""
        def find():
            if not self.running():
                raise GuiError(f"program ended with {self.proc.returncode} before it showed a window")
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                a = desktop.getChildAtIndex(i)
                try:
                    if a is not None and a.get_process_id() == self.pid:
                        return a
                except Exception:
                    continue
            return None
        return wait_for("the program on the accessibility bus", find, timeout)

    def frames(self):
        a = self.app()
        return [a.getChildAtIndex(i) for i in range(a.childCount)]

    def wait_frame(self, title, timeout=20.0):
        """The showing top-level window whose title is title (a string, or a
        compiled pattern that must match the whole title)."""
        def find():
            for f in self.frames():
                if f is None:
                    continue
                if _matches(title, f.name) and f.getState().contains(pyatspi.STATE_SHOWING):
                    return f
            return None
        return wait_for(f"window {title!r}", find, timeout)

    def wait_window(self, roles=("alert", "dialog"), name=None, timeout=10.0):
        """A showing top-level window of one of the roles: message boxes are
        "alert"s named after their kind ("Question", "Warning" ...), other
        dialogs "dialog"s named by their title. Their X title is the caption
        (see window_ids)."""
        def find():
            for f in self.frames():
                if f is not None and f.getRoleName() in roles and \
                        (name is None or _matches(name, f.name)) and \
                        f.getState().contains(pyatspi.STATE_SHOWING):
                    return f
            return None
        return wait_for(f"a window {roles} {name!r}", find, timeout)

    def wait_no_frame(self, title, timeout=10.0):
        def gone():
            if not self.running():
                return True
            for f in self.frames():
                if f is not None and _matches(title, f.name) and \
                        f.getState().contains(pyatspi.STATE_SHOWING):
                    return False
            return True
        wait_for(f"window {title!r} to go", gone, timeout)

    def wait_exit(self, timeout=20.0):
        """Waits for the program to end; returns its exit status."""
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise GuiError(f"program still running {timeout:.0f} s after it was asked to end")

    def stop(self):
        if self.running():
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(timeout=5)
        self._log.close()
        _remove_queue(self.queue_key)

    def queue_open(self):
        """Whether the program's log-entry queue is open (the program
        narrows the queue made for it to its owner)."""
        return _queue_mode(self.queue_key) == 0o600

    def queue_send(self, text):
        """Hands text to the program's log-entry queue without waiting;
        whether it went."""
        qid = _libc.msgget(self.queue_key, 0)
        if qid < 0:
            return False
        data = text.encode("latin-1")

        class Msg(ctypes.Structure):
            _fields_ = [("mtype", ctypes.c_long), ("mtext", ctypes.c_char * (len(data) + 1))]

        m = Msg(QUEUE_MESSAGE_TYPE, data)
        return _libc.msgsnd(qid, ctypes.byref(m), len(data), _IPC_NOWAIT) == 0

    def log(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", "replace")


# ---- controls

# Tables are not searched cell by cell: a long grid would take minutes.
_OPAQUE = {"table", "tree table", "tree"}


def _descendants(root, pred, first):
    found = []

    def walk(acc):
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child is None:
                continue
            if pred(child):
                found.append(child)
                if first:
                    return True
            if child.getRoleName() not in _OPAQUE and walk(child):
                return True
        return False

    walk(root)
    return found


def find(root, role, name=None, timeout=5.0):
    """The first descendant with the role name ("push button", "label",
    "text", "panel", ...) and, when given, the name (string or pattern)."""
    def pred(acc):
        return acc.getRoleName() == role and (name is None or _matches(name, acc.name))

    def one():
        hits = _descendants(root, pred, True)
        return hits[0] if hits else None
    return wait_for(f"{role} {name!r}", one, timeout)


def find_all(root, role):
    return _descendants(root, lambda acc: acc.getRoleName() == role, False)


def names(root, role):
    return [acc.name for acc in find_all(root, role)]


def extents(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def field_below(root, caption, role="text", timeout=5.0):
    """The control (an edit box by default) that stands under the label with
    the caption: left edges within 3 pixels, the nearest one below it."""
    label = find(root, "label", caption, timeout)
    lx, ly, _, lh = extents(label)

    def nearest():
        best = None
        for acc in find_all(root, role):
            x, y, _, _ = extents(acc)
            if abs(x - lx) <= 3 and y >= ly + lh - 2 and (best is None or y < best[0]):
                best = (y, acc)
        return best[1] if best else None
    return wait_for(f"{role} under {caption!r}", nearest, timeout)


def cell(table, row, col):
    """The text of one table cell (row 0 is the first row under the header)."""
    return table.queryTable().getAccessibleAt(row, col).name


def labels(root):
    """The texts of every label in the window."""
    return names(root, "label")


def do_action(acc, action="click"):
    act = acc.queryAction()
    for i in range(act.nActions):
        if act.getName(i) == action:
            act.doAction(i)
            return
    raise GuiError(f"{acc.getRoleName()} {acc.name!r} has no action {action!r}")


def click(root, name, role="push button"):
    """Clicks a push button (or another role with a click action) by name."""
    do_action(find(root, role, name))


def text_of(acc):
    t = acc.queryText()
    return t.getText(0, t.characterCount)


def is_checked(acc):
    return acc.getState().contains(pyatspi.STATE_CHECKED)


# ---- the X side

def window_ids(title):
    """X ids of the visible windows whose title matches the anchored pattern."""
    try:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                             capture_output=True, text=True, timeout=10).stdout
    except subprocess.TimeoutExpired:
        return []
    return [int(w) for w in out.split()]


def window_id(title, timeout=10.0):
    pattern = "^" + re.escape(title) + "$"
    ids = wait_for(f"X window {title!r}", lambda: window_ids(pattern), timeout)
    return ids[0]


def close_window(title):
    """Closes a window as a window manager's close button does: it sends
    WM_DELETE_WINDOW, which the program may answer by asking or refusing."""
    send_delete_window(window_id(title))


def send_delete_window(xid):
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class XClientMessageEvent(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                    ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                    ("l", ctypes.c_long * 5)]

    class XEvent(ctypes.Union):
        _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]

    dpy = x11.XOpenDisplay(None)
    if not dpy:
        raise GuiError("cannot open the X display")
    try:
        ev = XEvent()
        ev.xclient.type = 33  # ClientMessage
        ev.xclient.window = xid
        ev.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        ev.xclient.format = 32
        ev.xclient.l[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        ev.xclient.l[1] = 0  # CurrentTime
        if not x11.XSendEvent(dpy, xid, 0, 0, ctypes.byref(ev)):
            raise GuiError("XSendEvent failed")
        x11.XFlush(dpy)
    finally:
        x11.XCloseDisplay(dpy)


class WindowManager:
    """A window manager (Debian's openbox) on the test's display, for checks of
    what a window manager does with the program's windows: stacking, focus,
    moves. Ended by its PID."""

    def __init__(self):
        self.proc = None
        self.log_path = os.path.join(ARTIFACTS, "openbox.log")
        if not os.access("/usr/bin/openbox", os.X_OK):
            self.error = "openbox is not installed"
            return
        self._log = open(self.log_path, "ab")
        self.proc = subprocess.Popen(["/usr/bin/openbox", "--sm-disable"], stdout=self._log,
                                     stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        try:
            wait_for("the window manager", self._running, timeout=10)
            self.error = None
        except GuiError as e:
            self.error = f"openbox did not start: {e}"

    def _running(self):
        if self.proc.poll() is not None:
            raise GuiError(f"openbox ended with {self.proc.returncode}")
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                             text=True, timeout=10).stdout
        return "window id" in out

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def stop(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(timeout=5)
        if self.proc is not None:
            self._log.close()


def active_window():
    """The X id of the window the window manager says is active, or None."""
    out = subprocess.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], capture_output=True,
                         text=True, timeout=10).stdout
    m = re.search(r"window id # (0x[0-9a-f]+)", out)
    return int(m.group(1), 16) if m else None


def stacking_order():
    """X ids of the managed windows from the bottom to the top."""
    out = subprocess.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"], capture_output=True,
                         text=True, timeout=10).stdout
    return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]


def transient_for(xid):
    """The X id the window is transient for, or None."""
    out = subprocess.run(["xprop", "-id", str(xid), "WM_TRANSIENT_FOR"], capture_output=True,
                         text=True, timeout=10).stdout
    m = re.search(r"window id # (0x[0-9a-f]+)", out)
    return int(m.group(1), 16) if m else None


def focus_window(title):
    xid = window_id(title)
    subprocess.run(["xdotool", "windowfocus", "--sync", str(xid)], timeout=10, check=False)
    return xid


def type_text(text, delay_ms=20):
    """Types into the window that has the keyboard focus."""
    subprocess.run(["xdotool", "type", "--delay", str(delay_ms), text], timeout=30, check=True)


def press_key(*keys):
    """Presses keys by X names, e.g. press_key("Return") or press_key("ctrl+alt+Right")."""
    subprocess.run(["xdotool", "key", *keys], timeout=10, check=True)


def click_at(x, y, button=1, repeat=1):
    # No --sync: it waits for a motion that never comes when the pointer is
    # already there. The X server keeps the move and the click in order.
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click",
                    "--repeat", str(repeat), str(button)], timeout=10, check=True)


def centre(acc):
    e = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x + e.width // 2, e.y + e.height // 2


# The log-entry queues of the programs under test (System V), through libc.
QUEUE_MESSAGE_TYPE = 88
_libc = ctypes.CDLL(None, use_errno=True)
_IPC_CREAT, _IPC_EXCL, _IPC_NOWAIT, _IPC_RMID, _IPC_STAT = 0o1000, 0o2000, 0o4000, 0, 2


def _new_queue():
    """A key no queue has yet, taken by making its queue (mode 0644 until the
    program takes it), so that no other test or program can have it."""
    base = 0x5B000000 | (os.getpid() & 0xFFFF) << 8
    for n in range(256):
        key = base | (Program._count + n) & 0xFF
        if _libc.msgget(key, _IPC_CREAT | _IPC_EXCL | 0o644) >= 0:
            return key
    raise GuiError("no free log-entry queue key")


def _remove_queue(key):
    qid = _libc.msgget(key, 0)
    if qid >= 0:
        _libc.msgctl(qid, _IPC_RMID, None)


def _queue_mode(key):
    """The permission bits of the queue of the key, or None."""
    qid = _libc.msgget(key, 0)
    if qid < 0:
        return None
    buf = ctypes.create_string_buffer(256)  # struct msqid_ds, ipc_perm first
    if _libc.msgctl(qid, _IPC_STAT, buf) != 0:
        return None
    # struct ipc_perm on Linux: key, uid, gid, cuid, cgid (each 4 bytes), then mode.
    return int.from_bytes(buf.raw[20:22], "little") & 0o777


def screenshot(name):
    """Saves the whole screen to the artifacts folder; returns the path."""
    path = os.path.join(ARTIFACTS, name if name.endswith(".png") else name + ".png")
    subprocess.run(["/usr/bin/import", "-window", "root", path], timeout=20, check=False)
    return path


def main(test):
    """Runs test(program_path) and turns failures into an exit status."""
    if len(sys.argv) < 2:
        print(f"usage: {sys.argv[0]} PROGRAM", file=sys.stderr)
        return 2
    try:
        test(sys.argv[1])
    except Exception as e:
        print(f"FAIL: {e}", file=sys.stderr)
        import traceback
        traceback.print_exc()
        return 1
    print("PASS")
    return 0

