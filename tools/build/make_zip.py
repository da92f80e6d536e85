#!/usr/bin/env python3
"""Packs VELDOR.ZIP in the layout DOS distributions use.

    APPINFO/VELDOR.LSM         the package's entry
    BIN/VELDOR.COM             the program
    DOC/VELDOR/VELDOR.TXT      the manual
    DOC/VELDOR/LICENSE.TXT     the licence
    SOURCE/VELDOR/SOURCES.ZIP  every file that git tracks, as it stands

Every name in the package is an upper-case 8.3 name that DOS can hold; the
sources keep their own long, lower-case names inside SOURCES.ZIP.

Both archives are the same byte for byte from every build of the same files:
the entries go in sorted order, each carries the release date as its time,
and its permission bits come from git, not from the file system.

    make_zip.py --output VELDOR.ZIP --date YYYY-MM-DD --source DIR
                --lsm FILE --program FILE --manual FILE --license FILE
"""

import argparse
import datetime
import io
import subprocess
import sys
import zipfile
from pathlib import Path

UNIX_SYSTEM = 3  # the "made by" system, so that the permission bits count
PLAIN_FILE = 0o100644


def tracked_files(source: Path):
    """(path, git mode) of every tracked file: build output is never tracked."""
    listing = subprocess.run(["git", "-C", str(source), "ls-files", "-s", "-z"],
                             check=True, capture_output=True).stdout
    for record in listing.split(b"\0"):
        if record:
            status, path = record.split(b"\t", 1)
            yield path.decode(), int(status.split()[0], 8)


def entry(name: str, date: datetime.date, mode: int) -> zipfile.ZipInfo:
    info = zipfile.ZipInfo(name, date_time=(date.year, date.month, date.day, 0, 0, 0))
    info.create_system = UNIX_SYSTEM
    info.external_attr = mode << 16
    info.compress_type = zipfile.ZIP_DEFLATED
    return info


def packed(members, date: datetime.date) -> bytes:
    """A ZIP of {name: (bytes, mode)}, in sorted order."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for name in sorted(members):
            data, mode = members[name]
            archive.writestr(entry(name, date, mode), data, compresslevel=9)
    return buffer.getvalue()


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    for option in ("output", "date", "source", "lsm", "program", "manual", "license"):
        parser.add_argument(f"--{option}", required=True)
    arguments = parser.parse_args()
    date = datetime.date.fromisoformat(arguments.date)
    source = Path(arguments.source)

    sources = {}
    for path, mode in tracked_files(source):
        if not (source / path).is_file():
            print(f"make_zip.py: {path} is tracked by git but missing; "
                  "restore it or remove it with git rm", file=sys.stderr)
            return 1
        sources[path] = ((source / path).read_bytes(), mode)

    members = {
        "APPINFO/VELDOR.LSM": (Path(arguments.lsm).read_bytes(), PLAIN_FILE),
        "BIN/VELDOR.COM": (Path(arguments.program).read_bytes(), PLAIN_FILE),
        "DOC/VELDOR/VELDOR.TXT": (Path(arguments.manual).read_bytes(), PLAIN_FILE),
        "DOC/VELDOR/LICENSE.TXT": (Path(arguments.license).read_bytes(), PLAIN_FILE),
        "SOURCE/VELDOR/SOURCES.ZIP": (packed(sources, date), PLAIN_FILE),
    }
    output = Path(arguments.output)
    partial = output.with_name(output.name + ".partial")
    partial.write_bytes(packed(members, date))
    partial.replace(output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
