#!/usr/bin/env python3
"""VELDOR.COM on DOSBox-X, one case of cases.js per call. DOSBox-X runs in
Node (run_case.js), which leaves the screen dumps, the errorlevel and the DOS
calls in the work folder; this reads them through the shared screen-dump
reader, checks what the case says must stand on the screen, and compares
every dump, cell for cell with the cursor and its shape, with veldor-sim's
screen at the same point of the same road, on the machine file that
describes DOSBox-X's answers (with the case's dos_environment), the calls
with the DOS calls of veldor-sim's trace, and a case's log (LOG.TXT) byte for
byte with what veldor-sim writes to its redirected standard output.

    dosx_checks.py --node NODE --veldor VELDOR.COM --tools DIR
                   --sim veldor-sim --machines DIR --work DIR CASE
"""

import argparse
import json
import os
import re
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing generated in the source tree
HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "support"))
from screen_dump import ScreenDump  # noqa: E402
from veldor_sim import simulate  # noqa: E402

RUN_CASE = HERE / "run_case.js"


def node_case(arguments) -> dict:
    completed = subprocess.run([arguments.node, str(RUN_CASE), "--describe", arguments.case],
                               capture_output=True, text=True, check=True)
    return json.loads(completed.stdout)


def run_on_dosbox_x(arguments) -> int:
    return subprocess.run([arguments.node, str(RUN_CASE), "--veldor", arguments.veldor,
                           "--tools", arguments.tools,
                           "--work", arguments.work, arguments.case]).returncode


def level_read(text: str) -> int:
    match = re.match(r"level (\d)", text)
    if not match:
        raise ValueError(f"LEVEL.TXT holds {text!r}, not the errorlevel")
    return int(match.group(1))


class Run:
    """What the DOSBox-X run left in the work folder."""

    def __init__(self, work: Path, case: dict):
        def dump(name):
            return ScreenDump.from_vdump((work / name).read_bytes(), name)
        self.start = dump("START.DMP")
        self.final = dump("FINAL.DMP")
        self.waits = [dump(path.name) for path in sorted(work.glob("KEY[0-9][0-9].DMP"))]
        self.level = level_read((work / "LEVEL.TXT").read_text(encoding="latin-1"))
        calls = ((work / "CALLS.TXT").read_bytes().decode("latin-1")
                 if case.get("environment") else "")
        self.calls = [line for line in calls.split("\r\n") if line]
        self.log = (work / "LOG.TXT").read_bytes() if case.get("log") else None
        self.timing = json.loads((work / "RUN.JSON").read_text())


def check_run(case: dict, run: Run, expect) -> None:
    expect(run.level == case["level"], f"errorlevel {run.level}, expected {case['level']}")
    expect(len(run.waits) == case["keyWaits"],
           f"{len(run.waits)} key waits, expected {case['keyWaits']}")
    for mark in case["marks"]:
        final = mark["wait"] == "final"
        if not final and mark["wait"] > len(run.waits):
            continue  # the count of key waits is already reported
        screen = run.final if final else run.waits[mark["wait"] - 1]
        name = "final screen" if final else f"key wait {mark['wait']}"
        column, row = mark["at"]
        expect(screen.text(column, row, len(mark["text"])) == mark["text"],
               f"{name}: \"{mark['text']}\" not at ({column}, {row})\n{screen.picture()}")
    expect(list(run.final.cursor) == case["cursor"],
           f"cursor at {run.final.cursor} at the end, expected {tuple(case['cursor'])}")
    expect(run.final.shape == run.start.shape,
           f"cursor shape {run.final.shape} at the end, expected {run.start.shape} as found")


def machine_file(arguments, case: dict) -> Path:
    """The case's machine file, with its dos_environment when it names one."""
    machine = Path(arguments.machines) / case["machine"]
    if not case.get("environment"):
        return machine
    with_environment = Path(arguments.work) / "machine.toml"
    with_environment.write_text(f'dos_environment = "{case["environment"]}"\n'
                                + machine.read_text(encoding="latin-1"), encoding="latin-1")
    return with_environment


def compare_with_simulation(arguments, case: dict, run: Run, expect) -> None:
    machine = machine_file(arguments, case)
    keys = case["keys"].encode("latin-1")
    points = [(f"key wait {number}", dump, keys[:number - 1])
              for number, dump in enumerate(run.waits, 1)]
    points.append(("end", run.final, keys))
    for name, shown, typed in points:
        simulated = simulate(arguments.sim, machine, case["tail"], typed, arguments.work,
                             "sim-" + name.replace(" ", "-"), redirect=bool(case.get("log")),
                             trace=True)
        if name == "end":
            expect(not case.get("log") or run.log == simulated.output,
                   f"LOG.TXT holds {run.log!r}, veldor-sim wrote {simulated.output!r}")
            expect(simulated.status == case["level"],
                   f"veldor-sim ended with {simulated.status}, expected {case['level']}")
            calls = [line for line in simulated.trace if line.startswith("int ")]
            expect(not case.get("environment") or run.calls == calls,
                   "DOSENV noted the calls\n  " + "\n  ".join(run.calls)
                   + "\nveldor-sim made\n  " + "\n  ".join(calls))
            # The calls come before every port access.
            first_port = next((at for at, line in enumerate(simulated.trace)
                               if re.match(r"(in|out) ", line)), None)
            expect(first_port is None or first_port == len(calls),
                   "veldor-sim touched a port before its last DOS call")
        on_sim = simulated.dump
        expect(shown.cells == on_sim.cells,
               f"{name}: DOSBox-X's screen differs from veldor-sim's: "
               f"{shown.first_difference(on_sim.cells)}\n"
               f"DOSBox-X:\n{shown.picture()}\nveldor-sim:\n{on_sim.picture()}")
        expect((shown.cursor, shown.shape) == (on_sim.cursor, on_sim.shape),
               f"{name}: cursor {shown.cursor} shape {shown.shape} in DOSBox-X, "
               f"{on_sim.cursor} shape {on_sim.shape} in veldor-sim")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    for option in ("node", "veldor", "tools", "sim", "machines", "work"):
        parser.add_argument(f"--{option}", required=True)
    parser.add_argument("case")
    arguments = parser.parse_args()
    case = node_case(arguments)
    status = run_on_dosbox_x(arguments)
    if status != 0:
        return status
    run = Run(Path(arguments.work), case)
    failures = []

    def expect(condition, message):
        if not condition:
            failures.append(message)
    check_run(case, run, expect)
    compare_with_simulation(arguments, case, run, expect)
    for failure in failures:
        print(f"FAIL {arguments.case}: {failure}\n")
    print(f"{'failed' if failures else 'ok'} {arguments.case}: errorlevel {run.level}, "
          f"{len(run.waits)} key waits; DOSBox-X ran {run.timing['seconds']:.1f} s, "
          f"{run.timing['residentMegabytes']} MB resident")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
