#!/usr/bin/env python3
"""VELDOR.COM under DOSBox, headless and unattended.

Each case runs in a DOSBox of its own: a generated configuration mounts a
fresh folder as C:, and its batch takes a dump of the screen before the run
(VDUMP START.DMP), leaves VDUMP resident to take one each time VELDOR asks DOS
for a key (KEY01.DMP, ...), runs VELDOR with its keys fed through standard
input, notes its errorlevel as the batch reads it with IF ERRORLEVEL and
takes a dump of what VELDOR left (FINAL.DMP). The dumps and the errorlevel
are checked against what the program must show and give and, given
veldor-sim, against the simulated PC's screen and status at the same point
of the same road.

    dosbox_checks.py --list
    dosbox_checks.py --veldor VELDOR.COM --dump VDUMP.COM --work DIR
                     [--source DIR] [--sim veldor-sim] CASE
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
from dataclasses import dataclass, field
from pathlib import Path
from typing import Callable, List, Optional

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from errorlevels import (EXIT_ALL_PARKED, EXIT_INVALID_ARGUMENT, EXIT_NO_CONTROLLER,  # noqa: E402
                         EXIT_PROGRAM_DAMAGED)
from project_version import project_version  # noqa: E402
from screen_dump import ScreenDump  # noqa: E402
from screen_page import COLUMNS, ROWS  # noqa: E402
from veldor_sim import KEYS_RAN_OUT, simulate  # noqa: E402

ENTER = b"\r"
SPACE = b" "
ESCAPE = "\x1b"
HIDDEN_START_LINE = 0x20
DOSBOX_SECONDS = 60

# The lowest errorlevel that the batch does not tell apart: above the
# program's highest.
ERRORLEVEL_ABOVE_ALL = EXIT_PROGRAM_DAMAGED + 1


def screen_of(texts, attribute: int) -> bytes:
    """A blank screen in `attribute` with texts placed at (column, row)."""
    cells = bytearray([0x20, attribute] * (COLUMNS * ROWS))
    for column, row, text in texts:
        at = ((row - 1) * COLUMNS + column - 1) * 2
        for index, byte in enumerate(text.encode("cp437")):
            cells[at + 2 * index] = byte
    return bytes(cells)


@dataclass
class Run:
    """What one DOSBox run left behind."""

    start: ScreenDump
    keys: List[ScreenDump]
    final: ScreenDump
    errorlevel: int  # ERRORLEVEL_ABOVE_ALL stands for that or higher
    output: Optional[bytes]
    failures: List[str] = field(default_factory=list)

    def expect(self, condition: bool, message: str) -> None:
        if not condition:
            self.failures.append(message)

    def expect_screen(self, name: str, dump: ScreenDump, expected: bytes) -> None:
        self.expect(dump.cells == expected,
                    f"{name}: {dump.first_difference(expected)}\n{dump.picture()}")


# What the program prints, where it must land.
USAGE_LINES = [
    "Valid command line arguments are as follows:",
    "Typical Argument: veldor [Port][Drive][Cylinder]",
    "veldor P11024  parks drive 1 on the primary port at cylinder 1024",
    "",
    "Multiple arguments are allowed eg.., veldor p1615 p21024 s1820 s2969",
    "These args will park the following:",
    "Drive 1 on the primary controller at cyl 615",
    "Drive 2 on the primary controller at cyl 1024",
    "Drive 1 on the secondary controller at cyl 820",
    "Drive 2 on the secondary controller at cyl 969",
    "veldor /I  lists the drives and the args to park them",
    "veldor /A  parks each disk found at its last cylinder",
    "veldor /S  as /A, then spins each parked disk down",
]
USAGE_TITLE = "VELDOR, Morvane Hard Disk Head Parking Utility"
PRESS_ANY_KEY = "Press any key to continue..."
NOT_FOUND = "Controller not found!"
VERDICT = "ALL DRIVES WERE NOT PARKED!!!"
PROMPT_POSITION = (1, 22)


def notice_line(source: Path) -> str:
    """The notice as screens/notice.h puts it together, with the project's version."""
    version = project_version(source)
    header = (source / "screens" / "notice.h").read_text()
    pieces = re.search(r'kNoticeLine\[\]\s*=\s*([^;]*);', header).group(1)
    return "".join(version if piece == "VELDOR_VERSION" else piece.strip('"')
                   for piece in re.findall(r'"[^"]*"|VELDOR_VERSION', pieces))


