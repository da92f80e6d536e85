"""The rooms of the tree include one way only: a room includes its own
headers and those of the layers below it, never a layer above it nor a room
beside it in its own layer (the simulated PC and the DOS platform know
nothing of each other). Rooms outside the layers (tests, fuzz, bench,
release, ...) stand above them all and may include anything; a layered room
includes none of them."""

import os
import re
import tempfile
import unittest

import sim

# From the bottom up; the rooms of a layer stand side by side.
LAYERS = [
    {"platform", "packing"},          # platform.h and the code every target shares; the packing format
    {"platform/sim", "platform/dos"},  # the two implementations of platform.h
    {"screens"},                       # the pictures, as data
    {"parking"},
    {"run"},
    {"host"},
]
LAYER_OF = {room: at for at, rooms in enumerate(LAYERS) for room in rooms}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
SOURCES = (".h", ".cpp", ".S", ".c")


def room_of(path):
    """The room a path of the tree is in: the longest layered room that
    holds it, else its first folder."""
    rooms = [room for room in LAYER_OF if path.startswith(room + "/")]
    return max(rooms, key=len) if rooms else path.split("/")[0]


def source_files(root):
    for folder, folders, files in os.walk(root):
        # Build folders stand at the top only: tools/build holds sources.
        at_top = folder == root
        folders[:] = [name for name in folders
                      if not name.startswith(".") and not (at_top and name.startswith("build"))
                      and name != "node_modules"]
        for name in files:
            if name.endswith(SOURCES):
                path = os.path.join(folder, name)
                yield os.path.relpath(path, root).replace(os.sep, "/")


def wrong_includes(root):
    """Every include of a layered room that goes up, sideways or out."""
    wrong = []
    for path in sorted(source_files(root)):
        room = room_of(path)
        if room not in LAYER_OF:
            continue
        with open(os.path.join(root, path), errors="replace") as f:
            included = INCLUDE.findall(f.read())
        for header in included:
            if "/" not in header:
                header = os.path.dirname(path) + "/" + header
            target = room_of(header)
            if target == room:
                continue
            if target not in LAYER_OF:
                wrong.append(f"{path} includes {header}: {target}/ is above every layer")
            elif LAYER_OF[target] >= LAYER_OF[room]:
                where = "beside it" if LAYER_OF[target] == LAYER_OF[room] else "above it"
                wrong.append(f"{path} includes {header}: {target}/ stands {where}")
    return wrong


class IncludeLayers(unittest.TestCase):
    def test_no_room_includes_upwards_or_sideways(self):
        self.assertEqual(wrong_includes(sim.SOURCE), [])

    def test_an_include_upwards_or_sideways_is_found(self):
        # The check itself, on a small tree of its own.
        with tempfile.TemporaryDirectory() as root:
            files = {
                "parking/park.cpp": '#include "parking/park.h"\n#include "run/entry.h"\n',
                "platform/sim/pc.cpp": '#include "platform/platform.h"\n'
                                       '#include "platform/dos/start.h"\n',
                "run/entry.cpp": '#include "parking/park.h"\n#include "tests/support/x.h"\n',
                "screens/status.cpp": '# include "platform/text.h"\n#include "status.h"\n',
                "tests/unit/any.cpp": '#include "host/runner.h"\n',
            }
            for path, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as f:
                    f.write(text)
            self.assertEqual(wrong_includes(root), [
                "parking/park.cpp includes run/entry.h: run/ stands above it",
                "platform/sim/pc.cpp includes platform/dos/start.h: platform/dos/ stands beside it",
                "run/entry.cpp includes tests/support/x.h: tests/ is above every layer",
            ])


if __name__ == "__main__":
    unittest.main()
