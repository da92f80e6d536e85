#!/usr/bin/env python3
"""Writes the check values by which the boot floppy and VELDOR.COM tell that
their bytes are whole: the one host tool that makes them.

The check value is the CRC-16 of the bytes it covers (polynomial 1021h, from
FFFFh, the high bit first, nothing added at the end), written high byte first
into the last two bytes of what it covers. The CRC of the bytes together with
their check value is then 0, and that is all a reader has to test: VELDOR.COM
over its own file, the boot sector over the start-up, the start-up over
VELDOR.COM.

VELDOR.COM starts with a short jump over eight bytes that the build leaves
blank; here they get the mark "VELDOR" and the file's size (a word, low byte
first), by which the floppy's start-up tells VELDOR from another program and
a whole file from a cut one. Its last two bytes, blank too, get the check
value over the whole file.

    check_value.py --program FILE     marks and seals a program file in place
"""

import argparse
import sys
from pathlib import Path

POLYNOMIAL = 0x1021
CHECK_VALUE_BYTES = 2
PROGRAM_JUMP = bytes([0xEB, 0x08])      # JMP SHORT over the mark and the size
PROGRAM_MARK = b"VELDOR"
PROGRAM_MARK_AT = 2
PROGRAM_SIZE_AT = PROGRAM_MARK_AT + len(PROGRAM_MARK)
PROGRAM_HEADER_END = PROGRAM_SIZE_AT + 2
PROGRAM_MAX_BYTES = 0xF000              # what a .COM program can be and keep a stack


def crc16(data: bytes) -> int:
    crc = 0xFFFF
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ POLYNOMIAL if crc & 0x8000 else crc << 1) & 0xFFFF
    return crc


def sealed(data: bytes) -> bytes:
    """data with the check value over all of it in its last two bytes."""
    if len(data) <= CHECK_VALUE_BYTES:
        raise ValueError(f"{len(data)} bytes hold no check value")
    body = data[:-CHECK_VALUE_BYTES]
    return body + crc16(body).to_bytes(CHECK_VALUE_BYTES, "big")


def is_whole(data: bytes) -> bool:
    """What every reader of a check value tests."""
    return crc16(data) == 0


def sealed_program(program: bytes) -> bytes:
    """The program with its mark, its size and its check value. Its head and
    its end must hold the blank room for them, so that no code is written
    over."""
    if not PROGRAM_HEADER_END + CHECK_VALUE_BYTES <= len(program) <= PROGRAM_MAX_BYTES:
        raise ValueError(f"a program of {len(program)} bytes cannot be marked")
    if (program[:PROGRAM_MARK_AT] != PROGRAM_JUMP or any(program[PROGRAM_MARK_AT:PROGRAM_HEADER_END])
            or any(program[-CHECK_VALUE_BYTES:])):
        raise ValueError("the program keeps no blank room for its mark, its size and its check value")
    marked = bytearray(program)
    marked[PROGRAM_MARK_AT:PROGRAM_SIZE_AT] = PROGRAM_MARK
    marked[PROGRAM_SIZE_AT:PROGRAM_HEADER_END] = len(program).to_bytes(2, "little")
    return sealed(bytes(marked))


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", required=True, help="the .COM file, marked and sealed in place")
    arguments = parser.parse_args()
    path = Path(arguments.program)
    try:
        path.write_bytes(sealed_program(path.read_bytes()))
    except (OSError, ValueError) as error:
        print(f"check_value.py: {path}: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
