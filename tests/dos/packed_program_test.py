#!/usr/bin/env python3
"""VELDOR.COM carries the program packed: read back with the program's own
decoder, the pieces give the linked program byte for byte, its 8086 part
and its compiled part from offset 100h to the end of their initialised data,
and the file unpacks them to the very place the program was linked for.

    packed_program_test.py --com VELDOR.COM --elf VELDOR.elf --file-elf VELDOR.file.elf
                           --image VELDOR.image --pack-program PACK_PROGRAM
"""

import argparse
import subprocess
import sys
from pathlib import Path

from code_8086_test import LOAD_ADDRESS, symbols


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    for option in ("--com", "--elf", "--file-elf", "--image", "--pack-program"):
        parser.add_argument(option, required=True)
    arguments = parser.parse_args()
    failures = []

    program_at = symbols(arguments.elf)
    file_at = symbols(arguments.file_elf)
    program = Path(arguments.image).read_bytes()
    if program_at["_start"] != LOAD_ADDRESS:
        failures.append(f"the program's start-up is at {program_at['_start']:#x}, not at 100h")
    if file_at["unpacked_program_end"] != LOAD_ADDRESS + len(program):
        failures.append(f"the file unpacks up to {file_at['unpacked_program_end']:#x}, "
                        f"the program has {len(program)} bytes from 100h on")

    offset = file_at["packed_program"] - LOAD_ADDRESS
    unpacked = subprocess.run(
        [arguments.pack_program, "--unpack", arguments.com, str(offset), str(len(program))],
        capture_output=True, check=True).stdout
    if unpacked != program:
        first = next((at for at, (got, want) in enumerate(zip(unpacked, program))
                      if got != want), min(len(unpacked), len(program)))
        failures.append(f"the pieces unpack to other bytes than the program's, first at "
                        f"{LOAD_ADDRESS + first:#06x}")

    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        packed = len(Path(arguments.com).read_bytes()) - offset
        print(f"ok: {packed} bytes of pieces unpack to the {len(program)} bytes of the program "
              f"from 100h")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
