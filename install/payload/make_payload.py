#!/usr/bin/env python3
"""Builds the installer's payload "data.sz": a ZIP of the product's files, deflated.

Usage: make_payload.py OUTPUT STRIP NAME=PATH... [?NAME=PATH|PATH...]
A member whose argument begins with "?" is taken from the first of its paths that exists and is
left out when none does (parts that other folders build may be absent). Programs (.exe, .dll) are
stripped with STRIP on the way in; text files get CR LF line ends. The archive is written only when
its contents changed, so the release folder stays put between builds.
"""
import io
import os
import subprocess
import sys
import tempfile
import time
import zipfile


def member_bytes(name, path, strip):
    if name.lower().endswith((".exe", ".dll")) and strip:
        with tempfile.TemporaryDirectory() as scratch:
            out = os.path.join(scratch, name)
            subprocess.run([strip, "-o", out, path], check=True)
            with open(out, "rb") as f:
                return f.read()
    with open(path, "rb") as f:
        data = f.read()
    if name.lower().endswith(".txt"):
        data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
    return data


def main():
    output, strip, specs = sys.argv[1], sys.argv[2], sys.argv[3:]
    members = []
    for spec in specs:
        optional = spec.startswith("?")
        name, paths = spec.lstrip("?").split("=", 1)
        found = next((p for p in paths.split("|") if p and os.path.isfile(p)), None)
        if found is None:
            if optional:
                continue
            sys.exit(f"make_payload: {name}: no such file ({paths})")
        members.append((name, found))
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name, path in members:
            stamp = time.localtime(max(os.path.getmtime(path), 315532800))[:6]
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            archive.writestr(info, member_bytes(name, path, strip))
    data = buffer.getvalue()
    if os.path.isfile(output):
        with open(output, "rb") as f:
            if f.read() == data:
                return
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output, "wb") as f:
        f.write(data)
    print("payload:", ", ".join(n for n, _ in members))


if __name__ == "__main__":
    main()
