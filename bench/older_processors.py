#!/usr/bin/env python3
"""VELDOR.COM on the PCs of the 8088 and the 80286: the time its own
instructions take, from a run on QEMU traced instruction by instruction.

    older_processors.py --com VELDOR.COM
                        [--elf VELDOR.elf --image VELDOR.image --file-elf VELDOR.file.elf]
                        [--old-com OLD.COM] --work DIR

QEMU runs the program on the machine of the emulator tests' four disks (each
of 81 cylinders), booted by the floppy's boot code with the tests' boot
program, once with the default four-drive command line (p1615 p21024 s1820
s2969, then ENTER) and once with /A, and logs every instruction run in the
program's segment (10000h-1FFFFh: its start-up, check, unpacker, interpreter
and native operations; the BIOS's code and its pauses are not counted). Each
instruction's clocks come from Intel's tables (processor_clocks.py): the
estimate is for a 4.77 MHz 8088 and a 6 MHz 80286 with no wait states.
With --elf and --image (the linked program's 8086 part, its symbols at their
offsets in the segment, and the program's flat image from offset 100h) the
default run's 8088 time is also shared out among the routines it ran; code
that is not the image's (the file's check of itself and its unpacker, which
run before the program is unpacked over them) goes by the symbols of the
file's own link (--file-elf).
With --old-com (the last build for the 80386) both programs' default runs
are also timed on QEMU side by side, and their instructions counted. Prints
the figures; never fails on one.
"""

import argparse
import bisect
import os
import re
import subprocess
import sys
import time

