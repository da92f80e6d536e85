#!/usr/bin/env python3
"""Checks the test equipment on one emulator, before VELDOR.COM runs on it.

1. The DOS stand-in serves a small program of its own (selftest.asm): output
   to handle 1 through the teletype, the device information, keys from the
   floppy's key list, the pause count, the command tail, the exit status and
   the screen as it stood at the first key read.
2. The stand-in answers the calls that tell the system (dosprobe.asm) as
   plain DOS 5.00, or as the system the run names, and counts the disk resets
   and cache queries.
3. The IDE controllers answer the parking sequence (ataprobe.asm) the way the
   machine files qemu-*.toml and bochs-*.toml say they do.
4. The BIOS keeps the hard disk count and fixed disk parameter tables
   (biosprobe.asm) that those machine files give in [bios].

usage: equipment_test.py --emulator qemu|bochs --workdir DIR
Exit status 77 (skipped) when the emulator or nasm is not installed.
"""

import argparse
import os
import re
import shutil
import sys
import unittest

sys.dont_write_bytecode = True     # nothing generated in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import emu  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SKIPPED = 77
EMULATOR_COMMANDS = {"qemu": "qemu-system-i386", "bochs": "bochs"}

# What the controllers were seen to answer, group by group of one probe run:
# (probe group, expected fields). "busy" is given as "none" or "some" since
# Bochs's count depends on timing.
QEMU_CONTROLLERS = {
    "primary master only": (["primary.master=disk:20"], [
        ("1F0 A0 10", dict(echo="AA 55", busy="none", dsc="0", final="50", error="00", cyl="000A")),
        ("1F0 A0 1024", dict(busy="none", dsc="0", final="50", error="00", cyl="0400")),
        ("1F0 A0 -5", dict(busy="none", dsc="0", final="50", error="00", cyl="FFFB")),
        ("1F0 A0 32767", dict(final="50", cyl="7FFF")),
        ("1F0 B0 1024", dict(echo="AA 55", pre="00", dsc="never", final="00")),
        ("170 A0 820", dict(echo="00 00", pre="00", final="00", error="00", cyl="0000")),
    ]),
    "CD-ROM on the secondary master": (["secondary.master=cdrom"], [
        ("170 A0 820", dict(echo="AA 55", busy="none", dsc="never", final="41", error="04")),
        ("1F0 A0 100", dict(echo="00 00", final="00")),
    ]),
    # The absent master keeps registers of its own and completes a command
    # at once; before its first one its status reads 0x41.
    "slave only on each channel": (["primary.slave=disk:20", "secondary.slave=disk:20"], [
        ("1F0 B0 10", dict(echo="AA 55", busy="none", dsc="0", final="50", error="00", cyl="000A")),
        ("1F0 A0 15", dict(echo="AA 55", pre="41", busy="none", dsc="0", final="50", error="00",
                           cyl="000F")),
        ("1F0 A0 30", dict(pre="50", dsc="0", final="50", error="00", cyl="001E")),
        ("170 A0 15", dict(echo="AA 55", pre="41", dsc="0", final="50", error="00", cyl="000F")),
        ("170 B0 30", dict(echo="AA 55", busy="none", dsc="0", final="50", error="00", cyl="001E")),
    ]),
}
BOCHS_CONTROLLERS = {
    "small primary master": (["primary.master=disk:20"], [
        ("1F0 A0 10", dict(echo="AA 55", busy="some", dsc="0", final="50", error="00", cyl="000A")),
        ("1F0 A0 19", dict(busy="some", final="50", error="00", cyl="0013")),
        ("1F0 A0 20", dict(busy="none", dsc="0", final="51", error="04")),
        ("1F0 A0 500", dict(busy="none", final="51", error="04")),
        ("1F0 B0 10", dict(echo="AA 55", pre="00", dsc="never", final="00")),
        ("170 A0 820", dict(echo="FF FF")),
    ]),
    "CD-ROM on the secondary master": (["secondary.master=cdrom"], [
        ("170 A0 820", dict(echo="AA 55", busy="none", dsc="0", final="51", error="04")),
        ("1F0 A0 100", dict(echo="FF FF")),
    ]),
    # With the absent master selected the status reads 0x00 and the other
    # registers as written; a command for it is not executed, but leaves
    # 0x04 in the error register seen while it is selected.
    "slave only on each channel": (["primary.slave=disk:20", "secondary.slave=disk:20"], [
        ("1F0 B0 10", dict(echo="AA 55", busy="some", dsc="0", final="50", error="00", cyl="000A")),
        ("1F0 B0 20", dict(busy="none", dsc="0", final="51", error="04")),
        ("1F0 A0 15", dict(echo="AA 55", pre="00", busy="none", dsc="never", final="00",
                           error="04", cyl="000F")),
        ("1F0 B0 12", dict(echo="AA 55", pre="51", busy="some", final="50", error="00", cyl="000C")),
        ("170 A0 15", dict(echo="AA 55", pre="00", dsc="never", final="00", error="04", cyl="000F")),
        ("170 B0 10", dict(echo="AA 55", busy="some", final="50", error="00", cyl="000A")),
    ]),
}

