#!/usr/bin/env python3
"""VELDOR.COM carries the program packed: read back with the program's own
decoder, the pieces give the linked program byte for byte, from its start-up
to the end of its initialised data, and they unpack to the very place the
program was linked for, straight after the processor check.

    packed_program_test.py --com VELDOR.COM --elf VELDOR.elf --file-elf VELDOR.file.elf
                           --pack-program PACK_PROGRAM --objcopy OBJCOPY
"""

import argparse
import subprocess
import sys
import tempfile
from pathlib import Path

from processor_check_test import LOAD_ADDRESS, symbols


def linked_program(objcopy: str, elf: str) -> bytes:
    """The linked program as DOS would load it unpacked, from 0x100 on."""
    with tempfile.TemporaryDirectory() as work:
        flat = Path(work) / "program.bin"
        subprocess.run([objcopy, "-O", "binary", elf, str(flat)], check=True)
        return flat.read_bytes()


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    for option in ("--com", "--elf", "--file-elf", "--pack-program", "--objcopy"):
        parser.add_argument(option, required=True)
    arguments = parser.parse_args()
    failures = []

    program_at = symbols(arguments.elf)
    file_at = symbols(arguments.file_elf)
    start = program_at["start_on_386"]
    if file_at["unpacked_program_start"] != start:
        failures.append(f"the file unpacks to {file_at['unpacked_program_start']:#x}, "
                        f"the program's start-up is at {start:#x}")
    program = linked_program(arguments.objcopy, arguments.elf)[start - LOAD_ADDRESS:]
    if file_at["unpacked_program_size"] != len(program):
        failures.append(f"the file unpacks {file_at['unpacked_program_size']} bytes, "
                        f"the program has {len(program)} from its start-up on")

    offset = file_at["packed_program"] - LOAD_ADDRESS
    unpacked = subprocess.run(
        [arguments.pack_program, "--unpack", arguments.com, str(offset), str(len(program))],
        capture_output=True, check=True).stdout
    if unpacked != program:
        first = next((at for at, (got, want) in enumerate(zip(unpacked, program))
                      if got != want), min(len(unpacked), len(program)))
        failures.append(f"the pieces unpack to other bytes than the program's, first at "
                        f"{start + first:#06x}")

    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        packed = len(Path(arguments.com).read_bytes()) - offset
        print(f"ok: {packed} bytes of pieces unpack to the {len(program)} bytes of the program "
              f"from {start:#06x}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
