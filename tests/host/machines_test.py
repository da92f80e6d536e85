"""Every machine of machines/ (but the emulator mirrors and the long busy
one) run by veldor-sim to the road it names: the screen at the key wait (or
where the program ended), the state, the trace and the printed reports. And
every machine file's first lines: the command line to try, and the
errorlevel it ends with where they name one."""

import os
import re
import tempfile
import unittest
from dataclasses import dataclass, field

import sim

VERDICT = "ALL DRIVES WERE NOT PARKED!!!"
SEEK_ERROR = "SEEK ERROR! NOT PARKED!"
NOT_FOUND = "Controller not found!"
PARKED_FOUR = [(33, 10, "615 "), (33, 12, "1024"), (62, 10, "820 "), (62, 12, "969 ")]


def log(*lines):
    """Standard output redirected to a file: a line for each message, those
    about a drive starting with its place."""
    return "".join(line + "\r\n" for line in lines).encode()


LOG_FOUR = ["p1 615", "p2 1024", "s1 820", "s2 969"]


@dataclass
class Road:
    machine: str
    texts: list                      # (column, row, text) on the screen
    printed: bytes                   # everything the program printed, in order
    arguments: list = field(default_factory=lambda: list(sim.FOUR_DRIVES))
    key_wait: bool = True            # False: the program ends without reading a key
    message: str = ""                # the message line at the key wait
    bios_waits: int = 0
    trace_has: list = field(default_factory=list)
    trace_lacks: list = field(default_factory=list)   # prefixes no line may have
    trace_ends: list = field(default_factory=list)
    segment: str = "B800"
    errorlevel: int = sim.EXIT_ALL_PARKED  # the program's exit status when it ends


def parked_but(*failed):
    """The cylinder fields of the four-drive command, less those of `failed`."""
    return [text for text in PARKED_FOUR if (text[0], text[1]) not in failed]