def usage_screen(notice: str, attribute: int) -> bytes:
    texts = [(16, 7, USAGE_TITLE), (13, 9, notice), (27, 25, PRESS_ANY_KEY)]
    texts += [(1, 12 + index, line) for index, line in enumerate(USAGE_LINES)]
    return screen_of(texts, attribute)


def usage_output(notice: str) -> bytes:
    """The usage as written to a file: each line ended, no key asked for."""
    text = USAGE_TITLE + "\n" + notice + "\n\n\n" + "".join(line + "\n" for line in USAGE_LINES)
    return text.replace("\n", "\r\n").encode("cp437")


def start_attribute(run: Run) -> int:
    """The console text attribute: the start-up cursor cell's, blink cleared."""
    return run.start.attribute(*run.start.cursor) & 0x7F


def expect_closing(run: Run) -> None:
    run.expect(run.final.cursor == PROMPT_POSITION,
               f"cursor at {run.final.cursor} on the closing screen, expected {PROMPT_POSITION}")
    run.expect(run.final.shape == run.start.shape,
               f"cursor shape {run.final.shape} at the end, expected {run.start.shape} as found")


def expect_waits_hidden(run: Run) -> None:
    for number, dump in enumerate(run.keys, 1):
        run.expect(dump.shape[0] == HIDDEN_START_LINE,
                   f"key wait {number}: cursor shape {dump.shape}, expected hidden")


def expect_no_verdict(run: Run, dump: ScreenDump) -> None:
    run.expect(all(VERDICT not in dump.row_text(row) for row in range(1, ROWS + 1)),
               "the verdict is on the screen with no drive failed")


@dataclass
class Case:
    """One road: the command tail as typed, the keys fed to standard input,
    the errorlevel the program must end with."""

    tail: str
    keys: bytes
    check: Callable[[Run, str], None]
    errorlevel: int
    redirect: bool = False
    before: str = ""  # a batch line run before VELDOR, after the start dump
    machine: str = "svga_s3"  # DOSBox's display adapter
    program: str = "VELDOR"  # the command that runs it: the copy on C: unless a path is given
    # damage(bytes): the VELDOR.COM on C:, made from the built one. Such a run
    # is the file's own check, which veldor-sim has no file for.
    damage: Optional[Callable[[bytes], bytes]] = None
    stdin: str = "KEYS.TXT"  # what standard input is redirected from
    # The keys end without one that ends the wait: the end of the input must.
    input_ends: bool = False


def no_arguments(run: Run, notice: str) -> None:
    run.expect(len(run.keys) == 1, f"{len(run.keys)} key waits, expected 1")
    if run.keys:
        usage = run.keys[0]
        run.expect_screen("usage text", usage, usage_screen(notice, start_attribute(run)))
        run.expect(usage.cursor == (55, 25), f"usage: cursor at {usage.cursor}, expected (55, 25)")
        run.expect(usage.shape == run.start.shape,
                   f"usage: cursor shape {usage.shape}, expected {run.start.shape} as found")
    expect_closing(run)


def controller_missing(column: int) -> Callable[[Run, str], None]:
    def check(run: Run, notice: str) -> None:
        final = run.final
        run.expect(not run.keys, f"{len(run.keys)} key waits, expected none")
        run.expect(final.text(column, 14, len(NOT_FOUND)) == NOT_FOUND,
                   f"'{NOT_FOUND}' not at ({column}, 14)\n{final.picture()}")
        after = (column + len(NOT_FOUND), 14)
        run.expect(final.cursor == after, f"cursor at {final.cursor}, expected {after}")
        run.expect(final.shape == run.start.shape,
                   f"cursor shape {final.shape} at the end, expected {run.start.shape} put back")
        expect_no_verdict(run, final)
    return check


def invalid_argument(argument: str) -> Callable[[Run, str], None]:
    message = f"invalid argument {argument} "

    def check(run: Run, notice: str) -> None:
        run.expect(len(run.keys) == 1, f"{len(run.keys)} key waits, expected 1")
        if run.keys:
            wait = run.keys[0]
            # The line break after the message scrolled the screen up a row.
            run.expect(wait.text(1, 24, len(message)) == message,
                       f"'{message}' not at (1, 24)\n{wait.picture()}")
            run.expect(wait.cursor == (1, 25), f"key wait: cursor at {wait.cursor}, expected (1, 25)")
            expect_no_verdict(run, wait)
        expect_waits_hidden(run)
        expect_closing(run)
    return check


