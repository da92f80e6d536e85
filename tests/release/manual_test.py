#!/usr/bin/env python3
"""VELDOR.TXT holds to the program: a plain DOS text of at most 78 columns,
the project's version, the program's own messages (every one it can show),
the messages of the boot floppy's start-up (every one of them), and the
errorlevels the program really gives."""

import re
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # nothing generated in the source tree
from release_files import Checks, arguments, manual, program, tracked_files, unpacked_program

COLUMNS_MAX = 78
PROCESSOR_MESSAGE = "VELDOR needs an 80386 or later processor."
PROGRAM_FOLDERS = {"run", "parking", "screens", "platform"}
# The errorlevels, where the sources do not say them yet.
EXIT_STATUSES = {"kExitAllParked": 0, "kExitNotAllParked": 1, "kExitInvalidArgument": 2,
                 "kExitNoController": 3, "kExitOldProcessor": 4}
# A word that the manual's line for each errorlevel must hold.
EXIT_WORDS = {"kExitAllParked": "without arguments", "kExitNotAllParked": "not all",
              "kExitInvalidArgument": "invalid argument", "kExitNoController": "controller",
              "kExitOldProcessor": "processor", "kExitProgramDamaged": "damaged"}


def check_dos_text(checks: Checks, data: bytes) -> None:
    checks.expect(all(byte in (9, 10, 13) or 32 <= byte < 127 for byte in data),
                  "characters outside plain ASCII")
    checks.expect(b"\t" not in data, "tabs: their width depends on the viewer")
    checks.expect(data.endswith(b"\r\n"), "the last line has no CR LF")
    checks.expect(data.count(b"\n") == data.count(b"\r\n") == data.count(b"\r"),
                  "line ends other than CR LF")
    for number, line in enumerate(data.split(b"\r\n"), 1):
        checks.expect(len(line) <= COLUMNS_MAX, f"line {number} has {len(line)} columns")


def sections(text: str) -> dict:
    """Each numbered section's text by its number: a heading, then dashes."""
    parts = re.split(r"^(\d+)\. .*\n-+\n", text, flags=re.MULTILINE)
    return {int(number): body for number, body in zip(parts[1::2], parts[2::2])}


def quoted_messages(text: str) -> list:
    """The messages the manual quotes: lines that begin with a double quote."""
    return re.findall(r'^ *"([^"]+)"', text, flags=re.MULTILINE)


def as_pattern(format_text: str) -> "re.Pattern":
    """A printed line as the program's format gives it, without its line break."""
    pattern = re.escape(format_text.rstrip())
    pattern = pattern.replace("%d", "-?[0-9]+").replace("%u", "[0-9]+").replace("%s", ".*")
    pattern = pattern.replace("%x", "[0-9A-F]+")
    return re.compile(pattern)


def has_words(format_text: str) -> bool:
    return re.search("[A-Za-z]", re.sub("%[dusx]", "", format_text)) is not None


def lines_with_words(texts) -> list:
    """Each line of each text that has words: the manual quotes a message a
    line at a time."""
    return [line for text in texts for line in text.split("\n") if has_words(line)]


def program_strings(com: bytes) -> list:
    """The lines in the program that could be messages: runs of printable
    characters up to a '$', which ends a text that DOS prints."""
    runs = (run.decode() for run in re.findall(rb"[\x20-\x23\x25-\x7e\n]{4,}", com))
    return lines_with_words(runs)


def messages_in_sources(source: Path) -> list:
    """Every line that the run and the parking print, by console_print or
    from a table of lines (kPlaceLines): not the usage text (the program
    shows that itself) nor a bare number."""
    texts = []
    for folder in ("run", "parking"):
        for path in sorted((source / folder).glob("*.cpp")):
            if path.name == "usage.cpp":
                continue
            code = path.read_text()
            texts += re.findall(r'console_print\(\s*"((?:[^"\\]|\\.)*)"', code)
            for table in re.findall(r"k\w+Lines\[\] = \{(.*?)\};", code, flags=re.DOTALL):
                texts += re.findall(r'"((?:[^"\\]|\\.)*)"', table)
    texts = [text.encode().decode("unicode_escape") for text in texts]
    return lines_with_words(texts)


