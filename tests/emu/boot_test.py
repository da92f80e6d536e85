#!/usr/bin/env python3
"""VELDOR.IMG booted on QEMU and Bochs, as a user boots it: no stand-in, no
report.

Each case puts the release's floppy (or a copy with another argument file, or
none) into QEMU's floppy drive with IDE disks of its own, reads the screen
from the emulator's memory and types ENTER as a user does. The screen at the
key wait and the one at the end must be veldor-sim's for the machine file that
mirrors the emulator and the command tail the argument file gives, cell for
cell; below the end screen stands the line that fits the errorlevel. QEMU's
trace of the IDE ports and floppy commands must stay as it is once that line
is out: nothing touches a disk after the park. The faults of the start-up (no program, a line
longer than a command tail) show their message and touch no IDE port.
On Bochs the screen is read where the start-up halts, by Bochs's debugger, so
its cases are runs that end without a key wait.

usage: boot_test.py --image VELDOR.IMG --veldor-sim FILE --machines DIR --workdir DIR [NAME ...]
       boot_test.py --list
Exit status 77 (skipped) when the cases' emulators are not installed.
"""

import dataclasses
import json
import os
import shutil
import socket
import subprocess
import sys
import time

sys.dont_write_bytecode = True     # nothing generated in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import emu  # noqa: E402
import scenarios  # noqa: E402
from errorlevels import (EXIT_ALL_PARKED, EXIT_INVALID_ARGUMENT, EXIT_NO_CONTROLLER,  # noqa: E402
                         EXIT_NOT_ALL_PARKED, EXIT_OLD_PROCESSOR)

SKIPPED = 77
SCREEN_BYTES = 4000
VIDEO_MEMORY = 0xB8000
WAIT_SECONDS = 60
QUIET_SECONDS = 2           # how long the disk trace must stay still after the end
DEFAULT_TAIL = " /A"        # what a missing or blank argument file gives
SEEK = 0x70
STANDBY_IMMEDIATE = 0xE0

# The line the start-up writes under the program's screen, by errorlevel.
ENDING_LINES = {
    EXIT_ALL_PARKED: "All drives are parked. Switch the PC off now.",
    EXIT_NOT_ALL_PARKED: "Not all drives are parked: see above. You may switch the PC off.",
    EXIT_INVALID_ARGUMENT: "VELDOR.ARG holds an invalid argument. Nothing was parked.",
    EXIT_NO_CONTROLLER: "No IDE controller was found. Nothing was parked.",
    EXIT_OLD_PROCESSOR: "This processor is too old for VELDOR. Nothing was parked.",
}
NO_PROGRAM = "VELDOR.COM is not on this floppy. Nothing was parked."
PROGRAM_TOO_LARGE = "VELDOR.COM is too large to run. Nothing was parked."
READ_ERROR = "VELDOR: the floppy cannot be read. Nothing was parked."
DAMAGED = "VELDOR: the file system of this floppy is damaged. Nothing was parked."
LINE_TOO_LONG = "VELDOR.ARG: the line is longer than 125 characters. Nothing was parked."
# In place of the lines of errorlevels 0 and 1 when the argument file asks
# for the drive listing or the usage.
NOTHING_ASKED = "VELDOR.ARG asks for a listing or the usage. Nothing was parked."

# Blank 40 MB disks (81 cylinders, 16 heads, 63 sectors), as in the QEMU
# scenarios: the machine files qemu-*.toml describe these.
FOUR_DISKS = ["primary.master=disk:81", "primary.slave=disk:81",
              "secondary.master=disk:81", "secondary.slave=disk:81"]
PARKED_AT_LAST_CYLINDER = [(33, 10, "80 "), (33, 12, "80 "), (62, 10, "80 "), (62, 12, "80 ")]
TWO_DISKS = FOUR_DISKS[:2]
ONE_DISK = FOUR_DISKS[:1]
LONGEST_LINE = ("p11024 " * 18)[:125]
KEEP = object()             # the argument file of the release, as it is


@dataclasses.dataclass
class BootCase:
    name: str
    machine: str            # machines/<machine>.toml
    drives: list            # as emu.Drive.parse takes them
    arguments: object       # the argument file's bytes, None for no file, KEEP for the release's
    tail: str = DEFAULT_TAIL  # the command tail the program must get
    fault: str = None       # the start-up's message, when it never runs the program
    program: object = KEEP  # VELDOR.COM: the release's, None for none, a test program's source, or bytes
    shows: list = None      # (row, text) for a test program, in place of veldor-sim's screens
    emulator: str = "qemu"  # bochs: only runs that end without a key wait
    first_cluster: int = None  # put into VELDOR.COM's directory entry, to damage the floppy
    fault_row: int = 1      # where the fault message shows
    parked: list = None     # (column, row, text) on the emulator's status screen at the key wait
    parks: bool = True      # False: a listing or the usage, which must write no SEEK
    status: int = None      # the errorlevel the run must end with, where the case is about it
    spun_down: int = 0      # STANDBY IMMEDIATE commands the IDE trace must hold


