#!/usr/bin/env python3
"""Builds the generated parts of the web page.

  assemble.py font FONT.psf.gz OUT.cpp
      the console font as a C++ array (the page has no zlib to unpack it)
  assemble.py script GLUE.js PAGE.js MACHINES_FOLDER OUT.js
      the page's one script: emscripten's loader, the machine files, the page
"""
import gzip
import json
import pathlib
import sys


def font(source, out):
    data = gzip.decompress(pathlib.Path(source).read_bytes())
    rows = [", ".join(str(byte) for byte in data[at:at + 24]) for at in range(0, len(data), 24)]
    pathlib.Path(out).write_text(
        '#include "web/page_font.h"\n\n'
        "const uint8_t kPageFont[] = {\n    " + ",\n    ".join(rows) + "};\n"
        f"const size_t kPageFontSize = {len(data)};\n"
        f"const char kPageFontName[] = {json.dumps(source)};\n")


def script(glue, page, machines, out):
    files = sorted(pathlib.Path(machines).glob("*.toml"))
    table = [{"name": path.stem, "text": path.read_text()} for path in files]
    pathlib.Path(out).write_text(
        pathlib.Path(glue).read_text() + "\n"
        "const VELDOR_MACHINES = " + json.dumps(table, indent=0) + ";\n" +
        pathlib.Path(page).read_text())


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "font":
        font(*sys.argv[2:])
    elif len(sys.argv) == 6 and sys.argv[1] == "script":
        script(*sys.argv[2:])
    else:
        sys.exit(__doc__)
