#!/usr/bin/env python3
"""VELDOR.IMG booted on DOSBox-X, as a user boots it: the floppy's start-up
runs VELDOR.COM with the command tail of VELDOR.ARG and, once it ends, writes
the line for its errorlevel below its screen. veldor-sim runs the same
machine and tail first, through the shared driver: its screen at the key
wait, and its screen at the end with the start-up's line written below it,
are what the booted PC must come to show. DOSBox-X runs in Node
(boot_case.js), which compares the pictures.

    boot_checks.py --node NODE --image VELDOR.IMG --tools DIR --sim veldor-sim
                   --machines DIR --work DIR CASE
"""

import argparse
import json
import shutil
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing generated in the source tree
HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "support"))
from boot_ending import ENDING_LINES, with_ending_line  # noqa: E402
from veldor_sim import simulate  # noqa: E402

BOOT_CASE = HERE / "boot_case.js"
DEFAULT_TAIL = " /A"   # the release's VELDOR.ARG
ENTER = b"\r"


def showscr_file(cells: bytes, cursor) -> bytes:
    """A screen as SHOWSCR shows it: the page, the cursor's column and row from 0."""
    return bytes(cells) + bytes(cursor)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    for option in ("node", "image", "tools", "sim", "machines", "work"):
        parser.add_argument(f"--{option}", required=True)
    parser.add_argument("case")
    arguments = parser.parse_args()
    case = json.loads(subprocess.run([arguments.node, str(BOOT_CASE), "--describe", arguments.case],
                                     capture_output=True, text=True, check=True).stdout)
    work = Path(arguments.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    machine = Path(arguments.machines) / f"{case['machine']}.toml"
    waiting = simulate(arguments.sim, machine, DEFAULT_TAIL, b"", work, "key-wait")
    key_wait = waiting.state["ending"] == "keys-exhausted"
    final = simulate(arguments.sim, machine, DEFAULT_TAIL, ENTER if key_wait else b"", work, "final")
    if final.status not in ENDING_LINES:
        print(f"FAIL {arguments.case}: veldor-sim ended with {final.status}")
        return 1
    screens = []
    names = []
    if key_wait:
        column, row = waiting.state["cursor"]
        screens.append(showscr_file(waiting.screen, (column - 1, row - 1)))
        names.append("the key wait")
    cells, cursor = with_ending_line(final.screen, ENDING_LINES[final.status])
    screens.append(showscr_file(cells, cursor))
    names.append(f"the end, with {ENDING_LINES[final.status]!r} below it")
    files = []
    for number, screen in enumerate(screens, 1):
        files.append(work / f"expected-{number}.bin")
        files[-1].write_bytes(screen)
    status = subprocess.run([arguments.node, str(BOOT_CASE), "--image", arguments.image,
                             "--tools", arguments.tools, "--screens", ",".join(map(str, files)),
                             "--work", str(work), arguments.case]).returncode
    if status != 0:
        return status
    seen = json.loads((work / "BOOT.JSON").read_text())["seen"]
    if seen < len(screens):
        print(f"FAIL {arguments.case}: the booted PC never showed {names[seen]} as veldor-sim's "
              f"screen (pictures: {work / 'shown.ppm'}, {work / 'expected.ppm'})")
        return 1
    print(f"ok   {arguments.case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