# What each BIOS keeps of its hard disks (biosprobe.asm), rig by rig: the
# count at 0040:0075 and the 16 bytes of the tables of the disks counted.
# Both fill a standard table for a small disk: cylinders, heads, the
# landing zone at the cylinder count, sectors. SeaBIOS numbers the disks in
# the order it finds them; the Bochs BIOS keeps the tables by place, so the
# table of 80h is that of the primary master, all zeros when there is none.
SMALL_TABLE = "1400100000FFFF00C800000014003F00"      # 20 cylinders, 16 heads, 63 sectors
TABLE_81 = "5100100000FFFF00C800000051003F00"         # 81 cylinders
BOCHS_TABLE_81_SLAVE = "5100100000FFFF008000000051003F00"  # control byte 80h
EMPTY_TABLE = "0" * 32
ONE_DISK = ["primary.master=disk:81"]
TWO_DISKS = ["primary.master=disk:81", "primary.slave=disk:81"]
FOUR_DISKS = TWO_DISKS + ["secondary.master=disk:81", "secondary.slave=disk:81"]
SLAVES_ONLY = ["primary.slave=disk:20", "secondary.slave=disk:20"]
# Disks that a BIOS translates. QEMU describes a disk with the geometry it
# is given, and its size by the image: 160 GB here. Bochs takes the size
# from the geometry, so the most cylinders that a description gives make
# its largest such disk, 8.4 GB.
BIG_DISK = "primary.master=disk:16383:312581808"
BOCHS_BIG_DISK = "primary.master=disk:16383"
QEMU_BIOS_TABLES = {
    "one disk": (ONE_DISK, 1, [TABLE_81]),
    "two disks": (TWO_DISKS, 2, [TABLE_81, TABLE_81]),
    "four disks": (FOUR_DISKS, 4, [TABLE_81, TABLE_81]),
    "slaves only": (SLAVES_ONLY, 2, [SMALL_TABLE, SMALL_TABLE]),
    "small disk": (["primary.master=disk:20"], 1, [SMALL_TABLE]),
    "CD-ROM only": (["secondary.master=cdrom"], 0, []),
    # Logical 1024 cylinders and 255 heads; the drive's own geometry at 9,
    # 0Bh and 4, the landing zone at its cylinder count.
    "big disk": ([BIG_DISK], 1, ["0004FFA03FFFFF00C8FF3F10FF3F3F8D"]),
    "40000 cylinders and a small disk": (["primary.master=disk:40000", "primary.slave=disk:81"], 2,
                                          ["0004FFA03FFFFF00C8409C10409C3F51", TABLE_81]),
}
BOCHS_BIOS_TABLES = {
    "one disk": (ONE_DISK, 1, [TABLE_81]),
    "two disks": (TWO_DISKS, 2, [TABLE_81, BOCHS_TABLE_81_SLAVE]),
    "four disks": (FOUR_DISKS, 4, [TABLE_81, BOCHS_TABLE_81_SLAVE]),
    "slaves only": (SLAVES_ONLY, 2, [EMPTY_TABLE, "1400100000FFFF008000000014003F00"]),
    "small disk": (["primary.master=disk:20"], 1, [SMALL_TABLE]),
    "CD-ROM only": (["secondary.master=cdrom"], 0, []),
    # Logical 1023 cylinders and 256 heads (0 in the byte).
    "8.4 GB disk": ([BOCHS_BIG_DISK], 1, ["FF0300A03FFFFF00C8FF3F10FF3F3F8E"]),
}

PROBE_LINE = re.compile(
    r"(?P<base>[0-9A-F]{4}) (?P<device>[0-9A-F]{2}) (?P<cylinder>-?\d+): echo (?P<echo>\S+ \S+)"
    r" pre (?P<pre>\S+) busy (?P<busy>\d+) dsc (?P<dsc>\S+) final (?P<final>\S+)"
    r" error (?P<error>\S+) cyl (?P<cyl>\S+) index (?P<index>\S+)")


def parse_probe_output(stdout):
    lines = []
    for line in stdout.decode("latin-1").splitlines():
        match = PROBE_LINE.fullmatch(line.strip())
        if not match:
            raise AssertionError(f"unexpected probe output: {line!r}")
        fields = match.groupdict()
        fields["busy"] = "none" if fields["busy"] == "0" else "some"
        lines.append(fields)
    return lines


