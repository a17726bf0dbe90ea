#!/usr/bin/python3
"""The real window's start with an empty log and with a long one: the time
from starting the program until the log grid is first drawn with every
contact in its model (log read and split included), and the program's peak
memory (VmHWM) once it has settled.

Runs the program under a private Xvfb with a fresh home folder per run. The
grid is timed by a small GTK module (bench/window/grid_probe.cpp, built as
tarvo_grid_probe) that the program loads through GTK_MODULES; the program
itself is not changed for the measurement.

Usage: bench/window_startup.py [--build BUILD] [--runs N] [--counts 0,100000]
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "gui"))
import sample_log  # noqa: E402

LOG_COLUMNS = 10
SETTLE_S = 1.5     # after the filled grid, before the peak memory is read
START_LIMIT_S = 60.0


def start_xvfb(work):
    display_file = os.path.join(work, "display")
    with open(display_file, "w") as out, open(os.path.join(work, "xvfb.log"), "w") as err:
        fd = out.fileno()
        proc = subprocess.Popen(["Xvfb", "-nolisten", "tcp", "-noreset", "-displayfd", str(fd),
                                 "-screen", "0", "1600x1000x24"],
                                pass_fds=(fd,), stderr=err, stdout=subprocess.DEVNULL)
    end = time.monotonic() + 10
    display = ""
    while time.monotonic() < end and not display:
        with open(display_file) as f:
            display = f.read().strip()
        if proc.poll() is not None:
            break
        time.sleep(0.05)
    if not display:
        proc.kill()
        raise SystemExit("Xvfb did not start")
    while time.monotonic() < end:
        if subprocess.run(["xdpyinfo", "-display", ":" + display], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            return proc, ":" + display
        time.sleep(0.05)
    proc.kill()
    raise SystemExit("Xvfb takes no clients")


def peak_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def one_run(program, probe, display, count, log_text, work):
    home = tempfile.mkdtemp(prefix="home-", dir=work)
    os.makedirs(os.path.join(home, "tarvo"))
    if count:
        with open(os.path.join(home, "tarvo", "tarvo.log"), "w") as f:
            f.write(log_text)
    mark = os.path.join(home, "grid-drawn")
    env = {k: v for k, v in os.environ.items()
           if k not in ("GTK_MODULES", "DBUS_SESSION_BUS_ADDRESS")}
    env.update(DISPLAY=display, HOME=home, NO_AT_BRIDGE="1", GTK_MODULES=probe,
               TARVO_PROBE_ROWS=str(count), TARVO_PROBE_COLUMNS=str(LOG_COLUMNS),
               TARVO_PROBE_OUT=mark)
    with open(os.path.join(home, "program.log"), "wb") as log:
        t0 = time.monotonic()
        proc = subprocess.Popen([program], env=env, cwd=home, stdin=subprocess.DEVNULL,
                                stdout=log, stderr=subprocess.STDOUT)
        try:
            end = t0 + START_LIMIT_S
            drawn = None
            while time.monotonic() < end and proc.poll() is None:
                try:
                    with open(mark) as f:
                        text = f.read().strip()
                    if text:
                        drawn = float(text)
                        break
                except FileNotFoundError:
                    pass
                time.sleep(0.005)
            if drawn is None:
                raise SystemExit(f"the grid with {count} contacts was not drawn "
                                 f"(program status {proc.poll()})")
            time.sleep(SETTLE_S)
            return drawn - t0, peak_kb(proc.pid)
        finally:
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--counts", default="0,100000")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    program = os.path.join(build, "tarvo")
    probe = os.path.join(build, "libtarvo_grid_probe.so")
    for f in (program, probe):
        if not os.path.exists(f):
            raise SystemExit(f"{f} is missing: build with -DTARVO_BENCH=ON")
    counts = [int(c) for c in args.counts.split(",")]

    work = tempfile.mkdtemp(prefix="tarvo-window-bench.")
    xvfb, display = start_xvfb(work)
    try:
        print(f"{'contacts':>9} {'log MB':>7} {'filled grid s (median, min-max)':>32} "
              f"{'VmHWM MB (median)':>18}")
        for count in counts:
            log_text = ""
            if count:
                path = os.path.join(work, "log")
                sample_log.write_log(path, count)
                with open(path) as f:
                    log_text = f.read()
            times, peaks = [], []
            for _ in range(args.runs):
                t, kb = one_run(program, probe, display, count, log_text, work)
                times.append(t)
                peaks.append(kb)
            print(f"{count:>9} {len(log_text) / 1e6:>7.1f} "
                  f"{statistics.median(times):>14.3f} ({min(times):.3f}-{max(times):.3f})"
                  f"{'':>5} {statistics.median(peaks) / 1024:>18.1f}", flush=True)
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