CASES = [
    BootCase("qemu_boot_four_disks", "qemu-four-disks", FOUR_DISKS, KEEP,
             parked=PARKED_AT_LAST_CYLINDER),
    BootCase("qemu_boot_two_disks", "qemu-two-disks", TWO_DISKS, KEEP),
    # /S in the argument file: each disk parked, then flushed and stopped.
    BootCase("qemu_boot_spin_down", "qemu-four-disks", FOUR_DISKS, b"/S\r\n", tail=" /S",
             parked=PARKED_AT_LAST_CYLINDER + [(17, 21, "p1 spun down"), (46, 22, "s2 spun down")],
             spun_down=4),
    BootCase("qemu_boot_one_disk", "qemu-primary-master", ONE_DISK, KEEP),
    BootCase("qemu_boot_no_disks", "qemu-no-disks", [], KEEP),
    BootCase("qemu_boot_cylinders_of_its_own", "qemu-two-disks", TWO_DISKS,
             b"p1615 p21024  \r\nthe second line is not read\r\n", tail=" p1615 p21024"),
    BootCase("qemu_boot_unix_line_end", "qemu-four-disks", FOUR_DISKS, b"s2969\n", tail=" s2969"),
    BootCase("qemu_boot_no_argument_file", "qemu-four-disks", FOUR_DISKS, None),
    BootCase("qemu_boot_blank_argument_file", "qemu-four-disks", FOUR_DISKS, b"  \r\n"),
    BootCase("qemu_boot_empty_argument_file", "qemu-four-disks", FOUR_DISKS, b""),
    BootCase("qemu_boot_longest_line", "qemu-primary-master", ONE_DISK, LONGEST_LINE.encode(),
             tail=" " + LONGEST_LINE),
    BootCase("qemu_boot_line_too_long", "qemu-primary-master", ONE_DISK,
             (LONGEST_LINE + "4").encode() + b"\r\n", fault=LINE_TOO_LONG),
    BootCase("qemu_boot_line_without_end_too_long", "qemu-primary-master", ONE_DISK,
             b"p11024 " * 100, fault=LINE_TOO_LONG),
    # A listing or the usage ends with errorlevel 0 or 1 too, but parks
    # nothing; blanks and quotes around the switch split away as the program
    # splits them.
    BootCase("qemu_boot_listing", "qemu-four-disks", FOUR_DISKS, b"/I\r\n", tail=" /I", parks=False,
             status=EXIT_ALL_PARKED),
    BootCase("qemu_boot_listing_nothing_to_park", "qemu-cdrom", ["secondary.master=cdrom"],
             b" \t\"/i\"  \r\n", tail=' \t"/i"', parks=False, status=EXIT_NOT_ALL_PARKED),
    BootCase("qemu_boot_usage", "qemu-two-disks", TWO_DISKS, b"/?\r\n", tail=" /?", parks=False,
             status=EXIT_ALL_PARKED),
    BootCase("qemu_boot_no_program", "qemu-four-disks", FOUR_DISKS, KEEP, fault=NO_PROGRAM,
             program=None),
    # Bochs: the screen is read where the start-up halts, so the run must end
    # by itself: drive 1 parked, then no secondary controller.
    BootCase("bochs_boot_small_disk", "bochs-small-disk", ["primary.master=disk:20"],
             b"p110 s1820\r\n", tail=" p110 s1820", emulator="bochs"),
    # A cluster beyond the last track: the BIOS cannot read it, however often
    # it tries. Cluster 0 for a file with bytes in it: a damaged file system.
    BootCase("qemu_boot_read_error", "qemu-four-disks", FOUR_DISKS, KEEP, fault=READ_ERROR,
             first_cluster=0xFEF, fault_row=2),
    BootCase("qemu_boot_damaged_file_system", "qemu-four-disks", FOUR_DISKS, KEEP, fault=DAMAGED,
             first_cluster=0, fault_row=2),
    # The largest program the start-up loads fills its segment to 0xF100.
    BootCase("qemu_boot_program_too_large", "qemu-four-disks", FOUR_DISKS, KEEP,
             fault=PROGRAM_TOO_LARGE, program=b"\xeb\xfe" * (0xF000 // 2) + b"\x90"),
    # The DOS calls that tell the system get plain DOS 5.00's answers, and the
    # multiplex calls no answer; a function nobody serves gets the DOS error
    # answer; an errorlevel VELDOR never gives its own line.
    BootCase("qemu_boot_dos_services", "qemu-four-disks", FOUR_DISKS, KEEP, program="dosprobe.asm",
             shows=[(1, "30 0005 0000 0000 |3306 0005 0000 |0D|1600 1600 |4680 4680 |4A10 4A10 0001"),
                    (2, "FF 1 0001"),
                    (3, "VELDOR ended with an errorlevel it does not give.")]),
]


class Qemu:
    """QEMU with the floppy and the drives, its monitor (QMP) on a socket and
    its IDE port accesses traced to a file."""

    def __init__(self, floppy, drives, workdir):
        self.workdir = workdir
        self.socket_path = os.path.join(workdir, "qmp.sock")
        self.trace_path = os.path.join(workdir, "disk-trace.txt")
        for path in (self.socket_path, self.trace_path):
            if os.path.exists(path):
                os.remove(path)
        events = os.path.join(workdir, "trace-events")
        with open(events, "w") as out:
            out.write("ide_*\nfdc_ioport_write\n")
        command = emu.qemu_command(floppy, os.devnull, drives, workdir)
        command += ["-qmp", f"unix:{self.socket_path},server=on,wait=off",
                    "-trace", f"events={events},file={self.trace_path}"]
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)
        deadline = time.monotonic() + 20
        while not os.path.exists(self.socket_path):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise emu.EmulatorError("QEMU did not start: "
                                        + self.process.stderr.read().decode(errors="replace"))
            time.sleep(0.05)
        self.connection = socket.socket(socket.AF_UNIX)
        self.connection.connect(self.socket_path)
        self.stream = self.connection.makefile("rw")
        json.loads(self.stream.readline())      # the greeting
        self.command("qmp_capabilities")

    def command(self, name, **arguments):
        self.stream.write(json.dumps({"execute": name, "arguments": arguments}) + "\n")
        self.stream.flush()
        while True:
            answer = json.loads(self.stream.readline())
            if "error" in answer:
                raise emu.EmulatorError(f"QEMU refused {name}: {answer['error']}")
            if "return" in answer:
                return answer["return"]

    def screen(self):
        path = os.path.join(self.workdir, "screen.bin")
        self.command("pmemsave", val=VIDEO_MEMORY, size=SCREEN_BYTES, filename=path)
        with open(path, "rb") as f:
            return f.read()

    def wait_for_screen(self, wanted):
        """Reads the screen until wanted(screen) holds; the last one read."""
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            screen = self.screen()
            if wanted(screen) or time.monotonic() > deadline:
                return screen
            time.sleep(0.2)

    def press_enter(self):
        self.command("send-key", keys=[{"type": "qcode", "data": "ret"}])

    def disk_accesses(self):
        """How many IDE port accesses and floppy controller commands (bytes
        written to its data register) the trace holds. Writes to the floppy's
        digital output register do not count: the BIOS's clock switches the
        drive's motor off there."""
        with open(self.trace_path) as f:
            return sum(1 for line in f if line.startswith("ide_") or "write reg 0x05" in line)

    def ide_commands(self):
        """The values written to the command registers (1F7h, 177h), in order."""
        commands = []
        with open(self.trace_path) as f:
            for line in f:
                if line.startswith("ide_ioport_write") and "(Command)" in line:
                    commands.append(int(line.split("val ")[1].split(";")[0], 16))
        return commands

    def stop(self):
        try:
            self.command("quit")
        except (OSError, ValueError, emu.EmulatorError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.connection.close()


HALT = bytes([0xFB, 0xF4, 0xEB, 0xFD])   # STI; HLT; JMP to the HLT: the start-up's halt
BOOT_ADDRESS = 0x7C00


def bochs_screen_at_halt(floppy, drives, workdir):
    """Boots Bochs until the start-up's halt, where its debugger writes the
    screen to a file; the screen."""
    with open(floppy, "rb") as f:
        boot_code = f.read(64 * 1024)
    found = boot_code.find(HALT)
    if found < 0:
        raise emu.EmulatorError("no halt in the floppy's boot code")
    screen_file = os.path.join(workdir, "screen.bin")
    if os.path.exists(screen_file):
        os.remove(screen_file)
    config = os.path.join(workdir, "bochsrc")
    with open(config, "w") as out:
        out.write(emu.bochs_config(floppy, os.devnull, drives, workdir))
    debugger = os.path.join(workdir, "bochs-debugger.rc")
    with open(debugger, "w") as out:
        out.write(f"pb {BOOT_ADDRESS + found + 1:#x}\nc\n"
                  f'writemem "{screen_file}" {VIDEO_MEMORY:#x} {SCREEN_BYTES}\nquit\n')
    env = dict(os.environ, TERM="xterm", LINES="25", COLUMNS="80")
    emu.run_in_pseudo_terminal(["bochs", "-q", "-f", config, "-rc", debugger], env, WAIT_SECONDS,
                               os.path.join(workdir, "bochs-terminal.txt"))
    if not os.path.exists(screen_file):
        raise emu.EmulatorError("Bochs never reached the start-up's halt")
    with open(screen_file, "rb") as f:
        return f.read()


def check_bochs_run(check, case, floppy, args, workdir):
    machine = os.path.join(args.machines, case.machine + ".toml")
    final = scenarios.run_simulated(args.veldor_sim, machine, case, b"", workdir, "simulated")
    check.expect(final.state["ending"] in ("returned", "program-exit"),
                 f"the simulated run ended with {final.state['ending']}: a Bochs case cannot type keys")
    shown = bochs_screen_at_halt(floppy, [emu.Drive.parse(d) for d in case.drives], workdir)
    check.same_screen("the screen at the halt, with the line below it",
                      with_ending_line(final.screen, ENDING_LINES.get(final.status, "")), shown)


def mtools(*command):
    subprocess.run(list(command), env=dict(os.environ, MTOOLSRC=os.devnull), check=True,
                   capture_output=True)


def set_first_cluster(floppy, name, cluster):
    """Writes cluster into the root directory entry of the file name (as the
    directory holds it, 11 characters)."""
    with open(floppy, "r+b") as f:
        boot = f.read(512)
        reserved, fats, entries = (int.from_bytes(boot[14:16], "little"), boot[16],
                                   int.from_bytes(boot[17:19], "little"))
        per_fat = int.from_bytes(boot[22:24], "little")
        root = (reserved + fats * per_fat) * 512
        f.seek(root)
        directory = f.read(entries * 32)
        at = next(i for i in range(0, len(directory), 32) if directory[i:i + 11] == name)
        f.seek(root + at + 26)
        f.write(cluster.to_bytes(2, "little"))


def make_floppy(case, image, workdir):
    floppy = os.path.join(workdir, "floppy.img")
    shutil.copyfile(image, floppy)
    if case.arguments is not KEEP:
        mtools("mdel", "-i", floppy, "::VELDOR.ARG")
        if case.arguments is not None:
            arguments = os.path.join(workdir, "VELDOR.ARG")
            with open(arguments, "wb") as out:
                out.write(case.arguments)
            mtools("mcopy", "-i", floppy, arguments, "::VELDOR.ARG")
    if case.program is not KEEP:
        mtools("mdel", "-i", floppy, "::VELDOR.COM")
    if case.program not in (KEEP, None):
        program = os.path.join(workdir, "VELDOR.COM")
        if isinstance(case.program, bytes):
            with open(program, "wb") as out:
                out.write(case.program)
        else:
            emu.assemble(os.path.join(os.path.dirname(os.path.abspath(__file__)), case.program), program)
        mtools("mcopy", "-i", floppy, program, "::VELDOR.COM")
    if case.first_cluster is not None:
        set_first_cluster(floppy, b"VELDOR  COM", case.first_cluster)
    return floppy


def row_text(screen, row):
    return scenarios.row_text(screen, row)


def with_ending_line(screen, line):
    """The screen with the line written, as the teletype writes it (characters
    only, attributes kept), from the first column of the first row below the
    last one that holds a character or a background colour; a screen full to
    its last row moves up by one row first, the freed row blank in the last
    row's attribute."""
    rows = [bytearray(screen[row * 160:(row + 1) * 160]) for row in range(25)]
    def blank(row):
        return all(row[c] in (0x20, 0) and row[c + 1] & 0x70 == 0 for c in range(0, 160, 2))
    below = 25
    while below and blank(rows[below - 1]):
        below -= 1
    if below == 25:
        last = rows[24]
        rows = rows[1:] + [bytearray(b" " + bytes([last[1]])) * 80]
        below = 24
    for column, character in enumerate(line.encode("latin-1")):
        rows[below][column * 2] = character
    return b"".join(bytes(row) for row in rows)


def check_shown(check, qemu, shows):
    def holds(screen):
        return all(row_text(screen, row) == text for row, text in shows)
    shown = qemu.wait_for_screen(holds)
    for row, text in shows:
        check.expect(row_text(shown, row) == text, f"row {row} shows {row_text(shown, row)!r}, expected {text!r}")


def check_fault(check, case, qemu):
    check_shown(check, qemu, [(case.fault_row, case.fault)])
    accesses = qemu.disk_accesses()
    time.sleep(QUIET_SECONDS)
    check.expect(qemu.disk_accesses() == accesses,
                 f"{qemu.disk_accesses() - accesses} disk accesses after the message")
    check.expect(SEEK not in qemu.ide_commands(), "a SEEK in the IDE trace: the program ran")


def check_program_run(check, case, qemu, args, workdir):
    machine = os.path.join(args.machines, case.machine + ".toml")
    waiting = scenarios.run_simulated(args.veldor_sim, machine, case, b"", workdir, "simulated-key-wait")
    key_wait = waiting.state["ending"] == "keys-exhausted"
    if key_wait:
        shown = qemu.wait_for_screen(lambda s: s == waiting.screen)
        check.same_screen("the screen at the key wait", waiting.screen, shown)
        for column, row, text in case.parked or []:
            found = scenarios.text_at(shown, column, row, len(text))
            check.expect(found == text, f"({column}, {row}) shows {found!r}, expected {text!r}")
        qemu.press_enter()
    final = scenarios.run_simulated(args.veldor_sim, machine, case, scenarios.ENTER if key_wait else b"",
                                    workdir, "simulated")
    check.expect(final.status in ENDING_LINES, f"veldor-sim ended with {final.status}")
    check.expect(case.status in (None, final.status),
                 f"veldor-sim ended with {final.status}, the case is about {case.status}")
    line = ENDING_LINES.get(final.status, "")
    if not case.parks and final.status in (EXIT_ALL_PARKED, EXIT_NOT_ALL_PARKED):
        line = NOTHING_ASKED
    expected = with_ending_line(final.screen, line)
    shown = qemu.wait_for_screen(lambda s: s == expected)
    check.same_screen("the screen at the end, with the line below it", expected, shown)
    accesses = qemu.disk_accesses()
    time.sleep(QUIET_SECONDS)
    check.expect(qemu.disk_accesses() == accesses,
                 f"{qemu.disk_accesses() - accesses} disk accesses after the line below the screen")
    return final.status


def check_case(case, args):
    workdir = os.path.abspath(os.path.join(args.workdir, case.name))
    os.makedirs(workdir, exist_ok=True)
    floppy = make_floppy(case, args.image, workdir)
    check = scenarios.Check(case)
    if case.emulator == "bochs":
        check_bochs_run(check, case, floppy, args, workdir)
        return check.failures
    qemu = Qemu(floppy, [emu.Drive.parse(d) for d in case.drives], workdir)
    try:
        if case.fault:
            check_fault(check, case, qemu)
        elif case.shows:
            check_shown(check, qemu, case.shows)
        else:
            status = check_program_run(check, case, qemu, args, workdir)
            if not case.parks:
                check.expect(SEEK not in qemu.ide_commands(), "a SEEK in the IDE trace")
            elif status == EXIT_ALL_PARKED:
                check.expect(SEEK in qemu.ide_commands(), "no SEEK in the IDE trace")
            standbys = qemu.ide_commands().count(STANDBY_IMMEDIATE)
            check.expect(standbys == case.spun_down,
                         f"{standbys} STANDBY IMMEDIATE in the IDE trace, expected {case.spun_down}")
    finally:
        qemu.stop()
    return check.failures


def main():
    args = scenarios.case_arguments(__doc__, [case.name for case in CASES], "--image", "emu-boot")
    if args is None:
        return 0
    failed = ran = 0
    for case in CASES:
        if args.names and case.name not in args.names:
            continue
        if shutil.which(scenarios.EMULATOR_COMMANDS[case.emulator]) is None:
            print(f"SKIP {case.name}: {scenarios.EMULATOR_COMMANDS[case.emulator]} not installed")
            continue
        ran += 1
        try:
            failures = check_case(case, args)
        except scenarios.RUN_ERRORS as error:
            failures = [str(error)]
        if failures:
            failed += 1
            scenarios.print_failures(f"{case.name} ({case.machine}, tail {case.tail!r})", failures)
        else:
            print(f"ok   {case.name}")
    if failed:
        return 1
    return 0 if ran else SKIPPED


if __name__ == "__main__":
    sys.exit(main())
