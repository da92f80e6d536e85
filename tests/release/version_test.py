#!/usr/bin/env python3
"""One version number: the one the program's own screens and usage text show
is the project's, and veldor-sim gives the same (the manual and the LSM are
held to it by their own tests)."""

import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # nothing generated in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))
from release_files import Checks, arguments  # noqa: E402
from screen_page import ScreenPage  # noqa: E402


def shown(sim: str, keys: str, *arguments: str) -> str:
    """The text of the final screen of a run, row after row."""
    with tempfile.TemporaryDirectory() as work:
        dump = Path(work) / "screen.bin"
        subprocess.run([sim, "--keys", keys, "--dump-screen", str(dump), *arguments],
                       stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        page = ScreenPage(dump.read_bytes())
        return "\n".join(page.row_text(row) for row in range(1, 26))


def main() -> int:
    args = arguments(__doc__)
    checks = Checks()
    screens = [
        ("the status screen", shown(args.sim, "", "p1"), f"VELDOR  v{args.version}"),
        ("the usage text", shown(args.sim, ""), f"VELDOR {args.version} - parks"),
        ("the closing screen", shown(args.sim, "\\r", "p1"), f"VELDOR {args.version} parks"),
    ]
    for name, text, expected in screens:
        checks.expect(expected in text, f"{name} does not show version {args.version}:\n{text}")
    printed = subprocess.run([args.sim, "--version"], capture_output=True, text=True).stdout
    checks.expect(printed == f"veldor-sim {args.version}\n", f"--version printed {printed!r}")
    return checks.report("version")


if __name__ == "__main__":
    sys.exit(main())
