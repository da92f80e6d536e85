"""veldor-sim on the road of an emulator run, for every emulator bench: the
machine file that mirrors the emulator, the same command tail and the keys
typed up to the point compared. The simulated PC stops at the wait for a key
when the keys run out and leaves its screen as it stands there."""

import json
import os
import subprocess
from dataclasses import dataclass
from typing import List, Optional

from screen_dump import ScreenDump

SIM_SECONDS = 120
KEYS_RAN_OUT = 75  # veldor-sim's status when the program waits for a key never given


class SimulatorError(Exception):
    """veldor-sim left no dumps."""


@dataclass
class SimulatedRun:
    status: int               # veldor-sim's own exit status
    screen: bytes             # the 4000 bytes of the page
    state: dict               # --dump-state: exit_status, ending, cursor, cursor_shape, counts
    trace: List[str]          # --trace, one line an access
    output: Optional[bytes]   # standard output, when redirected

    @property
    def dump(self) -> ScreenDump:
        return ScreenDump.from_sim(self.screen, self.state)


def key_escapes(keys: bytes) -> str:
    """The keys as --keys takes them: C escapes for all but plain ASCII."""
    return "".join(chr(byte) if 0x20 <= byte < 0x7F and byte != ord("\\") else f"\\x{byte:02x}"
                   for byte in keys)


def simulate(sim, machine, tail: str, keys: bytes, work, name: str,
             redirect: bool = False, trace: bool = False, input_ends: bool = False) -> SimulatedRun:
    """Runs veldor-sim; its files go to work as <name>.screen and .state,
    with redirect <name>.out (standard output), with trace <name>.trace.
    With input_ends the keys are a redirected standard input (<name>.keys),
    which comes to an end, in place of keys typed."""
    screen, state, trace_file, output, keys_file = (
        os.path.join(str(work), f"{name}.{kind}")
        for kind in ("screen", "state", "trace", "out", "keys"))
    if input_ends:
        with open(keys_file, "wb") as f:
            f.write(keys)
        given = ["--input", keys_file]
    else:
        given = ["--keys", key_escapes(keys)]
    command = [str(sim), "--machine", str(machine), "--tail", tail, *given,
               "--dump-screen", screen, "--dump-state", state]
    if redirect:
        command += ["--redirect", output]
    if trace:
        command += ["--trace", trace_file]
    completed = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, timeout=SIM_SECONDS)
    if not (os.path.exists(screen) and os.path.exists(state)):
        raise SimulatorError(f"veldor-sim on {os.path.basename(str(machine))} left no dumps "
                             f"(status {completed.returncode}): "
                             f"{completed.stderr.decode(errors='replace')}")
    with open(screen, "rb") as f:
        cells = f.read()
    with open(state) as f:
        record = json.load(f)
    record["cursor"] = tuple(record["cursor"])
    record["cursor_shape"] = tuple(record["cursor_shape"])
    lines = []
    if trace and os.path.exists(trace_file):
        with open(trace_file, encoding="latin-1") as f:
            lines = f.read().split("\n")
    written = None
    if redirect and os.path.exists(output):
        with open(output, "rb") as f:
            written = f.read()
    return SimulatedRun(completed.returncode, cells, record, lines, written)
