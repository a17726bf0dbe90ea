#!/usr/bin/python3
"""The long run: the real program under Xvfb with the simulated radio
connected, a cluster node on 127.0.0.1 flooding spots into the cluster
window, a stand-in for fldigi's XML-RPC server answering the modem poll with
fresh receive text, and a contact handed to the log-entry queue once a
second. It samples the program's resident memory, open descriptors and
threads from /proc every few seconds, and at the end checks that every
queued contact is in the log.

The default flood (100 spots a second) fills the cluster window's grid to its
cap of 5,000 rows within the first minute, so that the growth measured after
it is what the program keeps (the log, one contact a second) and not the
filling of a bounded grid.

Passes when the memory after the first minute grows by less than 5 %, the
descriptors and threads at the end are no more than after the first minute,
and the log holds every queued contact.

The program gets a log-entry queue of its own (--queue-key) and the
stand-in for fldigi a free port (the setting Fldigi_Port), so other copies of
the program or fldigi on the machine take nothing of it.

Run through bench/soak.sh (a private X server and session bus):
  bash bench/soak.sh [MINUTES [SPOTS_PER_SECOND]]     (defaults 30 and 100)
"""

import argparse
import ctypes
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time
from xmlrpc.server import SimpleXMLRPCRequestHandler, SimpleXMLRPCServer

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "gui"))
import tarvo_gui as gui  # noqa: E402

WARM_UP_S = 60
SAMPLE_S = 5