ROADS = [
    Road("healthy", PARKED_FOUR, log(*LOG_FOUR)),
    Road("no-controllers", [(17, 14, NOT_FOUND), (33, 10, "0 ")], log("p1 " + NOT_FOUND),
         arguments=["p1615"], key_wait=False, errorlevel=sim.EXIT_NO_CONTROLLER,
         trace_has=["out 0x1F3 0xAA", "in 0x1F3 0xFF"], trace_ends=["in 0x1F3 0xFF"]),
    Road("no-secondary-controller", parked_but((62, 10), (62, 12)) + [(45, 14, NOT_FOUND)],
         log("p1 615", "p2 1024", "s1 " + NOT_FOUND), key_wait=False, errorlevel=sim.EXIT_NO_CONTROLLER,
         trace_ends=["out 0x173 0xAA", "in 0x173 0xFF"]),
    Road("empty-secondary-bus", parked_but((62, 10), (62, 12)) + [(45, 14, NOT_FOUND)],
         log("p1 615", "p2 1024", "s1 " + NOT_FOUND), key_wait=False, errorlevel=sim.EXIT_NO_CONTROLLER,
         trace_ends=["out 0x173 0xAA", "in 0x173 0x00"]),
    Road("stuck-echo", parked_but((62, 10), (62, 12)) + [(45, 14, NOT_FOUND)],
         log("p1 615", "p2 1024", "s1 " + NOT_FOUND), key_wait=False, errorlevel=sim.EXIT_NO_CONTROLLER,
         trace_ends=["out 0x173 0xAA", "in 0x173 0xAA", "out 0x173 0x55", "in 0x173 0xAA"]),
    Road("missing-slave", parked_but((33, 12)) + [(33, 12, "0   "), (16, 13, SEEK_ERROR)],
         log("p1 615", "p2 " + SEEK_ERROR, "s1 820", "s2 969", VERDICT),
         message=VERDICT, errorlevel=sim.EXIT_NOT_ALL_PARKED, bios_waits=999, trace_has=["out 0x1F6 0xB0", "in 0x1F7 0x00"],
         trace_lacks=["in 0x1F1"]),
    Road("slave-only", [(16, 11, SEEK_ERROR), (33, 10, "0 "), (33, 12, "1024"),
                        (45, 11, SEEK_ERROR), (62, 10, "0 "), (62, 12, "969 ")],
         log("p1 " + SEEK_ERROR, "p2 1024", "s1 " + SEEK_ERROR, "s2 969", VERDICT),
         message=VERDICT, errorlevel=sim.EXIT_NOT_ALL_PARKED, bios_waits=2 * 999,
         trace_has=["out 0x1F6 0xA0", "in 0x1F7 0x00", "out 0x176 0xA0", "in 0x177 0x00"],
         trace_lacks=["in 0x1F1", "in 0x171"]),
    Road("cdrom-secondary-master", parked_but((62, 10)) + [(45, 11, SEEK_ERROR)],
         log("p1 615", "p2 1024", "s1 " + SEEK_ERROR, "s2 969", VERDICT),
         message=VERDICT, errorlevel=sim.EXIT_NOT_ALL_PARKED, bios_waits=999, trace_has=["in 0x177 0x41"], trace_lacks=["in 0x171"]),
    Road("no-seek-complete", parked_but((33, 12)) + [(16, 13, SEEK_ERROR)],
         log("p1 615", "p2 " + SEEK_ERROR, "s1 820", "s2 969", VERDICT),
         message=VERDICT, errorlevel=sim.EXIT_NOT_ALL_PARKED, bios_waits=999, trace_has=["wait 819"], trace_lacks=["in 0x1F1"]),
    Road("drive-fault", parked_but((33, 12)) + [(16, 13, SEEK_ERROR)],
         log("p1 615", "p2 " + SEEK_ERROR, "s1 820", "s2 969", VERDICT),
         message=VERDICT, errorlevel=sim.EXIT_NOT_ALL_PARKED, trace_has=["in 0x1F7 0x70"], trace_lacks=["in 0x1F1", "wait"]),
    Road("error-02", parked_but((33, 12)) + [(16, 13, SEEK_ERROR)],
         log("p1 615", "p2 " + SEEK_ERROR, "p2 No Seek Complete", "s1 820", "s2 969", VERDICT),
         message=VERDICT, errorlevel=sim.EXIT_NOT_ALL_PARKED, trace_has=["in 0x1F7 0x51", "in 0x1F1 0x02"]),
    Road("error-04", parked_but((33, 12)) + [(16, 13, SEEK_ERROR)],
         log("p1 615", "p2 " + SEEK_ERROR, "p2 Aborted command - check port or drive info.",
             "s1 820", "s2 969", VERDICT),
         message=VERDICT, errorlevel=sim.EXIT_NOT_ALL_PARKED, trace_has=["in 0x1F1 0x04"]),
    Road("error-10", parked_but((33, 12)) + [(16, 13, SEEK_ERROR)],
         log("p1 615", "p2 " + SEEK_ERROR, "p2 Invalid Cylinder try a lower cylinder number",
             "s1 820", "s2 969", VERDICT),
         message=VERDICT, errorlevel=sim.EXIT_NOT_ALL_PARKED, trace_has=["in 0x1F1 0x10"]),
    Road("error-14", parked_but((33, 12)) + [(16, 13, SEEK_ERROR)],
         log("p1 615", "p2 " + SEEK_ERROR, "s1 820", "s2 969", VERDICT),
         message=VERDICT, errorlevel=sim.EXIT_NOT_ALL_PARKED, trace_has=["in 0x1F1 0x14"]),
    Road("error-00", parked_but((33, 12)) + [(16, 13, SEEK_ERROR)],
         log("p1 615", "p2 " + SEEK_ERROR, "s1 820", "s2 969", VERDICT),
         message=VERDICT, errorlevel=sim.EXIT_NOT_ALL_PARKED, trace_has=["in 0x1F7 0x51", "in 0x1F1 0x00"]),
    Road("wrong-readback", parked_but((33, 12)) + [(16, 13, "Seek ERROR! Drive 2 NOT PARKED!")],
         log("p1 615", "p2 Seek ERROR! Drive 2 NOT PARKED!", "s1 820", "s2 969", VERDICT),
         message=VERDICT, errorlevel=sim.EXIT_NOT_ALL_PARKED, trace_has=["in 0x1F5 0x00", "in 0x1F4 0x00"]),
    Road("small-disk", parked_but((33, 12)) + [(16, 13, SEEK_ERROR)],
         log("p1 615", "p2 " + SEEK_ERROR, "p2 Invalid Cylinder try a lower cylinder number",
             "s1 820", "s2 969", VERDICT),
         message=VERDICT, errorlevel=sim.EXIT_NOT_ALL_PARKED, trace_has=["out 0x1F5 0x04", "in 0x1F7 0x51", "in 0x1F1 0x10"]),
    Road("spin-down", [(33, 10, "1999"), (62, 12, "1999"),
                       (17, 21, "p1 spun down"), (46, 21, "s1: no standby command"),
                       (17, 22, "p2 spun down"), (46, 22, "s2 FLUSH refused: 51h 4h")],
         log("p1 1999", "p2 1999", "s1 1999", "s2 1999", "p1 spun down", "p2 spun down",
             "s1: no standby command", "s2 FLUSH refused: 51h 4h"),
         arguments=["/S"],
         trace_has=["out 0x1F7 0xE7", "out 0x1F7 0xE0", "out 0x177 0xE7", "in 0x171 0x04"],
         trace_ends=["out 0x177 0xE7", "in 0x177 0x51", "in 0x177 0x51", "in 0x177 0x51",
                     "in 0x177 0x51", "in 0x177 0x51", "in 0x171 0x04"]),
    Road("monochrome", PARKED_FOUR + [(23, 8, "Primary")], log(*LOG_FOUR), segment="B000"),
    # Grey mode 2 on a colour adapter: the pictures go to B800, which it shows.
    Road("grey", PARKED_FOUR + [(23, 8, "Primary")], log(*LOG_FOUR), segment="B800"),
]


