"""The CW waterfall in a real window: with a private sound server playing a
tone and Sound_Device "pulse", connecting to the simulated radio and putting
it into CW shows the waterfall, its picture changes as lines arrive, and a
click in it tunes the radio."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tarvo_gui as gui  # noqa: E402

CONF = ('<?xml version="1.0" encoding="utf-8"?>\n'
        '<CONFIG><Settings><Radio Value="Elecraft K3"/><Use_Soundcard Value="True"/>'
        '<CW_Waterfall Value="True"/><CW_Center_Freq Value="800"/>'
        '<Sound_Device Value="pulse"/></Settings></CONFIG>\n')


class SoundServer:
    """A private PulseAudio server with a null sink "air" whose monitor is the
    default input, and a tone played into it. Both run under `timeout`, so
    they end by themselves should the test die."""

    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix="tarvo-pa-", dir="/tmp")
        os.makedirs(os.path.join(self.dir, "runtime"))
        os.makedirs(os.path.join(self.dir, "state"))
        self.socket = os.path.join(self.dir, "native")
        conf = os.path.join(self.dir, "server.pa")
        with open(conf, "w") as f:
            f.write(f"load-module module-native-protocol-unix socket={self.socket} auth-anonymous=1\n"
                    "load-module module-null-sink sink_name=air\n"
                    "set-default-source air.monitor\n")
        self.env = dict(os.environ, PULSE_RUNTIME_PATH=os.path.join(self.dir, "runtime"),
                        PULSE_STATE_PATH=os.path.join(self.dir, "state"), HOME=self.dir,
                        PULSE_SERVER="unix:" + self.socket)
        self.log = open(os.path.join(self.dir, "server.log"), "wb")
        self.server = subprocess.Popen(
            ["timeout", "170", "pulseaudio", "-n", "-F", conf, "--daemonize=no", "--exit-idle-time=-1",
             "--system=false", "--log-target=stderr"],
            env=self.env, stdout=self.log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        self.tone = None

    def up(self, timeout=10.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if self.server.poll() is not None:
                return False
            if os.path.exists(self.socket) and subprocess.run(
                    ["pactl", "info"], env=self.env, capture_output=True, timeout=5).returncode == 0:
                return True
            time.sleep(0.1)
        return False

    def play(self, hz, rate=16000, seconds=60):
        import math
        raw = os.path.join(self.dir, "tone.raw")
        with open(raw, "wb") as f:
            f.write(bytes(int(round(128 + 90 * math.sin(2 * math.pi * hz * i / rate)))
                          for i in range(rate * seconds)))
        self.tone = subprocess.Popen(
            ["timeout", "170", "pacat", "--raw", "--format=u8", f"--rate={rate}", "--channels=1",
             "--device=air", raw], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop(self):
        for p in (self.tone, self.server):
            if p is not None and p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait(timeout=5)
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)


def waterfall_picture(frame):
    """The waterfall's picture: the showing image that is about 137 by 26."""
    def find():
        for acc in gui.find_all(frame, "icon") + gui.find_all(frame, "image"):
            x, y, w, h = gui.extents(acc)
            if h > 0 and 4.5 < w / h < 6.0 and acc.getState().contains(gui.pyatspi.STATE_SHOWING):
                return acc
        return None
    return gui.wait_for("the waterfall picture", find, 15)


def pointer_shape():
    """The X pointer's cursor image as (width, height, pixels), through XFixes."""
    import ctypes
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    xf = ctypes.cdll.LoadLibrary("libXfixes.so.3")

    class Image(ctypes.Structure):
        _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                    ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                    ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                    ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]

    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xf.XFixesGetCursorImage.restype = ctypes.POINTER(Image)
    xf.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(None)
    try:
        img = xf.XFixesGetCursorImage(dpy)
        if not img:
            return None
        i = img.contents
        shape = (i.width, i.height, tuple(i.pixels[k] for k in range(i.width * i.height)))
        x11.XFree(img)
        return shape
    finally:
        x11.XCloseDisplay(dpy)


def grab(x, y, w, h):
    """The RGB bytes of a screen rectangle."""
    out = subprocess.run(["/usr/bin/import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "rgb:-"],
                         capture_output=True, timeout=20, check=True).stdout
    return out


def test(program):
    server = SoundServer()
    try:
        if not server.up():
            with open(os.path.join(server.dir, "server.log"), "rb") as f:
                print("SKIP: the private PulseAudio server did not start:\n" + f.read().decode(errors="replace"))
            return
        server.play(900)  # beside the red centre line, so a screenshot shows it
        os.environ["PULSE_SERVER"] = server.env["PULSE_SERVER"]
        home = tempfile.mkdtemp(prefix="home-", dir=gui.ARTIFACTS)
        os.makedirs(os.path.join(home, "tarvo"))
        with open(os.path.join(home, "tarvo", "tarvo.conf"), "w") as f:
            f.write(CONF)
        with gui.Program(program, args=["--simulate"], home=home) as p:
            frame = p.wait_frame("Tarvo - not connected")
            gui.click(frame, "Connect")
            frame = p.wait_frame(gui.re.compile(r"Tarvo - (?!not connected).*"), timeout=20)
            gui.click(frame, "CW")
            picture = waterfall_picture(frame)
            x, y, w, h = gui.extents(picture)
            first = grab(x, y, w, h)
            gui.wait_for("the waterfall picture to change", lambda: grab(x, y, w, h) != first, 15, 0.3)
            # Lines keep coming: the picture changes again.
            second = grab(x, y, w, h)
            gui.wait_for("another waterfall line", lambda: grab(x, y, w, h) != second, 15, 0.3)
            gui.screenshot("waterfall")
            # A left click ten columns right of the centre line lowers the
            # radio 60 Hz at the 800 Hz setting: 14.025 000 becomes 14.024 940.
            assert "000" in gui.labels(frame), gui.labels(frame)
            bx, by = gui.centre(gui.find(frame, "push button", "Clear"))
            subprocess.run(["xdotool", "mousemove", str(bx), str(by)], timeout=10, check=True)
            time.sleep(0.3)
            arrow = pointer_shape()
            gui.click_at(x + w // 2 + 10, y + h // 2)
            # Over the picture the pointer is a cross-hair, not the arrow it is over a button.
            gui.wait_for("the cross-hair pointer", lambda: pointer_shape() != arrow, 5)
            gui.wait_for("the radio tuned by the click",
                         lambda: "14.024" in gui.labels(frame) and "940" in gui.labels(frame), 10)
            assert "Cannot open" not in p.log(), p.log()
    finally:
        server.stop()


if __name__ == "__main__":
    sys.exit(gui.main(test))
