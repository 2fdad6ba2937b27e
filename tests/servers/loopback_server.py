"""What the tests' HTTP servers share: listening on loopback, reading a request whole, the control
port's one-line commands, and the start-up that announces the ports in a file."""

import os
import signal
import socket
import threading

REQUEST_IDLE_SECONDS = 10


def listener():
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    s.listen(16)
    return s


def declared_length(header):
    for line in header.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            try:
                return int(value.strip())
            except ValueError:
                return 0
    return 0


def read_request(conn):
    """Reads until the header and the body it declares have arrived, or the client stops."""
    data = b""
    conn.settimeout(REQUEST_IDLE_SECONDS)
    while True:
        end = data.find(b"\r\n\r\n")
        if end >= 0 and len(data) >= end + 4 + declared_length(data[:end]):
            return data
        try:
            piece = conn.recv(65536)
        except OSError:
            return data
        if not piece:
            return data
        data += piece


def serve_control(stop, server, answer):
    """One connection per command: a line in, answer(line) out."""
    while not stop.is_set():
        try:
            conn, _ = server.accept()
        except OSError:
            return
        with conn:
            data = b""
            conn.settimeout(REQUEST_IDLE_SECONDS)
            try:
                while not data.endswith(b"\n"):
                    piece = conn.recv(65536)
                    if not piece:
                        break
                    data += piece
                text = answer(data.decode("latin-1").strip())
            except (OSError, ValueError) as error:
                text = "ERROR " + str(error)
            try:
                conn.sendall((text + "\n").encode("latin-1"))
            except OSError:
                pass


def run(port_file, stop, serve_http, answer):
    """Listens on an HTTP and a control port of 127.0.0.1, writes "HTTP CONTROL CLOSED" (the third
    a port that was free a moment ago and has nothing listening) into port_file once ready, and
    runs until stop is set (QUIT or SIGTERM)."""
    http_server = listener()
    control_server = listener()
    spare = listener()
    closed_port = spare.getsockname()[1]
    spare.close()

    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    threading.Thread(target=serve_http, args=(http_server,), daemon=True).start()
    threading.Thread(target=serve_control, args=(stop, control_server, answer),
                     daemon=True).start()

    temporary = port_file + ".part"
    with open(temporary, "w") as f:
        f.write("%d %d %d\n" % (http_server.getsockname()[1], control_server.getsockname()[1],
                                closed_port))
    os.replace(temporary, port_file)

    while not stop.wait(0.2):
        pass
    http_server.close()
    control_server.close()
    return 0
