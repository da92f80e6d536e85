"""veldor-sim's command line: the program's arguments or a DOS command tail,
the keys and their escapes, and the errors that name the option."""

import json
import os
import signal
import subprocess
import tempfile
import time
import unittest

import sim
from project_version import project_version


class Options(unittest.TestCase):
    def test_bad_options_are_refused_with_their_name(self):
        cases = [
            (["--colour"], "--colour"),
            (["--keys"], "--keys"),
            (["--machine"], "--machine"),
            (["--keys", "\\q"], "--keys"),
            (["--keys", "\\x4"], "--keys"),
            (["--keys", "ab\\"], "--keys"),
            (["--type-ahead", "\\q"], "--type-ahead"),
            (["--type-during-poll", "\\x4"], "--type-during-poll"),
            (["--tail", "p1615", "p21024"], "--tail"),
            (["--tail", "p" * 128], "--tail"),
            (["--png", "a.png", "--png", "b.png"], "--png"),
        ]
        for words, named in cases:
            with self.subTest(words):
                completed = subprocess.run([sim.SIM] + words, stdin=subprocess.DEVNULL,
                                           capture_output=True, text=True, timeout=30)
                self.assertEqual(completed.returncode, sim.EX_USAGE)
                self.assertIn(named, completed.stderr)
                self.assertEqual(completed.stdout, "", "nothing was run")

    def test_help_names_each_option_with_an_example_the_keys_machines_and_statuses(self):
        completed = subprocess.run([sim.SIM, "--help"], capture_output=True, text=True, timeout=30)
        self.assertEqual(completed.returncode, 0)
        help_text = completed.stdout
        examples = [line.split() for line in help_text.splitlines()
                    if line.strip().startswith("veldor-sim ") or "   veldor-sim " in line]
        for option in ("--machine", "--keys", "--type-ahead", "--type-during-poll", "--tail",
                       "--redirect", "--dump-screen",
                       "--dump-state", "--trace", "--png", "--help", "--version", "--"):
            self.assertTrue(any(option in words[words.index("veldor-sim"):] for words in examples),
                            f"an example of {option}")
        for key in ("ENTER", "SPACE", "Ctrl-]", "a line feed is ENTER"):
            self.assertIn(key, help_text)
        machines = sorted(name[:-5] for name in os.listdir(sim.MACHINES) if name.endswith(".toml"))
        listed = help_text.split("Machine files in ")[1].split("\n\n")[0].split()[2:]
        self.assertEqual(listed, machines)
        for status in (0, 1, 2, 3, 4, 64, 65, 66, 70, 74, 75, 130):
            self.assertRegex(help_text, rf"\n  {status} +[a-z]", f"status {status}")

    def test_version(self):
        completed = subprocess.run([sim.SIM, "--version"], capture_output=True, text=True, timeout=30)
        version = project_version(sim.SOURCE)
        self.assertEqual((completed.returncode, completed.stdout), (0, f"veldor-sim {version}\n"))


class Arguments(unittest.TestCase):
    def test_arguments_are_handed_over_as_split(self):
        # One argument with a blank in it: "p1 1024" reads as cylinder 1024 on
        # drive 1 of the primary controller, which no DOS command line gives.
        run = sim.run(["p1 1024"], keys="")
        self.assertEqual(run.screen.text_at(33, 10, 4), "1024")
        # An argument that looks like an option, after "--": the program's
        # own -h, its usage text.
        run = sim.run(["-h"], keys="")
        self.assertEqual(run.screen.text_at(1, 12, 44), "Valid command line arguments are as follows:")

    def test_the_tail_is_split_by_the_program(self):
        cases = [
            ("p11024   s2969", [(33, 10, "1024"), (62, 12, "969")]),
            ('"p1 1024"', [(33, 10, "1024")]),
            ('  p1615\tp2"20"', [(33, 10, "615"), (33, 12, "0 ")]),
        ]
        for tail, texts in cases:
            with self.subTest(tail):
                run = sim.run(tail=tail, keys="")
                self.assertEqual(run.status, sim.EX_TEMPFAIL, run.stderr)
                for column, row, text in texts:
                    self.assertEqual(run.screen.text_at(column, row, len(text)), text)
        # "p2" alone is an invalid argument: "20" went to an argument of its own.
        run = sim.run(tail='p1615 p2"20"', keys="\\r", redirect=True)
        self.assertEqual(run.redirected, b"p1 615\r\ninvalid argument p2 \r\n")
        self.assertEqual(run.status, sim.EXIT_INVALID_ARGUMENT)

    def test_no_arguments_show_the_usage_and_one_key_ends_it(self):
        waiting = sim.run([], keys="")
        self.assertEqual(waiting.status, sim.EX_TEMPFAIL)
        self.assertEqual(waiting.screen.row_text(12), "Valid command line arguments are as follows:")
        ended = sim.run([], keys="x")
        self.assertEqual(ended.status, sim.EXIT_ALL_PARKED)
        self.assertEqual(ended.state["cursor"], [1, 22])


