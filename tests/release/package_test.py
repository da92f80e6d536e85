#!/usr/bin/env python3
"""VELDOR.ZIP: the package layout, its LSM entry, and every file's bytes."""

import datetime
import io
import re
import sys
import zipfile

sys.dont_write_bytecode = True  # nothing generated in the source tree
from release_files import Checks, arguments, licence, manual, program, tracked_files

TOP_LEVEL = ["APPINFO", "BIN", "DOC", "SOURCE"]
LSM_FIELDS = ["Title", "Version", "Entered-date", "Description", "Keywords", "Author",
              "Maintained-by", "Platforms", "Copying-policy"]


def check_lsm(checks: Checks, lsm: bytes, version: str, date: str) -> None:
    checks.expect(lsm.endswith(b"\r\n") and lsm.count(b"\n") == lsm.count(b"\r\n"),
                  "the LSM entry has lines without CR LF")
    lines = lsm.decode("ascii").split("\r\n")[:-1]
    checks.expect(lines[:1] == ["Begin3"] and lines[-1:] == ["End"],
                  f"the LSM entry does not run from Begin3 to End: {lines}")
    fields = {}
    for line in lines[1:-1]:
        match = re.fullmatch(r"([A-Za-z-]+):\s+(\S.*)", line)
        checks.expect(match is not None, f"LSM line without a field and a value: {line!r}")
        if match:
            fields[match.group(1)] = match.group(2)
    checks.expect(list(fields) == LSM_FIELDS, f"LSM fields {list(fields)}, expected {LSM_FIELDS}")
    checks.expect(fields.get("Version") == version,
                  f"LSM Version {fields.get('Version')!r}, the project's is {version}")
    checks.expect(fields.get("Entered-date") == date,
                  f"LSM Entered-date {fields.get('Entered-date')!r}, the release date is {date}")
    checks.expect(fields.get("Copying-policy") == "MIT", "LSM Copying-policy is not MIT")


# A DOS name: up to eight characters, then optionally a dot and up to three,
# upper case, of the characters FAT takes in a short name.
DOS_NAME = re.compile(r"[A-Z0-9_$~!#%&{}()@'^-]{1,8}(\.[A-Z0-9_$~!#%&{}()@'^-]{1,3})?")
SOURCES = "SOURCE/VELDOR/SOURCES.ZIP"


def check_dates(checks: Checks, entries, date: str, archive: str) -> None:
    release_day = datetime.date.fromisoformat(date)
    stamps = {entry.date_time for entry in entries}
    checks.expect(stamps == {(release_day.year, release_day.month, release_day.day, 0, 0, 0)},
                  f"{archive}: entry times {sorted(stamps)}, expected the release date only")


def check_sources(checks: Checks, sources: bytes, options) -> None:
    """SOURCES.ZIP holds what git tracks, byte for byte: nothing of a build
    folder, even one inside the source tree."""
    with zipfile.ZipFile(io.BytesIO(sources)) as archive:
        entries = archive.infolist()
        contents = {entry.filename: archive.read(entry) for entry in entries}
    names = [entry.filename for entry in entries]
    checks.expect(names == sorted(names), "SOURCES.ZIP: the entries are not in sorted order")
    check_dates(checks, entries, options.date, "SOURCES.ZIP")
    tracked = tracked_files(options.source)
    checks.expect(sorted(names) == tracked,
                  f"SOURCES.ZIP holds {sorted(set(names) ^ set(tracked))} unlike git")
    for path in set(names) & set(tracked):
        checks.expect(contents[path] == (options.source / path).read_bytes(),
                      f"SOURCES.ZIP: {path} differs from the source tree "
                      "(or the package is older than the sources: build first)")


def manual_layout(manual_text: str) -> list:
    """The paths that the manual's section on the package lists, as the ZIP
    names them."""
    section = re.search(r"^\d+\. What the package holds\n-+\n(.*?)(?=^\d+\. )", manual_text,
                        re.MULTILINE | re.DOTALL)
    if not section:
        return []
    return [path.replace("\\", "/") for path in
            re.findall(r"^ {4}([A-Z]+\\[A-Z0-9.\\]+) ", section.group(1), re.MULTILINE)]


def main() -> int:
    options = arguments(__doc__)
    checks = Checks()
    with zipfile.ZipFile(options.build / "VELDOR.ZIP") as archive:
        entries = archive.infolist()
        names = [entry.filename for entry in entries]
        contents = {entry.filename: archive.read(entry) for entry in entries}

    top_level = sorted({name.split("/")[0] for name in names})
    checks.expect(top_level == TOP_LEVEL, f"top-level paths {top_level}, expected {TOP_LEVEL}")
    checks.expect(names == sorted(names), "the entries are not in sorted order")
    check_dates(checks, entries, options.date, "VELDOR.ZIP")
    not_dos = [name for name in names
               if not all(DOS_NAME.fullmatch(part) for part in name.split("/"))]
    checks.expect(not not_dos, f"names DOS cannot hold: {not_dos}")

    expected = {
        "APPINFO/VELDOR.LSM": None,  # checked field by field below
        "BIN/VELDOR.COM": program(options.build).read_bytes(),
        "DOC/VELDOR/VELDOR.TXT": manual(options.build).read_bytes(),
        "DOC/VELDOR/LICENSE.TXT": licence(options.source),
        SOURCES: None,  # checked file by file below
    }
    checks.expect(sorted(names) == sorted(expected), f"the package holds {names}")
    text = manual(options.build).read_bytes().decode("ascii").replace("\r\n", "\n")
    listed = manual_layout(text)
    checks.expect(sorted(listed) == sorted(names),
                  f"the manual lists the package as {listed}, it holds {names}")
    for name, data in expected.items():
        if data is not None and name in contents:
            checks.expect(contents[name] == data, f"{name} differs from the built file")
    if "APPINFO/VELDOR.LSM" in contents:
        check_lsm(checks, contents["APPINFO/VELDOR.LSM"], options.version, options.date)
    if SOURCES in contents:
        check_sources(checks, contents[SOURCES], options)
    return checks.report("package")


if __name__ == "__main__":
    sys.exit(main())