def key_wait(keys_read: int, blanked_at: Optional[int]) -> Callable[[Run, str], None]:
    """`keys_read` key waits; the screen blank from wait `blanked_at` (from 1) on."""

    def check(run: Run, notice: str) -> None:
        run.expect(len(run.keys) == keys_read, f"{len(run.keys)} key waits, expected {keys_read}")
        blank = screen_of([], start_attribute(run))
        for number, dump in enumerate(run.keys, 1):
            if blanked_at is not None and number >= blanked_at:
                run.expect_screen(f"key wait {number}, blanked", dump, blank)
                run.expect(dump.cursor == (1, 1), f"blanked: cursor at {dump.cursor}, expected (1, 1)")
            else:
                run.expect(dump.cells != blank, f"key wait {number}: blanked too early")
                run.expect(dump.cells == run.keys[0].cells,
                           f"key wait {number}: the screen changed on an ignored key")
        expect_waits_hidden(run)
        expect_closing(run)
    return check


def redirected_usage(run: Run, notice: str) -> None:
    # In a file the usage is lines, and nobody is there to press a key.
    run.expect(run.output == usage_output(notice),
               f"standard output {run.output!r}, expected the usage text in lines")
    run.expect(len(run.keys) == 0, f"{len(run.keys)} key waits, expected none")
    expect_closing(run)


def redirected_missing_controller(run: Run, notice: str) -> None:
    # In a file the message has a line of its own, which names the place.
    run.expect(run.output == b"p1 " + NOT_FOUND.encode() + b"\r\n", f"standard output {run.output!r}")
    run.expect(NOT_FOUND not in run.final.row_text(14),
               f"'{NOT_FOUND}' reached the screen\n{run.final.picture()}")
    run.expect(run.final.cursor == (17, 14), f"cursor at {run.final.cursor}, expected (17, 14)")
    run.expect(run.final.shape == run.start.shape, f"cursor shape {run.final.shape} not put back")


def redirected_invalid_argument(run: Run, notice: str) -> None:
    run.expect(run.output == b"invalid argument p10 \r\n", f"standard output {run.output!r}")
    run.expect(len(run.keys) == 1, f"{len(run.keys)} key waits, expected 1")
    if run.keys:
        wait = run.keys[0]
        # Nothing printed, nothing scrolled: the status screen stands as put up.
        run.expect(all("invalid" not in wait.row_text(row) for row in range(1, ROWS + 1)),
                   f"the message reached the screen\n{wait.picture()}")
        run.expect(wait.cursor == (1, 25), f"cursor at {wait.cursor}, expected (1, 25)")
    expect_closing(run)


DAMAGED = "VELDOR.COM is damaged: copy it again."


def damaged_program(run: Run, notice: str) -> None:
    """The one line at the cursor, and nothing else changed: no key wait, the
    rows above as they were, the cursor shape as found."""
    column, row = run.start.cursor
    run.expect(len(run.keys) == 0, f"{len(run.keys)} key waits, expected none")
    run.expect(run.final.row_text(row) == DAMAGED,
               f"row {row} shows {run.final.row_text(row)!r}\n{run.final.picture()}")
    run.expect(all(run.final.row_text(above) == run.start.row_text(above) for above in range(1, row)),
               f"the rows above the line changed\n{run.final.picture()}")
    run.expect(run.final.shape == run.start.shape, f"cursor shape {run.final.shape}, was {run.start.shape}")


POLYNOMIAL_PATTERN = bytes([0x22, 0x04, 0x20])
BURST_OF_32_BITS = bytes([0x01, 0xA5, 0x5A, 0x80])


def xor_at(at: int, pattern: bytes) -> Callable[[bytes], bytes]:
    return lambda program: program[:at] + bytes(a ^ b for a, b in zip(program[at:], pattern)) \
        + program[at + len(pattern):]


def behind_the_check(program: bytes) -> int:
    """Where the file's check of itself ends: behind its line, the first '$'."""
    return program.index(b"$") + 1


def flip_a_bit(at: int) -> Callable[[bytes], bytes]:
    return lambda program: program[:at] + bytes([program[at] ^ 0x01]) + program[at + 1:]


# A screen cleared in blinking white on blue through DOSBox's ANSI driver,
# the cursor left on the second row. The driver is put back to plain colours
# at once: while it holds colours of its own, DOS writes text in them instead
# of keeping each cell's attribute.
BLINKING_WHITE_ON_BLUE = f"echo {ESCAPE}[0;5;37;44m{ESCAPE}[2J{ESCAPE}[0m"

