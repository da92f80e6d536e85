#!/usr/bin/env python3
"""Everything of VELDOR.COM that runs on the processor itself is 8086 code:
every 8086 source of the program (the start-up, the interpreter, the native
operations, the unpacker, the file's check of itself) is assembled by nasm
under `cpu 8086`, which refuses anything newer, and any GNU assembler source
beside them under `.arch i8086`; the file's code before the program is unpacked, read back as
8086 code, holds no instruction of a later processor; the file's first code
is its check of itself.

    code_8086_test.py --com VELDOR.COM --elf VELDOR.file.elf --source DIR --nasm NASM
"""

import argparse
import re
import subprocess
import sys
import tempfile
from pathlib import Path

LOAD_ADDRESS = 0x100
# First bytes of instructions an 8086/8088 does not have: the 386's operand
# and address size prefixes and segment registers FS and GS, the two-byte
# opcodes (286 and later), and the 186's PUSHA, POPA, BOUND, PUSH and IMUL
# with an immediate, INS/OUTS, shifts by an immediate, ENTER and LEAVE.
NEWER_FIRST_BYTES = set(range(0x60, 0x70)) | {0x0F, 0xC0, 0xC1, 0xC8, 0xC9}
# The 8086 sources of the program and of the floppy's start-up, and the GNU
# assembler sources that run before the program.
NASM_SOURCES = ["platform/dos/*.asm", "platform/dos/interpreter/*.asm", "boot/*.asm",
                "tests/dos/*.asm"]
GNU_SOURCES = ["platform/dos/*.S"]


def symbols(elf: str) -> dict:
    listing = subprocess.run(["nm", elf], capture_output=True, text=True, check=True).stdout
    return {name: int(value, 16) for value, _, name in
            (line.split() for line in listing.splitlines() if len(line.split()) == 3)}


def instructions(com: str, start: int, end: int) -> list:
    """(address, bytes, text) of the file's instructions from `start` to before `end`, read
    as 8086 code."""
    listing = subprocess.run(
        ["objdump", "-D", "-b", "binary", "-m", "i8086", f"--adjust-vma={LOAD_ADDRESS:#x}",
         f"--start-address={start:#x}", f"--stop-address={end:#x}", com],
        capture_output=True, text=True, check=True).stdout
    found = []
    for line in listing.splitlines():
        match = re.match(r"\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )+)\s*\t?(.*)", line)
        if match:
            found.append((int(match.group(1), 16), bytes.fromhex(match.group(2)),
                          match.group(3).strip()))
    return found


def first_directive_says(path: Path, directive: str) -> bool:
    """Whether `directive` comes before the first line of code or data."""
    for line in path.read_text().splitlines():
        text = " ".join(re.split(r"[;#]|//", line)[0].split())
        if not text or text.startswith(("bits", "%", ".code16", "global", "extern")):
            continue
        return text.lower() == directive
    return False


def nasm_refuses_a_186_instruction(nasm: str) -> str:
    with tempfile.TemporaryDirectory() as work:
        probe = Path(work) / "probe.asm"
        probe.write_text("bits 16\ncpu 8086\npush 1\n")
        completed = subprocess.run([nasm, "-f", "bin", str(probe), "-o", str(Path(work) / "probe")],
                                   capture_output=True, text=True)
    return "" if completed.returncode != 0 else "nasm took PUSH with an immediate under cpu 8086"


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    for option in ("--com", "--elf", "--source", "--nasm"):
        parser.add_argument(option, required=True)
    arguments = parser.parse_args()
    source = Path(arguments.source)
    failures = []

    for pattern, directive in [(p, "cpu 8086") for p in NASM_SOURCES] + \
                              [(p, ".arch i8086") for p in GNU_SOURCES]:
        for path in sorted(source.glob(pattern)):
            if not path.read_text().strip():
                continue
            if path.suffix == ".asm" and "%include" in path.read_text() and \
                    not re.search(r"^\s*cpu\s+8086", path.read_text(), re.M | re.I):
                # A file included by another takes that one's cpu.
                continue
            if not first_directive_says(path, directive):
                failures.append(f"{path.relative_to(source)} does not start with {directive}")
    refusal = nasm_refuses_a_186_instruction(arguments.nasm)
    if refusal:
        failures.append(refusal)

    table = symbols(arguments.elf)
    if table.get("self_check") != LOAD_ADDRESS:
        failures.append(f"the file's first code is not its check of itself (self_check at "
                        f"{table.get('self_check')})")
    # The check's code runs up to its mark, size and message, which are data.
    code = instructions(arguments.com, LOAD_ADDRESS, table["crc32_end"]) + \
        instructions(arguments.com, table["unpack_program"], table["unpack_program_end"])
    for address, encoding, text in code:
        if encoding[0] in NEWER_FIRST_BYTES:
            failures.append(f"{address:#06x}: {encoding.hex(' ')} ({text}) is not 8086 code")

    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print(f"ok: {len(code)} instructions before the program, all 8086 code")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
