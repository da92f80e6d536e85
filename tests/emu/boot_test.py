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
longer than a command tail) show their message and touch no IDE port. So do
the floppies that the test damages from the release's: a boot sector whose
parameter block is not the one the floppy was made with, a start-up that
fails its check value, a VELDOR.COM that is cut, changed, read through a
broken chain of clusters or another program: each ends with its message and
the halt, and the IDE trace holds no command at all.
On Bochs the screen is read where the start-up halts, by Bochs's debugger, so
its cases are runs that end without a key wait.

usage: boot_test.py --image VELDOR.IMG --veldor-sim FILE --machines DIR --workdir DIR [NAME ...]
       boot_test.py --list
Exit status 77 (skipped) when the cases' emulators are not installed.
"""

import dataclasses
import json
import os
import random
import shutil
import socket
import subprocess
import sys
import time

sys.dont_write_bytecode = True     # nothing generated in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import emu  # noqa: E402
import scenarios  # noqa: E402
import check_value  # noqa: E402  (tools/build/, on emu's path)
from boot_ending import ENDING_LINES, with_ending_line  # noqa: E402
from veldor_sim import simulate  # noqa: E402
from errorlevels import (EXIT_ALL_PARKED, EXIT_INVALID_ARGUMENT, EXIT_NO_CONTROLLER,  # noqa: E402
                         EXIT_NOT_ALL_PARKED)

SKIPPED = 77
SCREEN_BYTES = 4000
VIDEO_MEMORY = 0xB8000
WAIT_SECONDS = 60
QUIET_SECONDS = 2           # how long the disk trace must stay still after the end
DEFAULT_TAIL = " /A"        # what a missing or blank argument file gives
SEEK = 0x70
STANDBY_IMMEDIATE = 0xE0
# The bytes of each floppy controller command, by its low five bits (the
# upper three are options), as the BIOS writes them to the data register.
FDC_COMMAND_BYTES = {0x02: 9, 0x03: 3, 0x04: 2, 0x05: 9, 0x06: 9, 0x07: 2, 0x08: 1, 0x09: 9,
                     0x0A: 2, 0x0C: 9, 0x0D: 6, 0x0E: 1, 0x0F: 3, 0x10: 1, 0x11: 9, 0x12: 2,
                     0x13: 4, 0x14: 1, 0x16: 9, 0x18: 1, 0x19: 9, 0x1D: 9}
FDC_READ_DATA = 0x06

NO_PROGRAM = "VELDOR.COM is not on this floppy. Nothing was parked."
PROGRAM_TOO_LARGE = "VELDOR.COM is too large to run. Nothing was parked."
READ_ERROR = "VELDOR: the floppy cannot be read. Nothing was parked."
DAMAGED = "VELDOR: the file system of this floppy is damaged. Nothing was parked."
LINE_TOO_LONG = "VELDOR.ARG: the line is longer than 125 characters. Nothing was parked."
FLOPPY_DAMAGED = "VELDOR: this floppy is damaged. Nothing was parked."
PROGRAM_DAMAGED = "VELDOR.COM on this floppy is damaged. Nothing was parked."
NOT_VELDOR = "VELDOR.COM on this floppy is not VELDOR. Nothing was parked."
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
    tail: str = DEFAULT_TAIL  # the command tail the program must get (bytes: veldor-sim's)
    fault: str = None       # the start-up's message, when it never runs the program
    program: object = KEEP  # VELDOR.COM: the release's, None for none, a test program's source, or bytes
    shows: list = None      # (row, text) for a test program, in place of veldor-sim's screens
    emulator: str = "qemu"  # bochs: only runs that end without a key wait
    first_cluster: int = None  # put into VELDOR.COM's directory entry, to damage the floppy
    fault_row: int = 1      # where the fault message shows; None: on any row
    damage: object = None   # damage(floppy, program): changes the finished floppy file
    parked: list = None     # (column, row, text) on the emulator's status screen at the key wait
    parks: bool = True      # False: a listing or the usage, which must write no SEEK
    status: int = None      # the errorlevel the run must end with, where the case is about it
    spun_down: int = 0      # STANDBY IMMEDIATE commands the IDE trace must hold
    reads_at_most: int = None  # BIOS floppy reads the boot code may make, where the case is about it
    keys: list = None       # QEMU key names typed once the first row of shows is on the screen
    program_cluster: int = None  # VELDOR.COM moved to lie from this cluster on
    stack_in_load_area: bool = False  # the boot sector entered by preboot.asm's
    keys_while_starting: bool = False  # ENTER pressed while the PC starts, before the program runs
    keys_ahead: bool = False  # two ENTERs in the BIOS keyboard buffer from preboot.asm on
    boot_sector_part: int = None  # the part of the boot sector's damage table the case boots


CASES = [
    # The release's floppy as it is: the boot code reads it in 7 BIOS calls.
    BootCase("qemu_boot_four_disks", "qemu-four-disks", FOUR_DISKS, KEEP,
             parked=PARKED_AT_LAST_CYLINDER, reads_at_most=7),
    BootCase("qemu_boot_two_disks", "qemu-two-disks", TWO_DISKS, KEEP),
    # /S in the argument file: each disk parked, then flushed and stopped.
    BootCase("qemu_boot_spin_down", "qemu-four-disks", FOUR_DISKS, b"/S\r\n", tail=" /S",
             parked=PARKED_AT_LAST_CYLINDER + [(17, 21, "p1 spun down"), (46, 22, "s2 spun down")],
             spun_down=4),
    # The boot sector entered with the stack pointer where it loads the
    # start-up to: it sets its own stack first.
    BootCase("qemu_boot_stack_in_the_load_area", "qemu-two-disks", TWO_DISKS, KEEP,
             stack_in_load_area=True),
    BootCase("qemu_boot_one_disk", "qemu-primary-master", ONE_DISK, KEEP),
    BootCase("qemu_boot_no_disks", "qemu-no-disks", [], KEEP),
    BootCase("qemu_boot_cylinders_of_its_own", "qemu-two-disks", TWO_DISKS,
             b"p1615 p21024  \r\nthe second line is not read\r\n", tail=" p1615 p21024"),
    BootCase("qemu_boot_unix_line_end", "qemu-four-disks", FOUR_DISKS, b"s2969\n", tail=" s2969"),
    # ENTER pressed while the PC starts and while the program polls the
    # missing drive 2 for seconds waits in the BIOS keyboard buffer; the
    # program drops it, so the status screen with the failure stays up for
    # the ENTER pressed at the key wait.
    BootCase("qemu_boot_keys_while_starting", "qemu-primary-master", ONE_DISK,
             b"p180 p21024\r\n", tail=" p180 p21024", keys_while_starting=True,
             parked=[(33, 10, "80 "), (16, 13, "SEEK ERROR! NOT PARKED!")]),
    # Two ENTERs already in the BIOS keyboard buffer when the floppy boots:
    # the key wait empties the whole buffer, and waits for the one pressed
    # then.
    BootCase("qemu_boot_keys_typed_ahead", "qemu-primary-master", ONE_DISK, KEEP,
             keys_ahead=True),
    # A disk of 40,000 cylinders: /A cannot name its last cylinder, leaves it
    # out and counts it as not parked; the listing says so.
    BootCase("qemu_boot_disk_left_out", "qemu-large-disk",
             ["primary.master=disk:40000", "primary.slave=disk:81"], KEEP,
             parked=[(16, 11, "NOT PARKED!"), (33, 12, "80 ")], status=EXIT_NOT_ALL_PARKED),
    BootCase("qemu_boot_listing_disk_left_out", "qemu-large-disk",
             ["primary.master=disk:40000", "primary.slave=disk:81"], b"/I\r\n", tail=" /I",
             parks=False, status=EXIT_ALL_PARKED),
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
    # A cluster beyond the last track, which the table still has an entry for
    # (its 9 sectors hold 3,072; the whole floppy has 2,880 sectors): the BIOS
    # cannot read it, however often it tries. Cluster 0 for a file with bytes
    # in it, or a cluster beyond the table: a damaged file system.
    BootCase("qemu_boot_read_error", "qemu-four-disks", FOUR_DISKS, KEEP, fault=READ_ERROR,
             first_cluster=3000, fault_row=2),
    BootCase("qemu_boot_damaged_file_system", "qemu-four-disks", FOUR_DISKS, KEEP, fault=DAMAGED,
             first_cluster=0, fault_row=2),
    # The chain of VELDOR.COM from cluster 340 on: the entry of cluster 341
    # spans the table's first two sectors, and the rest lie in the second.
    BootCase("qemu_boot_table_beyond_its_first_sector", "qemu-four-disks", FOUR_DISKS, KEEP,
             program_cluster=340),
    BootCase("qemu_boot_cluster_beyond_the_table", "qemu-four-disks", FOUR_DISKS, KEEP,
             fault=DAMAGED, first_cluster=0xFEF, fault_row=2),
    # The largest program the start-up loads fills its segment to 0xF100.
    BootCase("qemu_boot_program_too_large", "qemu-four-disks", FOUR_DISKS, KEEP,
             fault=PROGRAM_TOO_LARGE, program=b"\xeb\xfe" * (0xF000 // 2) + b"\x90"),
    # The DOS calls that tell the system get plain DOS 5.00's answers, and the
    # multiplex calls no answer; a function nobody serves gets the DOS error
    # answer; an errorlevel VELDOR never gives its own line.
    # A key without a character gives 0, then its scan code. The line goes
    # below the row of blue blanks the program leaves.
    BootCase("qemu_boot_dos_services", "qemu-four-disks", FOUR_DISKS, KEEP, program="dosprobe.asm",
             shows=[(1, "30 0005 0000 0000 |3306 0005 0000 |0D|1600 1600 |4680 4680 |4A10 4A10 0001"),
                    (2, "FF 1 0001 |40 1 0006 |09 0007"),
                    (3, "tail 03 20 2F 41 0D"),
                    (4, "keys 00 3B 61"),
                    (5, ""),
                    (8, "VELDOR ended with an errorlevel it does not give.")],
             keys=["f1", "a"]),
    # A drive named that is not there: errorlevel 1, whose lines say how to
    # see which drive, since the status screen is gone.
    BootCase("qemu_boot_not_all_parked", "qemu-primary-master", ONE_DISK, b"p180 p280\r\n",
             tail=" p180 p280", status=EXIT_NOT_ALL_PARKED),
    # A park, then a controller that is not there (QEMU's empty secondary
    # reads 0): the line tells no "nothing was parked", and the key prompt
    # of the status screen left up is gone once the PC halts.
    BootCase("qemu_boot_controller_missing_after_a_park", "qemu-primary-master", ONE_DISK,
             b"p180 s1820\r\n", tail=" p180 s1820", status=EXIT_NO_CONTROLLER,
             parked=[(33, 10, "80 ")]),
    # An invalid argument after a park: the line says the drives before it
    # may be parked.
    BootCase("qemu_boot_invalid_after_a_park", "qemu-primary-master", ONE_DISK,
             b"p180 x1820\r\n", tail=" p180 x1820", status=EXIT_INVALID_ARGUMENT),
    # The line as the program gets it: a UTF-8 byte-order mark in front is
    # dropped, a NUL goes to the program as any other byte.
    BootCase("qemu_boot_byte_order_mark", "qemu-primary-master", ONE_DISK,
             b"\xef\xbb\xbfp180\r\n", tail=" p180"),
    BootCase("qemu_boot_byte_order_mark_alone", "qemu-primary-master", ONE_DISK,
             b"\xef\xbb\xbf\r\n"),
    # VELDOR takes the NUL as a byte of its word, which is then too long:
    # errorlevel 2. veldor-sim's command line cannot hold a NUL; the byte FFh
    # that VELDOR keeps in its place stands there.
    BootCase("qemu_boot_nul_in_argument", "qemu-four-disks", FOUR_DISKS, b"p11024\0s21024\r\n",
             tail=b" p11024\xffs21024", status=EXIT_INVALID_ARGUMENT),
    BootCase("qemu_boot_nul_in_line", "qemu-four-disks", FOUR_DISKS, b"\xef\xbb\xbfp11024\0s21024\r\n",
             program="dosprobe.asm",
             shows=[(3, "tail 0E 20 70 31 31 30 32 34 00 73 32 31 30 32 34 0D")]),
    # A whole sector of argument file, its line closed by its last bytes.
    *[BootCase(f"qemu_boot_full_sector_{name}", "qemu-primary-master", ONE_DISK,
               b"p180".ljust(512 - len(end)) + end, tail=" p180")
      for name, end in (("cr", b"\r"), ("cr_lf", b"\r\n"), ("lf", b"\n"), ("end_mark", b"\x1a"))],
]


# Offsets in the boot sector's parameter block, and the sizes of the fields.
PARAMETER_FIELDS = {"bytes_per_sector": (11, 2), "sectors_per_cluster": (13, 1),
                    "reserved_sectors": (14, 2), "fats": (16, 1), "root_entries": (17, 2),
                    "sectors_per_fat": (22, 2), "sectors_per_track": (24, 2), "heads": (26, 2)}
# For each field: 0, the largest value it holds, and values that once made
# a boot sector that trusted them read over memory, loop or run FAT bytes.
ABSURD_VALUES = {"reserved_sectors": [2, 5, 100], "root_entries": [16, 4096],
                 "sectors_per_track": [1]}


def set_parameter(field, value):
    def damage(floppy, program):
        offset, size = PARAMETER_FIELDS[field]
        patch(floppy, offset, value.to_bytes(size, "little"))
    return damage


def patch(floppy, offset, data):
    with open(floppy, "r+b") as f:
        f.seek(offset)
        f.write(data)


POLYNOMIAL_PATTERN = bytes([0x22, 0x04, 0x20])
BURST_OF_32_BITS = bytes([0x01, 0x5A, 0xA5, 0x80])


def xored(data, at, pattern):
    return data[:at] + bytes(a ^ b for a, b in zip(data[at:at + len(pattern)], pattern)) \
        + data[at + len(pattern):]


def xor_floppy(offset, pattern):
    def damage(floppy, program):
        with open(floppy, "rb") as f:
            f.seek(offset)
            found = f.read(len(pattern))
        patch(floppy, offset, xored(found, 0, pattern))
    return damage


def rewrite_volume_fields(floppy, program):
    """What other systems write into a boot sector: a maker's name (Windows
    9x's), a serial number and a label (DOS's LABEL, mtools' mlabel)."""
    patch(floppy, 3, b"ABCDEIHC")
    mtools("mlabel", "-i", floppy, "-N", "12345678", "::PARKED")