CASES = {
    "no_arguments": Case("", b"x", no_arguments, EXIT_ALL_PARKED),
    "missing_primary_controller": Case("p11024", ENTER, controller_missing(17),
                                       EXIT_NO_CONTROLLER),
    "missing_secondary_controller": Case("S2969", ENTER, controller_missing(45),
                                         EXIT_NO_CONTROLLER),
    "cylinder_zero": Case("p10", ENTER, invalid_argument("p10"), EXIT_INVALID_ARGUMENT),
    "cylinder_not_a_number": Case("p1abc", ENTER, invalid_argument("p1abc"),
                                  EXIT_INVALID_ARGUMENT),
    "cylinder_low_16_bits_zero": Case("p165536", ENTER, invalid_argument("p165536"),
                                      EXIT_INVALID_ARGUMENT),
    "cylinder_missing": Case("p1", ENTER, invalid_argument("p1"), EXIT_INVALID_ARGUMENT),
    "argument_of_8_characters": Case("p1102400", ENTER, invalid_argument("p1102400"),
                                     EXIT_INVALID_ARGUMENT),
    "quoted_argument": Case('"p1 abc" p11024', ENTER, invalid_argument("p1 abc"),
                            EXIT_INVALID_ARGUMENT),
    "invalid_stops_the_arguments": Case("p10 p11024", ENTER, invalid_argument("p10"),
                                        EXIT_INVALID_ARGUMENT),
    "keys_enter": Case("p10", ENTER, key_wait(1, None), EXIT_INVALID_ARGUMENT),
    "keys_space_then_enter": Case("p10", SPACE + ENTER, key_wait(2, 2), EXIT_INVALID_ARGUMENT),
    "keys_space_then_space": Case("p10", SPACE + SPACE, key_wait(2, 2), EXIT_INVALID_ARGUMENT),
    # A letter, F1 (0 then its scan code), Ctrl-C: all ignored.
    "keys_ignored": Case("p10", b"a\x00\x3b\x03" + ENTER, key_wait(5, None),
                         EXIT_INVALID_ARGUMENT),
    "keys_blank_in_console_attribute": Case("p10", SPACE + ENTER, key_wait(2, 2),
                                            EXIT_INVALID_ARGUMENT,
                                            before=BLINKING_WHITE_ON_BLUE),
    # A Hercules card: text mode 7 at B000.
    "monochrome_adapter": Case("p11024", ENTER, controller_missing(17), EXIT_NO_CONTROLLER,
                               machine="hercules"),
    "redirected_usage": Case("", b"x", redirected_usage, EXIT_ALL_PARKED, redirect=True),
    # The end of a redirected input ends the key wait as ENTER would: a key
    # file without a CR, and NUL, which gives nothing at all.
    "input_ends_without_enter": Case("p10", b"x", key_wait(1, None), EXIT_INVALID_ARGUMENT,
                                     input_ends=True),
    "input_from_nul": Case("p10", b"", key_wait(0, None), EXIT_INVALID_ARGUMENT, stdin="NUL",
                           input_ends=True),
    "usage_input_from_nul": Case("", b"", key_wait(0, None), EXIT_ALL_PARKED, stdin="NUL",
                                 input_ends=True),
    "redirected_missing_controller": Case("p11024", ENTER, redirected_missing_controller,
                                          EXIT_NO_CONTROLLER, redirect=True),
    "redirected_invalid_argument": Case("p10", ENTER, redirected_invalid_argument,
                                        EXIT_INVALID_ARGUMENT, redirect=True),
    # Cut short by a failed copy, a changed bit in the pieces, a changed check value.
    "damaged_cut_short": Case("p11024", b"", damaged_program, EXIT_PROGRAM_DAMAGED,
                              damage=lambda program: program[:len(program) // 2]),
    "damaged_bit_in_the_pieces": Case("p11024", b"", damaged_program, EXIT_PROGRAM_DAMAGED,
                                      damage=flip_a_bit(3000)),
    "damaged_check_value": Case("p11024", b"", damaged_program, EXIT_PROGRAM_DAMAGED,
                                damage=lambda program: flip_a_bit(len(program) - 1)(program)),
    # The CRC-16's own polynomial over three bytes, which it took for no
    # damage; bursts of 32 bits, in the processor check right behind the
    # self-check and in the pieces; the file cut right behind its check's
    # line, the shortest cut the check must see.
    "damaged_polynomial_pattern_at_1539": Case("p11024", b"", damaged_program, EXIT_PROGRAM_DAMAGED,
                                               damage=xor_at(1539, POLYNOMIAL_PATTERN)),
    "damaged_polynomial_pattern_at_4595": Case("p11024", b"", damaged_program, EXIT_PROGRAM_DAMAGED,
                                               damage=xor_at(4595, POLYNOMIAL_PATTERN)),
    "damaged_burst_behind_the_check": Case("p11024", b"", damaged_program, EXIT_PROGRAM_DAMAGED,
                                           damage=lambda program: xor_at(
                                               behind_the_check(program), BURST_OF_32_BITS)(program)),
    "damaged_burst_in_the_pieces": Case("p11024", b"", damaged_program, EXIT_PROGRAM_DAMAGED,
                                        damage=xor_at(5000, BURST_OF_32_BITS)),
    "damaged_cut_behind_the_check": Case("p11024", b"", damaged_program, EXIT_PROGRAM_DAMAGED,
                                         damage=lambda program: program[:behind_the_check(program)]),
}


def write_configuration(work: Path, drive: Path, case: Case) -> Path:
    run_line = f"{case.program} {case.tail} < {case.stdin}".replace("  ", " ")
    if case.redirect:
        run_line += " > OUT.TXT"
    lines = [
        "[dosbox]", f"machine={case.machine}",
        "[sdl]", "output=surface",
        "[mixer]", "nosound=true",
        "[cpu]", "cycles=max",
        "[autoexec]",
        "@echo off",
        f'mount c "{drive}"',
        "c:",
        "cls",
    ]
    if case.before:
        lines.append(case.before)
    lines += [
        "VDUMP START.DMP",
        "VDUMP /K KEY",
        run_line,
        # IF ERRORLEVEL N holds for N and above, so the file gets one line
        # for each level up to the program's. The redirection of an IF line
        # is opened even when the test fails, so the lines are appended.
        "echo 0 > STATUS.TXT",
    ]
    lines += [f"if errorlevel {level} echo {level} >> STATUS.TXT"
              for level in range(1, ERRORLEVEL_ABOVE_ALL + 1)]
    lines += [
        "VDUMP FINAL.DMP",
        "exit",
    ]
    configuration = work / "dosbox.conf"
    configuration.write_bytes(("\r\n".join(lines) + "\r\n").encode("latin-1"))
    return configuration


def errorlevel_noted(path: Path) -> int:
    """The level from the batch's lines 0, 1, ... up to it."""
    lines = path.read_text().split()
    if lines != [str(level) for level in range(len(lines))]:
        raise RuntimeError(f"{path.name} holds {lines!r}, not the levels from 0 up")
    return len(lines) - 1


def run_dosbox(arguments, case: Case) -> Run:
    work = Path(arguments.work).resolve()
    shutil.rmtree(work, ignore_errors=True)
    drive = work / "c"
    home = work / "home"
    drive.mkdir(parents=True)
    home.mkdir()
    if arguments.veldor:
        program = Path(arguments.veldor).read_bytes()
        (drive / "VELDOR.COM").write_bytes(case.damage(program) if case.damage else program)
    shutil.copy(arguments.dump, drive / "VDUMP.COM")
    (drive / "KEYS.TXT").write_bytes(case.keys)
    configuration = write_configuration(work, drive, case)
    environment = dict(os.environ, HOME=str(home), SDL_VIDEODRIVER="dummy",
                       SDL_AUDIODRIVER="dummy")
    with open(work / "dosbox.log", "wb") as log:
        completed = subprocess.run(
            ["timeout", "--kill-after=5", str(DOSBOX_SECONDS), arguments.dosbox,
             "-conf", str(configuration)],
            env=environment, stdout=log, stderr=subprocess.STDOUT, cwd=work)
    if completed.returncode != 0:
        raise RuntimeError(f"DOSBox ended with {completed.returncode} (124: timed out); "
                           f"see {work / 'dosbox.log'}")
    files = {path.name.upper(): path for path in drive.iterdir()}
    for needed in ("START.DMP", "FINAL.DMP", "STATUS.TXT"):
        if needed not in files:
            raise RuntimeError(f"{needed} missing after the run; see {work / 'dosbox.log'}")
    def dump(name):
        return ScreenDump.from_vdump(files[name].read_bytes(), name)
    keys = [dump(name) for name in sorted(files) if re.fullmatch(r"KEY\d\d\.DMP", name)]
    output = files["OUT.TXT"].read_bytes() if "OUT.TXT" in files else None
    return Run(dump("START.DMP"), keys, dump("FINAL.DMP"), errorlevel_noted(files["STATUS.TXT"]),
               output)


MODE_OF_ADAPTER = {"svga_s3": 3, "hercules": 7}


def write_machine(path: Path, case: Case, start: ScreenDump) -> None:
    """The simulated PC as DOSBox stood at the start: no IDE controllers."""
    path.write_text(
        "# DOSBox as VELDOR finds it: no IDE controllers.\n"
        "[video]\n"
        f"mode = {MODE_OF_ADAPTER[case.machine]}\n"
        f"cursor_shape = [{start.shape[0]}, {start.shape[1]}]\n"
        f"cursor = [{start.cursor[0]}, {start.cursor[1]}]\n"
        f"attribute = {start.attribute(*start.cursor):#04x}\n"
        "rows = 25\n")


def compare_with_simulation(arguments, case: Case, run: Run) -> None:
    """Every key wait and the end: DOSBox's screen, cursor and shape against the simulated PC's.

    The simulated PC stops at the wait for key N when given only the keys
    before it, and leaves its screen as it stands."""
    machine = Path(arguments.work).resolve() / "machine.toml"
    write_machine(machine, case, run.start)
    waits = [(f"key wait {number}", dump, case.keys[:number - 1], KEYS_RAN_OUT)
             for number, dump in enumerate(run.keys, 1)]
    end = ("end", run.final, case.keys, case.errorlevel)
    work = Path(arguments.work).resolve()
    for name, dump, keys, expected_status in waits + [end]:
        simulated = simulate(arguments.sim, machine, case.tail, keys, work,
                             "sim-" + name.replace(" ", "-"), redirect=case.redirect,
                             input_ends=case.input_ends and name == "end")
        run.expect(simulated.status == expected_status,
                   f"{name}: veldor-sim ended with {simulated.status}, expected {expected_status}")
        run.expect(dump.cells == simulated.screen,
                   f"{name}: DOSBox's screen differs from the simulated PC's: "
                   f"{dump.first_difference(simulated.screen)}\n{dump.picture()}")
        on_sim = simulated.dump
        run.expect((dump.cursor, dump.shape) == (on_sim.cursor, on_sim.shape),
                   f"{name}: cursor {dump.cursor} shape {dump.shape} in DOSBox, "
                   f"{on_sim.cursor} shape {on_sim.shape} on the simulated PC")
        if case.redirect and name == "end":
            run.expect(simulated.output == run.output,
                       f"standard output {run.output!r} in DOSBox, {simulated.output!r} "
                       "on the simulated PC")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("case", nargs="?", choices=sorted(CASES))
    parser.add_argument("--list", action="store_true", help="print the case names")
    parser.add_argument("--veldor", help="VELDOR.COM")
    parser.add_argument("--dump", help="VDUMP.COM")
    parser.add_argument("--work", help="a folder for this case's run; emptied first")
    parser.add_argument("--source", default=str(Path(__file__).resolve().parents[2]),
                        help="the source tree (for the notice line)")
    parser.add_argument("--sim", help="veldor-sim, to compare the final screen with")
    parser.add_argument("--dosbox", default="dosbox")
    arguments = parser.parse_args()
    if arguments.list:
        print(";".join(sorted(CASES)))
        return 0
    if not (arguments.case and arguments.veldor and arguments.dump and arguments.work):
        parser.error("CASE, --veldor, --dump and --work are needed")
    if shutil.which(arguments.dosbox) is None:
        print(f"{arguments.dosbox} not found: install Debian's dosbox package", file=sys.stderr)
        return 1
    case = CASES[arguments.case]
    run = run_dosbox(arguments, case)
    run.expect(run.errorlevel == case.errorlevel,
               f"errorlevel {run.errorlevel}, expected {case.errorlevel}")
    case.check(run, notice_line(Path(arguments.source)))
    if arguments.sim and case.damage is None:
        compare_with_simulation(arguments, case, run)
    for failure in run.failures:
        print(f"FAIL {arguments.case}: {failure}\n")
    if not run.failures:
        print(f"ok {arguments.case}: {len(run.keys)} key waits, errorlevel {run.errorlevel}")
    return 1 if run.failures else 0


if __name__ == "__main__":
    sys.exit(main())
