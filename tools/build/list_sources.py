#!/usr/bin/env python3
"""Writes the manifest of the sources the package takes: one line per file
that git tracks, its git mode, the SHA-256 of the file as it stands and its
path. The file is rewritten only when that manifest differs, so that the
package is packed again exactly when a source is added, removed, changed or
made executable, and a `git status` that merely refreshes git's index leaves
the build alone.

    list_sources.py --source DIR --output FILE
"""

import argparse
import hashlib
import sys
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))
from make_zip import tracked_files  # noqa: E402


def manifest(source: Path) -> str:
    lines = []
    for path, mode in tracked_files(source):
        file = source / path
        digest = hashlib.sha256(file.read_bytes()).hexdigest() if file.is_file() else "missing"
        lines.append(f"{mode:06o} {digest} {path}\n")
    return "".join(lines)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", required=True)
    parser.add_argument("--output", required=True)
    arguments = parser.parse_args()
    output = Path(arguments.output)
    text = manifest(Path(arguments.source))
    if not output.exists() or output.read_text() != text:
        partial = output.with_name(output.name + ".partial")
        partial.write_text(text)
        partial.replace(output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
