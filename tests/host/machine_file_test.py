"""Machine descriptions: what a file leaves out, and the errors (exit 65,
with file, line and key) for unknown keys, wrong types and values out of
range; a file that cannot be opened exits 66 with the reason."""

import os
import subprocess
import tempfile
import unittest

import sim

DRIVE = '[primary]\nbus = "normal"\n[primary.master]\n'


def run_machine(text, arguments=(), keys=""):
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "machine.toml")
        with open(path, "w") as f:
            f.write(text)
        completed = subprocess.run(
            [sim.SIM, "--machine", path, "--keys", keys, "--dump-state", "/dev/null", "--"]
            + list(arguments), stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
        return completed, path


class Errors(unittest.TestCase):
    def test_bad_files_name_file_line_and_key(self):
        # (file text, line, key, a word of the complaint)
        cases = [
            ("[vidoe]\nmode = 3\n", 1, "vidoe", "unknown"),
            ("[video]\nmode = 4\n", 2, "video.mode", "2, 3, 7"),
            ("[video]\nrows = 30\n", 2, "video.rows", "25, 43, 50"),
            ('[video]\nscroll_fill = "blue"\n', 2, "video.scroll_fill", '"cursor"'),
            ("[video]\ncrt_base = 0x3C4\n", 2, "video.crt_base", "0x3B4, 0x3D4"),
            ("[video]\nattribute = 256\n", 2, "video.attribute", "0 to 255"),
            ("[video]\nattribute = 7.0\n", 2, "video.attribute", "floating-point"),
            ("[video]\n\ncursor = [81, 1]\n", 3, "video.cursor[0]", "1 to 80"),
            ("[video]\ncursor = [1, 26]\n", 2, "video.cursor[1]", "1 to 25"),
            ("[video]\ncursor_shape = [6]\n", 2, "video.cursor_shape", "two integers"),
            ("video = 3\n", 1, "video", "table"),
            ('[primary]\nbus = "fast"\n', 2, "primary.bus", '"echo-stuck"'),
            ("[primary]\nmaster = 1\n", 2, "primary.master", "table"),
            ("[primary]\nbus = 'normal'\ndrive = 1\n", 3, "primary.drive", "unknown"),
            ('[primary]\nbus = "normal"\n\nabsent_master = "quiet"\n', 4, "primary.absent_master",
             '"nobody-answers", "phantom-master", "slave-answers", "slave-answers-with-abort"'),
            ("[secondary]\nabsent_master = true\n", 2, "secondary.absent_master", "boolean"),
            (DRIVE + 'type = "tape"\n', 4, "primary.master.type", '"cdrom"'),
            (DRIVE + "cylinder = 10\n", 4, "primary.master.cylinder", "unknown"),
            (DRIVE + 'cylinders = "many"\n', 4, "primary.master.cylinders", "integer"),
            (DRIVE + "cylinders = 65537\n", 4, "primary.master.cylinders", "0 to 65536"),
            (DRIVE + "beyond_error = -1\n", 4, "primary.master.beyond_error", "0 to 255"),
            (DRIVE + "busy_reads = -1\n", 4, "primary.master.busy_reads", '"forever"'),
            (DRIVE + 'dsc_from = "forever"\n', 4, "primary.master.dsc_from", '"never"'),
            (DRIVE + 'fault = "smoke"\n', 4, "primary.master.fault", '"wrong-readback"'),
            (DRIVE + "error = 0x100\n", 4, "primary.master.error", "0 to 255"),
            (DRIVE + "readback = 65536\n", 4, "primary.master.readback", "0 to 65535"),
            ("[secondary.slave]\n\n\nbusy_reads = true\n", 4, "secondary.slave.busy_reads", "boolean"),
            (DRIVE + "busy_at_start = -3\n", 4, "primary.master.busy_at_start", '"forever"'),
            (DRIVE + "heads = 65536\n", 4, "primary.master.heads", "0 to 65535"),
            (DRIVE + "sectors = -1\n", 4, "primary.master.sectors", "0 to 65535"),
            (DRIVE + "default_geometry = [1024, 16]\n", 4, "primary.master.default_geometry",
             "three integers"),
        ] + [  # each of the three numbers just outside its range
            (DRIVE + "default_geometry = [%s]\n" % ", ".join(
                str(outside) if number == at else "16" for number in range(3)), 4,
             f"primary.master.default_geometry[{at}]", "0 to 65535")
            for at in range(3) for outside in (-1, 65536)
        ] + [
            (DRIVE + "identify_cylinders = 65536\n", 4, "primary.master.identify_cylinders",
             "0 to 65535"),
            (DRIVE + "identify_cylinders = -1\n", 4, "primary.master.identify_cylinders",
             "0 to 65535"),
            (DRIVE + 'model = "' + "M" * 41 + '"\n', 4, "primary.master.model", "at most 40"),
            (DRIVE + 'model = "tab\\there"\n', 4, "primary.master.model", "printable ASCII"),
            (DRIVE + 'model = "DEL\\u007F"\n', 4, "primary.master.model", "printable ASCII"),
            (DRIVE + 'firmware = "123456789"\n', 4, "primary.master.firmware", "at most 8"),
            (DRIVE + "firmware = 12\n", 4, "primary.master.firmware", "found 12"),
            (DRIVE + 'identify = "maybe"\n', 4, "primary.master.identify", '"no-data-request"'),
            (DRIVE + "sectors_total = 4294967296\n", 4, "primary.master.sectors_total",
             "0 to 4294967295"),
            (DRIVE + "sectors_total_48 = -1\n", 4, "primary.master.sectors_total_48",
             "0 to 281474976710655"),
            (DRIVE + 'compact_flash = "yes"\n', 4, "primary.master.compact_flash",
             '"configuration", "feature-set", "none"'),
            (DRIVE + "rotation_rate = 65536\n", 4, "primary.master.rotation_rate", "0 to 65535"),
            ("[bios]\nhard_disks = 256\n", 2, "bios.hard_disks", "0 to 255"),
            ("[bios]\ndisk82 = 1\n", 2, "bios.disk82", "unknown"),
            ("[bios.disk80]\nheads = 256\n", 2, "bios.disk80.heads", "0 to 255"),
            ("[bios.disk81]\nlanding = 1\n", 2, "bios.disk81.landing", "unknown"),
            ("[bios.disk80]\ntranslated = [1024, 64]\n", 2, "bios.disk80.translated",
             "three integers"),
            ("[bios.disk80]\ntranslated = [1024, 256, 63]\n", 2, "bios.disk80.translated[1]",
             "0 to 255"),
            ('processor = "486"\n', 1, "processor", '"8086"'),
            ("processor = 386\n", 1, "processor", "found 386"),
            ('[video]\nprocessor = "286"\n', 2, "video.processor", "unknown"),
            ('dos_environment = "windows"\n', 1, "dos_environment",
             '"os2", "plain-dos", "windows-enhanced", "windows-nt", "windows-standard"'),
        ]
        for text, line, key, complaint in cases:
            with self.subTest(text):
                completed, path = run_machine(text)
                self.assertEqual(completed.returncode, sim.EX_DATAERR, completed.stderr)
                self.assertIn(f"{path}:{line}: {key}: ", completed.stderr)
                self.assertIn(complaint, completed.stderr)

    def test_a_long_or_unprintable_text_is_shown_cut_and_escaped(self):
        model = "M" * 1_000_000
        cases = [
            (DRIVE + f'model = "{model}"\n', 'primary.master.model: ',
             f'found "{"M" * 60}..." (1000000 characters)'),
            (DRIVE + 'model = "bell\\u0007\\u001b[2J"\n', 'primary.master.model: ',
             'found "bell\\x07\\x1B[2J"'),
            (DRIVE + f'"{model}" = 1\n', f'primary.master.{"M" * 45}..." (1000015 characters): ',
             "unknown key"),
        ]
        for text, key, shown in cases:
            with self.subTest(text[:80]):
                completed, _ = run_machine(text)
                self.assertEqual(completed.returncode, sim.EX_DATAERR, completed.stderr[:300])
                self.assertIn(key, completed.stderr)
                self.assertIn(shown, completed.stderr)
                self.assertLess(len(completed.stderr), 1000)

    def test_files_that_are_not_toml_or_not_there(self):
        completed, path = run_machine("[video]\nmode = \n")
        self.assertEqual(completed.returncode, sim.EX_DATAERR)
        self.assertIn(f"{path}:2: ", completed.stderr)
        with tempfile.TemporaryDirectory() as work:
            cases = [
                (os.path.join(work, "pc.toml"), "No such file or directory"),
                (os.path.join(work, "nowhere", "pc.toml"), "No such file or directory"),
                (work, "Is a directory"),
            ]
            for path, reason in cases:
                with self.subTest(reason=reason, path=path):
                    completed = subprocess.run([sim.SIM, "--machine", path, "p1615"],
                                               stdin=subprocess.DEVNULL, capture_output=True,
                                               text=True, timeout=30)
                    self.assertEqual(completed.returncode, sim.EX_NOINPUT, completed.stderr)
                    self.assertEqual(completed.stderr, f"veldor-sim: {path}: {reason}\n")
                    self.assertEqual(completed.stdout, "", "nothing was run")

    def test_a_bare_name_is_a_machine_of_machines_unless_it_is_a_file_here(self):
        bundled = os.path.join(sim.MACHINES, "nonesuch.toml")
        cases = [
            # (what the folder holds, --machine, status, what stderr says)
            ({}, "monochrome", sim.EXIT_ALL_PARKED, ""),
            ({"monochrome": ""}, "monochrome", sim.EXIT_NO_CONTROLLER, ""),  # an empty file here
            ({"healthy/": None}, "healthy", sim.EXIT_ALL_PARKED, ""),        # a folder is no file
            ({}, "nonesuch", sim.EX_NOINPUT,
             f"nonesuch: No such file or directory; nor is it a machine of veldor-sim's: "
             f"{bundled}: No such file or directory"),
            ({"nonesuch/": None}, "nonesuch", sim.EX_NOINPUT, f"nonesuch: Is a directory; nor is "),
            ({}, "nonesuch.toml", sim.EX_NOINPUT, "veldor-sim: nonesuch.toml: No such file or directory\n"),
            ({}, "./monochrome", sim.EX_NOINPUT, "veldor-sim: ./monochrome: No such file or directory\n"),
        ]
        for files, name, status, told in cases:
            with self.subTest(files=files, name=name), tempfile.TemporaryDirectory() as work:
                for file, text in files.items():
                    if text is None:
                        os.mkdir(os.path.join(work, file))
                    else:
                        with open(os.path.join(work, file), "w") as f:
                            f.write(text)
                completed = subprocess.run([sim.SIM, "--machine", name, "--keys", "\\r", "p11024"],
                                           cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                                           text=True, timeout=60)
                self.assertEqual(completed.returncode, status, completed.stderr)
                self.assertIn(told, completed.stderr)
                if name == "monochrome" and not files:
                    self.assertEqual(completed.stdout,
                                     sim.run(["p11024"], machine_name="monochrome").stdout.decode())


class LeftOut(unittest.TestCase):
    def test_an_empty_file_is_a_pc_without_controllers(self):
        completed, _ = run_machine("", ["p1615"])
        self.assertEqual(completed.returncode, sim.EXIT_NO_CONTROLLER, completed.stderr)
        self.assertIn("Controller not found!", completed.stdout)

    def test_a_drive_table_alone_is_a_healthy_2000_cylinder_disk(self):
        parked, _ = run_machine("[primary.master]\n", ["p11999"])
        self.assertEqual(parked.returncode, sim.EX_TEMPFAIL, parked.stderr)
        self.assertIn("1999", parked.stdout.splitlines()[9])
        beyond, _ = run_machine("[primary.master]\n", ["p12000"])
        self.assertNotIn("2000", beyond.stdout.splitlines()[9])
        # Drive 2 was left out: nothing answers when it is selected.
        missing, _ = run_machine("[primary.master]\n", ["p2100"])
        self.assertNotIn("100", missing.stdout.splitlines()[11])

    def test_a_drive_describes_itself_with_defaults_and_with_its_keys(self):
        listed, _ = run_machine("[primary.master]\n", ["/I"])
        self.assertEqual(listed.returncode, 0, listed.stderr)
        self.assertIn("p1  hard disk SIMULATED DISK, firmware 1.0\n"
                      "    2000 cylinders, 16 heads, 63 sectors, 1032 MB\n", listed.stdout.replace("\r", ""))
        described, _ = run_machine(
            DRIVE + 'cylinders = 900\nheads = 5\nsectors = 17\nmodel = "OLD ONE"\n'
            'firmware = "V2"\n', ["/I"])
        self.assertIn("p1  hard disk OLD ONE, firmware V2\n    900 cylinders, 5 heads, 17 sectors, 39 MB\n",
                      described.stdout.replace("\r", ""))

    def test_each_identify_answer_is_listed_for_what_it_is(self):
        cases = [("answers", "hard disk SIMULATED DISK"), ("aborts", "refused IDENTIFY"),
                 ("no-data-request", "gave no description"),
                 ("packet-signature", "ATAPI device"),
                 ("data-request-stays", "gave no description"), ("not-ata", "ATAPI device")]
        for answer, listed in cases:
            with self.subTest(answer):
                completed, _ = run_machine(DRIVE + f'identify = "{answer}"\n', ["/I"])
                self.assertTrue(completed.stdout.startswith(f"p1  {listed}"), completed.stdout)

    def test_a_slave_table_alone_answers_for_the_absent_master(self):
        parked, _ = run_machine("[primary.slave]\n", ["p21024"])
        self.assertEqual(parked.returncode, sim.EX_TEMPFAIL, parked.stderr)
        self.assertIn("1024", parked.stdout.splitlines()[11])
        silent, _ = run_machine('[primary]\nabsent_master = "nobody-answers"\n[primary.slave]\n',
                                ["p21024"])
        self.assertIn("Controller not found!", silent.stdout)

    def test_every_processor_runs_the_program(self):
        # (file text, exit status of a run that would park a drive)
        cases = [("", sim.EXIT_NO_CONTROLLER), ('processor = "386"\n', sim.EXIT_NO_CONTROLLER),
                 ('processor = "286"\n', sim.EXIT_NO_CONTROLLER),
                 ('processor = "8086"\n', sim.EXIT_NO_CONTROLLER)]
        for text, status in cases:
            with self.subTest(text):
                completed, _ = run_machine(text, ["p1615"])
                self.assertEqual(completed.returncode, status, completed.stderr)

    def test_the_words_for_ever_and_never_are_taken(self):
        # The usage path touches no drive, so the file is only read.
        completed, _ = run_machine(DRIVE + 'busy_reads = "forever"\ndsc_from = "never"\n')
        self.assertEqual(completed.returncode, sim.EX_TEMPFAIL, completed.stderr)


def described_words(text):
    """The 256 words of IDENTIFY DEVICE that the primary master of a machine
    file gives, as /I reads them."""
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "machine.toml")
        with open(path, "w") as f:
            f.write(text)
        return words_read(sim.run(["/I"], keys="", options=["--machine", path], trace=True))[:256]


