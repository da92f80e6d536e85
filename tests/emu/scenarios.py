#!/usr/bin/env python3
"""VELDOR.COM on emulated PCs, each run compared with the simulated PC.

Every scenario boots VELDOR.COM on QEMU or Bochs with the stand-in floppy,
checks the road it was built to show, and runs veldor-sim with the machine
file that mirrors that emulator (machines/qemu-*.toml, machines/bochs-*.toml):
the screens must agree cell for cell, both at the first key wait and at the
end, and so must the cursor, its shape and the exit status.

usage: scenarios.py --veldor-com FILE --veldor-sim FILE --machines DIR --workdir DIR [NAME ...]
       scenarios.py --list
Exit status 77 (skipped) when a scenario's emulator or nasm is not installed.
"""

import argparse
import dataclasses
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True     # nothing generated in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import emu  # noqa: E402
from emu import ScreenPage  # noqa: E402
from veldor_sim import SimulatorError, simulate  # noqa: E402
from errorlevels import (EXIT_ALL_PARKED, EXIT_MULTITASKER, EXIT_NOT_ALL_PARKED,  # noqa: E402
                         EXIT_NO_CONTROLLER, EXIT_OLD_PROCESSOR, EXIT_PROGRAM_DAMAGED)

HERE = os.path.dirname(os.path.abspath(__file__))
SKIPPED = 77
EMULATOR_COMMANDS = {"qemu": "qemu-system-i386", "bochs": "bochs"}
ENTER = b"\r"

PARKED = "parked"
SEEK_FAILED = "SEEK ERROR! NOT PARKED!"
VERDICT = "ALL DRIVES WERE NOT PARKED!!!"
NO_CONTROLLER = "Controller not found!"
ABORTED = "Aborted command - check port or drive info."
OLD_PROCESSOR = "VELDOR needs an 80386 or later processor."
REFUSAL = "VELDOR cannot park disks under Windows or OS/2: run it from plain DOS."
DAMAGED = "VELDOR.COM is damaged: copy it again."


def listing(*places, command=None, bios=()):
    """What /I prints: a line or two for each place, a line for each BIOS
    table (cylinders, heads, sectors, landing zone; None for a table that
    describes no drive, which has no line), then the command line."""
    lines = [f"{name}  {what}" for name, what in zip(("p1", "p2", "s1", "s2"), places)]
    lines += [f"BIOS disk 8{disk}h: {table[0]} cylinders, {table[1]} heads, {table[2]} sectors, "
              f"landing zone {table[3]}" for disk, table in enumerate(bios) if table is not None]
    lines += ["", "Parks them all:", command] if command else ["", "No hard disk found."]
    return "".join(line.replace("\n", "\r\n") + "\r\n" for line in lines).encode()


# A disk asked, parked, flushed and stopped by /S, and given nothing after.
SPUN_DOWN = ["ECh", "70h", "E7h", "E0h"]

QEMU_DISK = "hard disk QEMU HARDDISK, firmware 2.5+\n    81 cylinders, 16 heads, 63 sectors, 41 MB"
# Bochs's disks leave their firmware revision blank: the line has none.
BOCHS_DISK = "hard disk Generic 1234\n    20 cylinders, 16 heads, 63 sectors, 10 MB"
# A 160 GB disk given the most cylinders a description holds.
BIG_DISK = "primary.master=disk:16383:312581808"
BIG_DISK_LINES = ("\n    16383 cylinders, 16 heads, 63 sectors, 160 GB"
                  "\n    last cylinder 8455 MB in; parks itself at power off and /S")
# The BIOS tables of those disks, as each BIOS fills them; a translated one
# (the big disk's) is listed with the drive's own geometry.
QEMU_TABLE = (81, 16, 63, 81)
BIG_DISK_TABLE = (16383, 16, 63, 16383)
BOCHS_TABLE = (20, 16, 63, 20)



