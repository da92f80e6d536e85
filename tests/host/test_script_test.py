"""tools/test.sh and its package installs when more than one run happens at
once: a second run in the same clone stops at once and says why, and an
install waits for Debian's package locks instead of failing. The scripts run
on copies, with stand-ins for the tools they call."""

import fcntl
import os
import shutil
import stat
import subprocess
import tempfile
import unittest

import sim

LISTS_LOCKED = ("E: Could not get lock /var/lib/apt/lists/lock. "
                "It is held by process 4242 (apt-get)\n")


class Scripts(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="veldor-test-sh-")
        self.addCleanup(shutil.rmtree, self.work)
        self.clone = os.path.join(self.work, "clone")
        shutil.copytree(os.path.join(sim.SOURCE, "tools"), os.path.join(self.clone, "tools"))
        self.stand_ins = os.path.join(self.work, "bin")
        os.mkdir(self.stand_ins)
        self.calls = os.path.join(self.work, "calls")

    def stand_in(self, tool: str, body: str = "exit 1") -> None:
        """A tool that notes each call ("tool args") and then runs `body`."""
        path = os.path.join(self.stand_ins, tool)
        with open(path, "w") as f:
            f.write(f'#!/bin/bash\necho "{tool} $*" >> {self.calls}\n{body}\n')
        os.chmod(path, stat.S_IRWXU)

    def called(self) -> list:
        if not os.path.exists(self.calls):
            return []
        with open(self.calls) as f:
            return f.read().splitlines()

    def run_bash(self, *arguments: str) -> subprocess.CompletedProcess:
        environment = dict(os.environ, PATH=self.stand_ins + os.pathsep + os.environ["PATH"])
        return subprocess.run(["bash", *arguments], capture_output=True, text=True,
                              env=environment, timeout=60)

    def test_a_second_run_in_the_same_clone_stops_and_says_why(self):
        # Every package is there; npm is the first tool after the lock.
        self.stand_in("dpkg-query", 'echo "install ok installed"')
        self.stand_in("npm")
        build = os.path.join(self.clone, "build")
        os.mkdir(build)
        with open(os.path.join(build, ".test-run.lock"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            second = self.run_bash(os.path.join(self.clone, "tools", "test.sh"))
        self.assertEqual(second.returncode, 1)
        self.assertIn("another run of tools/test.sh", second.stderr)
        self.assertIn("holds build/", second.stderr)
        self.assertFalse([call for call in self.called() if not call.startswith("dpkg-query")],
                         "nothing was run past the lock")

        alone = self.run_bash(os.path.join(self.clone, "tools", "test.sh"))
        self.assertNotIn("another run", alone.stderr)
        self.assertIn("npm ci --prefix tests/dosx --no-audit --no-fund", self.called())

    def install(self, update_body: str) -> subprocess.CompletedProcess:
        """veldor_install of one missing package, with apt-get's update
        answering as `update_body` says."""
        self.stand_in("dpkg-query")  # nothing is installed
        self.stand_in("sudo", 'exec "$@"')
        self.stand_in("sleep", "exit 0")
        self.stand_in("apt-get", f'if [ "$1" = update ]; then {update_body}; fi\nexit 0')
        script = os.path.join(self.clone, "tools", "packages.sh")
        return self.run_bash("-c", f'set -euo pipefail; source {script}; veldor_install nasm')

    def test_an_install_waits_for_the_package_locks(self):
        # The lists' lock is held for the first two updates.
        counter = os.path.join(self.work, "updates")
        completed = self.install(
            f'echo x >> {counter}; [ "$(wc -l < {counter})" -gt 2 ] || '
            f'{{ printf "{LISTS_LOCKED}" >&2; exit 100; }}')
        self.assertEqual(completed.returncode, 0, completed.stderr)
        apt = [call for call in self.called() if call.startswith(("apt-get", "sleep"))]
        self.assertEqual(apt, ["apt-get update", "sleep 10", "apt-get update", "sleep 10",
                               "apt-get update",
                               "apt-get -o DPkg::Lock::Timeout=600 install -y nasm"])
        self.assertIn("Waiting for another process to let go of the package lists' lock",
                      completed.stderr)

    def test_an_update_that_fails_otherwise_is_not_tried_again(self):
        completed = self.install('echo "E: Failed to fetch" >&2; exit 100')
        self.assertEqual(completed.returncode, 100)
        self.assertIn("E: Failed to fetch", completed.stderr)
        self.assertEqual([call for call in self.called() if call.startswith(("apt-get", "sleep"))],
                         ["apt-get update"])


if __name__ == "__main__":
    unittest.main()
