#!/usr/bin/env python3
"""The manual's table of arguments holds: each one, run alone on veldor-sim
with four disks that take any cylinder, reaches the controller, the drive and
the cylinder the table gives, shows the number the table gives, or is refused
without a port touched. Its example of VELDOR /I is what veldor-sim prints on
the machine that mirrors QEMU with one disk (tests/emu/ holds that machine to
QEMU), and its example of a log is what veldor-sim writes to the file on the
machine with a small drive 2 (machines/small-disk.toml)."""

import re
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # nothing generated in the source tree
from release_files import Checks, arguments, manual

BASES = {"primary": 0x1F0, "secondary": 0x170}
DRIVE_HEAD = {"1": 0xA0, "2": 0xB0}  # the drive/head byte with head 0
NUMBER_COLUMN = {"primary": 33, "secondary": 62}
NUMBER_ROW = {"1": 10, "2": 12}
SEEK = 0x70

DRIVE = '\n[{bus}.{place}]\ntype = "disk"\ncylinders = 65536\n'
MACHINE = ("[video]\nmode = 3\ncursor_shape = [6, 7]\ncursor = [1, 1]\nattribute = 0x07\n"
           "rows = 25\n" + "".join(f'\n[{bus}]\nbus = "normal"\n' + DRIVE.format(bus=bus, place="master")
                                  + DRIVE.format(bus=bus, place="slave")
                                  for bus in ("primary", "secondary")))


def table_rows(text: str):
    """(argument, the rest of the row) for each row of the table of arguments."""
    table = re.search(r"^ +Argument +Controller +Drive +Cylinder\n((?: +\S.*\n)+)", text,
                      re.MULTILINE)
    return [row.split(None, 1) for row in table.group(1).splitlines()] if table else []


def run(sim: str, machine: Path, argument: str, folder: Path):
    screen, trace = folder / "screen.bin", folder / "trace.txt"
    subprocess.run([sim, "--machine", str(machine), "--keys", "", "--tail", argument,
                    "--dump-screen", str(screen), "--trace", str(trace)],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    cells = screen.read_bytes()
    rows = [cells[row * 160:(row + 1) * 160:2].decode("cp437") for row in range(25)]
    writes = [(int(port, 16), int(value, 16)) for port, value in
              re.findall(r"^out (0x[0-9A-F]+) (0x[0-9A-F]+)$", trace.read_text(), re.MULTILINE)]
    return rows, writes, trace.read_text()


def check_parks(checks: Checks, argument: str, row: str, rows, writes) -> None:
    match = re.fullmatch(r"(primary|secondary) +([12]) +(\d+)(?: +\((.*)\))?", row)
    checks.expect(match is not None, f"{argument}: a row the test cannot read: {row!r}")
    if not match:
        return
    controller, drive, cylinder, note = match.groups()
    base, cylinder = BASES[controller], int(cylinder)
    sent = dict(writes)
    checks.expect((base + 7, SEEK) in writes, f"{argument}: no SEEK sent to the {controller} controller")
    checks.expect(sent.get(base + 6) == DRIVE_HEAD[drive], f"{argument}: not drive {drive}")
    checks.expect(sent.get(base + 4) == cylinder & 0xFF and sent.get(base + 5) == cylinder >> 8,
                  f"{argument}: the cylinder sent is not {cylinder}")
    shown = re.fullmatch(r"shown as (-?\d+)", note or "")
    number = shown.group(1) if shown else str(cylinder)
    column, line = NUMBER_COLUMN[controller], NUMBER_ROW[drive]
    field = rows[line - 1][column - 1:column + 6]
    checks.expect(field == number.ljust(7), f"{argument}: the screen shows {field!r}, "
                                            f"the manual says {number}")


def check_refused(checks: Checks, argument: str, rows, trace: str) -> None:
    ports = [line for line in trace.splitlines() if not line.startswith("int ")]
    checks.expect(ports == [], f"{argument}: refused, yet ports were touched")
    # The line break after the message moved the screen up one row.
    message = f"invalid argument {argument} "
    checks.expect(rows[23].startswith(message), f"{argument}: no {message!r} on the screen")


LISTING_MACHINE = Path(__file__).resolve().parents[2] / "machines" / "qemu-primary-master.toml"


def listing_example(text: str) -> str:
    """The indented lines after the line "    VELDOR /I", up to the next text
    that is not indented, without their indent."""
    block = re.search(r"^    VELDOR /I\n\n(?:\S[^\n]*\n)+\n((?: {4}[^\n]*\n|\n)+?)(?=\S)", text,
                      re.MULTILINE)
    if not block:
        return ""
    return "".join(line[4:] + "\n" for line in block.group(1).rstrip("\n").split("\n"))


def check_listing(checks: Checks, sim: str, text: str, folder: Path) -> None:
    example = listing_example(text)
    checks.expect(example != "", "the manual has no example of VELDOR /I")
    out = folder / "listing.txt"
    subprocess.run([sim, "--machine", str(LISTING_MACHINE), "--keys", "", "--redirect", str(out),
                    "--", "/I"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    printed = out.read_bytes().decode("ascii").replace("\r\n", "\n")
    checks.expect(printed == example, f"the manual's VELDOR /I shows {example!r}, "
                                      f"veldor-sim prints {printed!r}")


LOG_MACHINE = Path(__file__).resolve().parents[2] / "machines" / "small-disk.toml"
LOG_COMMAND = "VELDOR p1615 p21024 s1820 s2969 > PARK.LOG"


def log_example(text: str) -> str:
    """The indented lines after the paragraph that follows the log's command
    line, without their indent."""
    at = text.find("    " + LOG_COMMAND + "\n")
    block = re.compile(r"^\S[^\n]*:\n\n((?: {4}\S[^\n]*\n)+)", re.MULTILINE).search(text, at)
    if at < 0 or not block:
        return ""
    return "".join(line[4:] + "\n" for line in block.group(1).splitlines())


def check_log(checks: Checks, sim: str, text: str, folder: Path) -> None:
    example = log_example(text)
    checks.expect(example != "", f"the manual has no example of {LOG_COMMAND}")
    out = folder / "PARK.LOG"
    arguments = LOG_COMMAND.split()[1:-2]
    subprocess.run([sim, "--machine", str(LOG_MACHINE), "--keys", "\\r", "--redirect", str(out),
                    "--"] + arguments, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    written = out.read_bytes().decode("ascii").replace("\r\n", "\n")
    checks.expect(written == example, f"the manual's PARK.LOG shows {example!r}, "
                                      f"veldor-sim writes {written!r}")


def main() -> int:
    options = arguments(__doc__)
    checks = Checks()
    if not options.sim:
        print("veldor-sim is needed (--sim)", file=sys.stderr)
        return 1
    text = manual(options.build).read_bytes().decode("ascii").replace("\r\n", "\n")
    rows = table_rows(text)
    checks.expect(len(rows) > 0, "the manual has no table of arguments")
    with tempfile.TemporaryDirectory() as name:
        folder = Path(name)
        machine = folder / "machine.toml"
        machine.write_text(MACHINE)
        for argument, row in rows:
            screen, writes, trace = run(options.sim, machine, argument, folder)
            if row.startswith("invalid"):
                check_refused(checks, argument, screen, trace)
            else:
                check_parks(checks, argument, row, screen, writes)
        check_listing(checks, options.sim, text, folder)
        check_log(checks, options.sim, text, folder)
    return checks.report(f"manual examples ({len(rows)} arguments)")


if __name__ == "__main__":
    sys.exit(main())