sys.dont_write_bytecode = True
SOURCE_ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(SOURCE_ROOT, "tests", "emu"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import emu  # noqa: E402
from processor_clocks import TraceClocks, UNKNOWN_SHIFT_COUNT  # noqa: E402
from markdown_table import print_table  # noqa: E402

FOUR_DISKS = ["primary.master=disk:81", "primary.slave=disk:81",
              "secondary.master=disk:81", "secondary.slave=disk:81"]
DEFAULT_TAIL = " p1615 p21024 s1820 s2969"
PROGRAM_SEGMENT = "0x10000..0x1ffff"
I8088_HZ = 4.77e6
I286_HZ = 6e6
GOAL_8088_SECONDS = 1.0
SEGMENT_BASE = 0x10000
PROGRAM_OFFSET = 0x100
ROUTINES_SHOWN = 8
QEMU_SECONDS = 600
TIMED_RUNS = 3            # the fastest of these is the figure

INSTRUCTION = re.compile(r"0x([0-9a-f]+):\s+((?:[0-9a-f]{2} )+)\s+(.*)")
EXECUTED = re.compile(r"Trace \d+: \S+ \[[0-9a-f]+/([0-9a-f]+)/")


def run_on_qemu(standin, program, tail, workdir, log=None):
    """The program's run on QEMU (the log of each instruction run in its
    segment, when log is given); gives the run's seconds."""
    options = []
    if log:
        # One instruction a translation block, so that each one run is logged.
        options = ["-d", "in_asm,exec,nochain", "-dfilter", PROGRAM_SEGMENT, "-singlestep",
                   "-D", log]
        if os.path.exists(log):
            os.remove(log)
    drives = [emu.Drive.parse(drive) for drive in FOUR_DISKS]
    started = time.monotonic()
    report = emu.run("qemu", standin, program, drives, tail, b"\r", workdir,
                     timeout=QEMU_SECONDS, qemu_options=options)
    seconds = time.monotonic() - started
    if report.exit_status not in (0, 1):
        raise emu.EmulatorError(f"the run ended with exit status {report.exit_status}")
    return seconds


def clocks_of_log(log):
    """The clocks of the instructions the log shows run, in their order. The
    code at an address is the one last translated there (the unpacker writes
    the program over its own bytes)."""
    code = {}
    clocks = TraceClocks()
    with open(log, errors="replace") as lines:
        for line in lines:
            translated = INSTRUCTION.match(line)
            if translated:
                code[int(translated.group(1), 16)] = (bytes.fromhex(translated.group(2)),
                                                      translated.group(3).strip())
                continue
            executed = EXECUTED.match(line)
            if executed:
                address = int(executed.group(1), 16)
                clocks.add(address, *code[address])
    clocks.finish()
    return clocks


def estimate(standin, program, tail, workdir):
    log = os.path.join(workdir, "exec.log")
    run_on_qemu(standin, program, tail, workdir, log)
    clocks = clocks_of_log(log)
    os.remove(log)
    return clocks


def estimate_rows(name, clocks):
    if clocks.not_older:
        later = sum(clocks.not_older.values())
        example = " ".join(max(clocks.not_older, key=clocks.not_older.get).split())
        return [(name, f"not estimated: {later:,} of {clocks.instructions:,} instructions run "
                       f"are not the 8088's (such as {example})")]
    seconds_8088 = clocks.i8088 / I8088_HZ
    goal = "within" if seconds_8088 < GOAL_8088_SECONDS else "over"
    note = f"; {clocks.unknown_shifts:,} shifts by CL of a count not seen, as {UNKNOWN_SHIFT_COUNT}" \
        if clocks.unknown_shifts else ""
    return [
        (f"{name}: instructions run", f"{clocks.instructions:,}{note}"),
        (f"{name}: 4.77 MHz 8088", f"{seconds_8088:.2f} s ({clocks.i8088:,} clocks; "
                                   f"{goal} the goal of {GOAL_8088_SECONDS:.0f} s)"),
        (f"{name}: 6 MHz 80286", f"{clocks.i286 / I286_HZ:.2f} s ({clocks.i286:,} clocks)"),
    ]


def code_symbols(elf):
    """The code symbols of an ELF file at their linear addresses, in order (a
    local label, "x.y", as its routine x)."""
    symbols = []
    for line in subprocess.run(["nm", "-n", elf], capture_output=True, text=True,
                               check=True).stdout.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "tT":
            symbols.append((int(fields[0], 16) + SEGMENT_BASE, fields[2].split(".")[0]))
    return symbols


def routine_of(symbols, address):
    at = bisect.bisect_right([where for where, _ in symbols], address) - 1
    return symbols[at][1] if at >= 0 else "before the first symbol"


def routine_rows(clocks, elf, image, file_elf):
    """The routines that took most of the 8088's time: each instruction's
    clocks go to the code symbol at or before it."""
    with open(image, "rb") as flat:
        program = flat.read()
    symbols = code_symbols(elf)
    file_symbols = code_symbols(file_elf) if file_elf else []
    shares = {}
    for (address, data), spent in clocks.i8088_at.items():
        offset = address - SEGMENT_BASE - PROGRAM_OFFSET
        if program[offset:offset + len(data)] == data:
            name = routine_of(symbols, address)
        elif file_symbols:
            name = f"{routine_of(file_symbols, address)} (before the program is unpacked)"
        else:
            name = "the file's check and unpacker"
        shares[name] = shares.get(name, 0) + spent
    rows = []
    for name, spent in sorted(shares.items(), key=lambda item: -item[1])[:ROUTINES_SHOWN]:
        rows.append((f"  8088, default run: {name}",
                     f"{spent / I8088_HZ:.3f} s ({100 * spent / clocks.i8088:.1f} %)"))
    return rows


def side_by_side_rows(standin, new, old, workdir):
    rows = []
    counts = {}
    seconds = {}
    for name, program in (("old", old), ("new", new)):
        counts[name] = estimate(standin, program, DEFAULT_TAIL, os.path.join(workdir, name)).instructions
        seconds[name] = min(run_on_qemu(standin, program, DEFAULT_TAIL, os.path.join(workdir, name))
                            for _ in range(TIMED_RUNS))
    rows.append(("QEMU, default run: instructions run, old 386 build / new",
                 f"{counts['old']:,} / {counts['new']:,} (new {counts['new'] / counts['old']:.2f} x old)"))
    rows.append((f"QEMU, default run, boot to power-off (fastest of {TIMED_RUNS}): old / new",
                 f"{seconds['old']:.2f} s / {seconds['new']:.2f} s "
                 f"(new {seconds['new'] / seconds['old']:.2f} x old)"))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--com", required=True)
    parser.add_argument("--old-com")
    parser.add_argument("--elf")
    parser.add_argument("--image")
    parser.add_argument("--file-elf")
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    standin = emu.assemble(os.path.join(SOURCE_ROOT, "tests", "emu", "standin.asm"),
                           os.path.join(args.work, "standin.bin"))
    with open(args.com, "rb") as program:
        new = program.read()
    rows = []
    default_run = estimate(standin, new, DEFAULT_TAIL, os.path.join(args.work, "default"))
    rows += estimate_rows("Default run (p1615 p21024 s1820 s2969)", default_run)
    if args.elf and args.image and not default_run.not_older:
        rows += routine_rows(default_run, args.elf, args.image, args.file_elf)
    rows += estimate_rows("/A", estimate(standin, new, " /A", os.path.join(args.work, "all")))
    if args.old_com and os.path.isfile(args.old_com):
        with open(args.old_com, "rb") as program:
            rows += side_by_side_rows(standin, new, program.read(), os.path.join(args.work, "qemu"))
    else:
        rows.append(("QEMU, old 386 build beside the new", "left out: the old build is not there"))
    print_table("Older processors", rows)
    print()
    print("From QEMU's log of every instruction run in the program's segment and Intel's clock "
          "counts (the 8088: the larger of the execution clocks and 4 a byte fetched; the "
          "80286 with no wait states); the BIOS's code and pauses are not counted.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