def zero_start_up_sector(floppy, program):
    patch(floppy, 512, bytes(512))


def replace_program(make):
    """VELDOR.COM on the floppy made again from the release's, by make(bytes)."""
    def damage(floppy, program):
        with open(program, "rb") as f:
            release = f.read()
        mtools("mdel", "-i", floppy, "::VELDOR.COM")
        path = floppy + ".program"
        with open(path, "wb") as out:
            out.write(make(release))
        mtools("mcopy", "-i", floppy, path, "::VELDOR.COM")
    return damage


def random_bytes(length):
    generator = random.Random(23)
    return bytes(generator.randrange(256) for _ in range(length))


def set_program_size(size):
    def damage(floppy, program):
        layout = Layout(floppy)
        patch(floppy, layout.entry(b"VELDOR  COM") + 28, size.to_bytes(4, "little"))
    return damage


def set_fat_entry(cluster, value_of):
    """Writes value_of(layout) into cluster's entry of the first FAT, which
    the start-up reads; a cluster given as a name is that file's first."""
    def damage(floppy, program):
        layout = Layout(floppy)
        at = layout.first_cluster(cluster) if isinstance(cluster, bytes) else cluster
        layout.set_fat(at, value_of(layout))
    return damage


def zero_program_sector(which):
    """Zeros VELDOR.COM's first (0) or last (-1) sector; mtools writes a file
    onto a fresh floppy in one run of clusters."""
    def damage(floppy, program):
        layout = Layout(floppy)
        sectors = -(-os.path.getsize(program) // 512)
        first = layout.cluster_sector(layout.first_cluster(b"VELDOR  COM"))
        patch(floppy, (first + (0 if which == 0 else sectors - 1)) * 512, bytes(512))
    return damage


class Layout:
    """Where the FAT, the root directory and the data of a floppy lie, as its
    parameter block says."""

    def __init__(self, floppy):
        self.floppy = floppy
        with open(floppy, "rb") as f:
            self.boot = f.read(512)
        word = lambda at: int.from_bytes(self.boot[at:at + 2], "little")  # noqa: E731
        self.fat = word(14) * 512
        self.root = (word(14) + self.boot[16] * word(22)) * 512
        self.data = word(14) + self.boot[16] * word(22) + word(17) * 32 // 512

    def entry(self, name):
        with open(self.floppy, "rb") as f:
            f.seek(self.root)
            directory = f.read(224 * 32)
        return self.root + next(i for i in range(0, len(directory), 32) if directory[i:i + 11] == name)

    def first_cluster(self, name):
        with open(self.floppy, "rb") as f:
            f.seek(self.entry(name) + 26)
            return int.from_bytes(f.read(2), "little")

    def cluster_sector(self, cluster):
        return self.data + cluster - 2

    def set_fat(self, cluster, value):
        at = self.fat + cluster * 3 // 2
        with open(self.floppy, "r+b") as f:
            f.seek(at)
            pair = int.from_bytes(f.read(2), "little")
            if cluster & 1:
                pair = (pair & 0x000F) | (value << 4)
            else:
                pair = (pair & 0xF000) | value
            f.seek(at)
            f.write(pair.to_bytes(2, "little"))

    def fat_entry(self, cluster):
        with open(self.floppy, "rb") as f:
            f.seek(self.fat + cluster * 3 // 2)
            pair = int.from_bytes(f.read(2), "little")
        return pair >> 4 if cluster & 1 else pair & 0xFFF

    def chain(self, name):
        """The clusters of the file name, as the first FAT links them."""
        clusters = [self.first_cluster(name)]
        while self.fat_entry(clusters[-1]) < 0xFF0:
            clusters.append(self.fat_entry(clusters[-1]))
        return clusters

    def free_clusters_below(self, cluster):
        return [free for free in range(2, cluster) if self.fat_entry(free) == 0]


def damaged_floppy(name, fault, damage):
    return BootCase(f"qemu_boot_damaged_{name}", "qemu-four-disks", FOUR_DISKS, KEEP, fault=fault,
                    fault_row=None, damage=damage)


CASES += [damaged_floppy(f"{field}_{value}", FLOPPY_DAMAGED, set_parameter(field, value))
          for field, (_, size) in PARAMETER_FIELDS.items()
          for value in [0, (1 << (8 * size)) - 1] + ABSURD_VALUES.get(field, [])]
CASES += [
    damaged_floppy("start_up_sector_zeroed", FLOPPY_DAMAGED, zero_start_up_sector),
    damaged_floppy("program_empty", NOT_VELDOR, replace_program(lambda release: b"")),
    damaged_floppy("program_cut_to_1", NOT_VELDOR, replace_program(lambda release: release[:1])),
    damaged_floppy("program_cut_to_5000", PROGRAM_DAMAGED, replace_program(lambda release: release[:5000])),
    damaged_floppy("program_cut_by_1", PROGRAM_DAMAGED, replace_program(lambda release: release[:-1])),
    # The CRC-16's own polynomial spread over three bytes, which it took for
    # no damage, in the start-up and in VELDOR.COM; a burst of 32 bits.
    damaged_floppy("start_up_polynomial_pattern", FLOPPY_DAMAGED, xor_floppy(0x9F0, POLYNOMIAL_PATTERN)),
    *[damaged_floppy(f"program_polynomial_pattern_at_{at}", PROGRAM_DAMAGED,
                     replace_program(lambda release, at=at: xored(release, at, POLYNOMIAL_PATTERN)))
      for at in (1539, 4595)],
    damaged_floppy("program_burst_of_32_bits", PROGRAM_DAMAGED,
                   replace_program(lambda release: xored(release, 4000, BURST_OF_32_BITS))),
    # The boot code checks none of the fields other systems rewrite.
    BootCase("qemu_boot_volume_fields_rewritten", "qemu-two-disks", TWO_DISKS, KEEP,
             damage=rewrite_volume_fields),
    damaged_floppy("program_one_bit", PROGRAM_DAMAGED,
                   replace_program(lambda release: release[:3000] + bytes([release[3000] ^ 0x10])
                                   + release[3001:])),
    damaged_floppy("program_random_bytes", NOT_VELDOR,
                   replace_program(lambda release: random_bytes(len(release)))),
    # A program of its own that ends with errorlevel 0 must not give "All
    # drives are parked": INT 20h alone, and one that prints a line first.
    damaged_floppy("program_int_20h", NOT_VELDOR, replace_program(lambda release: b"\xcd\x20")),
    damaged_floppy("program_that_prints_a_line", NOT_VELDOR,
                   replace_program(lambda release: b"\xb4\x09\xba\x0a\x01\xcd\x21\xcd\x20\x90"
                                   b"Hello$")),
    damaged_floppy("program_size_0", NOT_VELDOR, set_program_size(0)),
    damaged_floppy("program_size_100", NOT_VELDOR, set_program_size(100)),
    damaged_floppy("program_size_200", PROGRAM_DAMAGED, set_program_size(200)),
    damaged_floppy("program_first_sector_zeroed", NOT_VELDOR, zero_program_sector(0)),
    damaged_floppy("program_last_sector_zeroed", PROGRAM_DAMAGED, zero_program_sector(-1)),
    # Chains that loop or run into another file: read for as many sectors as
    # the size gives, they hold other bytes.
    damaged_floppy("chain_loops_on_its_first", PROGRAM_DAMAGED,
                   set_fat_entry(b"VELDOR  COM", lambda layout: layout.first_cluster(b"VELDOR  COM"))),
    damaged_floppy("chain_loops_back", PROGRAM_DAMAGED,
                   set_fat_entry(5, lambda layout: 3)),
    damaged_floppy("chain_runs_into_the_manual", PROGRAM_DAMAGED,
                   set_fat_entry(b"VELDOR  COM", lambda layout: layout.first_cluster(b"VELDOR  TXT"))),
]


# The boot sector damaged a byte at a time, every byte it checks: a bit of
# each flipped (the bit by its offset; within the message a damaged floppy
# prints, the low bit, which keeps its characters printable). Each damage
# must end in that message, its own damage and all, and no IDE command. What
# the boot code cannot check is left out: the jump at its start, the
# instructions up to its check's verdict, and the code that makes and tells
# the verdict, from floppy_damaged to the end of the CRC's routines (from the
# boot code's map of symbols); the fields of the parameter block no code
# reads, and the signature, which the BIOS reads. The table is cut into parts by the
# offset, so that they run side by side.
BOOT_SECTOR_PARTS = 8
BOOT_SECTOR_WAIT_SECONDS = 20   # a boot to the message takes well under one
PARAMETERS_COMPARED = range(11, 28)
BOOT_CODE_END = 510             # the signature follows


def boot_symbols(image):
    """The boot code's map of symbols (nasm's), beside the floppy: name to
    offset in the boot sector."""
    path = os.path.join(os.path.dirname(os.path.abspath(image)), "boot", "veldor_boot.map")
    symbols = {}
    with open(path) as f:
        for line in f:
            fields = line.split()
            if len(fields) == 3 and all(c in "0123456789ABCDEF" for c in fields[0] + fields[1]):
                symbols[fields[2]] = int(fields[1], 16) - 0x7C00
    return symbols


def checked_offsets(symbols):
    """The offsets of the boot sector whose damage the boot code must see."""
    unseen = set(range(symbols["boot_code"], symbols["boot_code.checked"])) | \
        set(range(symbols["floppy_damaged"], symbols["crc32_end"]))
    return sorted(set(PARAMETERS_COMPARED) | set(range(symbols["boot_code"], BOOT_CODE_END)) - unseen)


def boot_sector_damage(offset, sector, symbols):
    """(the damage as an XOR mask, the message the boot code must print)."""
    line_end = 2                # the message starts on a line of its own
    text_at = symbols["message_floppy_damaged"] + line_end
    text = sector[text_at:sector.index(0, text_at)]
    mask = 1 << (offset % 8)
    if text_at - line_end <= offset <= text_at + len(text):
        mask = 0x01
    if text_at <= offset <= text_at + len(text):
        text = bytes(sector[text_at:offset]) + bytes([sector[offset] ^ mask]) + \
            bytes(sector[offset + 1:]).split(b"\0")[0]
    return mask, text.decode("cp437")


CASES += [BootCase(f"qemu_boot_damaged_boot_sector_part_{part}", "qemu-four-disks", FOUR_DISKS, KEEP,
                   boot_sector_part=part) for part in range(BOOT_SECTOR_PARTS)]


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
        command = emu.qemu_command(floppy, os.devnull, drives, workdir)
        command += ["-qmp", f"unix:{self.socket_path},server=on,wait=off"]
        command += emu.qemu_trace(workdir, ["ide_*", "fdc_ioport_write"], self.trace_path)
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)
        self.started = time.monotonic()
        try:
            self.connection = self.connect(time.monotonic() + 20)
        except BaseException:
            # A QEMU left running would keep its lock on the floppy image and
            # fail every later run of the case.
            self.process.kill()
            self.process.wait()
            raise
        self.stream = self.connection.makefile("rw")
        json.loads(self.stream.readline())      # the greeting
        self.command("qmp_capabilities")

    def connect(self, deadline):
        """The monitor's socket. QEMU makes its file before it listens there,
        so a connection may be refused for a moment."""
        while True:
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.process.kill()
                raise emu.EmulatorError("QEMU did not start: "
                                        + self.process.stderr.read().decode(errors="replace"))
            if os.path.exists(self.socket_path):
                connection = socket.socket(socket.AF_UNIX)
                try:
                    connection.connect(self.socket_path)
                    return connection
                except ConnectionRefusedError:
                    connection.close()
            time.sleep(0.05)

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

    def wait_for_screen(self, wanted, seconds=WAIT_SECONDS):
        """Reads the screen until wanted(screen) holds; the last one read."""
        deadline = time.monotonic() + seconds
        while True:
            screen = self.screen()
            if wanted(screen) or time.monotonic() > deadline:
                return screen
            time.sleep(0.2)

    def press_enter(self):
        self.send_keys(["ret"])

    def send_keys(self, names):
        """Types the keys named (QEMU's key names), one after the other."""
        for name in names:
            self.command("send-key", keys=[{"type": "qcode", "data": name}])

    def disk_accesses(self):
        """How many IDE port accesses and floppy controller commands (bytes
        written to its data register) the trace holds. Writes to the floppy's
        digital output register do not count: the BIOS's clock switches the
        drive's motor off there."""
        with open(self.trace_path) as f:
            return sum(1 for line in f if line.startswith("ide_") or "write reg 0x05" in line)

    def ide_commands(self, after_floppy=False):
        """The values written to the command registers (1F7h, 177h), in order;
        after_floppy: only those after the first floppy controller command,
        which leaves out the BIOS's look at the drives before it boots."""
        commands = []
        floppy_read = not after_floppy
        with open(self.trace_path) as f:
            for line in f:
                floppy_read = floppy_read or "write reg 0x05" in line
                if floppy_read and line.startswith("ide_ioport_write") and "(Command)" in line:
                    commands.append(int(line.split("val ")[1].split(";")[0], 16))
        return commands

    def floppy_reads(self):
        """The floppy controller's READ DATA commands, in order, each as
        (cylinder, head, first sector, last sector): one for each BIOS read
        call, which reads from the first sector to the last of one track."""
        with open(self.trace_path) as f:
            values = [int(line.split("val ")[1], 16) for line in f
                      if line.startswith("fdc_ioport_write") and "write reg 0x05" in line]
        reads = []
        at = 0
        while at < len(values):
            command = values[at] & 0x1F
            if command not in FDC_COMMAND_BYTES:
                raise emu.EmulatorError(f"floppy controller command {values[at]:#04x} unknown")
            if command == FDC_READ_DATA:
                reads.append(tuple(values[at + 2:at + 5]) + (values[at + 6],))
            at += FDC_COMMAND_BYTES[command]
        return reads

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
    final = simulate(args.veldor_sim, machine, case.tail, b"", workdir, "simulated")
    check.expect(final.state["ending"] in ("returned", "program-exit"),
                 f"the simulated run ended with {final.state['ending']}: a Bochs case cannot type keys")
    shown = bochs_screen_at_halt(floppy, [emu.Drive.parse(d) for d in case.drives], workdir)
    check.same_screen("the screen at the halt, with the line below it",
                      with_ending_line(final.screen, ENDING_LINES.get(final.status, ""))[0], shown)


def mtools(*command):
    subprocess.run(list(command), env=dict(os.environ, MTOOLSRC=os.devnull), check=True,
                   capture_output=True)


def set_first_cluster(floppy, name, cluster):
    """Writes cluster into the root directory entry of the file name (as the
    directory holds it, 11 characters)."""
    patch(floppy, Layout(floppy).entry(name) + 26, cluster.to_bytes(2, "little"))


def move_program(floppy, cluster, workdir):
    """Puts VELDOR.COM back onto the floppy from cluster on: a file fills the
    free clusters below it while mtools copies VELDOR.COM, then goes."""
    program = os.path.join(workdir, "VELDOR.COM")
    filler = os.path.join(workdir, "FILLER.BIN")
    mtools("mcopy", "-n", "-i", floppy, "::VELDOR.COM", program)
    mtools("mdel", "-i", floppy, "::VELDOR.COM")
    with open(filler, "wb") as out:
        out.write(bytes(512 * len(Layout(floppy).free_clusters_below(cluster))))
    mtools("mcopy", "-i", floppy, filler, "::FILLER.BIN")
    mtools("mcopy", "-i", floppy, program, "::VELDOR.COM")
    mtools("mdel", "-i", floppy, "::FILLER.BIN")
    chain = Layout(floppy).chain(b"VELDOR  COM")
    if chain != list(range(cluster, cluster + len(chain))):
        raise emu.EmulatorError(f"mtools put VELDOR.COM on clusters {chain}, not from {cluster} on")


PARAMETER_BLOCK = slice(3, 62)


def enter_through_preboot(floppy, workdir, keys_ahead=False):
    """Puts preboot.asm in place of the floppy's boot sector, with the
    floppy's parameter block, and the boot sector into the last sector;
    with `keys_ahead` it types two ENTERs first."""
    preboot = bytearray(emu.assemble(os.path.join(os.path.dirname(os.path.abspath(__file__)), "preboot.asm"),
                                     os.path.join(workdir, "preboot.bin"),
                                     defines=["KEYS_AHEAD"] if keys_ahead else []))
    with open(floppy, "r+b") as f:
        boot = f.read(512)
        preboot[PARAMETER_BLOCK] = boot[PARAMETER_BLOCK]
        last = (int.from_bytes(boot[19:21], "little") - 1) * 512
        f.seek(last)
        if any(f.read(512)):
            raise emu.EmulatorError("the floppy's last sector is in use")
        f.seek(last)
        f.write(boot)
        f.seek(0)
        f.write(preboot)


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
            # The floppy runs only a marked and whole VELDOR.COM.
            assembled = emu.assemble(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                  case.program), program)
            with open(program, "wb") as out:
                out.write(check_value.sealed_program(assembled))
        mtools("mcopy", "-i", floppy, program, "::VELDOR.COM")
    if case.program_cluster is not None:
        move_program(floppy, case.program_cluster, workdir)
    if case.first_cluster is not None:
        set_first_cluster(floppy, b"VELDOR  COM", case.first_cluster)
    if case.stack_in_load_area or case.keys_ahead:
        enter_through_preboot(floppy, workdir, keys_ahead=case.keys_ahead)
    if case.damage is not None:
        case.damage(floppy, program_of(image, workdir))
    return floppy


