#!/usr/bin/env python3
"""A test Signature ID Server, on loopback only.

It takes the form POST of the windowed signer's ID entry dialog the way the real service does:
the body "Action=<digit>&data=" CR LF followed by the form-encoded notarization request. It decodes
the request, has it checked as a notary would (an outside checker, normally testkit request-verify,
prints "result: N"; only 0, a good signature of a key within its validity, passes), reads the ID
entry record from the request's extra information, and answers:
  ADD      200, a text naming two confirmation numbers issued for the signature ID
  CONFIRM  200 when "$Conf:" holds the code of the two numbers issued for that ID, else 403
  REVOKE   200
  400 for a body or request it cannot read, 403 for a request that does not verify.
The confirmation numbers satisfy the check the signer makes: (first << 32 | second), a signed
64-bit value, leaves the residue modulo the modulus (C's remainder); the code is the first 8 bytes
of MD5(constant, signature ID, first, second) in upper-case hex. Constant, modulus and residue
default to the signer's built-in settings and can be given on the command line.

Like script_server.py it listens on an HTTP port and a control port of 127.0.0.1 and, once ready,
writes "HTTP CONTROL CLOSED" into --port-file. Control protocol, one line in, one line out:
  MODE <normal|silent|close|noheader|notfound>  how the next HTTP connections are answered -> OK
      silent: reads the request and says nothing until the client gives up; close: closes after
      the request without a reply; noheader: a status line and no header end; notfound: 404
  ISSUED <signature ID>  the two numbers issued for the ID, "N1 N2", or NONE
  LAST                   the request of the last connection, decoded, hex, or NONE
  LASTSTATUS             the status of the last reply, or NONE
  COUNT                  connections accepted
  QUIT                   stop the server
"""

import argparse
import hashlib
import os
import random
import re
import shlex
import subprocess
import sys
import tempfile
import threading
import urllib.parse

from loopback_server import read_request, run

SILENT_HOLD_SECONDS = 120

DEFAULT_CONSTANT = "3A71C4E09B2D58F6"
DEFAULT_MODULUS = 1000003
DEFAULT_RESIDUE = 271828


class State:
    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        self.mode = "normal"
        self.issued = {}
        self.last_request = None
        self.last_status = None
        self.connections = 0
        self.stop = threading.Event()


def c_remainder(value, modulus):
    """The remainder as C computes it: it takes the sign of the dividend."""
    r = abs(value) % modulus
    return -r if value < 0 else r


def issue_numbers(modulus, residue):
    """Two numbers whose 64-bit value leaves residue; the first keeps the value positive."""
    while True:
        first = random.randrange(0x10000000, 0x80000000)
        base = first << 32
        low = (residue - base) % modulus
        steps = (0xFFFFFFFF - low) // modulus
        second = low + modulus * random.randint(0, steps)
        if c_remainder(base | second, modulus) == residue:
            return "%08X" % first, "%08X" % second


def confirmation_code(constant, signature_id, first, second):
    data = bytes.fromhex(constant) + (signature_id + first + second).encode("latin-1")
    return hashlib.md5(data).hexdigest()[:16].upper()


def verify(args, request):
    """Runs the outside checker on the request; its result number, or None."""
    fd, path = tempfile.mkstemp(prefix="ident", suffix=".txt", dir=args.work)
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(request)
        given = path
        if args.wine_paths:
            given = "Z:" + path.replace("/", "\\")
        out = subprocess.run(shlex.split(args.verifier) + [given], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, timeout=120).stdout.decode("latin-1")
    finally:
        os.unlink(path)
    found = re.search(r"result: (-?\d+)", out)
    return int(found.group(1)) if found else None


def record_value(request, label):
    found = re.search(rb"^\$" + re.escape(label.encode("latin-1")) + rb": ?(.*?)\r?$", request, re.M)
    return found.group(1).decode("latin-1") if found else None


def decode_body(body):
    """(action, request) of a form body, or None."""
    found = re.match(rb"Action=(\d)&data=\r\n", body)
    if not found:
        return None
    return int(found.group(1)), urllib.parse.unquote_to_bytes(
        body[found.end():].replace(b"+", b" "))