class Keys(unittest.TestCase):
    def test_key_escapes_and_the_key_wait(self):
        # (keys, how the run ends, blanked screen)
        cases = [
            ("\\r", "returned", None),
            ("\\x0D", "returned", None),
            ("\\x20\\x20", "returned", None),
            (" \\r", "returned", None),
            ("\\n\\t\\\\x\\x03\\x00\\x48", "keys-exhausted", False),
            (" ", "keys-exhausted", True),
        ]
        for keys, ending, blanked in cases:
            with self.subTest(keys):
                run = sim.run(sim.FOUR_DRIVES, keys=keys)
                self.assertEqual(run.state["ending"], ending, run.stderr)
                if blanked is not None:
                    top = run.screen.text_at(1, 4, 80)
                    self.assertEqual(top.strip() == "", blanked, top)

    def test_keys_run_out_with_a_message_and_their_own_status(self):
        run = sim.run(sim.FOUR_DRIVES, keys="x")
        self.assertEqual(run.status, sim.EX_TEMPFAIL)
        self.assertIn("keys ran out", run.stderr)
        self.assertIsNone(run.state["exit_status"])
        self.assertEqual(run.screen.text_at(33, 10, 3), "615", "the dumps are written all the same")

    @unittest.skipUnless(sim.RULE_BREAKER, "VELDOR_SIM_RULE_BREAKER names no program")
    def test_a_broken_rule_stops_the_run_with_one_line_and_a_status_of_its_own(self):
        run = sim.run(sim.FOUR_DRIVES, program=sim.RULE_BREAKER)
        self.assertEqual(run.status, sim.EX_SOFTWARE, run.stderr)
        self.assertEqual(run.stderr, "veldor-sim: the program did something the simulated PC "
                                     "does not allow: out 0x3F6 0x04: the device control "
                                     "register is never written\n")
        self.assertEqual(run.state["ending"], "violation")

    def test_keys_typed_ahead_are_dropped_at_the_key_wait(self):
        # Typed before the start, or while the disk is busy after its SEEK:
        # the program still waits, with the outcome on the screen.
        cases = [
            ("--type-ahead", "\\r", sim.FOUR_DRIVES, None, (33, 10, "615")),
            ("--type-ahead", "  \\r", [], None, (27, 25, "Press any key")),
            ("--type-during-poll", "\\r", ["p110"], "bochs-small-disk", (33, 10, "10 ")),
        ]
        for option, keys, arguments, machine, (column, row, text) in cases:
            with self.subTest(option=option, arguments=arguments):
                waiting = sim.run(arguments, machine_name=machine, keys="", options=[option, keys])
                self.assertEqual(waiting.status, sim.EX_TEMPFAIL, waiting.stderr)
                self.assertEqual(waiting.screen.text_at(column, row, len(text)), text)
                ended = sim.run(arguments, machine_name=machine, keys="\\r", options=[option, keys])
                self.assertEqual(ended.state["ending"], "returned", ended.stderr)

    def test_keys_from_standard_input_when_it_is_not_a_terminal(self):
        # A line feed is ENTER, as from  echo | veldor-sim p11024 .
        cases = [(b" \r", "returned"), (b"\n", "returned"), (b" \n", "returned"),
                 (b"x", "keys-exhausted"), (b"", "keys-exhausted")]
        for given, ending in cases:
            with self.subTest(given):
                completed = subprocess.run(
                    [sim.SIM, "--dump-state", "/dev/stdout"] + sim.FOUR_DRIVES,
                    input=given, capture_output=True, timeout=30)
                self.assertIn(f'"ending": "{ending}"'.encode(), completed.stdout)
        completed = subprocess.run(["sh", "-c", 'echo | "$0" p11024', sim.SIM],
                                   capture_output=True, timeout=30)
        self.assertEqual(completed.returncode, sim.EXIT_ALL_PARKED, completed.stderr)

    def test_a_redirected_input_ends_the_key_waits_at_its_end(self):
        # VELDOR p11024 < KEYS.TXT with a file that has no CR, and < NUL: at
        # the file's end the wait ends as ENTER would, the usage's as well.
        with tempfile.TemporaryDirectory() as work:
            for given in (b"x", b"", b"x\x1a"):
                path = os.path.join(work, "keys.txt")
                with open(path, "wb") as f:
                    f.write(given)
                for arguments in (["p11024"], ["/A"], []):
                    with self.subTest(given=given, arguments=arguments):
                        run = sim.run(arguments, keys=None, options=["--input", path])
                        self.assertEqual(run.status, sim.EXIT_ALL_PARKED, run.stderr)
                        self.assertEqual(run.state["ending"], "returned")
                        self.assertEqual(run.state["cursor"], [1, 22])


