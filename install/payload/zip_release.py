#!/usr/bin/env python3
"""Zips a folder's files under one top folder: zip_release.py FOLDER TOP_NAME OUTPUT."""
import os
import sys
import zipfile


def main():
    folder, top, output = sys.argv[1:4]
    with zipfile.ZipFile(output + ".part", "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if os.path.isfile(path):
                archive.write(path, f"{top}/{name}")
    os.replace(output + ".part", output)


if __name__ == "__main__":
    main()