def judge(state, body):
    """(status, text) for one form body."""
    args = state.args
    decoded = decode_body(body)
    if decoded is None:
        return 400, "The form holds no action and data."
    action, request = decoded
    if not request.startswith(b"-----Quorvane: Request for Digital Certificate-----\r\n"):
        return 400, "The data is not a request for a digital certificate."
    result = verify(args, request)
    if result != 0:
        return 403, "The request does not verify (result %s)." % result
    ident = re.search(rb"^ID=(\S+)\r$", request, re.M)
    names = {0: "ADD", 1: "CONFIRM", 2: "REVOKE"}
    if not ident or action not in names or record_value(request, "Action") != names[action]:
        return 400, "The ID entry record does not match the form."
    signature_id = ident.group(1).decode("latin-1")
    if action == 0:
        first, second = issue_numbers(args.modulus, args.residue)
        with state.lock:
            state.issued[signature_id] = (first, second)
        return 200, ("Your ID entry for signature %s has been received.\r\n"
                     "Confirmation numbers: %s %s\r\n"
                     "Enter them with the action Confirm to list your signature.\r\n"
                     % (signature_id, first, second))
    if action == 1:
        with state.lock:
            numbers = state.issued.get(signature_id)
        code = record_value(request, "Conf")
        if not numbers or code != confirmation_code(args.constant, signature_id, *numbers):
            return 403, "The confirmation code is not correct."
        return 200, "Your signature %s is now listed.\r\n" % signature_id
    return 200, "Your signature %s has been revoked.\r\n" % signature_id


def reply(status, text):
    reasons = {200: "OK", 400: "Bad Request", 403: "Forbidden", 404: "Not Found",
               500: "Internal Server Error"}
    body = text.encode("latin-1")
    head = "HTTP/1.0 %d %s\r\nContent-Type: text/plain\r\nContent-Length: %d\r\n\r\n" % (
        status, reasons.get(status, "Error"), len(body))
    return head.encode("latin-1") + body


def hold(conn, seconds):
    conn.settimeout(seconds)
    try:
        while conn.recv(65536):
            pass
    except OSError:
        pass


def serve_connection(state, conn):
    with state.lock:
        state.connections += 1
        mode = state.mode
    data = read_request(conn)
    end = data.find(b"\r\n\r\n")
    # Whatever the mode, the request is kept, so that a test can compare a saved entry with it.
    decoded = decode_body(data[end + 4:]) if end >= 0 else None
    with state.lock:
        state.last_request = decoded[1] if decoded else None
    try:
        if mode == "silent":
            hold(conn, SILENT_HOLD_SECONDS)
        elif mode == "noheader":
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n")
        elif mode == "notfound":
            status = 404
            conn.sendall(reply(status, "No such service.\r\n"))
        elif mode == "normal" and end >= 0:
            try:
                status, text = judge(state, data[end + 4:])
            except Exception as error:  # a fault of this server must still end the request
                status, text = 500, "Internal error: %s\r\n" % error
            with state.lock:
                state.last_status = status
            conn.sendall(reply(status, text))
    except OSError:
        pass
    conn.close()


def serve_http(state, server):
    while not state.stop.is_set():
        try:
            conn, _ = server.accept()
        except OSError:
            return
        threading.Thread(target=serve_connection, args=(state, conn), daemon=True).start()


def answer(state, line):
    command, _, argument = line.partition(" ")
    with state.lock:
        if command == "MODE" and argument in ("normal", "silent", "close", "noheader", "notfound"):
            state.mode = argument
            return "OK"
        if command == "ISSUED":
            numbers = state.issued.get(argument.strip())
            return " ".join(numbers) if numbers else "NONE"
        if command == "LAST":
            return "NONE" if state.last_request is None else state.last_request.hex()
        if command == "LASTSTATUS":
            return "NONE" if state.last_status is None else str(state.last_status)
        if command == "COUNT":
            return str(state.connections)
        if command == "QUIT":
            state.stop.set()
            return "OK"
    return "ERROR unknown command"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--verifier", required=True,
                        help="command that checks a request file given as its last argument")
    parser.add_argument("--wine-paths", action="store_true",
                        help="give the checker the request's path as a Z: path")
    parser.add_argument("--work", default=None, help="folder for the checker's request files")
    parser.add_argument("--constant", default=DEFAULT_CONSTANT)
    parser.add_argument("--modulus", type=int, default=DEFAULT_MODULUS)
    parser.add_argument("--residue", type=int, default=DEFAULT_RESIDUE)
    args = parser.parse_args()
    if args.work is None:
        args.work = os.path.dirname(os.path.abspath(args.port_file))

    state = State(args)
    return run(args.port_file, state.stop, lambda server: serve_http(state, server),
               lambda line: answer(state, line))


if __name__ == "__main__":
    sys.exit(main())
