#!/usr/bin/env python3
"""Writes the table of the native operations' 8086 routines, by number, for
natives.asm, from the one list of them (platform/dos/native_operations.h).

native_table.py --header native_operations.h --output native_table.inc
"""
import argparse
import pathlib
import re
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--header", type=pathlib.Path, required=True)
    parser.add_argument("--output", type=pathlib.Path, required=True)
    arguments = parser.parse_args()
    natives = re.findall(r"NATIVE\((\d+),\s*(\w+)\)", arguments.header.read_text())
    numbers = [int(number) for number, _ in natives]
    if not natives or numbers != list(range(1, len(numbers) + 1)):
        sys.exit("native_table.py: the native operations are not numbered 1, 2, 3, ... in order")
    text = "; Written by the build from native_operations.h: change that, not this.\n" + "".join(
        f"        dw      native_{name}  ; {number}\n" for number, name in natives)
    arguments.output.parent.mkdir(parents=True, exist_ok=True)
    if not arguments.output.exists() or arguments.output.read_text() != text:
        arguments.output.write_text(text)


if __name__ == "__main__":
    main()
