"""What the release tests share: the built files, and what the package and
the floppy must hold, taken from the sources rather than from the build."""

import argparse
import subprocess
from pathlib import Path


def arguments(description: str) -> argparse.Namespace:
    """The command line that tests/release.cmake gives every release test."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--build", required=True, type=Path, help="the build folder")
    parser.add_argument("--source", required=True, type=Path, help="the source tree")
    parser.add_argument("--version", required=True, help="the project's version")
    parser.add_argument("--date", required=True, help="the release date, YYYY-MM-DD")
    parser.add_argument("--sim", help="veldor-sim")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--dosbox", default="dosbox")
    return parser.parse_args()


def program(build: Path) -> Path:
    return build / "dos" / "VELDOR.COM"


def unpacked_program(build: Path) -> Path:
    """The program that VELDOR.COM holds packed, as it was linked, from its
    start-up on: where its texts can be read (dos.packed_program_is_the_linked_one
    holds the two together)."""
    return build / "dos" / "VELDOR.image"


def manual(build: Path) -> Path:
    return build / "release" / "VELDOR.TXT"


def dos_text(text: bytes) -> bytes:
    """LF line ends made CR LF, as a DOS user's text files have them."""
    return text.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def licence(source: Path) -> bytes:
    return dos_text((source / "LICENSE").read_bytes())


def tracked_files(source: Path):
    listing = subprocess.run(["git", "-C", str(source), "ls-files", "-z"],
                             check=True, capture_output=True).stdout
    return sorted(name.decode() for name in listing.split(b"\0") if name)


class Checks:
    """Collects failures, so that one run reports every one of them."""

    def __init__(self) -> None:
        self.failures = []

    def expect(self, condition: bool, message: str) -> None:
        if not condition:
            self.failures.append(message)

    def report(self, name: str) -> int:
        for failure in self.failures:
            print(f"FAIL {name}: {failure}")
        if not self.failures:
            print(f"ok {name}")
        return 1 if self.failures else 0
