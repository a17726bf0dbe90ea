#!/usr/bin/env python3
"""An XML-RPC server for the client's tests, on 127.0.0.1 only.

Usage: rpc_server.py PORTFILE [DRIP]. Writes the port it listens on to
PORTFILE and serves until its parent goes away or 300 seconds pass. With DRIP
(seconds) it also answers the calls of fldigi's poll, and sends every reply
in small pieces spread over DRIP seconds, writing the number of replies sent
in whole to PORTFILE.replies after each. Methods:
  echo(x)         returns x, typed the way Python types it
  fail(code, s)   a fault with that code and string
  slow(seconds)   answers "late" after the wait
  raw(bytes, n)   the HTTP body is bytes repeated n times, verbatim
  calls()         how many requests the server has read, and on how many connections
"""
import os
import socketserver
import sys
import threading
import time
import xmlrpc.client
from xmlrpc.server import SimpleXMLRPCRequestHandler, SimpleXMLRPCServer

counts = {"requests": 0, "connections": 0, "replies": 0}
drip = float(sys.argv[2]) if len(sys.argv) > 2 else 0.0
lock = threading.Lock()


class Handler(SimpleXMLRPCRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive, so connection reuse can be seen
    rpc_paths = ("/RPC2",)

    def setup(self):
        super().setup()
        with lock:
            counts["connections"] += 1

    def do_POST(self):
        with lock:
            counts["requests"] += 1
        length = int(self.headers.get("content-length", "0"))
        data = self.rfile.read(length)
        try:
            params, method = xmlrpc.client.loads(data)
        except Exception:
            params, method = (), None
        if method == "raw":
            body = params[0].data * (params[1] if len(params) > 1 else 1)
        else:
            body = self.server._marshaled_dispatch(data, None, self.path)
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if drip <= 0:
            self.wfile.write(body)
            return
        self.wfile.flush()
        pieces = 10
        step = max(1, (len(body) + pieces - 1) // pieces)
        for i in range(0, len(body), step):
            time.sleep(drip / pieces)
            self.wfile.write(body[i : i + step])
            self.wfile.flush()
        with lock:
            counts["replies"] += 1
            done = counts["replies"]
        tmp = sys.argv[1] + ".replies.tmp"
        with open(tmp, "w") as f:
            f.write(str(done))
        os.rename(tmp, sys.argv[1] + ".replies")

    def log_message(self, *args):
        pass


class Server(socketserver.ThreadingMixIn, SimpleXMLRPCServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that gave up (a time-out test) is expected


def main():
    server = Server(("127.0.0.1", 0), requestHandler=Handler, logRequests=False, allow_none=True)
    server.register_function(lambda x: x, "echo")

    def fail(code, text):
        raise xmlrpc.client.Fault(code, text)

    server.register_function(fail, "fail")

    def slow(seconds):
        time.sleep(seconds)
        return "late"

    server.register_function(slow, "slow")

    def calls():
        with lock:
            return [counts["requests"], counts["connections"]]

    server.register_function(calls, "calls")
    if drip > 0:
        # fldigi's answers to its poll, in fldigi's shapes.
        server.register_function(lambda: "4.1.23", "fldigi.version")
        server.register_function(lambda: ["CW", "BPSK31", "RTTY"], "modem.get_names")
        server.register_function(lambda: "rx", "main.get_trx_status")
        server.register_function(lambda: 14070000.0, "main.get_frequency")
        server.register_function(lambda: "BPSK31", "modem.get_name")
    parent = os.getppid()

    def watchdog():
        start = time.monotonic()
        while os.getppid() == parent and time.monotonic() - start < 300:
            time.sleep(0.2)
        os._exit(0)

    threading.Thread(target=watchdog, daemon=True).start()
    tmp = sys.argv[1] + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(tmp, sys.argv[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