def program_of(image, workdir):
    """The release's VELDOR.COM, copied out of its floppy."""
    program = os.path.join(workdir, "release-VELDOR.COM")
    if os.path.exists(program):
        os.remove(program)
    mtools("mcopy", "-i", image, "::VELDOR.COM", program)
    return program


def row_text(screen, row):
    return scenarios.row_text(screen, row)


def check_shown(check, qemu, shows, keys=None):
    """Each (row, text) on the screen; a row of None: on any row. The keys
    are typed once the first shows."""
    def shows_text(screen, row, text):
        rows = range(25) if row is None else [row]
        return any(row_text(screen, at) == text for at in rows)
    if keys:
        row, text = shows[0]
        qemu.wait_for_screen(lambda screen: shows_text(screen, row, text))
        qemu.send_keys(keys)
    shown = qemu.wait_for_screen(lambda screen: all(shows_text(screen, row, text) for row, text in shows))
    for row, text in shows:
        check.expect(shows_text(shown, row, text),
                     f"row {row} shows {row_text(shown, row)!r}, expected {text!r}" if row is not None
                     else f"no row shows {text!r}: {emu.screen_text(shown)!r}")


def check_fault(check, case, qemu):
    check_shown(check, qemu, [(case.fault_row, case.fault)])
    accesses = qemu.disk_accesses()
    time.sleep(QUIET_SECONDS)
    check.expect(qemu.disk_accesses() == accesses,
                 f"{qemu.disk_accesses() - accesses} disk accesses after the message")
    # The BIOS asks each drive what it is before it boots from the floppy;
    # once the floppy is read, no IDE command may follow.
    commands = qemu.ide_commands(after_floppy=True)
    check.expect(not commands, f"IDE commands {[hex(c) for c in commands]} after the floppy was read: "
                 "the program ran")


