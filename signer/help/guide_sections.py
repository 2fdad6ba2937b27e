#!/usr/bin/env python3
"""guide_sections.py GUIDE OUTPUT: writes the C++ table of the user's guide's sections.

Every heading with an id starts a section that runs to the next heading. Its text is the guide's
as plain text: paragraphs, list items and definitions on lines of their own, a blank line between
blocks, white space collapsed, entities decoded. The program shows a section in its own help
window where neither the help file nor a browser can show the guide.
"""
import html.parser
import sys

HEADINGS = {"h1", "h2", "h3"}
BLOCKS = {"p", "li", "dt", "dd", "pre"}


class Sections(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.sections = []  # [anchor, title, [blocks]]
        self.heading = None  # tag of the heading being read
        self.block = None  # (tag, [pieces]) being read
        self.skip = 0  # inside <head>, <style> or <title>

    def start_block(self, tag):
        self.end_block()
        self.block = (tag, [])

    def end_block(self):
        if self.block is None:
            return
        tag, pieces = self.block
        text = " ".join("".join(pieces).split())
        self.block = None
        if not text or not self.sections:
            return
        if tag == "li":
            text = "- " + text
        self.sections[-1][2].append((tag, text))

    def handle_starttag(self, tag, attrs):
        if tag in ("head", "style", "title", "script"):
            self.skip += 1
        elif tag in HEADINGS:
            self.end_block()
            anchor = dict(attrs).get("id")
            self.heading = tag
            self.sections.append([anchor, "", []])
        elif tag in BLOCKS:
            self.start_block(tag)
        elif tag == "br" and self.block is not None:
            self.block[1].append(" ")

    def handle_endtag(self, tag):
        if tag in ("head", "style", "title", "script"):
            self.skip -= 1
        elif tag in HEADINGS:
            self.sections[-1][1] = " ".join(self.sections[-1][1].split())
            self.heading = None
        elif tag in BLOCKS or tag in ("ul", "ol", "dl"):
            self.end_block()

    def handle_data(self, data):
        if self.skip:
            return
        if self.heading is not None:
            self.sections[-1][1] += data
        elif self.block is not None:
            self.block[1].append(data)


def plain_text(blocks):
    """Blocks joined: a list's items and a term with its definition stay together."""
    out = ""
    previous = None
    for tag, text in blocks:
        if previous is not None:
            together = (previous == "li" and tag == "li") or (previous == "dt" and tag == "dd")
            out += "\n" if together else "\n\n"
        out += text
        previous = tag
    return out


def literal(text):
    out = '"'
    for byte in text.encode("utf-8"):
        c = chr(byte)
        if c == "\\":
            out += "\\\\"
        elif c == '"':
            out += '\\"'
        elif c == "\n":
            out += "\\n"
        elif 0x20 <= byte < 0x7F:
            out += c
        else:
            out += "\\%03o" % byte
    return out + '"'


def main():
    guide, output = sys.argv[1], sys.argv[2]
    parser = Sections()
    with open(guide, encoding="utf-8") as f:
        parser.feed(f.read())
    parser.close()
    lines = [
        "// Made by signer/help/guide_sections.py from the user's guide; changes go into the guide.",
        '#include "signer/help_sections.h"',
        "",
        "const HelpSection kHelpSections[] = {",
    ]
    count = 0
    for anchor, title, blocks in parser.sections:
        if not anchor:
            continue
        lines.append("    {%s, %s,\n     %s}," % (literal(anchor), literal(title),
                                                literal(plain_text(blocks))))
        count += 1
    lines += ["};", "const int kHelpSectionCount = %d;" % count, ""]
    with open(output, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