class OlderProcessors(unittest.TestCase):
    def test_a_286_runs_the_program_as_a_386_does(self):
        for arguments in ([], sim.FOUR_DRIVES, ["p10"]):
            with self.subTest(arguments):
                older = sim.run(arguments, machine_name="286", trace=True)
                with open(sim.machine("286")) as original:
                    text = original.read().replace('processor = "286"', "")
                with tempfile.TemporaryDirectory() as work:
                    machine = os.path.join(work, "386.toml")
                    with open(machine, "w") as copy:
                        copy.write(text)
                    newer = sim.run(arguments, trace=True, options=["--machine", machine])
                self.assertEqual(older.status, newer.status, older.stderr)
                self.assertEqual([older.screen.row_text(row) for row in range(1, 26)],
                                 [newer.screen.row_text(row) for row in range(1, 26)])
                self.assertEqual(older.trace, newer.trace)


MULTITASKER = "VELDOR cannot park disks under Windows or OS/2: run it from plain DOS."
ASKED_DOS = ["int 0x21 ax 0x3000 bx 0x0000", "int 0x2F ax 0x1600 bx 0x0000",
             "int 0x2F ax 0x4680 bx 0x0000", "int 0x21 ax 0x3306 bx 0x0000"]


class MultitaskingSystem(unittest.TestCase):
    def test_windows_gets_one_line_and_errorlevel_5_whatever_the_arguments(self):
        for arguments in ([], sim.FOUR_DRIVES, ["p10"]):
            with self.subTest(arguments):
                run = sim.run(arguments, machine_name="windows-enhanced", keys="", trace=True)
                self.assertEqual(run.status, sim.EXIT_MULTITASKER, run.stderr)
                self.assertEqual(run.state["ending"], "program-exit")
                self.assertEqual([run.screen.row_text(row) for row in range(1, 26)],
                                 ["", "", MULTITASKER] + [""] * 22)
                self.assertEqual(run.state["cursor"], [1, 4])
                self.assertEqual(run.state["cursor_shape"], [6, 7])
                self.assertEqual(run.trace, ASKED_DOS[:2], "no port is touched")

    def test_each_dos_environment_of_a_machine_file_answers_as_its_system(self):
        # The DOS calls each one is recognised by; plain DOS goes on to park.
        cases = {"plain-dos": (sim.EXIT_ALL_PARKED, ASKED_DOS), "os2": (sim.EXIT_MULTITASKER, ASKED_DOS[:1]),
                 "windows-enhanced": (sim.EXIT_MULTITASKER, ASKED_DOS[:2]),
                 "windows-standard": (sim.EXIT_MULTITASKER, ASKED_DOS[:3]),
                 "windows-nt": (sim.EXIT_MULTITASKER, ASKED_DOS)}
        with tempfile.TemporaryDirectory() as work:
            for name, (status, asked) in cases.items():
                with self.subTest(name):
                    path = os.path.join(work, name + ".toml")
                    with open(path, "w") as machine:
                        machine.write(f'dos_environment = "{name}"\n[primary]\n[primary.master]\n')
                    run = sim.run(["p11024"], options=("--machine", path), keys="\\r", trace=True)
                    self.assertEqual(run.status, status, run.stderr)
                    self.assertEqual(run.trace[:len(asked)], asked)
                    ports = [line for line in run.trace if not line.startswith("int ")]
                    self.assertEqual(ports != [], status == sim.EXIT_ALL_PARKED)


