#!/usr/bin/env python3
"""Runs the benchmarks and prints one table, with the machine it ran on.

    bench_table.py --bench veldor_bench --source DIR --work DIR
                   [--com VELDOR.COM] [--dump VDUMP.COM] [--page DIR]

The simulated PC's figures come from Google Benchmark; the size of
VELDOR.COM, the size of the web page's files and the wall time of one run
under DOSBox and one under QEMU are measured here, each left out with a note
when its tool or file is missing.
"""

import argparse
import json
import os
import platform
import shutil
import subprocess
import sys
import time
from markdown_table import print_table

TWO_TO_THE_32 = 2 ** 32


def run_benchmarks(bench):
    output = subprocess.run(
        [bench, "--benchmark_format=json", "--benchmark_repetitions=3",
         "--benchmark_report_aggregates_only=true"],
        check=True, capture_output=True, text=True).stdout
    medians = {}
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            medians[entry["run_name"]] = entry
    return medians


def reads_per_second(entry):
    return entry["reads_per_second"]


def time_per_run(entry):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[entry["time_unit"]]
    return entry["real_time"] * scale


def timed(command, cwd=None):
    start = time.monotonic()
    result = subprocess.run(command, cwd=cwd, capture_output=True, text=True)
    return time.monotonic() - start, result


def dosbox_run(args):
    if shutil.which("dosbox") is None:
        return "skipped: dosbox not installed"
    if not (args.com and os.path.isfile(args.com) and args.dump and os.path.isfile(args.dump)):
        return "skipped: VELDOR.COM or VDUMP.COM not built"
    script = os.path.join(args.source, "tests", "dos", "dosbox_checks.py")
    seconds, result = timed([sys.executable, script, "--veldor", args.com, "--dump", args.dump,
                             "--work", os.path.join(args.work, "dosbox"),
                             "--source", args.source, "keys_enter"])
    if result.returncode != 0:
        return f"failed after {seconds:.1f} s (exit status {result.returncode})"
    return f"{seconds:.1f} s (p10, an invalid argument, then ENTER: DOSBox has no IDE controllers; start to exit)"


def qemu_run(args):
    if shutil.which("qemu-system-i386") is None or shutil.which("nasm") is None:
        return "skipped: qemu-system-i386 or nasm not installed"
    if not (args.com and os.path.isfile(args.com)):
        return "skipped: VELDOR.COM not built"
    script = os.path.join(args.source, "tests", "emu", "emu.py")
    seconds, result = timed([sys.executable, script, "--emulator", "qemu", "--program", args.com,
                             "--drive", "primary.master=disk:1024", "--tail", " p11024",
                             "--keys", "\\r", "--workdir", os.path.join(args.work, "qemu")])
    if result.returncode != 0:
        return f"failed after {seconds:.1f} s (exit status {result.returncode})"
    return f"{seconds:.1f} s (p11024 then ENTER, boot to power-off)"


def com_size(args):
    if not (args.com and os.path.isfile(args.com)):
        return "skipped: VELDOR.COM not built"
    return f"{os.path.getsize(args.com):,} bytes"


def page_size(args):
    if not (args.page and os.path.isdir(args.page)):
        return "skipped: the web page not built (needs emscripten)"
    files = sorted(os.listdir(args.page))
    total = sum(os.path.getsize(os.path.join(args.page, name)) for name in files)
    return f"{total:,} bytes in {len(files)} files"


def machine():
    model = platform.processor() or "unknown processor"
    try:
        with open("/proc/cpuinfo") as cpuinfo:
            for line in cpuinfo:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    compiler = subprocess.run(["g++", "--version"], capture_output=True, text=True).stdout
    compiler = compiler.splitlines()[0] if compiler else "g++ unknown"
    return f"{model}, {os.cpu_count()} logical CPUs, {platform.system()} {platform.release()}, {compiler}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bench", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--com")
    parser.add_argument("--dump")
    parser.add_argument("--page", help="the web page's folder")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)

    medians = run_benchmarks(args.bench)
    port_in = reads_per_second(medians["StatusReadsThroughPortIn"])
    poll = reads_per_second(medians["StatusReadsOfOnePoll/16777216"])
    rows = [
        ("Status reads per second through port_in", f"{port_in:.3g} /s (goal 1e+09)"),
        ("Status reads per second in the program's poll loop", f"{poll:.3g} /s"),
        ("A 2^32-read poll at that rate", f"{TWO_TO_THE_32 / poll:.1f} s"),
        ("Whole run, one drive parked (p11024)",
         f"{time_per_run(medians['WholeRun/park_one_drive']) * 1e6:.1f} us per run"),
        ("Whole run, four drives parked",
         f"{time_per_run(medians['WholeRun/park_four_drives']) * 1e6:.1f} us per run"),
        ("VELDOR.COM size", com_size(args)),
        ("The web page's size", page_size(args)),
        ("DOSBox, one run", dosbox_run(args)),
        ("QEMU, one run", qemu_run(args)),
    ]
    print_table("Measure", rows)
    print()
    print(f"Measured on: {machine()}; benchmarks single-threaded, median of 3.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
