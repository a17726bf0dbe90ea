"""The cluster window in a real window: against a telnet node of the test on
127.0.0.1 it logs in, a spot the node sends shows in its grid, and a double
click on the spot tunes the simulated radio to it."""

import os
import socket
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tarvo_gui as gui  # noqa: E402

# As nodes write spots: the spotter in 7-15, the frequency right-aligned up
# to 24, the call from 27, the comment in 40-69 and the time at 71.
SPOT = "DX de " + "W3LPL:".ljust(9) + "7012.5".rjust(9) + "  " + "OK1XYZ".ljust(12) + " " + \
    "CQ CQ".ljust(30) + " 1234Z JN79"


class Node:
    """A cluster node that serves one connection: the login prompt, a welcome
    ending in the node's ">" prompt, then the lines the test hands it. It
    listens on 127.0.0.1 only and stops by itself after two minutes."""

    def __init__(self):
        self.server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(1)
        self.server.settimeout(0.2)
        self.port = self.server.getsockname()[1]
        self.login = None
        self.outbox = []
        self.lock = threading.Lock()
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def send(self, text):
        with self.lock:
            self.outbox.append(text)

    def run(self):
        end = time.monotonic() + 120
        conn = None
        while not self.stop.is_set() and time.monotonic() < end and conn is None:
            try:
                conn, _ = self.server.accept()
            except socket.timeout:
                continue
        if conn is None:
            return
        conn.settimeout(0.1)
        conn.sendall(b"Welcome to the test node\r\nlogin: ")
        got = b""
        while b"\r\n" not in got and not self.stop.is_set() and time.monotonic() < end:
            try:
                data = conn.recv(1024)
            except socket.timeout:
                continue
            if not data:
                return
            got += data
        self.login = got.split(b"\r\n")[0].decode("ascii", "replace")
        conn.sendall(b"Hello W1ABC\r\nW1ABC de TESTNODE 21-Dec-2026 0500Z >\r\n")
        while not self.stop.is_set() and time.monotonic() < end:
            with self.lock:
                out, self.outbox = self.outbox, []
            for text in out:
                conn.sendall(text.encode("ascii"))
            try:
                if conn.recv(1024) == b"":
                    break
            except socket.timeout:
                pass
        conn.close()

    def close(self):
        self.stop.set()
        self.thread.join(5)
        self.server.close()


def config(port):
    return ('<?xml version="1.0" encoding="utf-8"?>\n<CONFIG><Settings>'
            '<Radio Value="Elecraft K3"/><Com_Port Value="/dev/null"/><My_Call Value="W1ABC"/>'
            f'<DX_Cluster_Host Value="127.0.0.1"/><DX_Cluster_Port Value="{port}"/>'
            '</Settings></CONFIG>\n')


def test(program):
    node = Node()
    try:
        home = tempfile.mkdtemp(prefix="home-", dir=gui.ARTIFACTS)
        os.makedirs(os.path.join(home, "tarvo"))
        with open(os.path.join(home, "tarvo", "tarvo.conf"), "w") as f:
            f.write(config(node.port))
        with gui.Program(program, args=("--simulate",), home=home) as p:
            main = p.wait_frame("Tarvo - not connected")
            gui.click(main, "Connect")
            main = p.wait_frame("Tarvo - connected to W1ABC\u00b4s Elecraft K3", timeout=20)
            freq = gui.find(main, "label", "14.025")

            button = gui.wait_for("the cluster button", lambda: next(
                (b for b in gui.find_all(main, "push button") if b.description == "Open DX Cluster window"),
                None))
            gui.do_action(button)
            cluster = p.wait_frame("DX Cluster")
            gui.find(cluster, "label", "Connected to 127.0.0.1", timeout=15)
            assert node.login == "w1abc", node.login
            # The shipped node list was put into the data folder at the first start.
            assert os.path.isfile(os.path.join(home, "tarvo", "dxclusters.dat"))

            node.send(SPOT + "\r\n")
            table = gui.find(cluster, "table")
            gui.wait_for("the spot in the grid", lambda: gui.cell(table, 0, 1) == "OK1XYZ", timeout=15)
            assert gui.cell(table, 0, 0) == "W3LPL"
            assert gui.cell(table, 0, 2) == "7012.5"
            gui.screenshot("cluster-spot")

            row = table.queryTable().getAccessibleAt(0, 1)
            gui.click_at(*gui.centre(row), repeat=2)
            gui.wait_for("the radio on the spot's frequency", lambda: freq.name == "7.012", timeout=15)
            gui.find(main, "label", "500")
            call = gui.field_below(main, "Call")
            gui.wait_for("the spot's call in the entry", lambda: gui.text_of(call) == "OK1XYZ", timeout=10)

            gui.close_window("DX Cluster")
            p.wait_no_frame("DX Cluster")
    finally:
        node.close()


if __name__ == "__main__":
    sys.exit(gui.main(test))