def check_program_run(check, case, qemu, args, workdir):
    machine = os.path.join(args.machines, case.machine + ".toml")
    waiting = simulate(args.veldor_sim, machine, case.tail, b"", workdir, "simulated-key-wait")
    key_wait = waiting.state["ending"] == "keys-exhausted"
    if key_wait:
        shown = qemu.wait_for_screen(lambda s: s == waiting.screen)
        check.same_screen("the screen at the key wait", waiting.screen, shown)
        for column, row, text in case.parked or []:
            found = scenarios.text_at(shown, column, row, len(text))
            check.expect(found == text, f"({column}, {row}) shows {found!r}, expected {text!r}")
    final = simulate(args.veldor_sim, machine, case.tail, scenarios.ENTER if key_wait else b"",
                     workdir, "simulated")
    check.expect(final.status in ENDING_LINES, f"veldor-sim ended with {final.status}")
    check.expect(case.status in (None, final.status),
                 f"veldor-sim ended with {final.status}, the case is about {case.status}")
    line = ENDING_LINES.get(final.status, "")
    if not case.parks and final.status in (EXIT_ALL_PARKED, EXIT_NOT_ALL_PARKED):
        line = NOTHING_ASKED
    expected, _ = with_ending_line(final.screen, line)
    if key_wait:
        # The key wait first empties the BIOS keyboard buffer, so an ENTER
        # that comes after the last report is drawn but before that is
        # dropped, as keys typed before the wait must be: it is pressed again,
        # as a user would, until the run goes on.
        for _ in range(ENTER_PRESSES):
            qemu.press_enter()
            if qemu.wait_for_screen(lambda s: s == expected, ENTER_SECONDS) == expected:
                break
    shown = qemu.wait_for_screen(lambda s: s == expected)
    check.same_screen("the screen at the end, with the line below it", expected, shown)
    accesses = qemu.disk_accesses()
    time.sleep(QUIET_SECONDS)
    check.expect(qemu.disk_accesses() == accesses,
                 f"{qemu.disk_accesses() - accesses} disk accesses after the line below the screen")
    return final.status