@dataclasses.dataclass
class Scenario:
    name: str
    emulator: str
    machine: str                # machines/<machine>.toml
    drives: list                # the emulator's drives, as emu.Drive.parse takes them
    tail: str
    keys: bytes
    road: str                   # what the run shows, for the report
    # (column, row, text) on the screen at the first key wait, or at the end
    # when the program ends without reading a key
    texts: list
    exit_status: int            # the program's, as the stand-in reports it
    key_wait: bool = True       # the program reaches the key wait
    message_line: str = None    # row 25 at the key wait (or end), trailing blanks dropped
    pauses: int = 0             # BIOS pauses of the seek waits
    busy_seen: bool = False     # some status read showed BSY; None: either
    # By place, the commands each drive's trace must end with, the program's
    # last (the BIOS's at start-up come first); when given, the run is traced
    commands: dict = None
    processor: str = "386"      # whose PUSHF answer the stand-in gives (emu.PUSHF_AS)
    stdout: bytes = None        # all the program writes to standard output, when given
    dos_environment: str = "plain-dos"  # the system the stand-in's DOS answers as (emu.DOS_ENVIRONMENTS)
    status_reads: int = None    # the status reads the stand-in counts, when given
    stale_locks: bool = False   # Bochs's disk images start with the locks of a run cut short
    # damage(bytes): the VELDOR.COM the run gets, made from the built one. Such
    # a run is the file's own check, which veldor-sim has no file for.
    damage: object = None