def catches_signals(pid):
    """Whether the process has its handler for SIGINT in place."""
    with open(f"/proc/{pid}/status") as f:
        caught = next(line for line in f if line.startswith("SigCgt:")).split()[1]
    return int(caught, 16) >> (signal.SIGINT - 1) & 1


class Signals(unittest.TestCase):
    def test_a_signal_stops_the_run_where_it_stands(self):
        # Without a terminal: at the key wait on standard input, and in the
        # poll of a drive that stays busy for 2^32 reads.
        cases = [
            (signal.SIGTERM, "healthy", sim.FOUR_DRIVES, []),
            (signal.SIGINT, "stuck-busy", ["p21024"], ["--keys", "\\r"]),
        ]
        for number, machine, arguments, keys in cases:
            with self.subTest(signal.Signals(number).name):
                with tempfile.TemporaryDirectory() as work:
                    state = os.path.join(work, "state.json")
                    process = subprocess.Popen(
                        [sim.SIM, "--machine", sim.machine(machine), "--dump-state", state]
                        + keys + arguments, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                        stderr=subprocess.PIPE)
                    deadline = time.monotonic() + 30
                    while not catches_signals(process.pid):
                        self.assertLess(time.monotonic(), deadline, "no handler")
                        time.sleep(0.01)
                    process.send_signal(number)
                    stdout, stderr = process.communicate(timeout=20)
                    process.stdin.close()
                    self.assertEqual(process.returncode, -number, stderr)
                    self.assertIn(f"stopped by {signal.Signals(number).name}".encode(), stderr)
                    self.assertEqual(len(stdout.decode().split("\n")), 26, "the screen as text")
                    with open(state) as f:
                        ended = json.load(f)
                    self.assertEqual((ended["ending"], ended["exit_status"]), ("interrupted", None))
                    self.assertLess(ended["status_reads"], 2 ** 32)


class TextScreen(unittest.TestCase):
    def test_without_a_terminal_the_final_screen_goes_to_standard_output_as_text(self):
        run = sim.run(sim.FOUR_DRIVES, keys="")
        lines = run.stdout.decode("utf-8").split("\n")
        self.assertEqual(len(lines), 26)  # 25 rows, each closed by a line break
        self.assertEqual(lines[-1], "")
        self.assertEqual(lines[9][:40], "▀▀▀▀▀▀▀▀▀▀  ▌   Drive 1 at cyl  615    ▐")
        self.assertIn("Press ◄─┘ (ENTER) to return to DOS.", lines[22])
        self.assertEqual(lines[24], "", "the message line is blank")
        self.assertEqual(lines[0], "", "blank rows end without blanks")


if __name__ == "__main__":
    unittest.main()
