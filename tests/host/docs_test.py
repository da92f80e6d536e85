"""The documents held to the code: every option veldor-sim accepts is in its
document, every key the machine-file reader accepts is in the machine-file
reference, every machine of machines/ loads and is listed there, and the
README's links lead somewhere."""

import os
import re
import subprocess
import unittest

import sim

SOURCE = sim.SOURCE


def read(*path):
    with open(os.path.join(SOURCE, *path), encoding="utf-8") as file:
        return file.read()


def options_in_the_code():
    """The long options that host/command_line.cpp compares words with."""
    return set(re.findall(r'"(--[a-z][a-z-]*)"', read("host", "command_line.cpp")))


def machine_file_keys_in_the_code():
    """The keys the reader's tables dispatch on: {"key", [&](...) ...}."""
    return set(re.findall(r'\{"([a-z_]+)",\s*\[&\]', read("host", "machine_file.cpp")))


class Documents(unittest.TestCase):
    def test_every_option_is_in_the_veldor_sim_document(self):
        document = read("docs", "veldor-sim.md")
        options = options_in_the_code()
        self.assertIn("--machine", options, "the option list was not found in the code")
        for option in sorted(options):
            with self.subTest(option=option):
                self.assertIn(f"`{option}", document)

    def test_every_option_is_in_help(self):
        completed = subprocess.run([sim.SIM, "--help"], capture_output=True, text=True, check=True)
        for option in sorted(options_in_the_code()):
            with self.subTest(option=option):
                self.assertIn(option, completed.stdout)

    def test_every_machine_file_key_is_in_the_reference(self):
        document = read("docs", "machine-files.md")
        keys = machine_file_keys_in_the_code()
        self.assertIn("cylinders", keys, "the key tables were not found in the code")
        for key in sorted(keys):
            with self.subTest(key=key):
                found = re.search(rf"(^|\n)\[?{key}\b|\[[a-z.]*{key}\]|`{key}`", document)
                self.assertTrue(found, f"{key} is not in docs/machine-files.md")

    def test_every_machine_loads_and_is_listed(self):
        document = read("docs", "machine-files.md")
        names = sorted(name for name in os.listdir(sim.MACHINES) if name.endswith(".toml"))
        self.assertTrue(names)
        for name in names:
            with self.subTest(machine=name):
                completed = subprocess.run(
                    [sim.SIM, "--machine", os.path.join(sim.MACHINES, name), "--keys", "", "--tail", ""],
                    capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=60)
                self.assertNotIn(completed.returncode, (sim.EX_DATAERR,
                                                        sim.EX_NOINPUT),
                                 completed.stderr)
                self.assertIn(f"`{name}`", document)

    def test_figures_quoted_from_settings_are_the_settings(self):
        cases = [
            # (document, its statement of the figure, source, the setting there)
            (("docs", "testing.md"), r"runs each for\s+([\d,]+) seconds",
             ("tests", "fuzz.cmake"), r"set\(VELDOR_FUZZ_SECONDS (\d+)"),
            (("docs", "architecture.md"), r"at most\s+([\d,]+) bytes",
             ("boot", "start_up.inc"), r"PROGRAM_MAX_BYTES\s+equ\s+(\w+)"),
            (("docs", "web.md"), r"in phases of\s+(\d+) ms",
             ("web", "page.js"), r"BLINK_PHASE_MS = (\d+);"),
            (("docs", "web.md"), r"not stopped\s+(\d+) ms\s+after Stop",
             ("web", "page.js"), r"STOP_GRACE_MS = (\d+);"),
            (("docs", "web.md"), r"at\s+most\s+(\d+) characters",
             ("platform", "command_tail.h"), r"kCommandTailMax = (\d+);"),
            (("docs", "web.md"), r"stays\s+busy\s+for\s+([\d,]+)\s+reads\s+or\s+more",
             ("web", "page_run.cpp"), r"kLongPollReads = (\d+);"),
            (("docs", "web.md"), r"a poll of ([\d,]+) reads\s+in\s+a\s+worker",
             ("web", "page_run.cpp"), r"busy_reads = (\d+)"),
            (("docs", "web.md"), r"under\s+(\d+)\s+KB\s+on\s+the\s+wire",
             ("tests", "web", "page_test.js"), r"FIRST_SCREEN_WIRE_LIMIT = (\d+) \* 1024;"),
        ]
        for document, statement, source, setting in cases:
            with self.subTest(document=os.path.join(*document)):
                text = read(*document)
                stated = re.search(statement, text)
                self.assertTrue(stated, f"{os.path.join(*document)} no longer says {statement}")
                value = int(re.search(setting, read(*source)).group(1), 0)
                line = text.count("\n", 0, stated.start()) + 1
                self.assertEqual(int(stated.group(1).replace(",", "")), value,
                                 f"{os.path.join(*document)}:{line} gives {stated.group(1)}; "
                                 f"{os.path.join(*source)} sets {value:,}: write {value:,} there")

    def test_the_readme_is_a_front_page_whose_links_lead_somewhere(self):
        readme = read("README.md")
        self.assertLessEqual(len(readme.splitlines()), 200)
        for target in re.findall(r"\]\(([^)#]+)\)", readme):
            if "://" in target:
                continue
            with self.subTest(link=target):
                self.assertTrue(os.path.exists(os.path.join(SOURCE, target)), target)


if __name__ == "__main__":
    unittest.main()