SCENARIOS = [
    Scenario("qemu_four_disks", "qemu", "qemu-four-disks",
             ["primary.master=disk:81", "primary.slave=disk:81",
              "secondary.master=disk:81", "secondary.slave=disk:81"],
             " p1615 p21024 s1820 s2969", ENTER,
             "four drives parked, no verdict, closing screen",
             [(33, 10, "615"), (33, 12, "1024"), (62, 10, "820"), (62, 12, "969")],
             exit_status=EXIT_ALL_PARKED,
             message_line=""),
    Scenario("qemu_absent_slave", "qemu", "qemu-primary-master",
             ["primary.master=disk:81"], " p11024 p21024", ENTER,
             "drive 1 parked; the absent slave never shows seek complete: the full wait, "
             "SEEK ERROR, no detail, verdict",
             [(33, 10, "1024"), (16, 13, SEEK_FAILED)], exit_status=EXIT_NOT_ALL_PARKED,
             message_line=" " * 26 + VERDICT, pauses=999),
    Scenario("qemu_no_secondary_drive", "qemu", "qemu-primary-master",
             ["primary.master=disk:81"], " s1820", b"",
             "a channel with no drive reads 0x00: Controller not found!",
             [(45, 14, NO_CONTROLLER)], exit_status=EXIT_NO_CONTROLLER, key_wait=False, message_line=""),
    Scenario("qemu_cdrom", "qemu", "qemu-cdrom",
             ["secondary.master=cdrom"], " s1820", ENTER,
             "the CD-ROM aborts without seek complete: the full wait, SEEK ERROR, verdict",
             [(45, 11, SEEK_FAILED)], exit_status=EXIT_NOT_ALL_PARKED,
             message_line=" " * 26 + VERDICT, pauses=999),
    Scenario("qemu_cdrom_then_no_controller", "qemu", "qemu-cdrom",
             ["secondary.master=cdrom"], " s1820 p1615", b"",
             "the CD-ROM's SEEK ERROR leaves the message line blank; the empty primary "
             "channel then ends the run before the verdict",
             [(45, 11, SEEK_FAILED), (17, 14, NO_CONTROLLER)], exit_status=EXIT_NO_CONTROLLER, key_wait=False,
             message_line="", pauses=999),
    Scenario("qemu_negative_cylinder", "qemu", "qemu-primary-master",
             ["primary.master=disk:81"], " p1-5", ENTER,
             "cylinder -5 goes out as 0xFFFB, reads back so and shows as -5",
             [(33, 10, "-5 ")], exit_status=EXIT_ALL_PARKED, message_line=""),
    Scenario("qemu_largest_cylinder", "qemu", "qemu-primary-master",
             ["primary.master=disk:81"], " p132767", ENTER,
             "cylinder 32767 parked and shown",
             [(33, 10, "32767")], exit_status=EXIT_ALL_PARKED, message_line=""),
    Scenario("qemu_slave_only_primary", "qemu", "qemu-slave-only",
             ["primary.slave=disk:81", "secondary.slave=disk:81"], " p21024 p11024", ENTER,
             "a slave without a master passes the probe and is parked; QEMU's absent master "
             "keeps registers of its own and \"parks\" too",
             [(33, 12, "1024"), (33, 10, "1024")], exit_status=EXIT_ALL_PARKED,
             message_line=""),
    Scenario("qemu_slave_only_secondary", "qemu", "qemu-slave-only",
             ["primary.slave=disk:81", "secondary.slave=disk:81"], " s2969 s1820", ENTER,
             "the same on the secondary channel: drive 2 parked, and the absent drive 1",
             [(62, 12, "969"), (62, 10, "820")], exit_status=EXIT_ALL_PARKED,
             message_line=""),
    Scenario("bochs_slave_only_primary", "bochs", "bochs-slave-only",
             ["primary.slave=disk:20", "secondary.slave=disk:20"], " p210 p21024 p110", ENTER,
             "a slave without a master passes the probe and is parked at 10; 1024 lies beyond "
             "the small disk (SEEK ERROR, aborted); the absent master's status reads 0x00: "
             "the full wait, SEEK ERROR without detail, verdict",
             [(33, 12, "10 "), (16, 13, SEEK_FAILED), (16, 11, SEEK_FAILED)],
             exit_status=EXIT_NOT_ALL_PARKED, message_line=" " * 26 + VERDICT, pauses=999,
             busy_seen=True),
    Scenario("bochs_slave_only_secondary", "bochs", "bochs-slave-only",
             ["primary.slave=disk:20", "secondary.slave=disk:20"], " s110 s219", ENTER,
             "the absent secondary master first: the full wait and SEEK ERROR; then the slave "
             "is parked at 19; verdict",
             [(45, 11, SEEK_FAILED), (62, 12, "19 ")],
             exit_status=EXIT_NOT_ALL_PARKED, message_line=" " * 26 + VERDICT, pauses=999,
             busy_seen=True),
    Scenario("bochs_beyond_last_cylinder", "bochs", "bochs-small-disk",
             ["primary.master=disk:20"], " p1500 s1820", b"",
             "a SEEK beyond the disk ends with error 0x04: SEEK ERROR and the aborted-command "
             "message, kept on row 25 because the switched-off secondary channel ends the run",
             [(16, 11, SEEK_FAILED), (45, 14, NO_CONTROLLER)], exit_status=EXIT_NO_CONTROLLER, key_wait=False,
             message_line=" " * 18 + ABORTED),
    Scenario("bochs_busy_then_parked", "bochs", "bochs-small-disk",
             ["primary.master=disk:20"], " p110", ENTER,
             "BSY for a while after the SEEK, then parked at 10",
             [(33, 10, "10 ")], exit_status=EXIT_ALL_PARKED, message_line="", busy_seen=True),
    Scenario("bochs_cdrom", "bochs", "bochs-cdrom",
             ["secondary.master=cdrom"], " s1820 p1615", b"",
             "Bochs's CD-ROM ends the SEEK with seek complete and error 0x04: SEEK ERROR and "
             "the aborted-command message; the switched-off primary channel ends the run",
             [(45, 11, SEEK_FAILED), (17, 14, NO_CONTROLLER)], exit_status=EXIT_NO_CONTROLLER, key_wait=False,
             message_line=" " * 18 + ABORTED),
    Scenario("qemu_8086", "qemu", "qemu-8086",
             ["primary.master=disk:81"], " p11024", ENTER,
             "PUSHF answered as on an 8086: the processor message, errorlevel 4, no port touched",
             [(1, 1, OLD_PROCESSOR + " ")], exit_status=EXIT_OLD_PROCESSOR, key_wait=False,
             message_line="", processor="8086", stdout=OLD_PROCESSOR.encode() + b"\r\n"),
    Scenario("qemu_list_four_disks", "qemu", "qemu-four-disks",
             ["primary.master=disk:81", "primary.slave=disk:81",
              "secondary.master=disk:81", "secondary.slave=disk:81"],
             " /I", b"", "the four disks listed as QEMU's drives describe themselves",
             [], exit_status=EXIT_ALL_PARKED, key_wait=False,
             stdout=listing(QEMU_DISK, QEMU_DISK, QEMU_DISK, QEMU_DISK,
                            command="VELDOR p180 p280 s180 s280", bios=[QEMU_TABLE, QEMU_TABLE])),
    Scenario("qemu_park_all_four_disks", "qemu", "qemu-four-disks",
             ["primary.master=disk:81", "primary.slave=disk:81",
              "secondary.master=disk:81", "secondary.slave=disk:81"],
             " /A", ENTER, "each disk parked at its last cylinder, 80",
             [(33, 10, "80 "), (33, 12, "80 "), (62, 10, "80 "), (62, 12, "80 ")],
             exit_status=EXIT_ALL_PARKED, message_line=""),
    Scenario("qemu_spin_down_four_disks", "qemu", "qemu-four-disks",
             ["primary.master=disk:81", "primary.slave=disk:81",
              "secondary.master=disk:81", "secondary.slave=disk:81"],
             " /S", ENTER, "each disk parked at 80, then flushed and stopped: QEMU's word 80 "
             "names ATA/ATAPI-4, so STANDBY IMMEDIATE, though word 82 has no power management",
             [(33, 10, "80 "), (33, 12, "80 "), (62, 10, "80 "), (62, 12, "80 "),
              (17, 21, "p1 spun down"), (17, 22, "p2 spun down"),
              (46, 21, "s1 spun down"), (46, 22, "s2 spun down")],
             exit_status=EXIT_ALL_PARKED, message_line="", busy_seen=None,
             commands={place: SPUN_DOWN for place in ("p1", "p2", "s1", "s2")}),
    Scenario("qemu_list_primary_master", "qemu", "qemu-primary-master",
             ["primary.master=disk:81"], " /I", b"",
             "one disk; its absent slave reads 0x00, the empty secondary channel too "
             "(the manual's example)",
             [], exit_status=EXIT_ALL_PARKED, key_wait=False,
             stdout=listing(QEMU_DISK, "no drive", "no controller", "no controller",
                            command="VELDOR p180", bios=[QEMU_TABLE])),
    Scenario("qemu_list_cdrom", "qemu", "qemu-cdrom",
             ["secondary.master=cdrom"], " /I", b"",
             "the CD-ROM told by its signature, nothing to park",
             [], exit_status=EXIT_NOT_ALL_PARKED, key_wait=False,
             stdout=listing("no controller", "no controller", "ATAPI device (CD-ROM)", "no drive")),
    Scenario("qemu_list_slave_only", "qemu", "qemu-slave-only",
             ["primary.slave=disk:81", "secondary.slave=disk:81"], " /I", b"",
             "the slaves listed; QEMU's absent masters refuse IDENTIFY, and SeaBIOS's two "
             "tables are the slaves': the two disks it counts describe themselves",
             [], exit_status=EXIT_ALL_PARKED, key_wait=False,
             stdout=listing("refused IDENTIFY (older drive)", QEMU_DISK,
                            "refused IDENTIFY (older drive)", QEMU_DISK,
                            command="VELDOR p280 s280", bios=[QEMU_TABLE, QEMU_TABLE])),
    Scenario("qemu_park_all_slave_only", "qemu", "qemu-slave-only",
             ["primary.slave=disk:81", "secondary.slave=disk:81"], " /A", ENTER,
             "the slaves parked at their last cylinders; the absent masters get nothing",
             [(33, 10, "0  "), (33, 12, "80 "), (62, 10, "0  "), (62, 12, "80 ")],
             exit_status=EXIT_ALL_PARKED, message_line="",
             commands={"p1": ["ECh"], "p2": ["ECh", "70h"], "s1": ["ECh"], "s2": ["ECh", "70h"]}),
    Scenario("qemu_list_primary_slave", "qemu", "qemu-primary-slave",
             ["primary.slave=disk:81"], " /I", b"",
             "a drive 2 without a drive 1: SeaBIOS counts one disk, which describes itself, so "
             "its table is not taken for the absent master",
             [], exit_status=EXIT_ALL_PARKED, key_wait=False,
             stdout=listing("refused IDENTIFY (older drive)", QEMU_DISK, "no controller",
                            "no controller", command="VELDOR p280", bios=[QEMU_TABLE])),
    Scenario("qemu_park_all_primary_slave", "qemu", "qemu-primary-slave",
             ["primary.slave=disk:81"], " /A", ENTER,
             "the drive 2 parked at 80, the absent drive 1 not at all",
             [(33, 10, "0  "), (33, 12, "80 ")], exit_status=EXIT_ALL_PARKED, message_line="",
             commands={"p1": ["ECh"], "p2": ["ECh", "70h"]}),
    Scenario("bochs_list_small_disk", "bochs", "bochs-small-disk",
             ["primary.master=disk:20"], " /I", b"",
             "Bochs's disk listed with its blank firmware revision; the secondary channel off",
             [], exit_status=EXIT_ALL_PARKED, key_wait=False,
             stdout=listing(BOCHS_DISK, "no drive", "no controller", "no controller",
                            command="VELDOR p119", bios=[BOCHS_TABLE])),
    Scenario("bochs_after_a_run_cut_short", "bochs", "bochs-small-disk",
             ["primary.master=disk:20"], " p110", ENTER,
             "the disk image's lock left by a run that the time limit ended does not stop "
             "the next run: parked at 10",
             [(33, 10, "10 ")], exit_status=EXIT_ALL_PARKED, message_line="", busy_seen=True,
             stale_locks=True),
    Scenario("bochs_park_all_small_disk", "bochs", "bochs-small-disk",
             ["primary.master=disk:20"], " /A", ENTER, "parked at 19",
             [(33, 10, "19 ")], exit_status=EXIT_ALL_PARKED, message_line="", busy_seen=True),
    Scenario("bochs_spin_down_small_disk", "bochs", "bochs-small-disk",
             ["primary.master=disk:20"], " /S", ENTER, "parked at 19, then as Bochs's "
             "description and commands allow",
             [(33, 10, "19 "), (17, 21, "p1 spun down")],
             exit_status=EXIT_ALL_PARKED, message_line="", busy_seen=True,
             commands={"p1": SPUN_DOWN, "p2": []}),
    Scenario("bochs_list_cdrom", "bochs", "bochs-cdrom",
             ["secondary.master=cdrom"], " /I", b"", "Bochs's CD-ROM told by its signature",
             [], exit_status=EXIT_NOT_ALL_PARKED, key_wait=False,
             stdout=listing("no controller", "no controller", "ATAPI device (CD-ROM)", "no drive")),
    Scenario("bochs_list_slave_only", "bochs", "bochs-slave-only",
             ["primary.slave=disk:20", "secondary.slave=disk:20"], " /I", b"",
             "the slaves listed; the absent masters' status reads 0x00: no drive; the Bochs "
             "BIOS keeps its tables by place, so that of 80h, the primary master's, is all zeros "
             "and has no line",
             [], exit_status=EXIT_ALL_PARKED, key_wait=False,
             stdout=listing("no drive", BOCHS_DISK, "no drive", BOCHS_DISK,
                            command="VELDOR p219 s219", bios=[None, BOCHS_TABLE])),
    Scenario("qemu_list_big_disk", "qemu", "qemu-big-disk", [BIG_DISK], " /I", b"",
             "a 160 GB disk: its capacity from words 100-103, its last cylinder 8455 MB in; "
             "SeaBIOS's translated table with the drive's own geometry",
             [], exit_status=EXIT_ALL_PARKED, key_wait=False,
             stdout=listing("hard disk QEMU HARDDISK, firmware 2.5+" + BIG_DISK_LINES, "no drive",
                            "no controller", "no controller", command="VELDOR p116382",
                            bios=[BIG_DISK_TABLE])),
    Scenario("qemu_park_all_big_disk", "qemu", "qemu-big-disk", [BIG_DISK], " /A", ENTER,
             "the 160 GB disk parked at its last cylinder all the same",
             [(33, 10, "16382")], exit_status=EXIT_ALL_PARKED, message_line=""),
    Scenario("bochs_list_translated_disk", "bochs", "bochs-translated-disk", ["primary.master=disk:16383"], " /I", b"",
             "an 8.4 GB disk, the largest whose size Bochs takes from its geometry: all of it "
             "within its cylinders; the Bochs BIOS's translated table with the drive's own geometry",
             [], exit_status=EXIT_ALL_PARKED, key_wait=False,
             stdout=listing("hard disk Generic 1234\n    16383 cylinders, 16 heads, "
                            "63 sectors, 8455 MB", "no drive",
                            "no controller", "no controller", command="VELDOR p116382",
                            bios=[BIG_DISK_TABLE])),
    Scenario("bochs_286", "bochs", "bochs-286",
             ["primary.master=disk:20"], " p110", ENTER,
             "PUSHF answered as on an 80286: the processor message, errorlevel 4, no port touched",
             [(1, 1, OLD_PROCESSOR + " ")], exit_status=EXIT_OLD_PROCESSOR, key_wait=False,
             message_line="", processor="286", stdout=OLD_PROCESSOR.encode() + b"\r\n"),
    Scenario("qemu_windows_enhanced", "qemu", "qemu-windows-enhanced",
             ["primary.master=disk:81", "primary.slave=disk:81",
              "secondary.master=disk:81", "secondary.slave=disk:81"], " p11024", b"",
             "DOS answers as in a window of Windows in enhanced mode: the refusal, errorlevel 5, "
             "no port touched",
             [(1, 1, REFUSAL + " ")], exit_status=EXIT_MULTITASKER, key_wait=False,
             message_line="", stdout=REFUSAL.encode() + b"\r\n",
             dos_environment="windows-enhanced", status_reads=0),
]


