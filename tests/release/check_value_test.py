#!/usr/bin/env python3
"""The check values of the boot floppy and VELDOR.COM (tools/build/check_value.py):
the CRC-32 the boot code and the program compute, damage it must find
(every burst of up to 32 bits anywhere in the largest file, the check
polynomial's own patterns, a cut), and a program marked only where it keeps
blank room."""

import random
import sys
import zlib
from pathlib import Path

sys.dont_write_bytecode = True  # nothing generated in the source tree
from release_files import Checks, arguments

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "build"))
import check_value  # noqa: E402

# The CRC-32 of IEEE 802.3 gives the well-known CBF43926h for the nine
# digits: the register before its inversion holds the complement.
KNOWN_ANSWER = (b"123456789", 0xCBF43926)
BURST_BITS = 32
LARGEST_FILE = 8192
# Patterns that a CRC of another polynomial takes for no damage: the CRC-16's
# own (1021h, spread over three bytes), and the CRC-32's.
POLYNOMIAL_PATTERNS = [bytes([0x22, 0x04, 0x20]), bytes([0x88, 0x10, 0x20]),
                       (0x1EDB88320).to_bytes(5, "little")]


def bit_syndromes(length: int) -> list:
    """For each bit of a block of `length` bytes, low bit first in each byte:
    what flipping it alone does to the CRC. The CRC is linear, so damage goes
    unseen exactly when the syndromes of its flipped bits cancel. Computed
    with the tool's own CRC, from the last byte back: a bit k bytes from the
    end is its byte's CRC from 0, then k zero bytes."""
    syndromes = [0] * (length * 8)
    for bit in range(8):
        crc = check_value.crc32(bytes([1 << bit]), 0)
        for from_end in range(length):
            syndromes[(length - 1 - from_end) * 8 + bit] = crc
            crc = check_value.crc32(b"\0", crc)
    return syndromes


def independent(vectors) -> bool:
    """Whether the vectors (as integers) are linearly independent over GF(2)."""
    basis = {}
    for vector in vectors:
        while vector:
            top = vector.bit_length()
            if top not in basis:
                basis[top] = vector
                break
            vector ^= basis[top]
        else:
            return False
    return True


def every_burst_is_seen(length: int) -> list:
    """The bit offsets in a block of `length` bytes where some burst of up to
    BURST_BITS bits goes unseen: where the syndromes of the BURST_BITS bits
    from there on are not independent. Every damage within such a window is
    one of their sums, so this covers every burst exhaustively."""
    syndromes = bit_syndromes(length)
    return [start for start in range(len(syndromes) - BURST_BITS + 1)
            if not independent(syndromes[start:start + BURST_BITS])]


def xored(data: bytes, at: int, pattern: bytes) -> bytes:
    return data[:at] + bytes(a ^ b for a, b in zip(data[at:at + len(pattern)], pattern)) \
        + data[at + len(pattern):]


def room_for_the_seal(length: int) -> bytearray:
    program = bytearray(range(256)) * (length // 256 + 1)
    program = program[:length]
    program[check_value.PROGRAM_MARK_AT:check_value.PROGRAM_HEADER_END] = \
        bytes(check_value.PROGRAM_HEADER_END - check_value.PROGRAM_MARK_AT)
    program[-check_value.CHECK_VALUE_BYTES:] = bytes(check_value.CHECK_VALUE_BYTES)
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
    crc = check_value.crc32(data) ^ 0xFFFFFFFF
    checks.expect(crc == answer, f"CRC-32 of {data!r} is {crc:08X}h, expected {answer:08X}h")
    sample = random.Random(32).randbytes(3000)
    checks.expect(check_value.sealed(sample + bytes(4))[-4:] == zlib.crc32(sample).to_bytes(4, "little"),
                  "the check value is not zlib's CRC-32, low byte first")

    unseen = every_burst_is_seen(LARGEST_FILE)
    checks.expect(not unseen, f"bursts of up to {BURST_BITS} bits go unseen from bit offsets {unseen[:8]}")

    block = check_value.sealed(random.Random(13).randbytes(1020) + bytes(4))
    checks.expect(check_value.is_whole(block), "a sealed block does not check")
    passed = [(at, pattern.hex()) for pattern in POLYNOMIAL_PATTERNS
              for at in range(len(block) - len(pattern) + 1)
              if check_value.is_whole(xored(block, at, pattern))]
    checks.expect(not passed, f"polynomial patterns that still check: {passed[:8]}")
    cuts = [length for length in range(1, len(block)) if check_value.is_whole(block[:length])]
    checks.expect(not cuts, f"the block cut to these lengths checks: {cuts[:8]}")
    checks.expect(not check_value.is_whole(bytes(64)), "64 zero bytes check")
    # Damage that leaves the readers' table empty runs the register down to
    # 0, which is no residue.
    checks.expect(check_value.CRC_RESIDUE != 0, "a register run down to 0 would pass")

    program = room_for_the_seal(1000)
    sealed = check_value.sealed_program(bytes(program))
    mark_at, size_at = check_value.PROGRAM_MARK_AT, check_value.PROGRAM_SIZE_AT
    head_end, check_bytes = check_value.PROGRAM_HEADER_END, check_value.CHECK_VALUE_BYTES
    checks.expect(sealed[mark_at:size_at] == b"VELDOR"
                  and int.from_bytes(sealed[size_at:head_end], "little") == 1000
                  and check_value.is_whole(sealed) and sealed[:mark_at] == program[:mark_at]
                  and sealed[head_end:-check_bytes] == program[head_end:-check_bytes],
                  "the sealed program lacks its mark, its size or its check value, or other bytes changed")
    # The seal goes only where the program keeps blank room for it.
    for what, at in [("code where the mark goes", mark_at + 1), ("code where the size goes", size_at + 1),
                     ("code where the check value goes", -1)]:
        changed = bytearray(program)
        changed[at] ^= 0x5A
        checks.expect(refused(changed), f"a program with {what} was sealed")
    checks.expect(refused(room_for_the_seal(check_value.PROGRAM_MAX_BYTES + 1)),
                  "a program too large for a .COM was sealed")
    checks.expect(refused(room_for_the_seal(head_end + check_bytes - 1)),
                  "a program too short for its head and its check value was sealed")
    checks.expect(refused(sealed), "a sealed program was sealed once more")
    return checks.report("check values")


if __name__ == "__main__":
    sys.exit(main())