def words_read(run):
    """The words of the primary controller's data register, in the order read."""
    return [int(line.split()[2], 16) for line in run.trace if line.startswith("inw 0x1F0 ")]


VALIDITY = 53
CURRENT_GEOMETRY_VALID = 0x0001


class Description(unittest.TestCase):
    def test_the_geometry_words_of_a_translated_and_a_plain_disk(self):
        # machines/identify-geometry.toml: the master translated (words 1, 3, 6
        # its default geometry, word 53 bit 0 set, words 54-56 what it seeks
        # by), the slave not.
        run = sim.run(["/I"], keys="", machine_name="identify-geometry", trace=True)
        words = words_read(run)
        self.assertEqual(len(words), 512)
        master, slave = words[:256], words[256:]
        self.assertEqual([master[i] for i in (1, 3, 6)], [8184, 8, 63])
        self.assertEqual(master[VALIDITY] & CURRENT_GEOMETRY_VALID, CURRENT_GEOMETRY_VALID)
        self.assertEqual(master[54:57], [4092, 16, 63])
        self.assertEqual([slave[i] for i in (1, 3, 6)], [1024, 16, 63])
        self.assertEqual(slave[VALIDITY] & CURRENT_GEOMETRY_VALID, 0)

    def test_the_numbers_at_the_edges_of_their_range(self):
        # (keys, words 1, 3, 6, words 54-56 or None without word 53 bit 0)
        cases = [
            ("identify_cylinders = 0\n", [0, 16, 63], None),
            ("identify_cylinders = 65535\n", [65535, 16, 63], None),
            ("heads = 0\nsectors = 65535\n", [2000, 0, 65535], None),
            ("default_geometry = [0, 0, 0]\n", [0, 0, 0], [2000, 16, 63]),
            ("default_geometry = [65535, 65535, 65535]\n", [65535, 65535, 65535],
             [2000, 16, 63]),
            ("identify_cylinders = 65535\ndefault_geometry = [1, 2, 3]\n", [1, 2, 3],
             [65535, 16, 63]),
        ]
        for keys, fixed, current in cases:
            with self.subTest(keys):
                words = described_words(DRIVE + keys)
                self.assertEqual([words[i] for i in (1, 3, 6)], fixed)
                self.assertEqual(words[VALIDITY] & CURRENT_GEOMETRY_VALID, current is not None)
                if current is not None:
                    self.assertEqual(words[54:57], current)

    def test_the_last_printable_character_of_a_model_name(self):
        completed, _ = run_machine(DRIVE + 'model = "~ ~"\nfirmware = "~"\n', ["/I"])
        self.assertEqual(completed.returncode, 0, completed.stderr)
        self.assertEqual(completed.stdout.splitlines()[0], "p1  hard disk ~ ~, firmware ~")


if __name__ == "__main__":
    unittest.main()