def xor_at(at, pattern):
    """Damage: the pattern XORed into the file's bytes from `at` on."""
    return lambda program: program[:at] + bytes(a ^ b for a, b in zip(program[at:], pattern)) \
        + program[at + len(pattern):]


# A VELDOR.COM cut short by a failed copy, or damaged: its own check stops
# it with one line and errorlevel 6 before any port.
SCENARIOS += [
    Scenario(f"qemu_damaged_program_{name}", "qemu", "qemu-four-disks",
             ["primary.master=disk:81", "primary.slave=disk:81"], " /A", b"",
             "VELDOR.COM damaged: its own line, errorlevel 6, no port touched",
             [(1, 1, DAMAGED + " ")], exit_status=EXIT_PROGRAM_DAMAGED, key_wait=False,
             message_line="", stdout=DAMAGED.encode() + b"\r\n", status_reads=0, damage=damage)
    for name, damage in [("cut_short", lambda program: program[:-100]),
                         ("one_bit", lambda program: program[:2000] + bytes([program[2000] ^ 4])
                          + program[2001:]),
                         # The CRC-16's polynomial over three bytes, which it
                         # took for no damage; a burst of 32 bits.
                         ("polynomial_pattern_at_1539", xor_at(1539, bytes([0x22, 0x04, 0x20]))),
                         ("polynomial_pattern_at_4595", xor_at(4595, bytes([0x22, 0x04, 0x20]))),
                         ("burst_of_32_bits", xor_at(3001, bytes([0x80, 0xFF, 0x00, 0x01])))]
]


