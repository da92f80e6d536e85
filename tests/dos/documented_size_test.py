#!/usr/bin/env python3
"""The sizes the documents give for VELDOR.COM are the built file's and the
build's limit. A change to the program that makes it larger or smaller fails
here with the figure to write, so that updating the documents is one edit."""

import argparse
import re
import sys
from pathlib import Path

# Where the documents state the program's size: "VELDOR.COM is 4,894 bytes"
# (bold or not), and the limit: "outgrows 6,144 bytes".
SIZE_STATEMENT = re.compile(r"VELDOR\.COM is\W*([\d,]+) bytes")
LIMIT_STATEMENT = re.compile(r"outgrows ([\d,]+) bytes|budget of ([\d,]+)")
DOCUMENTS = ["README.md", "docs/*.md", "release/VELDOR.TXT.in"]


def documents(source: Path):
    for pattern in DOCUMENTS:
        yield from sorted(source.glob(pattern))


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--com", required=True, type=Path)
    parser.add_argument("--source", required=True, type=Path)
    parser.add_argument("--max-size", required=True, type=int)
    options = parser.parse_args()
    size = options.com.stat().st_size
    failures = []
    stated = 0
    for document in documents(options.source):
        name = document.relative_to(options.source)
        text = document.read_text(encoding="utf-8")
        for number, line in ((match.group(1), text.count("\n", 0, match.start()) + 1)
                             for match in SIZE_STATEMENT.finditer(text)):
            stated += 1
            if int(number.replace(",", "")) != size:
                failures.append(f"{name}:{line} says VELDOR.COM is {number} bytes; the build "
                                f"makes {size:,}: write {size:,} there")
        for match in LIMIT_STATEMENT.finditer(text):
            number = match.group(1) or match.group(2)
            line = text.count("\n", 0, match.start()) + 1
            if int(number.replace(",", "")) != options.max_size:
                failures.append(f"{name}:{line} gives the limit as {number} bytes; the build's "
                                f"is {options.max_size:,}: write {options.max_size:,} there")
    if stated == 0:
        failures.append("no document states the size of VELDOR.COM any more "
                        "(docs/dos-build.md did, as \"VELDOR.COM is N bytes\")")
    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print(f"ok: the documents give VELDOR.COM as {size:,} bytes")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
