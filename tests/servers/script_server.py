#!/usr/bin/env python3
"""A scripted HTTP server for the tests, on loopback only.

It listens on two ports of 127.0.0.1: the HTTP port, where each connection's request is recorded
byte for byte and answered from a script, and a control port, where a test queues scripts and reads
the recorded requests back. Started with --port-file FILE, it writes "HTTP CONTROL CLOSED" (the
third a port that was free a moment ago and has nothing listening) into FILE once it is ready, and
runs until it is terminated or told QUIT.

Control protocol: one connection per command, one line in, one line out.
  SCRIPT <json list of steps>  queue the answer of the next HTTP connection  -> OK
  LAST                         the last recorded request                     -> hex bytes, or NONE
  COUNT                        how many HTTP connections were accepted       -> a number
  QUIT                         stop the server                               -> OK
Steps, taken in order once the request has arrived (a connection without a queued script gets a
short 200 reply):
  {"send": TEXT}                   TEXT as bytes (code points 0-255), sent at once
  {"send": TEXT, "times": N}       TEXT sent N times over
  {"pause": MS}                    wait, so that what follows arrives in a receive of its own
  {"hold": MS}                     stay silent until the client closes or MS have passed
After the last step the server closes the connection. An empty list closes without a reply.
"""

import argparse
import json
import socket
import sys
import threading
import time

from loopback_server import read_request, run

DEFAULT_SCRIPT = [{"send": "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"}]


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.scripts = []
        self.last_request = None
        self.connections = 0
        self.stop = threading.Event()


def hold(conn, milliseconds):
    deadline = time.monotonic() + milliseconds / 1000.0
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return
        conn.settimeout(left)
        try:
            if not conn.recv(65536):
                return
        except socket.timeout:
            return
        except OSError:
            return


def serve_connection(state, conn):
    with state.lock:
        script = state.scripts.pop(0) if state.scripts else DEFAULT_SCRIPT
        state.connections += 1
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    request = read_request(conn)
    with state.lock:
        state.last_request = request
    try:
        for step in script:
            if "send" in step:
                payload = step["send"].encode("latin-1") * int(step.get("times", 1))
                conn.sendall(payload)
            elif "pause" in step:
                time.sleep(step["pause"] / 1000.0)
            elif "hold" in step:
                hold(conn, step["hold"])
    except OSError:
        pass
    conn.close()


def serve_http(state, server):
    while not state.stop.is_set():
        try:
            conn, _ = server.accept()
        except OSError:
            return
        serve_connection(state, conn)


def answer(state, line):
    command, _, argument = line.partition(" ")
    if command == "SCRIPT":
        steps = json.loads(argument)
        with state.lock:
            state.scripts.append(steps)
        return "OK"
    if command == "LAST":
        with state.lock:
            return "NONE" if state.last_request is None else state.last_request.hex()
    if command == "COUNT":
        with state.lock:
            return str(state.connections)
    if command == "QUIT":
        state.stop.set()
        return "OK"
    return "ERROR unknown command"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    args = parser.parse_args()

    state = State()
    return run(args.port_file, state.stop, lambda server: serve_http(state, server),
               lambda line: answer(state, line))


if __name__ == "__main__":
    sys.exit(main())