def text_at(screen, column, row, length):
    return ScreenPage(screen).text_at(column, row, length)


def row_text(screen, row):
    return ScreenPage(screen).row_text(row)


def cell_differences(expected, actual, most=12):
    """The cells that differ: the simulated PC's first, the emulator's second."""
    return ["  " + line for line in ScreenPage(expected).differences(ScreenPage(actual), most)]


class Check:
    def __init__(self, scenario):
        self.scenario = scenario
        self.failures = []

    def expect(self, condition, message):
        if not condition:
            self.failures.append(message)

    def same_screen(self, what, simulated, emulated):
        differences = cell_differences(simulated, emulated)
        if differences:
            self.failures.append(f"{what}: {len(differences)} cells differ from the simulated PC\n"
                                 + "\n".join(differences)
                                 + "\n  emulator:\n" + indent(emu.screen_text(emulated))
                                 + "\n  simulated PC:\n" + indent(emu.screen_text(simulated)))


def indent(text):
    return "\n".join("    |" + line for line in text.splitlines())


def run_emulated(scenario, veldor_com, workdir):
    standin = emu.assemble(os.path.join(HERE, "standin.asm"), os.path.join(workdir, "standin.bin"))
    with open(veldor_com, "rb") as f:
        program = f.read()
    drives = [emu.Drive.parse(d) for d in scenario.drives]
    emulator_workdir = os.path.join(workdir, scenario.emulator)
    if scenario.stale_locks:
        os.makedirs(emulator_workdir, exist_ok=True)
        for drive in drives:
            with open(emu.bochs_lock(emu.bochs_disk_image(emulator_workdir, drive)), "w"):
                pass
    if scenario.damage is not None:
        program = scenario.damage(program)
    return emu.run(scenario.emulator, standin, program,
                   drives, scenario.tail, scenario.keys,
                   emulator_workdir, count_status_reads=True,
                   processor=scenario.processor, dos_environment=scenario.dos_environment,
                   trace_commands=scenario.commands is not None)


