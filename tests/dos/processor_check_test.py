#!/usr/bin/env python3
"""The first code of VELDOR.COM runs on any x86: the file's check of itself,
in 8086 instructions only, then the processor check, in 8086 instructions
only until an 8086 is ruled out, then SMSW of the 286 and nothing newer, and
its message is the program's own line.

    processor_check_test.py --com VELDOR.COM --elf VELDOR.file.elf --source DIR --cxx G++
"""

import argparse
import re
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True     # nothing generated in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "build"))
import check_value  # noqa: E402

LOAD_ADDRESS = 0x100
# First bytes of instructions an 8086/8088 does not have: the 386's operand
# and address size prefixes and segment registers FS and GS, the two-byte
# opcodes (286 and later), and the 186's PUSHA, POPA, BOUND, PUSH and IMUL
# with an immediate, INS/OUTS, shifts by an immediate, ENTER and LEAVE.
NEWER_FIRST_BYTES = set(range(0x60, 0x70)) | {0x0F, 0xC0, 0xC1, 0xC8, 0xC9}
# The 386's prefixes: operand and address size, segments FS and GS.
PREFIXES_386 = {0x64, 0x65, 0x66, 0x67}
SMSW_AX = bytes([0x0F, 0x01, 0xE0])
JE_SHORT = 0x74
MOV_DX_IMMEDIATE = 0xBA
EXIT_WITH_LEVEL_4 = bytes([0xB8, 0x04, 0x4C, 0xCD, 0x21])  # mov ax, 4C04h; int 21h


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


def message_in_header(source: Path) -> str:
    header = (source / "platform" / "processor_message.h").read_text()
    return re.search(r'VELDOR_OLD_PROCESSOR_MESSAGE\s+"([^"]*)"', header).group(1)


def assembler_refuses_a_386_instruction(cxx: str) -> str:
    """'' when the assembler, told .arch i8086, refuses MOVZWL; else what went wrong."""
    with tempfile.TemporaryDirectory() as work:
        probe = Path(work) / "probe.S"
        probe.write_text(".code16\n.arch i8086\nmovzwl %sp, %esp\n")
        completed = subprocess.run([cxx, "-m16", "-march=i386", "-c", str(probe), "-o",
                                    str(Path(work) / "probe.o")], capture_output=True, text=True)
    if completed.returncode == 0:
        return "the assembler took MOVZWL under .arch i8086"
    if "i8086" not in completed.stderr:
        return f"the assembler failed for another reason: {completed.stderr.strip()}"
    return ""


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    for option in ("--com", "--elf", "--source", "--cxx"):
        parser.add_argument(option, required=True)
    arguments = parser.parse_args()
    failures = []

    table = symbols(arguments.elf)
    start, passed = table.get("_start"), table.get("processor_check_passed")
    ruled_out = table.get("not_an_8086")
    if table.get("self_check") != LOAD_ADDRESS or table.get("self_check_passed") != start or \
            passed is None or ruled_out is None or not LOAD_ADDRESS < start < ruled_out < passed:
        print(f"FAIL: self_check at {table.get('self_check')}, _start at {start}, "
              f"not_an_8086 at {ruled_out}, processor_check_passed at {passed}")
        return 1
    # The file's check of itself, up to its mark, is 8086 code throughout.
    for address, encoding, text in instructions(arguments.com, LOAD_ADDRESS,
                                                LOAD_ADDRESS + check_value.PROGRAM_MARK_AT):
        if encoding[0] in NEWER_FIRST_BYTES | PREFIXES_386:
            failures.append(f"{address:#06x}: {encoding.hex(' ')} ({text}) of the file's check "
                            "is not 8086 code")
    code = instructions(arguments.com, start, passed)
    before = [entry for entry in code if entry[0] < ruled_out]
    for address, encoding, text in before:
        if encoding[0] in NEWER_FIRST_BYTES:
            failures.append(f"{address:#06x}: {encoding.hex(' ')} ({text}) is not 8086 code")
    # Up to not_an_8086 the code has told an 8086 by the flags and jumped away.
    if not before or before[-1][1][0] != JE_SHORT:
        failures.append("the code before not_an_8086 does not end on the jump that an 8086 takes")
    for address, encoding, text in code[len(before):]:
        if encoding[0] in PREFIXES_386 or \
                (encoding[0] in NEWER_FIRST_BYTES and encoding != SMSW_AX):
            failures.append(f"{address:#06x}: {encoding.hex(' ')} ({text}) is neither 8086 code "
                            "nor SMSW")
    if not any(encoding == SMSW_AX for _, encoding, _ in code[len(before):]):
        failures.append("no SMSW to tell virtual-8086 mode from a 286")
    image = Path(arguments.com).read_bytes()
    check_bytes = image[:passed - LOAD_ADDRESS]
    if EXIT_WITH_LEVEL_4 not in check_bytes:
        failures.append("the check does not end through DOS with errorlevel 4")

    loads = [encoding for _, encoding, _ in code if encoding[0] == MOV_DX_IMMEDIATE]
    if len(loads) != 1:
        failures.append(f"{len(loads)} loads of DX in the check, expected the message's one")
    else:
        at = int.from_bytes(loads[0][1:3], "little") - LOAD_ADDRESS
        text = image[at:image.index(b"$", at) + 1] if b"$" in image[at:] else image[at:at + 60]
        expected = (message_in_header(Path(arguments.source)) + "\r\n$").encode("ascii")
        if text != expected:
            failures.append(f"the check prints {text!r}, expected {expected!r}")

    # The assembly takes the DOS calls and errorlevels from their headers
    # (the includes the build writes from them), never a number of its own.
    for source in sorted((Path(arguments.source) / "platform" / "dos").glob("*.[Sa]*")):
        if source.suffix in (".S", ".asm", ".inc"):
            text = source.read_text()
            for found in re.findall(r"0x4C0\d|\bkDos\w*\s*(?:=|equ)|\bkExit\w*\s*(?:=|equ)", text):
                failures.append(f"{source.name} writes {found.strip()} itself")

    refusal = assembler_refuses_a_386_instruction(arguments.cxx)
    if refusal:
        failures.append(refusal)

    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print(f"ok: {len(code)} instructions, {passed - start} bytes of the check before the unpacker")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
