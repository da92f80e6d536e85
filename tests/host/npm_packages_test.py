"""The Node benches run without their npm packages (ctest without
tools/test.sh): each says in one line which npm ci to run, and fails."""

import os
import shutil
import subprocess
import tempfile
import unittest

import sim

# The bench's command, and the folder that its npm ci installs into.
BENCHES = [
    (["tests/web/page_test.js", "default", "--page", "page", "--sim", "sim",
      "--machines", "machines", "--work", "work"], "tests/web"),
    (["tests/dosx/run_case.js", "--veldor", "V.COM", "--tools", "tools",
      "--work", "work", "usage"], "tests/dosx"),
    (["tests/dosx/witness.js", "--stand", "W.COM", "--work", "work", "run"], "tests/dosx"),
    (["tests/dosx/program_check.js", "--program", "P.COM", "--expect", "ok"], "tests/dosx"),
]
# The scripts a bench loads, copied without the packages beside them.
FOLDERS = ["tests/web", "tests/dosx", "tests/support", "web"]


@unittest.skipIf(shutil.which("node") is None, "node is not installed")
class MissingPackagesTest(unittest.TestCase):
    def test_each_bench_names_its_npm_ci(self):
        with tempfile.TemporaryDirectory() as tree:
            for folder in FOLDERS:
                shutil.copytree(os.path.join(sim.SOURCE, folder), os.path.join(tree, folder),
                                ignore=shutil.ignore_patterns("node_modules"))
            for command, prefix in BENCHES:
                with self.subTest(bench=prefix):
                    completed = subprocess.run(["node"] + command, cwd=tree, capture_output=True,
                                               text=True, timeout=60)
                    self.assertEqual(completed.returncode, 1)
                    lines = completed.stderr.splitlines()
                    self.assertEqual(len(lines), 1, completed.stderr)
                    self.assertTrue(lines[0].endswith(f"run npm ci --prefix {prefix}"), lines[0])


if __name__ == "__main__":
    unittest.main()