def check_floppy_reads(check, case, qemu, floppy):
    """The boot code reads each sector it needs once, in runs that stay in a
    track, in at most case.reads_at_most BIOS calls; it prints how many."""
    with open(floppy, "rb") as f:
        boot = f.read(512)
    per_track, heads = int.from_bytes(boot[24:26], "little"), int.from_bytes(boot[26:28], "little")
    reads = qemu.floppy_reads()[1:]     # the first: the BIOS's own read of the boot sector
    sectors = []
    for cylinder, head, first, last in reads:
        check.expect(1 <= first <= last <= per_track, f"a read of sectors {first} to {last} of a track")
        track = (cylinder * heads + head) * per_track
        sectors += range(track + first - 1, track + last)
    twice = sorted({sector for sector in sectors if sectors.count(sector) > 1})
    check.expect(not twice, f"sectors read twice: {twice}")
    if case.reads_at_most is not None:
        print(f"     {case.name}: {len(reads)} BIOS floppy reads for {len(sectors)} sectors")
        check.expect(len(reads) <= case.reads_at_most,
                     f"{len(reads)} BIOS floppy reads, at most {case.reads_at_most} expected: {reads}")


# How often, and how many seconds apart, ENTER is pressed at a key wait.
ENTER_PRESSES = 5
ENTER_SECONDS = 3