def check_road(check, scenario, report):
    """What the scenario was built to show, on the emulator."""
    check.expect(report.ending == 0, f"the run ended with: {report.describe_ending()}")
    check.expect(report.exit_status == scenario.exit_status,
                 f"exit status {report.exit_status}, expected {scenario.exit_status}")
    reached_key_wait = report.key_wait_screen is not None
    check.expect(reached_key_wait == scenario.key_wait,
                 "the program waited for a key" if reached_key_wait else "the program read no key")
    shown = report.key_wait_screen if reached_key_wait else report.screen
    for column, row, text in scenario.texts:
        found = text_at(shown, column, row, len(text))
        check.expect(found == text, f"({column}, {row}) shows {found!r}, expected {text!r}")
    if scenario.message_line is not None:
        found = row_text(shown, 25)
        check.expect(found == scenario.message_line, f"message line {found!r}, expected {scenario.message_line!r}")
    check.expect(report.pauses == scenario.pauses, f"{report.pauses} BIOS pauses, expected {scenario.pauses}")
    check.expect(scenario.busy_seen is None or (report.busy_reads > 0) == scenario.busy_seen,
                 f"{report.busy_reads} of {report.status_reads} status reads showed BSY")
    for place, wanted in (scenario.commands or {}).items():
        given = [f"{value:02X}h" for value in report.commands[place]]
        check.expect(given[-len(wanted):] == wanted if wanted else not given,
                     f"{place} was given {' '.join(given)}; its last commands must be "
                     f"{' '.join(wanted)}, with nothing after them")
    if scenario.status_reads is not None:
        check.expect(report.status_reads == scenario.status_reads,
                     f"{report.status_reads} status reads, expected {scenario.status_reads}")
    if scenario.stdout is not None:
        check.expect(report.stdout == scenario.stdout,
                     f"standard output {report.stdout!r}, expected {scenario.stdout!r}")


