"""Each fact of the build is written in one home that every user takes it
from: no other CMake file of the tree spells it out."""

import os
import re
import unittest

import sim

# The fact, as a CMake file would spell it out, and its one home.
FACTS = [
    ("the C++ standard", r"-std=c\+\+\d|CXX_STANDARD\s+\d", "cmake/language.cmake"),
    ("the version", r"VELDOR_VERSION\s+\d|VELDOR_VERSION=", "cmake/version.cmake"),
    ("the screen font", r"consolefonts", "cmake/screen_font.cmake"),
]


def cmake_files(root):
    for folder, folders, files in os.walk(root):
        at_top = folder == root
        folders[:] = [name for name in folders if not name.startswith(".")
                      and not (at_top and name.startswith("build")) and name != "node_modules"]
        for name in files:
            if name == "CMakeLists.txt" or name.endswith(".cmake"):
                yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def homes_of(root, pattern):
    found = set()
    for path in cmake_files(root):
        with open(os.path.join(root, path), encoding="utf-8") as file:
            if re.search(pattern, file.read()):
                found.add(path)
    return found


class OneHomeTest(unittest.TestCase):
    def test_each_fact_is_written_in_its_home_only(self):
        for fact, pattern, home in FACTS:
            with self.subTest(fact=fact):
                self.assertEqual(homes_of(sim.SOURCE, pattern), {home})


if __name__ == "__main__":
    unittest.main()
