#!/usr/bin/env python3
"""The check values of the boot floppy and VELDOR.COM (tools/build/check_value.py):
the CRC-16 the boot code and the program compute, a sealed block that every
flipped bit betrays, and a program marked only where it keeps blank room."""

import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing generated in the source tree
from release_files import Checks, arguments

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "build"))
import check_value  # noqa: E402

# The CRC-16 with polynomial 1021h from FFFFh, high bit first, gives 29B1h
# for the nine digits: the known answer that tells it from its relatives.
KNOWN_ANSWER = (b"123456789", 0x29B1)


def room_for_the_seal(length: int) -> bytearray:
    program = bytearray(range(256)) * (length // 256 + 1)
    program = program[:length]
    program[0:2] = check_value.PROGRAM_JUMP
    program[check_value.PROGRAM_MARK_AT:check_value.PROGRAM_HEADER_END] = bytes(8)
    program[-2:] = bytes(2)
    return program


def refused(program) -> bool:
    try:
        check_value.sealed_program(bytes(program))
    except ValueError:
        return True
    return False


def main() -> int:
    arguments(__doc__)
    checks = Checks()
    data, answer = KNOWN_ANSWER
    checks.expect(check_value.crc16(data) == answer,
                  f"CRC-16 of {data!r} is {check_value.crc16(data):04X}h, expected {answer:04X}h")

    block = check_value.sealed(bytes(range(62)) + bytes(2))
    checks.expect(check_value.is_whole(block), "a sealed block does not check")
    flips = [(at, bit) for at in range(len(block)) for bit in range(8)
             if check_value.is_whole(block[:at] + bytes([block[at] ^ (1 << bit)]) + block[at + 1:])]
    checks.expect(not flips, f"flipped bits that still check: {flips[:8]}")
    checks.expect(not check_value.is_whole(block[:-1]), "a block cut by its last byte checks")
    checks.expect(not check_value.is_whole(bytes(64)), "64 zero bytes check")

    program = room_for_the_seal(1000)
    sealed = check_value.sealed_program(bytes(program))
    checks.expect(sealed[2:8] == b"VELDOR" and int.from_bytes(sealed[8:10], "little") == 1000
                  and check_value.is_whole(sealed) and sealed[10:-2] == program[10:-2],
                  "the sealed program lacks its mark, its size or its check value, or other bytes changed")
    # The seal goes only where the program keeps blank room for it.
    for what, at in [("no jump", 0), ("code where the mark goes", 5), ("code where the size goes", 9),
                     ("code where the check value goes", -1)]:
        changed = bytearray(program)
        changed[at] ^= 0x5A
        checks.expect(refused(changed), f"a program with {what} was sealed")
    checks.expect(refused(room_for_the_seal(check_value.PROGRAM_MAX_BYTES + 1)),
                  "a program too large for a .COM was sealed")
    checks.expect(refused(sealed), "a sealed program was sealed once more")
    return checks.report("check values")


if __name__ == "__main__":
    sys.exit(main())