def compare_with_simulated(check, scenario, report, veldor_sim, machines, workdir):
    """The same run on the simulated PC with the machine file that mirrors the emulator."""
    machine_file = os.path.join(machines, scenario.machine + ".toml")
    final = simulate(veldor_sim, machine_file, scenario.tail, scenario.keys, workdir, "simulated")
    check.expect(final.state["ending"] in ("returned", "program-exit"),
                 f"the simulated run ended with: {final.state['ending']}")
    check.expect(final.status == report.exit_status,
                 f"veldor-sim ended with {final.status}, the program on the emulator with "
                 f"{report.exit_status}")
    check.same_screen("the screen at the end", final.screen, report.screen)
    emulated = dict(cursor=report.cursor, cursor_shape=report.cursor_shape,
                    exit_status=report.exit_status, bios_waits=report.pauses)
    if scenario.emulator == "qemu" and scenario.busy_seen is not None:
        # QEMU's drives never show BSY, so every status read is one the
        # simulated PC makes too; Bochs's BSY lasts as long as its clock says,
        # and QEMU's FLUSH CACHE as long as the host takes to write.
        emulated["status_reads"] = report.status_reads
    for item, value in emulated.items():
        check.expect(final.state[item] == value,
                     f"{item} at the end: emulator {value}, simulated PC {final.state[item]}")
    if report.key_wait_screen is not None:
        # Without keys the simulated run stops where the program asks for one.
        waiting = simulate(veldor_sim, machine_file, scenario.tail, b"", workdir, "simulated-key-wait")
        check.expect(waiting.state["ending"] == "keys-exhausted",
                     f"the simulated run without keys ended with: {waiting.state['ending']}")
        check.same_screen("the screen at the first key wait", waiting.screen, report.key_wait_screen)
        check.expect(waiting.state["cursor"] == report.key_wait_cursor,
                     f"cursor at the key wait: emulator {report.key_wait_cursor}, "
                     f"simulated PC {waiting.state['cursor']}")


