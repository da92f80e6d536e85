#!/usr/bin/env python3
"""Links a .COM program of two parts in one segment: the 8086 part (the
start-up, the interpreter and the native operations, GNU ld, com_program.ld)
from offset 100h on, and the compiled MSP430 part (ld.lld,
msp430_program.ld) straight after it. Each part uses names of the other (the
program's entry and zeroed data, the register block), so the 8086 part is
linked twice: first with those names left at 0 to place everything (its
size does not depend on their values), then with the MSP430 part's
addresses. Writes both ELF files and their maps, and the flat image of the
program from 100h on, both parts one after the other.

link_program.py --ld LD --lld LD.LLD --nm NM --objcopy OBJCOPY
    --script-8086 S --script-msp430 S --elf-8086 F --elf-msp430 F --image F
    --objects-8086 O... --objects-msp430 O...
"""
import argparse
import pathlib
import subprocess
import sys

LOAD_ADDRESS = 0x100


def run(command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"link_program.py: {' '.join(map(str, command))} failed:\n"
                 f"{result.stdout}{result.stderr}")
    return result.stdout


def symbols(nm, path):
    """Defined global symbols and their values."""
    found = {}
    for line in run([nm, "--defined-only", "--extern-only", path]).splitlines():
        fields = line.split()
        if len(fields) == 3:
            found[fields[2]] = int(fields[0], 16)
    return found


def undefined(nm, objects):
    names = set()
    for path in objects:
        names.update(line.split()[-1] for line in
                     run([nm, "--undefined-only", path]).splitlines() if line.strip())
    return names


def definitions(values, names):
    return [f"--defsym={name}=0x{values[name]:x}" for name in sorted(names) if name in values]


def main():
    parser = argparse.ArgumentParser()
    for option in ("ld", "lld", "nm", "objcopy", "script-8086", "script-msp430", "elf-8086",
                   "elf-msp430", "image"):
        parser.add_argument(f"--{option}", required=True)
    parser.add_argument("--objects-8086", nargs="+", required=True)
    parser.add_argument("--objects-msp430", nargs="+", required=True)
    arguments = parser.parse_args()
    elf_8086 = pathlib.Path(arguments.elf_8086)
    elf_msp430 = pathlib.Path(arguments.elf_msp430)
    link_8086 = [arguments.ld, "-m", "elf_i386", "--build-id=none", "--no-warn-rwx-segments",
                 "-T", arguments.script_8086]

    placing = elf_8086.with_suffix(".placing.elf")
    run(link_8086 + ["--unresolved-symbols=ignore-all", "-o", placing] + arguments.objects_8086)
    placed = symbols(arguments.nm, placing)
    # What the 8086 part calls or reads in the MSP430 part stays in its link.
    wanted = sorted(undefined(arguments.nm, arguments.objects_8086) - placed.keys())
    run([arguments.lld, "--gc-sections", "--no-undefined", "-T", arguments.script_msp430]
        + [f"--undefined={name}" for name in wanted] + [
         f"-Map={elf_msp430.with_suffix('.map')}", "-o", elf_msp430]
        + definitions(placed, undefined(arguments.nm, arguments.objects_msp430) | {"msp430_program"})
        + arguments.objects_msp430)
    compiled = symbols(arguments.nm, elf_msp430)
    run(link_8086 + [f"-Map={elf_8086.with_suffix('.map')}", "-o", elf_8086]
        + definitions(compiled, undefined(arguments.nm, arguments.objects_8086))
        + arguments.objects_8086)
    if symbols(arguments.nm, elf_8086)["msp430_program"] != placed["msp430_program"]:
        sys.exit("link_program.py: the 8086 part moved between its two links")
    placing.unlink()

    flat_8086 = elf_8086.with_suffix(".bin")
    flat_msp430 = elf_msp430.with_suffix(".bin")
    # The 8086 part's zeroed data is in its file: the MSP430 part follows it.
    run([arguments.objcopy, "--set-section-flags", ".text=alloc,load,contents,code", "-O",
         "binary", elf_8086, flat_8086])
    run([arguments.objcopy, "-O", "binary", elf_msp430, flat_msp430])
    part_8086 = flat_8086.read_bytes()
    if LOAD_ADDRESS + len(part_8086) != placed["msp430_program"]:
        sys.exit("link_program.py: the 8086 part's file does not end where the MSP430 part starts")
    if compiled.get("dos_start", compiled.get("__file_end")) < placed["msp430_program"]:
        sys.exit("link_program.py: the MSP430 part lies below its start")
    pathlib.Path(arguments.image).write_bytes(part_8086 + flat_msp430.read_bytes())


if __name__ == "__main__":
    main()