class IdentifyMachines(unittest.TestCase):
    """The machines made for the drive listing (/I) and parking them all (/A)."""

    def test_refusals_list_every_kind_of_answer_and_give_nothing_to_park(self):
        listed = sim.run(["/I"], machine_name="identify-refusals", keys="", redirect=True)
        self.assertEqual(listed.status, sim.EXIT_NOT_ALL_PARKED, listed.stderr)
        self.assertEqual(listed.redirected,
                         b"p1  refused IDENTIFY (older drive)\r\np2  gave no description\r\n"
                         b"s1  ATAPI device (CD-ROM)\r\ns2  busy, not asked\r\n\r\n"
                         b"No hard disk found.\r\n")
        parked = sim.run(["/A"], machine_name="identify-refusals", keys="", redirect=True)
        self.assertEqual(parked.status, sim.EXIT_NOT_ALL_PARKED, parked.stderr)
        self.assertEqual(parked.redirected, b"No hard disk found.\r\n")
        self.assertEqual(parked.state["cursor_shape"], [6, 7], "no picture was shown")

    def test_geometry_gives_the_translation_and_leaves_out_what_cannot_be_typed(self):
        listed = sim.run(["/I"], machine_name="identify-geometry", keys="", redirect=True)
        self.assertEqual(listed.status, sim.EXIT_ALL_PARKED, listed.stderr)
        self.assertEqual(listed.redirected,
                         b"p1  hard disk TRANSLATED DISK, firmware T1.0\r\n    4092 cylinders, 16 heads, 63 sectors, 2111 MB\r\n"
                         b"p2  hard disk ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD, firmware REV12345\r\n"
                         b"    1024 cylinders, 16 heads, 63 sectors, 528 MB\r\n"
                         b"s1  hard disk LARGE DISK, firmware 1.0\r\n"
                         b"    40000 cylinders, 16 heads, 63 sectors, 20 GB\r\n"
                         b"    left out: over 32768 cylinders, park it by hand\r\n"
                         b"s2  no drive\r\n\r\nParks the others:\r\nVELDOR p14091 p21023\r\n")
        # /A parks the two it can and counts the third as not parked.
        parked = sim.run(["/A"], machine_name="identify-geometry", keys="\r")
        self.assertEqual(parked.status, sim.EXIT_NOT_ALL_PARKED, parked.stderr)
        waiting = sim.run(["/A"], machine_name="identify-geometry", keys="")
        self.assertEqual(waiting.screen.text_at(33, 10, 4), "4091")
        self.assertEqual(waiting.screen.text_at(33, 12, 4), "1023")
        self.assertEqual(waiting.screen.text_at(45, 11, 12), "NOT PARKED! ")
        self.assertEqual(waiting.screen.text_at(27, 25, 29), "ALL DRIVES WERE NOT PARKED!!!")


    def test_older_drives_are_parked_at_the_landing_zones_of_their_bios_tables(self):
        listed = sim.run(["/I"], machine_name="mfm-era", keys="", redirect=True)
        self.assertEqual(listed.status, sim.EXIT_ALL_PARKED, listed.stderr)
        self.assertEqual(listed.redirected,
                         b"p1  older drive, by BIOS table\r\np2  older drive, by BIOS table\r\n"
                         b"s1  no controller\r\ns2  no controller\r\n"
                         b"BIOS disk 80h: 615 cylinders, 4 heads, 17 sectors, landing zone 663\r\n"
                         b"BIOS disk 81h: 820 cylinders, 6 heads, 17 sectors, landing zone 820\r\n\r\n"
                         b"Parks them all:\r\nVELDOR p1663 p2820\r\n")
        waiting = sim.run(["/A"], machine_name="mfm-era", keys="")
        self.assertEqual(waiting.screen.text_at(33, 10, 4), "663 ")
        self.assertEqual(waiting.screen.text_at(33, 12, 4), "820 ")
        parked = sim.run(["/A"], machine_name="mfm-era", keys="\r")
        self.assertEqual(parked.status, sim.EXIT_ALL_PARKED, parked.stderr)

    def test_a_compact_flash_card_and_a_solid_state_drive_are_named_and_left_alone(self):
        listed = sim.run(["/I"], machine_name="compact-flash", keys="", redirect=True)
        self.assertEqual(listed.status, sim.EXIT_NOT_ALL_PARKED, listed.stderr)
        self.assertEqual(listed.redirected,
                         b"p1  CompactFlash card SDCFH-004G, firmware HDX 4.04\r\n"
                         b"    7936 cylinders, 16 heads, 63 sectors, 4095 MB, no heads to park\r\n"
                         b"p2  solid-state drive SSD 128GB, firmware S1.0\r\n"
                         b"    16383 cylinders, 16 heads, 63 sectors, 128 GB, no heads to park\r\n"
                         b"s1  no controller\r\ns2  no controller\r\n\r\nNothing to park.\r\n")
        parked = sim.run(["/A"], machine_name="compact-flash", keys="", redirect=True, trace=True)
        self.assertEqual(parked.status, sim.EXIT_NOT_ALL_PARKED, parked.stderr)
        self.assertEqual(parked.redirected, b"Nothing to park.\r\n")
        self.assertNotIn("out 0x1F7 0x70", parked.trace)

    def test_a_big_disk_is_parked_at_its_last_reported_cylinder(self):
        listed = sim.run(["/I"], machine_name="big-disk", keys="", redirect=True)
        self.assertEqual(listed.status, sim.EXIT_ALL_PARKED, listed.stderr)
        # Its capacity from words 100-103; its last cylinder lies 8455 MB in.
        self.assertIn(b"    16383 cylinders, 16 heads, 63 sectors, 160 GB\r\n"
                      b"    last cylinder 8455 MB in; parks itself at power off and /S\r\np2",
                      listed.redirected)
        self.assertTrue(listed.redirected.endswith(b"VELDOR p116382\r\n"), listed.redirected)