class Equipment(unittest.TestCase):
    emulator = None
    workdir = None

    @classmethod
    def setUpClass(cls):
        build = os.path.join(cls.workdir, "bin")
        cls.standin = emu.assemble(os.path.join(HERE, "standin.asm"), os.path.join(build, "standin.bin"))
        cls.selftest = emu.assemble(os.path.join(HERE, "selftest.asm"), os.path.join(build, "selftest.com"))
        cls.ataprobe = emu.assemble(os.path.join(HERE, "ataprobe.asm"), os.path.join(build, "ataprobe.com"))
        cls.dosprobe = emu.assemble(os.path.join(HERE, "dosprobe.asm"), os.path.join(build, "dosprobe.com"))
        cls.biosprobe = emu.assemble(os.path.join(HERE, "biosprobe.asm"), os.path.join(build, "biosprobe.com"))

    def run_program(self, name, program, drives=(), tail="", keys=b""):
        return emu.run(self.emulator, self.standin, program, [emu.Drive.parse(d) for d in drives],
                       tail, keys, os.path.join(self.workdir, name))

    def test_stand_in_serves_the_program(self):
        report = self.run_program("selftest", self.selftest, tail=" hello  world", keys=b"Ab")
        self.assertEqual(report.describe_ending(), "program ended")
        self.assertEqual(report.exit_status, 42)
        self.assertEqual(report.stdout, b"emu self-test\r\nAb hello  world")
        self.assertEqual(report.keys_read, 2)
        self.assertEqual(report.pauses, 1)
        self.assertEqual(report.video_mode, 3)
        self.assertEqual(report.cursor_shape, (6, 7))
        self.assertEqual(report.cursor, (16, 2))
        # The program wrote the first key into the top left cell directly;
        # the teletype kept the attribute of the cells it printed into.
        self.assertEqual(report.screen[0:2], b"A\x4e")
        self.assertEqual(report.screen[2:4], b"m\x07")
        self.assertEqual(emu.screen_text(report.screen).splitlines()[1], "Ab hello  world")
        # At the first key read only the first line was out.
        self.assertEqual(report.key_wait_cursor, (1, 2))
        self.assertEqual(emu.screen_text(report.key_wait_screen).splitlines()[0], "emu self-test")

    def test_stand_in_ends_the_run_when_the_keys_run_out(self):
        report = self.run_program("selftest-one-key", self.selftest, keys=b"A")
        self.assertEqual(report.describe_ending(), "key list ran out")
        self.assertEqual(report.keys_read, 1)
        self.assertEqual(report.stdout, b"emu self-test\r\n")

    def test_stand_in_answers_as_the_system_it_is_told_to_be(self):
        # Each system's answers differ from plain DOS's in the calls named.
        plain = {"30": "0005 0000 0000", "3306": "0005 0000", "1600": "1600", "4680": "4680",
                 "4A10": "4A10 0001"}
        differences = {"plain-dos": {}, "windows-enhanced": {"1600": "0A03"},
                       "windows-standard": {"4680": "0000"}, "windows-nt": {"3306": "3205 0000"},
                       "os2": {"30": "0014 0000 0000"}}
        for environment, changed in differences.items():
            with self.subTest(environment=environment):
                report = emu.run(self.emulator, self.standin, self.dosprobe, [], "", b"",
                                 os.path.join(self.workdir, "dosprobe-" + environment),
                                 dos_environment=environment)
                answers = dict(part.strip().split(" ", 1) for part in
                               report.stdout.decode().split("\r\n")[0].split("|") if " " in part.strip())
                self.assertEqual(answers, dict(plain, **changed))
                self.assertEqual((report.disk_resets, report.cache_queries), (1, 1))
                # A function the start-up does not serve ends the test run.
                self.assertEqual(report.describe_ending(), "unsupported INT 21h function AX=FF00h")

    def test_controllers_answer_as_the_machine_files_say(self):
        table = QEMU_CONTROLLERS if self.emulator == "qemu" else BOCHS_CONTROLLERS
        for rig, (drives, groups) in table.items():
            tail = " " + " ".join(group for group, _ in groups)
            report = self.run_program("probe-" + rig.replace(" ", "-"), self.ataprobe, drives, tail)
            self.assertEqual(report.describe_ending(), "program ended")
            measured = parse_probe_output(report.stdout)
            self.assertEqual(len(measured), len(groups), report.stdout)
            for (group, expected), fields in zip(groups, measured):
                with self.subTest(rig=rig, group=group):
                    self.assertEqual({k: fields[k] for k in expected}, expected,
                                     f"measured: {fields}")


    def test_bios_keeps_the_tables_the_machine_files_give(self):
        table = QEMU_BIOS_TABLES if self.emulator == "qemu" else BOCHS_BIOS_TABLES
        for rig, (drives, count, tables) in table.items():
            with self.subTest(rig=rig):
                report = self.run_program("bios-" + rig.replace(" ", "-"), self.biosprobe, drives)
                self.assertEqual(report.describe_ending(), "program ended")
                fields = report.stdout.decode("latin-1").strip().split(" | ")
                # Only the tables of the disks counted: the others' vectors
                # may point anywhere.
                self.assertEqual((int(fields[0], 16), fields[1:1 + min(count, 2)]), (count, tables),
                                 f"measured: {fields}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--emulator", choices=EMULATOR_COMMANDS, required=True)
    parser.add_argument("--workdir", required=True)
    args, rest = parser.parse_known_args()
    missing = [tool for tool in (EMULATOR_COMMANDS[args.emulator], "nasm") if shutil.which(tool) is None]
    if missing:
        print(f"skipped: {', '.join(missing)} not installed")
        return SKIPPED
    Equipment.emulator = args.emulator
    Equipment.workdir = os.path.abspath(args.workdir)
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