def contact_message(n):
    call = "SK%dA%s" % (n % 10, "".join(chr(ord("A") + (n // 26 ** i) % 26) for i in range(3)))
    fields = ["CALL:" + call, "MHZ:14.0%02d" % (n % 60), "MODE:CW", "TX:599", "RX:579",
              "NAME:Soak %d" % n, "NOTES:queued %d" % n]
    return call, "".join(f + "\x01" for f in fields)


# --- the cluster node

def spot_line(n):
    dx = "DX%dAB" % (n % 1000)
    freq = "%.1f" % (14000 + (n * 7) % 350 + 0.1 * (n % 10))
    return ("DX de " + ("W%dXY:" % (n % 10)).ljust(9) + freq.rjust(9) + "  " + dx.ljust(12) +
            " " + ("CW %d dB" % (n % 40)).ljust(30) + " %02d%02dZ" % ((n // 60) % 24, n % 60))


class Node:
    """A cluster node on 127.0.0.1: the login prompt, a welcome with the ">"
    prompt, then spots at the given rate for as long as the program stays.
    It takes a new connection when the program connects again, and stops
    by itself at its deadline."""

    def __init__(self, rate, deadline):
        self.server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(2)
        self.server.settimeout(0.2)
        self.port = self.server.getsockname()[1]
        self.rate = rate
        self.deadline = deadline
        self.sent = 0
        self.connections = 0
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.stop.is_set() and time.monotonic() < self.deadline:
            try:
                conn, _ = self.server.accept()
            except socket.timeout:
                continue
            self.connections += 1
            try:
                self.serve(conn)
            except OSError:
                pass
            conn.close()

    def serve(self, conn):
        conn.settimeout(0.05)
        conn.sendall(b"Welcome to the soak node\r\nlogin: ")
        got = b""
        while b"\n" not in got and not self.stop.is_set():
            try:
                data = conn.recv(1024)
            except socket.timeout:
                continue
            if not data:
                return
            got += data
        conn.sendall(b"Hello\r\nN0CALL de SOAKNODE 21-Dec-2026 0500Z >\r\n")
        start = time.monotonic()
        while not self.stop.is_set() and time.monotonic() < self.deadline:
            due = int((time.monotonic() - start) * self.rate)
            batch = []
            while self.sent < due:
                batch.append(spot_line(self.sent) + "\r\n")
                self.sent += 1
            if batch:
                conn.sendall("".join(batch).encode("ascii"))
            try:
                if conn.recv(4096) == b"":
                    return
            except socket.timeout:
                pass

    def close(self):
        self.stop.set()
        self.thread.join(5)
        self.server.close()


# --- fldigi's XML-RPC server, as far as the poll asks it

class QuietHandler(SimpleXMLRPCRequestHandler):
    rpc_paths = ("/RPC2",)

    def log_message(self, *args):
        pass


class FakeFldigi:
    def __init__(self):
        self.server = SimpleXMLRPCServer(("127.0.0.1", 0), requestHandler=QuietHandler,
                                         logRequests=False, allow_none=True)
        self.port = self.server.server_address[1]
        self.server.register_instance(self)
        self.rx = ""
        self.trx = "rx"
        self.frequency = 14070000.0
        self.modem = "BPSK31"
        self.calls = 0
        self.started = time.monotonic()
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def _grow_rx(self):
        # About 5 characters a second, as a PSK31 signal gives.
        want = int((time.monotonic() - self.started) * 5)
        while len(self.rx) < want:
            self.rx += "cq cq de dl1abc dl1abc pse k "[len(self.rx) % 29]

    def _dispatch(self, method, params):
        self.calls += 1
        self._grow_rx()
        import xmlrpc.client
        if method == "fldigi.version":
            return "4.1.23"
        if method == "main.get_trx_status":
            return self.trx
        if method == "main.get_frequency":
            return self.frequency
        if method == "main.set_frequency":
            old, self.frequency = self.frequency, float(params[0])
            return old
        if method == "modem.get_name":
            return self.modem
        if method == "modem.set_by_name":
            self.modem = params[0]
            return self.modem
        if method == "modem.get_names":
            return ["CW", "BPSK31", "BPSK63", "RTTY", "MFSK16", "OLIVIA"]
        if method == "modem.get_carrier":
            return 1500
        if method == "log.get_frequency":
            return "%.3f" % (self.frequency / 1000 + 1.5)
        if method == "text.get_rx_length":
            return len(self.rx)
        if method == "text.get_rx":
            start, length = int(params[0]), int(params[1])
            return xmlrpc.client.Binary(self.rx[start:start + length].encode("ascii") or b"\0")
        if method == "text.clear_rx":
            self.rx = ""
            self.started = time.monotonic()
            return ""
        if method == "main.tx":
            self.trx = "tx"
            return ""
        if method in ("main.rx", "main.abort"):
            self.trx = "rx"
            return ""
        if method.startswith("modem.olivia."):
            return int(params[0]) if params else 0
        return ""

    def close(self):
        self.server.shutdown()
        self.server.server_close()


# --- the program's figures from /proc

def proc_figures(pid):
    rss = 0
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                rss = int(line.split()[1])
    fds = len(os.listdir(f"/proc/{pid}/fd"))
    threads = len(os.listdir(f"/proc/{pid}/task"))
    return rss, fds, threads


def config(port, fldigi_port):
    fldigi = f'<Use_Fldigi Value="True"/><Fldigi_Port Value="{fldigi_port}"/>' if fldigi_port else ""
    return ('<?xml version="1.0" encoding="utf-8"?>\n<CONFIG><Settings>'
            '<Radio Value="Elecraft K3"/><Com_Port Value="/dev/null"/><My_Call Value="N0CALL"/>'
            f'<DX_Cluster_Host Value="127.0.0.1"/><DX_Cluster_Port Value="{port}"/>'
            f'{fldigi}</Settings></CONFIG>\n')


def logged_calls(home):
    path = os.path.join(home, "tarvo", "tarvo.log")
    calls = set()
    if os.path.exists(path):
        with open(path, encoding="latin-1") as f:
            for line in f:
                items = line.rstrip("\r\n").split(";")
                if len(items) > 1:
                    calls.add(items[1])
    return calls


def run(program, minutes, rate):
    duration = minutes * 60
    deadline = time.monotonic() + duration + 300
    node = Node(rate, deadline)
    fldigi = None
    try:
        fldigi = FakeFldigi()
    except OSError as e:
        print(f"no port for the fldigi stand-in ({e}): the run goes without the modem poll")
    home = tempfile.mkdtemp(prefix="home-", dir=gui.ARTIFACTS)
    os.makedirs(os.path.join(home, "tarvo"))
    with open(os.path.join(home, "tarvo", "tarvo.conf"), "w") as f:
        f.write(config(node.port, fldigi.port if fldigi else None))
    queued = []
    samples = []
    try:
        with gui.Program(program, args=("--simulate",), home=home) as p:
            main = p.wait_frame("Tarvo - not connected", timeout=30)
            gui.click(main, "Connect")
            main = p.wait_frame("Tarvo - connected to N0CALL\u00b4s Elecraft K3", timeout=30)
            button = next((b for b in gui.find_all(main, "push button")
                           if b.description == "Open DX Cluster window"), None)
            cluster = None
            if button is not None:
                gui.do_action(button)
                try:
                    cluster = p.wait_frame("DX Cluster", timeout=10)
                except gui.GuiError:
                    pass
            if cluster is None:
                print("this build opens no cluster window: the run goes without spots")
            else:
                gui.find(cluster, "label", "Connected to 127.0.0.1", timeout=30)
            # The queue opens with the main window; wait for it.
            gui.wait_for("the log-entry queue", p.queue_open, timeout=10)

            start = time.monotonic()
            next_sample = start
            n = 0
            while time.monotonic() - start < duration:
                if not p.running():
                    raise SystemExit(f"the program ended during the run ({p.proc.returncode})")
                now = time.monotonic()
                if now - start >= n:
                    call, text = contact_message(n)
                    if p.queue_send(text):
                        queued.append(call)
                    else:
                        print(f"queue send {n} failed (errno {ctypes.get_errno()})")
                    n += 1
                if now >= next_sample:
                    rss, fds, threads = proc_figures(p.pid)
                    samples.append((now - start, rss, fds, threads))
                    next_sample += SAMPLE_S
                time.sleep(0.05)
            # What is still in the queue is taken within a few seconds.
            try:
                gui.wait_for("every queued contact in the log",
                             lambda: set(queued) <= logged_calls(home), timeout=60, interval=0.5)
            except gui.GuiError:
                # Where the program is when a contact does not arrive.
                with open(os.path.join(gui.ARTIFACTS, "stacks.txt"), "w") as out:
                    subprocess.run(["gdb", "-p", str(p.pid), "-batch", "-ex", "thread apply all bt"],
                                   stdout=out, stderr=subprocess.STDOUT, timeout=60)
                raise
            rss, fds, threads = proc_figures(p.pid)
            samples.append((time.monotonic() - start, rss, fds, threads))
            p.stop()
    except gui.GuiError as e:
        print(f"soak: {e}")
    finally:
        node.close()
        if fldigi:
            fldigi.close()

    missing = sorted(set(queued) - logged_calls(home))
    base = next((s for s in samples if s[0] >= WARM_UP_S), samples[0] if samples else None)
    last = samples[-1] if samples else None
    print(f"duration: {minutes} min; spots sent: {node.sent} on {node.connections} connection(s); "
          f"fldigi calls: {fldigi.calls if fldigi else 0}")
    print(f"contacts queued: {len(queued)}, missing from the log: {len(missing)}"
          + (f" (first: {missing[:5]})" if missing else ""))
    if not base or not last:
        print("soak: no samples")
        return 1
    growth = (last[1] - base[1]) * 100.0 / base[1]
    peak = max(s[1] for s in samples)
    print(f"RSS after {base[0]:.0f} s: {base[1] / 1024:.1f} MB; at the end: {last[1] / 1024:.1f} MB "
          f"({growth:+.2f} %); peak {peak / 1024:.1f} MB")
    print(f"descriptors: {base[2]} -> {last[2]} (max {max(s[2] for s in samples)}); "
          f"threads: {base[3]} -> {last[3]} (max {max(s[3] for s in samples)})")
    with open(os.path.join(gui.ARTIFACTS, "soak-samples.txt"), "w") as f:
        for s in samples:
            f.write("%.0f %d %d %d\n" % s)
    ok = growth < 5.0 and last[2] <= base[2] and last[3] <= base[3] and not missing and queued
    print("soak: " + ("passed" if ok else "FAILED"))
    return 0 if ok else 1


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("program")
    ap.add_argument("--minutes", type=float, default=float(os.environ.get("TARVO_SOAK_MINUTES", 30)))
    ap.add_argument("--spots-per-second", type=float,
                    default=float(os.environ.get("TARVO_SOAK_SPOTS", 100)))
    args = ap.parse_args()
    return run(args.program, args.minutes, args.spots_per_second)


if __name__ == "__main__":
    sys.exit(main())
