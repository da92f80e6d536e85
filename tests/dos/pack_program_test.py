#!/usr/bin/env python3
"""The build's packer, tools/build/pack_program.cpp, on what a build can hand it:
an image packs and unpacks to itself; a missing, empty or too large image, an
output that cannot be written and a wrong command line each end with their
status and message, leaving no output behind; a cut or damaged program file
given to --unpack reads no byte outside it (the sanitizers of the test build
would stop it) and gives other bytes, not the image.

    pack_program_test.py --pack-program PACK_PROGRAM
"""

import argparse
import os
import random
import re
import subprocess
import sys
import tempfile
from pathlib import Path

LARGEST_IMAGE = 0xF000      # an image this large leaves a .COM no room for its stack
FAILED = 1
USAGE = 2


def assembled_bytes(packed_source: str) -> bytes:
    """The packed bytes of the assembly the tool writes."""
    return bytes(int(value) for line in packed_source.splitlines() if ".byte" in line
                 for value in line.split(".byte")[1].split(","))


class Cases:
    def __init__(self, tool: str, work: Path):
        self.tool, self.work, self.failures = tool, work, []

    def run(self, *arguments):
        return subprocess.run([self.tool, *map(str, arguments)], capture_output=True, timeout=120)

    def expect(self, condition: bool, message: str) -> None:
        if not condition:
            self.failures.append(message)

    def expect_status(self, what: str, completed, status: int, message: str) -> None:
        stderr = completed.stderr.decode(errors="replace")
        self.expect(completed.returncode == status and re.search(message, stderr) is not None,
                    f"{what}: status {completed.returncode}, standard error {stderr!r}; "
                    f"expected {status} and {message!r}")


def image_of(length: int) -> bytes:
    """Bytes that pack as a program does: runs, repeats and stray bytes."""
    generator = random.Random(length)
    pieces = []
    while sum(map(len, pieces)) < length:
        pieces.append(bytes([generator.randrange(256)]) * generator.randrange(1, 9)
                      + bytes(generator.randrange(256) for _ in range(generator.randrange(1, 5))))
    return b"".join(pieces)[:length]


def round_trips(cases: Cases) -> None:
    for length in (1, 64, 65, 4000, LARGEST_IMAGE):
        image = image_of(length)
        image_path, packed_path, file_path = (cases.work / name for name in ("image", "packed.S", "file"))
        image_path.write_bytes(image)
        packed = cases.run(image_path, packed_path)
        cases.expect(packed.returncode == 0, f"{length} bytes: status {packed.returncode}, "
                     f"{packed.stderr.decode(errors='replace')!r}")
        if packed.returncode:
            continue
        source = packed_path.read_text()
        cases.expect(f"unpacked_program_size = {length}\n" in source,
                     f"{length} bytes: the assembly gives another unpacked size")
        # A program file: a head of its own, then the pieces.
        head = b"\x90" * 7
        file_path.write_bytes(head + assembled_bytes(source))
        unpacked = cases.run("--unpack", file_path, len(head), length)
        cases.expect(unpacked.returncode == 0 and unpacked.stdout == image,
                     f"{length} bytes: --unpack gives {len(unpacked.stdout)} other bytes, "
                     f"status {unpacked.returncode}")


def refusals(cases: Cases) -> None:
    packed_path = cases.work / "refused.S"
    images = {"a missing image": None, "an empty image": b"",
              "an image a byte too large": image_of(LARGEST_IMAGE + 1)}
    for what, image in images.items():
        image_path = cases.work / "refused-image"
        if image_path.exists():
            image_path.unlink()
        if image is not None:
            image_path.write_bytes(image)
        cases.expect_status(what, cases.run(image_path, packed_path), FAILED,
                            rf"refused-image: no image, or one larger than {LARGEST_IMAGE} bytes")
        cases.expect(not packed_path.exists(), f"{what}: {packed_path.name} was written")
    image_path = cases.work / "image"
    image_path.write_bytes(image_of(100))
    for what, output in {"an output in a missing folder": cases.work / "none" / "packed.S",
                         "a full device": Path("/dev/full")}.items():
        cases.expect_status(what, cases.run(image_path, output), FAILED, rf"cannot write {re.escape(str(output))}")
    cases.expect(not (cases.work / "none").exists(), "a folder was made for the output")
    usage = r"usage: pack_program IMAGE PACKED\.S\n\s+pack_program --unpack FILE OFFSET SIZE"
    for arguments in [(), (image_path,), (image_path, packed_path, "more"), ("--unpack", image_path, 0),
                      ("--pack", image_path, 0, 100)]:
        cases.expect_status(f"the command line {arguments}", cases.run(*arguments), USAGE, usage)
    file_path = cases.work / "file"
    file_path.write_bytes(bytes(100))
    for offset, size in [(100, 10), (0, 0), (0, LARGEST_IMAGE + 1)]:
        cases.expect_status(f"--unpack at {offset} for {size}", cases.run("--unpack", file_path, offset, size),
                            FAILED, rf"no pieces at {offset} for {size} bytes")


def damaged_files(cases: Cases) -> None:
    """A program file cut short or with pieces that copy from before the
    start: other bytes, the size asked for, and no read outside the file."""
    image = image_of(6000)
    image_path, packed_path, file_path = (cases.work / name for name in ("image", "packed.S", "file"))
    image_path.write_bytes(image)
    cases.run(image_path, packed_path)
    pieces = assembled_bytes(packed_path.read_text())
    # Bits all 1: a new copy of two from 256 back (the high number 1, the
    # low byte FFh, the count's number 1), and another.
    far_copy_from_before_the_start = bytes([0xFF, 0xFF, 0xFF])
    files = {f"cut to {length} bytes": pieces[:length] for length in (1, 2, 100, len(pieces) // 2, len(pieces) - 1)}
    files["a far copy from before the start"] = far_copy_from_before_the_start + pieces
    files["a changed last byte"] = pieces[:-1] + bytes([pieces[-1] ^ 0xFF])
    for what, data in files.items():
        file_path.write_bytes(data)
        unpacked = cases.run("--unpack", file_path, 0, len(image))
        cases.expect(unpacked.returncode == 0 and len(unpacked.stdout) == len(image) and unpacked.stdout != image,
                     f"{what}: status {unpacked.returncode}, {len(unpacked.stdout)} bytes, "
                     f"{unpacked.stderr.decode(errors='replace')[:400]!r}")
    # A literal 07h, then a copy of seven from one back for an image of three
    # (the bit bytes 74h 80h: literals, one of them; a new copy, its high
    # number 1, its count's number 6): the decoder stops at the size asked
    # for, not at the end of a piece.
    file_path.write_bytes(b"\x74\x07\x00\x80")
    unpacked = cases.run("--unpack", file_path, 0, 3)
    cases.expect(unpacked.returncode == 0 and unpacked.stdout == b"\x07" * 3,
                 f"a run past the size asked for: status {unpacked.returncode}, {unpacked.stdout[:16]!r}, "
                 f"{unpacked.stderr.decode(errors='replace')[:400]!r}")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--pack-program", required=True)
    arguments = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        cases = Cases(os.path.abspath(arguments.pack_program), Path(work))
        round_trips(cases)
        refusals(cases)
        damaged_files(cases)
    for failure in cases.failures:
        print(f"FAIL: {failure}")
    if not cases.failures:
        print("ok: the packer packs, refuses and unpacks damaged files as it must")
    return 1 if cases.failures else 0


if __name__ == "__main__":
    sys.exit(main())
