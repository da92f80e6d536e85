#!/usr/bin/env python3
"""Writes what the 8086 assembler sources take from the C++ headers, so that
each fact stays in its one header:
  packing_codes.inc   the picture format's constants (packing/packing_codes.h)
  native_table.inc    the native operations' routines by number
                      (platform/dos/native_operations.h)
  damaged_message.inc the damaged file's line (platform/damaged_message.h)

nasm_includes.py --source ROOT --output DIR
"""
import argparse
import pathlib
import re
import sys


def packing_codes(header):
    lines = []
    for name, value in re.findall(r"constexpr\s+uint\d+_t\s+(k\w+)\s*=\s*([^;]+);", header):
        lines.append(f"{name} equ {value.strip()}")
    if not lines:
        sys.exit("nasm_includes.py: no constants in packing_codes.h")
    return lines


def native_table(header):
    natives = re.findall(r"NATIVE\((\d+),\s*(\w+)\)", header)
    numbers = [int(number) for number, _ in natives]
    if numbers != list(range(1, len(numbers) + 1)):
        sys.exit("nasm_includes.py: the native operations are not numbered 1, 2, 3, ... in order")
    return [f"        dw      native_{name}  ; {number}" for number, name in natives]


def damaged_message(header):
    text = re.search(r'#define\s+VELDOR_DAMAGED_MESSAGE\s+("[^"]*")', header).group(1)
    return [f"%define VELDOR_DAMAGED_MESSAGE {text}"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", type=pathlib.Path, required=True)
    parser.add_argument("--output", type=pathlib.Path, required=True)
    arguments = parser.parse_args()
    arguments.output.mkdir(parents=True, exist_ok=True)
    made = {
        "packing_codes.inc": packing_codes((arguments.source / "packing/packing_codes.h").read_text()),
        "native_table.inc": native_table(
            (arguments.source / "platform/dos/native_operations.h").read_text()),
        "damaged_message.inc": damaged_message(
            (arguments.source / "platform/damaged_message.h").read_text()),
    }
    for name, lines in made.items():
        text = "; Written by platform/dos/nasm_includes.py: do not edit.\n" + "\n".join(lines) + "\n"
        path = arguments.output / name
        if not path.exists() or path.read_text() != text:
            path.write_text(text)


if __name__ == "__main__":
    main()