class SpinDownMachines(unittest.TestCase):
    """The machine whose disks never finish a power command: a run without a
    trace, which would hold millions of status reads."""

    def test_no_answer_is_said_and_the_errorlevel_stays(self):
        waiting = sim.run(["/S"], machine_name="spin-down-no-answer", keys="")
        self.assertEqual(waiting.screen.text_at(17, 21, 20), "p1 FLUSH: no answer ")
        self.assertEqual(waiting.screen.text_at(17, 22, 27), "p2: other drive stays busy ")
        self.assertEqual(waiting.screen.text_at(46, 21, 22), "s1 STANDBY: no answer ")
        self.assertEqual(waiting.state["spun_down"], [])
        self.assertEqual(waiting.state["bios_waits"], 2 * 36600 + 1220,
                         "every wait ran to its end")
        ended = sim.run(["/S"], machine_name="spin-down-no-answer")
        self.assertEqual(ended.status, sim.EXIT_ALL_PARKED, ended.stderr)


class BusyMasterMachine(unittest.TestCase):
    """The machine whose primary master stays busy: a run without a trace,
    which would hold millions of status reads."""

    def test_the_slave_beside_it_is_not_asked_and_counts_as_not_parked(self):
        listed = sim.run(["/I"], machine_name="busy-master", keys="", redirect=True)
        self.assertEqual(listed.status, sim.EXIT_ALL_PARKED, listed.stderr)
        self.assertTrue(listed.redirected.startswith(
            b"p1  busy, not asked\r\np2  not asked\r\n    left out: the other drive stays busy\r\n"),
            listed.redirected)
        self.assertTrue(listed.redirected.endswith(b"Parks the others:\r\nVELDOR s11999 s21999\r\n"),
                        listed.redirected)
        waiting = sim.run(["/A"], machine_name="busy-master", keys="")
        self.assertEqual(waiting.screen.text_at(16, 13, 11), "NOT PARKED!")
        self.assertEqual(waiting.screen.text_at(62, 10, 4), "1999")
        self.assertEqual(waiting.screen.text_at(62, 12, 4), "1999")
        self.assertEqual(waiting.screen.row_text(25), " " * 26 + VERDICT)