# When ENTER is pressed, in seconds after QEMU has started: the program
# shows its status screen a fraction of a second after the start, and then
# polls a missing drive for a few seconds before its key wait.
KEYS_WHILE_STARTING = (0.05, 0.1, 0.2, 0.3, 0.6)


def press_enter_while_starting(qemu):
    started = qemu.started
    for at in KEYS_WHILE_STARTING:
        time.sleep(max(0.0, started + at - time.monotonic()))
        qemu.press_enter()


def check_boot_sector_damage(check, case, args, workdir):
    """Boots each damage of the case's part of the boot sector's table."""
    symbols = boot_symbols(args.image)
    with open(args.image, "rb") as f:
        sector = f.read(512)
    offsets = [at for at in checked_offsets(symbols) if at % BOOT_SECTOR_PARTS == case.boot_sector_part]
    for offset in offsets:
        mask, message = boot_sector_damage(offset, sector, symbols)
        floppy = os.path.join(workdir, "floppy.img")
        shutil.copyfile(args.image, floppy)
        patch(floppy, offset, bytes([sector[offset] ^ mask]))
        qemu = Qemu(floppy, [emu.Drive.parse(d) for d in case.drives], workdir)
        try:
            shown = qemu.wait_for_screen(
                lambda screen: any(message in row_text(screen, row) for row in range(25)),
                BOOT_SECTOR_WAIT_SECONDS)
            check.expect(any(message in row_text(shown, row) for row in range(25)),
                         f"byte {offset} XOR {mask:02X}h: no row shows {message!r}: "
                         f"{emu.screen_text(shown).strip()!r}")
            commands = qemu.ide_commands(after_floppy=True)
            check.expect(not commands, f"byte {offset} XOR {mask:02X}h: IDE commands "
                         f"{[hex(c) for c in commands]} after the floppy was read")
        finally:
            qemu.stop()
    print(f"     {case.name}: {len(offsets)} damaged boot sectors, bytes {offsets[0]} to {offsets[-1]}")