def boot_messages(source: Path) -> list:
    """Every text the floppy's boot code shows, a line at a time: the
    quoted texts of boot/ that end in a zero or a line break and hold
    words."""
    texts = []
    for path in sorted((source / "boot").glob("*.inc")):
        for line in re.findall(r'"([^"]+)",\s*(?:0|13,\s*10)\b', path.read_text()):
            texts.append(line)
    return [text for text in texts if has_words(text) and " " in text]


def exit_statuses(source: Path) -> dict:
    header = source / "run" / "exit_status.h"
    if not header.exists():
        return EXIT_STATUSES
    found = re.findall(r"constexpr\s+\w+\s+(kExit\w+)\s*=\s*(\d+)\s*;", header.read_text())
    return {name: int(value) for name, value in found}


def check_messages(checks: Checks, text: str, options) -> None:
    quoted = quoted_messages(text)
    # The program's texts, and those of the file's own first code: the
    # processor check and the self-check print before anything is unpacked.
    texts = program_strings(unpacked_program(options.build).read_bytes())
    texts += program_strings(program(options.build).read_bytes())
    strings = [as_pattern(string) for string in texts]
    boot = boot_messages(options.source)
    strings += [as_pattern(text) for text in boot]
    # The processor check lives in the DOS start-up; until its source is in
    # the program's folders the program cannot hold its message.
    check_in_sources = any(PROCESSOR_MESSAGE in (options.source / path).read_text(errors="replace")
                           for path in tracked_files(options.source)
                           if path.split("/")[0] in PROGRAM_FOLDERS)
    for message in quoted:
        if message == PROCESSOR_MESSAGE and not check_in_sources:
            continue
        checks.expect(any(pattern.fullmatch(message.rstrip()) for pattern in strings),
                      f"the manual quotes {message!r}, which VELDOR.COM does not print")
    for message in messages_in_sources(options.source):
        checks.expect(any(as_pattern(message).fullmatch(quote.rstrip()) for quote in quoted),
                      f"the manual does not explain the message {message.rstrip()!r}")
    for text in boot:
        checks.expect(text in quoted, f"the manual does not quote the boot floppy's {text!r}")
    checks.expect(PROCESSOR_MESSAGE in quoted, "the manual does not quote the processor message")
    damaged = re.search(r'VELDOR_DAMAGED_MESSAGE\s+"([^"]*)"',
                        (options.source / "platform" / "damaged_message.inc").read_text()).group(1)
    checks.expect(damaged in quoted, "the manual does not quote the message of a damaged VELDOR.COM")


def check_errorlevels(checks: Checks, section: str, statuses: dict) -> None:
    table = {int(level): meaning for level, meaning in
             re.findall(r"^ {4}(\d+) {3}(.+)$", section, flags=re.MULTILINE)}
    checks.expect(sorted(table) == sorted(statuses.values()),
                  f"errorlevels {sorted(table)} in the manual, {sorted(statuses.values())} in the program")
    for name, level in statuses.items():
        word = EXIT_WORDS.get(name, "")
        checks.expect(word in table.get(level, ""),
                      f"errorlevel {level} ({name}) is explained as {table.get(level)!r}")
    # IF ERRORLEVEL n holds for n and above: the tests go from the highest down.
    tested = [int(level) for level in re.findall(r"IF ERRORLEVEL (\d+)", section)]
    nonzero = sorted((level for level in statuses.values() if level), reverse=True)
    checks.expect(tested == nonzero,
                  f"the batch example tests errorlevels {tested}, expected {nonzero}")


def main() -> int:
    options = arguments(__doc__)
    checks = Checks()
    data = manual(options.build).read_bytes()
    check_dos_text(checks, data)
    text = data.decode("ascii", errors="replace").replace("\r\n", "\n")
    checks.expect(re.search(rf"^Version {re.escape(options.version)} ", text, re.MULTILINE)
                  is not None, f"the manual does not state version {options.version}")
    check_messages(checks, text, options)
    errorlevels = [body for body in sections(text).values() if "IF ERRORLEVEL" in body]
    checks.expect(len(errorlevels) == 1, "no single section with the errorlevels")
    if errorlevels:
        check_errorlevels(checks, errorlevels[0], exit_statuses(options.source))
    return checks.report("manual")


if __name__ == "__main__":
    sys.exit(main())
