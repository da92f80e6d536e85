"""Runs veldor-sim as a process and reads back what it leaves: the screen
dump, the state, the trace and the redirected output."""

import json
import os
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from errorlevels import (EXIT_ALL_PARKED, EXIT_INVALID_ARGUMENT, EXIT_NO_CONTROLLER,  # noqa: E402,F401
                         EXIT_NOT_ALL_PARKED, EXIT_OLD_PROCESSOR, EXIT_MULTITASKER)
from screen_page import ScreenPage  # noqa: E402

SIM = os.environ.get("VELDOR_SIM", "veldor-sim")
# veldor-sim whose program is a stand-in that breaks a safety rule at once.
RULE_BREAKER = os.environ.get("VELDOR_SIM_RULE_BREAKER")
SOURCE = os.environ.get("VELDOR_SOURCE", os.path.join(os.path.dirname(__file__), "..", ".."))
MACHINES = os.path.join(SOURCE, "machines")
FOUR_DRIVES = ["p1615", "p21024", "s1820", "s2969"]

# veldor-sim ends with the program's own status, the DOS errorlevel
# (errorlevels.EXIT_*, here as sim.EXIT_*), and its own failures with the
# sysexits values.
EX_USAGE = 64      # a bad command line
EX_DATAERR = 65    # a machine file that says something wrong
EX_NOINPUT = 66    # a machine file that cannot be opened
EX_SOFTWARE = 70   # the program broke a rule of the simulated PC
EX_IOERR = 74      # the terminal or an output file failed
EX_TEMPFAIL = 75   # the keys ran out while the program waited for one


def machine(name):
    return os.path.join(MACHINES, name + ".toml")


Screen = ScreenPage



@dataclass
class Run:
    status: int
    stdout: bytes
    stderr: str
    screen: Screen = None
    state: dict = None
    trace: list = field(default_factory=list)
    redirected: bytes = None


def run(arguments=(), *, machine_name=None, keys="\\r", tail=None, redirect=False, trace=False,
        options=(), stdin=subprocess.DEVNULL, timeout=120, program=None):
    """veldor-sim (or `program`) with the arguments on a machine of machines/
    (or the built-in one), the keys as --keys takes them (None: from
    standard input)."""
    with tempfile.TemporaryDirectory() as work:
        files = {name: os.path.join(work, name) for name in ("screen", "state", "trace", "out")}
        command = [program or SIM, "--dump-screen", files["screen"], "--dump-state", files["state"]]
        if machine_name is not None:
            command += ["--machine", machine(machine_name)]
        if keys is not None:
            command += ["--keys", keys]
        if tail is not None:
            command += ["--tail", tail]
        if redirect:
            command += ["--redirect", files["out"]]
        if trace:
            command += ["--trace", files["trace"]]
        command += list(options)
        if tail is None:
            command += ["--"] + list(arguments)
        completed = subprocess.run(command, stdin=stdin, capture_output=True, timeout=timeout)
        result = Run(completed.returncode, completed.stdout, completed.stderr.decode(errors="replace"))
        if os.path.exists(files["screen"]):
            with open(files["screen"], "rb") as f:
                result.screen = Screen(f.read())
        if os.path.exists(files["state"]):
            with open(files["state"]) as f:
                result.state = json.load(f)
        if trace and os.path.exists(files["trace"]):
            with open(files["trace"]) as f:
                result.trace = f.read().splitlines()
        if redirect and os.path.exists(files["out"]):
            with open(files["out"], "rb") as f:
                result.redirected = f.read()
        return result
