#!/usr/bin/env python3
"""The documents give VELDOR.COM's limits as the build holds them, and no
figure of its size that a change to the program would make stale: the
figures of the built file and its parts are printed here, from the build."""

import argparse
import re
import sys
from pathlib import Path

from code_8086_test import LOAD_ADDRESS, symbols

sys.dont_write_bytecode = True     # nothing generated in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "build"))
from check_value import CHECK_VALUE_BYTES, PROGRAM_MARK_AT  # noqa: E402

DOCUMENTS = ["README.md", "docs/*.md", "release/VELDOR.TXT.in"]
BUILT_MANUAL = "the built manual"   # --manual: VELDOR.TXT as the build fills it in


class Figure:
    """A statement the documents make, as a pattern whose groups are its
    figures, and the figures the build gives for them. `required` names the
    document that states it, so that a rewording that hides it from the
    pattern fails too."""

    def __init__(self, what, pattern, values, required=None):
        self.what = what
        # A blank in the pattern is any white space: a statement may be
        # broken across lines.
        self.pattern = re.compile(pattern.replace(" ", r"\s+"))
        self.values = tuple(values)
        self.required = required


def written(value) -> str:
    """A figure as the documents write it: 5,142; 2.40."""
    return f"{value:,}" if isinstance(value, int) else str(value)


def same(stated: str, value) -> bool:
    if isinstance(value, int):
        return stated.replace(",", "").isdigit() and int(stated.replace(",", "")) == value
    return stated == value


def corrected(match, values) -> str:
    """The matched statement with the build's figures written in."""
    text, end = "", match.start()
    for group, value in enumerate(values, start=1):
        text += match.string[end:match.start(group)] + written(value)
        end = match.end(group)
    return text + match.string[end:match.end()]


def figures(options) -> list:
    image = options.com.read_bytes()
    damaged = symbols(str(options.file_elf))["damaged_message"] - LOAD_ADDRESS
    return [
        # What the self-check cannot see, as the built manual says it (the
        # build writes the figures from the sources): damage to its
        # instructions, a file cut short of its message.
        Figure("the self-check's instructions", r"within the first ([\d,]+) bytes of VELDOR\.COM",
               [PROGRAM_MARK_AT], BUILT_MANUAL),
        Figure("the self-check whole", r"a file cut to fewer than ([\d,]+) bytes",
               [image.index(b"$", damaged) + 1], BUILT_MANUAL),
        Figure("the build's limit", r"outgrows ([\d,]+) bytes", [options.max_size],
               "docs/dos-build.md"),
        # The whole KiB the limit stays under: 8,192 bytes are under 8 KiB.
        Figure("the build's limit", r"under (\d+) KiB", [-(-options.max_size // 1024)], "README.md"),
    ]


# A size of the file, written by hand, goes stale with the next change.
STATED_SIZE = re.compile(r"VELDOR\.COM\W+is\W+([\d,]+)\s+bytes")


def built_figures(options) -> str:
    """The file's and its parts' sizes, as the build gives them."""
    image = options.com.read_bytes()
    file_at = symbols(str(options.file_elf))
    at = symbols(str(options.elf))
    packed = file_at["packed_program"] - LOAD_ADDRESS
    unpacked = file_at["unpacked_program_end"] - LOAD_ADDRESS
    parts = [
        ("VELDOR.COM", len(image)),
        ("the self-check, its mark and its text", file_at["unpack_program"] - LOAD_ADDRESS),
        ("the unpacker", file_at["unpack_program_end"] - file_at["unpack_program"]),
        ("the packed program", len(image) - CHECK_VALUE_BYTES - packed),
        ("the program unpacked", unpacked),
        ("  its 8086 part (start-up, interpreter, natives)", at["msp430_program"] - LOAD_ADDRESS),
        ("  its compiled MSP430 part", unpacked + LOAD_ADDRESS - at["msp430_program"]),
    ]
    return "\n".join(f"  {name}: {size:,} bytes" for name, size in parts)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--com", required=True, type=Path)
    parser.add_argument("--elf", required=True, type=Path, help="the linked program")
    parser.add_argument("--file-elf", required=True, type=Path, help="the linked file")
    parser.add_argument("--source", required=True, type=Path)
    parser.add_argument("--max-size", required=True, type=int)
    parser.add_argument("--manual", type=Path, help="the built manual, where the build has a release")
    options = parser.parse_args()
    failures = []
    texts = {document.relative_to(options.source).as_posix(): document.read_text(encoding="utf-8")
             for pattern in DOCUMENTS for document in sorted(options.source.glob(pattern))}
    if options.manual:
        texts[BUILT_MANUAL] = options.manual.read_text(encoding="ascii").replace("\r\n", "\n")
    for figure in figures(options):
        if figure.required == BUILT_MANUAL and not options.manual:
            continue
        stated_in = set()
        for name, text in texts.items():
            for match in figure.pattern.finditer(text):
                stated_in.add(name)
                if all(same(match.group(group), value)
                       for group, value in enumerate(figure.values, start=1)):
                    continue
                line = text.count("\n", 0, match.start()) + 1
                failures.append(f"{name}:{line} says \"{match.group(0)}\" for {figure.what}; "
                                f"the build gives \"{corrected(match, figure.values)}\": write that there")
        if figure.required and figure.required not in stated_in:
            failures.append(f"{figure.required} no longer states {figure.what} in the form this "
                            f"test reads ({figure.pattern.pattern}): keep that form, or change the "
                            f"pattern in {Path(__file__).name}")
    for name, text in texts.items():
        for match in STATED_SIZE.finditer(text):
            line = text.count("\n", 0, match.start()) + 1
            failures.append(f"{name}:{line} says \"{match.group(0)}\": state the limit, not "
                            f"the size of one build")
    print(built_figures(options))
    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print(f"ok: the documents give VELDOR.COM's limit as the build does")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
