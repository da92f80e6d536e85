#!/usr/bin/env python3
"""Writes the check values by which the boot floppy and VELDOR.COM tell that
their bytes are whole: the one host tool that makes them.

The check value is the CRC-32 of IEEE 802.3 over the bytes it covers
(polynomial 04C11DB7h taken low bit first, EDB88320h; from FFFFFFFFh;
inverted at the end: zlib's), written low byte first into the last four
bytes of what it covers. The CRC's register over the bytes together with
their check value then holds DEBB20E3h, the CRC-32's fixed residue, and
that is all a reader has to test: VELDOR.COM over its own file, the boot
sector over its own code, the boot sector over the start-up, the start-up
over VELDOR.COM. platform/dos/crc32.inc is the readers' routine.

VELDOR.COM starts with its check of itself, behind which the build leaves
blank room; here it gets the mark "VELDOR" and the file's size (a word, low
byte first), by which the floppy's start-up tells VELDOR from another
program and a whole file from a cut one. The figures of that head are
platform/dos/program_head.inc's, which the assembler reads too. The file's
last four bytes, blank too, get the check value over the whole file.

    check_value.py --program FILE     marks and seals a program file in place
"""

import argparse
import re
import sys
from pathlib import Path

POLYNOMIAL = 0xEDB88320
CRC_START = 0xFFFFFFFF
CRC_RESIDUE = 0xDEBB20E3                # the register over bytes that end with their CRC
PROGRAM_MAX_BYTES = 0xF000              # what a .COM program can be and keep a stack
PROGRAM_HEAD = next(folder / "platform" / "dos" / "program_head.inc"
                    for folder in Path(__file__).resolve().parents
                    if (folder / "platform" / "dos" / "program_head.inc").is_file())


def head_figures(text: str) -> dict:
    """The figures of program_head.inc: each `NAME equ VALUE`, where VALUE
    may add figures named before it."""
    figures = {}
    for name, value in re.findall(r"^(\w+)\s+equ\s+([^;\n]+)", text, re.M):
        figures[name] = sum(figures[term] if term in figures else int(term, 0)
                            for term in (part.strip() for part in value.split("+")))
    figures["PROGRAM_MARK"] = re.search(r'^%define PROGRAM_MARK "([^"]*)"', text, re.M).group(1).encode()
    return figures


_HEAD = head_figures(PROGRAM_HEAD.read_text())
CHECK_VALUE_BYTES = _HEAD["CHECK_VALUE_BYTES"]
PROGRAM_MARK = _HEAD["PROGRAM_MARK"]
PROGRAM_MARK_AT = _HEAD["PROGRAM_MARK_AT"]
PROGRAM_SIZE_AT = _HEAD["PROGRAM_SIZE_AT"]
PROGRAM_HEADER_END = _HEAD["PROGRAM_HEAD_BYTES"]
assert len(PROGRAM_MARK) == _HEAD["PROGRAM_MARK_LENGTH"]

_TABLE = []
for _byte in range(256):
    _crc = _byte
    for _ in range(8):
        _crc = (_crc >> 1) ^ POLYNOMIAL if _crc & 1 else _crc >> 1
    _TABLE.append(_crc)


def crc32(data: bytes, crc: int = CRC_START) -> int:
    """The CRC's register as the readers compute it, before the inversion:
    CRC_RESIDUE over bytes that end with their own check value. `crc`
    carries a register on over more bytes."""
    for byte in data:
        crc = _TABLE[(crc ^ byte) & 0xFF] ^ (crc >> 8)
    return crc


def sealed(data: bytes) -> bytes:
    """data with the check value over all of it in its last four bytes."""
    if len(data) <= CHECK_VALUE_BYTES:
        raise ValueError(f"{len(data)} bytes hold no check value")
    body = data[:-CHECK_VALUE_BYTES]
    return body + (crc32(body) ^ 0xFFFFFFFF).to_bytes(CHECK_VALUE_BYTES, "little")


def is_whole(data: bytes) -> bool:
    """What every reader of a check value tests."""
    return crc32(data) == CRC_RESIDUE


def sealed_program(program: bytes) -> bytes:
    """The program with its mark, its size and its check value. Its head and
    its end must hold the blank room for them, so that no code is written
    over."""
    if not PROGRAM_HEADER_END + CHECK_VALUE_BYTES <= len(program) <= PROGRAM_MAX_BYTES:
        raise ValueError(f"a program of {len(program)} bytes cannot be marked")
    if any(program[PROGRAM_MARK_AT:PROGRAM_HEADER_END]) or any(program[-CHECK_VALUE_BYTES:]):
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
