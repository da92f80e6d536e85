"""tools/run.sh, the command that a newcomer runs first: one line a step and
the build's progress on the first run, nothing on the next, and paths taken
from the folder it is run in. The packages are installed already: apt-get
and sudo are replaced by stand-ins that fail the test when they are run."""

import json
import os
import shutil
import stat
import subprocess
import tempfile
import unittest

import sim

RUN_SH = os.path.join(sim.SOURCE, "tools", "run.sh")
MONOCHROME_PC = """[video]
mode = 7

[primary.master]
"""
FILES = ("out.bin", "state.json")


class RunScript(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="veldor-run-")
        self.addCleanup(shutil.rmtree, self.work)
        self.stand_ins = os.path.join(self.work, "bin")
        os.mkdir(self.stand_ins)
        self.marker = os.path.join(self.work, "apt-was-run")
        for tool in ("apt-get", "sudo"):
            path = os.path.join(self.stand_ins, tool)
            with open(path, "w") as f:
                f.write(f"#!/bin/sh\necho \"$0 $*\" >> {self.marker}\nexit 1\n")
            os.chmod(path, stat.S_IRWXU)
        self.caller = os.path.join(self.work, "caller")
        os.mkdir(self.caller)
        with open(os.path.join(self.caller, "my.toml"), "w") as f:
            f.write(MONOCHROME_PC)

    def run_words(self, build, words):
        env = dict(os.environ, PATH=self.stand_ins + os.pathsep + os.environ["PATH"],
                   VELDOR_RUN_BUILD=build)
        completed = subprocess.run(
            ["bash", RUN_SH, *words], cwd=self.caller, env=env, stdin=subprocess.DEVNULL,
            capture_output=True, text=True, timeout=1200)
        self.assertFalse(os.path.exists(self.marker), "apt-get or sudo was run")
        return completed

    def run_script(self, build):
        return self.run_words(build, ["--machine", "my.toml", "--keys", "\\r", "--dump-screen",
                                      FILES[0], "--dump-state", FILES[1], "p11024"])

    def check_files(self):
        """The machine file and the dumps are the caller's: a monochrome PC."""
        with open(os.path.join(self.caller, "out.bin"), "rb") as f:
            page = f.read()
        with open(os.path.join(self.caller, "state.json")) as f:
            state = json.load(f)
        machine = ["--machine", os.path.join(self.caller, "my.toml")]
        self.assertEqual(page, sim.run(["p11024"], options=machine).screen.page)
        self.assertEqual((state["video_segment"], state["exit_status"]), ("B000", sim.EXIT_ALL_PARKED))
        for name in FILES:
            os.remove(os.path.join(self.caller, name))

    def test_first_and_second_run_from_another_folder(self):
        build = os.path.join(self.work, "build")
        first = self.run_script(build)
        self.assertEqual(first.returncode, sim.EXIT_ALL_PARKED, first.stderr)
        lines = first.stderr.splitlines()
        self.assertEqual(lines[:2], [f"run.sh: configuring the build in {build}",
                                     "run.sh: building veldor-sim"])
        progress = lines[2:]
        self.assertTrue(progress and all(line.startswith("[") for line in progress), progress)
        self.assertEqual(progress[-1], "[100%] Linking CXX executable veldor-sim")
        self.check_files()

        second = self.run_script(build)
        self.assertEqual((second.returncode, second.stderr), (sim.EXIT_ALL_PARKED, ""))
        self.assertEqual(second.stdout, first.stdout, "the final screen as text")
        self.check_files()

        # `git status` refreshes git's index: still nothing to say.
        index = git_index()
        if index is not None:
            os.utime(index)
            third = self.run_script(build)
            self.assertEqual((third.returncode, third.stderr), (sim.EXIT_ALL_PARKED, ""))
            self.check_files()


    def test_options_alone_keep_the_example_command_line(self):
        build = os.path.join(self.work, "build")
        trace = os.path.join(self.caller, "trace.txt")
        cases = [
            ([], sim.EXIT_ALL_PARKED, 4),
            (["p11024"], sim.EXIT_ALL_PARKED, 1),
            (["--tail", ""], sim.EXIT_ALL_PARKED, 0),  # the usage text
            (["--", "-h"], sim.EXIT_ALL_PARKED, 0),  # the program's own -h: its usage
            (["--machine=healthy"], sim.EXIT_ALL_PARKED, 4),
        ]
        for words, status, seeks in cases:
            with self.subTest(words=words):
                completed = self.run_words(build, ["--keys", "x\\r", "--trace", trace, *words])
                self.assertEqual(completed.returncode, status, completed.stderr)
                with open(trace) as f:
                    sent = [line for line in f.read().splitlines()
                            if line in ("out 0x1F7 0x70", "out 0x177 0x70")]
                self.assertEqual(len(sent), seeks)
                os.remove(trace)


def git_index():
    """The index file of the checkout the sources are in, or None."""
    completed = subprocess.run(["git", "-C", sim.SOURCE, "rev-parse", "--path-format=absolute",
                                "--git-path", "index"], capture_output=True, text=True)
    path = completed.stdout.strip()
    return path if completed.returncode == 0 and os.path.exists(path) else None


if __name__ == "__main__":
    unittest.main()
