#!/usr/bin/env python3
"""The sizes the documents give for VELDOR.COM and its parts are the built
file's (the self-check, the processor check, the unpacker, the packed program), the
program's it unpacks to, the build's limit and the toolchain that made them. A change to the
program that makes it larger or smaller fails here with the figure to write,
so that updating the documents is one edit."""

import argparse
import re
import subprocess
import sys
from pathlib import Path

from processor_check_test import LOAD_ADDRESS, symbols

sys.dont_write_bytecode = True     # nothing generated in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "build"))
from check_value import CHECK_VALUE_BYTES, PROGRAM_HEADER_END, PROGRAM_MARK_AT  # noqa: E402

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


def toolchain(cxx: str):
    """(g++ major.minor, binutils major.minor) of the compiler that built the file."""
    def run(*command):
        return subprocess.run(command, capture_output=True, text=True, check=True).stdout
    compiler = re.match(r"\d+\.\d+", run(cxx, "-dumpfullversion").strip()).group(0)
    linker = run(cxx, "-print-prog-name=ld").strip()
    binutils = re.search(r"(\d+\.\d+)\S*\s*$", run(linker, "--version").splitlines()[0]).group(1)
    return compiler, binutils


def figures(options) -> list:
    image = options.com.read_bytes()
    # The file's own symbols place its parts; the linked program's give what
    # it takes once unpacked.
    file_at = symbols(str(options.file_elf))
    at = symbols(str(options.elf))
    message = file_at["old_processor_message"] - LOAD_ADDRESS
    damaged = file_at["damaged_message"] - LOAD_ADDRESS
    packed = file_at["packed_program"] - LOAD_ADDRESS
    return [
        # "VELDOR.COM is 5,142 bytes" (bold or not).
        Figure("the size of VELDOR.COM", r"VELDOR\.COM is\W*([\d,]+) bytes", [len(image)],
               "docs/dos-build.md"),
        Figure("the toolchain the size is measured with", r"g\+\+ ([\d.]+), binutils ([\d.]+)",
               toolchain(options.cxx), "docs/dos-build.md"),
        Figure("the build's limit", r"outgrows ([\d,]+) bytes", [options.max_size]),
        Figure("the build's limit", r"budget of ([\d,]+)", [options.max_size]),
        # The whole KiB the limit stays under: 8,192 bytes are 8 KiB.
        Figure("the build's limit", r"under (\d+) KiB", [-(-options.max_size // 1024)], "README.md"),
        # The self-check is the file's first code, its mark and size and its
        # text behind it; the processor check runs from there to the unpacker.
        # Each text is DOS's print string, up to and with its '$'.
        Figure("the size of the self-check",
               r"self-check \((\d+) bytes of\s+code, the (\d+)-byte mark and size and (\d+) of text",
               [PROGRAM_MARK_AT, PROGRAM_HEADER_END - PROGRAM_MARK_AT,
                image.index(b"$", damaged) + 1 - damaged], "docs/dos-build.md"),
        # What the self-check cannot see, as the built manual says it (the
        # build writes the figures from the sources): damage to its
        # instructions, a file cut short of its message.
        Figure("the self-check's instructions", r"within the first ([\d,]+) bytes of VELDOR\.COM",
               [PROGRAM_MARK_AT], BUILT_MANUAL),
        Figure("the self-check whole", r"a file cut to fewer than ([\d,]+) bytes",
               [image.index(b"$", damaged) + 1], BUILT_MANUAL),
        Figure("the size of the processor check", r"processor check \((\d+) bytes of\s+code and (\d+) of text",
               [file_at["processor_check_passed"] - file_at["_start"],
                image.index(b"$", message) + 1 - message], "docs/dos-build.md"),
        Figure("the size of the unpacker", r"unpacker of (\d+) bytes",
               [file_at["unpack_program_end"] - file_at["unpack_program"]], "docs/dos-build.md"),
        # The pieces are the last bytes of the file but for its check value;
        # the program they unpack to runs from its start-up to the end of its
        # initialised data.
        Figure("the packed program", r"([\d,]+) bytes of pieces that unpack to ([\d,]+)",
               [len(image) - CHECK_VALUE_BYTES - packed, at["__file_end"] - at["start_on_386"]],
               "docs/dos-build.md"),
        Figure("the check value", r"the (\d+)-byte check value", [CHECK_VALUE_BYTES],
               "docs/dos-build.md"),
        Figure("the uninitialised data", r"([\d,]+) bytes of zeroed data",
               [at["__bss_end"] - at["__bss_start"]], "docs/dos-build.md"),
    ]


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--com", required=True, type=Path)
    parser.add_argument("--elf", required=True, type=Path, help="the linked program")
    parser.add_argument("--file-elf", required=True, type=Path, help="the linked file")
    parser.add_argument("--cxx", required=True)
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
    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print(f"ok: the documents give VELDOR.COM as {len(options.com.read_bytes()):,} bytes, "
              f"and its parts, limit and toolchain as the build does")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