class MachineRoads(unittest.TestCase):
    def test_each_machine_runs_to_its_road(self):
        for road in ROADS:
            with self.subTest(road.machine):
                self.check_road(road)

    def check_road(self, road):
        waiting = sim.run(road.arguments, machine_name=road.machine, keys="", trace=True)
        ending = "keys-exhausted" if road.key_wait else "program-exit"
        self.assertEqual(waiting.status, sim.EX_TEMPFAIL if road.key_wait else road.errorlevel,
                         waiting.stderr)
        self.assertEqual(waiting.state["ending"], ending)
        self.assertEqual(waiting.state["video_segment"], road.segment)
        self.assertEqual(waiting.state["bios_waits"], road.bios_waits)
        for column, row, text in road.texts:
            self.assertEqual(waiting.screen.text_at(column, row, len(text)), text,
                             f"at ({column}, {row})")
        if road.key_wait:
            self.assertEqual(waiting.screen.row_text(25), " " * 26 + road.message if road.message else "")
            self.assertEqual(waiting.state["cursor_shape"], [0x20, 0], "the cursor is hidden")
        for line in road.trace_has:
            self.assertIn(line, waiting.trace)
        for prefix in road.trace_lacks:
            self.assertFalse([line for line in waiting.trace if line.startswith(prefix)], prefix)
        if road.trace_ends:
            self.assertEqual(waiting.trace[-len(road.trace_ends):], road.trace_ends)
        self.assertEqual(waiting.state["status_reads"],
                         sum(1 for line in waiting.trace if line[:9] in ("in 0x1F7 ", "in 0x177 ")))

        printed = sim.run(road.arguments, machine_name=road.machine, keys="\\r", redirect=True)
        self.assertEqual(printed.status, road.errorlevel, printed.stderr)
        self.assertEqual(printed.redirected, road.printed)

    def test_parking_roads_end_on_the_closing_screen_after_enter(self):
        closing = sim.run(sim.FOUR_DRIVES, machine_name="healthy")
        self.assertEqual(closing.status, 0, closing.stderr)
        self.assertEqual(closing.state["ending"], "returned")
        self.assertEqual(closing.state["cursor"], [1, 22])
        self.assertEqual(closing.state["cursor_shape"], [6, 7])
        self.assertEqual(closing.screen.attribute(80, 25), 0x07)
        for road in ROADS:
            if not road.key_wait:
                continue
            with self.subTest(road.machine):
                ended = sim.run(road.arguments, machine_name=road.machine)
                self.assertEqual(ended.status, road.errorlevel, ended.stderr)
                self.assertEqual(ended.state["exit_status"], road.errorlevel)
                self.assertEqual(ended.screen.page, closing.screen.page)

    def test_the_built_in_machine_is_the_healthy_one(self):
        built_in = sim.run(sim.FOUR_DRIVES, keys="", trace=True)
        healthy = sim.run(sim.FOUR_DRIVES, machine_name="healthy", keys="", trace=True)
        self.assertEqual(built_in.screen.page, healthy.screen.page)
        self.assertEqual(built_in.trace, healthy.trace)
        self.assertEqual(built_in.state, healthy.state)


def leading_comment(name):
    """The comment lines a machine file starts with, without their '# '."""
    lines = []
    with open(sim.machine(name)) as f:
        for line in f:
            if not line.startswith("#"):
                break
            lines.append(line[1:].strip())
    return " ".join(lines)


class MachineDescriptions(unittest.TestCase):
    """Each machine file says in its first lines which command line to try
    and what it shows; where it names the errorlevel, veldor-sim ends with it."""

    def test_each_machine_names_its_command_line_and_errorlevel(self):
        names = sorted(name[:-len(".toml")] for name in os.listdir(sim.MACHINES)
                       if name.endswith(".toml"))
        for name in names:
            with self.subTest(name):
                head = leading_comment(name)
                command = re.search(r"With veldor((?: [/pPsS][\w-]*)*)", head)
                self.assertTrue(command and command.group(1), f"no 'With veldor ...' in {head!r}")
                level = re.search(r"(?:errorlevel|exit status) (\d)", head)
                if level is None or name == "stuck-busy":
                    continue
                ended = sim.run(command.group(1).split(), machine_name=name)
                self.assertEqual(ended.status, int(level.group(1)), ended.stderr)


if __name__ == "__main__":
    unittest.main()