def check_case(case, args):
    workdir = os.path.abspath(os.path.join(args.workdir, case.name))
    os.makedirs(workdir, exist_ok=True)
    if case.boot_sector_part is not None:
        check = scenarios.Check(case)
        check_boot_sector_damage(check, case, args, workdir)
        return check.failures
    floppy = make_floppy(case, args.image, workdir)
    check = scenarios.Check(case)
    if case.emulator == "bochs":
        check_bochs_run(check, case, floppy, args, workdir)
        return check.failures
    qemu = Qemu(floppy, [emu.Drive.parse(d) for d in case.drives], workdir)
    try:
        if case.keys_while_starting:
            press_enter_while_starting(qemu)
        if case.fault:
            check_fault(check, case, qemu)
        elif case.shows:
            check_shown(check, qemu, case.shows, case.keys)
        else:
            status = check_program_run(check, case, qemu, args, workdir)
            if not case.parks:
                check.expect(SEEK not in qemu.ide_commands(), "a SEEK in the IDE trace")
            elif status == EXIT_ALL_PARKED:
                check.expect(SEEK in qemu.ide_commands(), "no SEEK in the IDE trace")
            standbys = qemu.ide_commands().count(STANDBY_IMMEDIATE)
            check.expect(standbys == case.spun_down,
                         f"{standbys} STANDBY IMMEDIATE in the IDE trace, expected {case.spun_down}")
            check_floppy_reads(check, case, qemu, floppy)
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