def check_scenario(scenario, args):
    workdir = os.path.join(args.workdir, scenario.name)
    os.makedirs(workdir, exist_ok=True)
    report = run_emulated(scenario, args.veldor_com, workdir)
    check = Check(scenario)
    check_road(check, scenario, report)
    if scenario.damage is None:
        compare_with_simulated(check, scenario, report, args.veldor_sim, args.machines, workdir)
    return report, check.failures


def missing_tools(scenario):
    return [tool for tool in (EMULATOR_COMMANDS[scenario.emulator], "nasm") if shutil.which(tool) is None]


# What a run on an emulator or veldor-sim may end with, short of a check.
RUN_ERRORS = (emu.EmulatorError, SimulatorError, AssertionError, subprocess.SubprocessError, OSError)


def print_failures(title, failures):
    print(f"FAIL {title}")
    for failure in failures:
        print("  " + failure.replace("\n", "\n  "))


def case_arguments(description, names, program_option, workdir):
    """The command line of a runner of named cases: --list prints the names
    (and gives None), else the options and the chosen names, checked."""
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", action="store_true", help="print the case names")
    parser.add_argument(program_option)
    parser.add_argument("--veldor-sim")
    parser.add_argument("--machines")
    parser.add_argument("--workdir", default=workdir)
    parser.add_argument("names", nargs="*")
    args = parser.parse_args()
    if args.list:
        print(";".join(names))
        return None
    unknown = set(args.names) - set(names)
    if unknown:
        parser.error(f"no case {', '.join(sorted(unknown))}")
    if not (getattr(args, program_option[2:].replace("-", "_")) and args.veldor_sim and args.machines):
        parser.error(f"{program_option}, --veldor-sim and --machines are needed")
    return args


def main():
    args = case_arguments(__doc__, [s.name for s in SCENARIOS], "--veldor-com", "emu-scenarios")
    if args is None:
        return 0
    chosen = [s for s in SCENARIOS if not args.names or s.name in args.names]
    passed = failed = skipped = 0
    for scenario in chosen:
        missing = missing_tools(scenario)
        if missing:
            print(f"SKIP {scenario.name}: {', '.join(missing)} not installed")
            skipped += 1
            continue
        try:
            report, failures = check_scenario(scenario, args)
        except RUN_ERRORS as error:
            report, failures = None, [str(error)]
        if failures:
            failed += 1
            print_failures(f"{scenario.name} ({scenario.emulator}, {scenario.machine}, tail{scenario.tail!r})",
                           failures)
        else:
            passed += 1
            print(f"ok   {scenario.name}: {scenario.road} "
                  f"[{report.status_reads} status reads, {report.busy_reads} with BSY, {report.pauses} pauses]")
    print(f"{passed} passed, {failed} failed" + (f", {skipped} skipped" if skipped else ""))
    if failed:
        return 1
    return SKIPPED if skipped and not passed else 0


if __name__ == "__main__":
    sys.exit(main())
