#!/usr/bin/env python3
"""VELDOR.IMG: a 1.44 MB FAT12 floppy with the program, its argument file,
the manual and the licence, read back through mtools; the floppy's boot code
in its first sectors, and a file system that fsck.fat finds clean."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # nothing generated in the source tree
from release_files import Checks, arguments, licence, manual, program

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "build"))
from check_value import CHECK_VALUE_BYTES, is_whole  # noqa: E402

FLOPPY_SIZE = 1474560
FILES = ["LICENSE.TXT", "VELDOR.ARG", "VELDOR.COM", "VELDOR.TXT"]
SECTOR = 512


def mtools(command, image: Path, *rest) -> str:
    environment = dict(os.environ, MTOOLSRC=os.devnull, TZ="UTC")
    return subprocess.run([command, "-i", str(image), *rest], env=environment, check=True,
                          capture_output=True, text=True).stdout


def readme_floppy_files(source: Path):
    """The file names the README's entry for VELDOR.IMG gives, in order."""
    readme = (source / "README.md").read_text()
    start = readme.index("- `VELDOR.IMG`")
    entry = readme[start:readme.find("\n- ", start + 1)]
    return sorted(set(re.findall(r"`([A-Z]+\.[A-Z]{3})`", entry)) - {"VELDOR.IMG"})


def main() -> int:
    options = arguments(__doc__)
    checks = Checks()
    image = options.build / "VELDOR.IMG"
    data = image.read_bytes()
    checks.expect(len(data) == FLOPPY_SIZE, f"{len(data)} bytes, not {FLOPPY_SIZE}")
    checks.expect(data[54:62] == b"FAT12   ", f"file system type {data[54:62]!r}, not FAT12")
    checks.expect(data[510:512] == b"\x55\xaa", "no boot sector signature")

    listing = mtools("mdir", image, "-b", "::").split()
    names = sorted(path.split("/")[-1] for path in listing)
    checks.expect(names == FILES, f"files {names}, expected {FILES}")
    listed = readme_floppy_files(options.source)
    checks.expect(listed == FILES, f"the README lists {listed} on the floppy, it holds {FILES}")
    label = mtools("mlabel", image, "-s", "::")
    checks.expect("VELDOR" in label, f"volume label: {label.strip()!r}")

    boot_code = (options.build / "boot" / "veldor_boot.bin").read_bytes()
    reserved = int.from_bytes(data[14:16], "little")
    checks.expect(reserved == len(boot_code) // SECTOR,
                  f"{reserved} reserved sectors, the boot code needs {len(boot_code) // SECTOR}")
    start_up = data[SECTOR:len(boot_code)]
    checks.expect(start_up[:-CHECK_VALUE_BYTES] == boot_code[SECTOR:-CHECK_VALUE_BYTES],
                  "the reserved sectors do not hold the start-up")
    checks.expect(is_whole(start_up), "the start-up does not end with its check value")
    checks.expect(is_whole(program(options.build).read_bytes()),
                  "VELDOR.COM does not end with its check value")
    # The boot code, from the target of its first jump on, as assembled but
    # for its check value before the signature, which makes it whole.
    code, signature = 2 + data[1], SECTOR - 2
    checks.expect(data[code:signature - CHECK_VALUE_BYTES] == boot_code[code:signature - CHECK_VALUE_BYTES]
                  and data[signature:SECTOR] == boot_code[signature:SECTOR],
                  "the boot sector holds other code")
    checks.expect(is_whole(data[code:signature]), "the boot code does not end with its check value")
    if shutil.which("fsck.fat") is None:
        checks.expect(False, "fsck.fat not found: install Debian's dosfstools package")
    else:
        with tempfile.TemporaryDirectory() as folder:
            copy = Path(folder) / "VELDOR.IMG"   # fsck.fat -n only reads, but be sure
            copy.write_bytes(data)
            fsck = subprocess.run(["fsck.fat", "-n", str(copy)], capture_output=True, text=True)
            checks.expect(fsck.returncode == 0 and "differ" not in fsck.stdout,
                          f"fsck.fat -n: status {fsck.returncode}\n{fsck.stdout}{fsck.stderr}")
    expected = {"VELDOR.COM": program(options.build).read_bytes(),
                "VELDOR.ARG": b"/A\r\n",
                "VELDOR.TXT": manual(options.build).read_bytes(),
                "LICENSE.TXT": licence(options.source)}
    with tempfile.TemporaryDirectory() as folder:
        for name, content in expected.items():
            copy = Path(folder) / name
            mtools("mcopy", image, f"::{name}", str(copy))
            checks.expect(copy.read_bytes() == content, f"{name} on the floppy differs")
    return checks.report("floppy")


if __name__ == "__main__":
    sys.exit(main())
