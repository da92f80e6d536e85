#!/usr/bin/env python3
"""Makes VELDOR.IMG, a 1.44 MB FAT12 floppy that boots into VELDOR and holds
the given files.

The boot code (the boot sector, then the start-up) comes from boot/; the
floppy keeps the start-up in the reserved sectors behind the boot sector, so
that it is no file, with its check value (check_value.py) in their last four
bytes, which the boot sector tests before it runs them. The boot sector's
own code, from the target of its first jump to its signature, gets its check
value too, in the four bytes before the signature, once the serial number and
the label are in: the boot code checks itself first thing. The maker's name,
the serial number and the label, which other systems rewrite, lie before
that target. The file system is laid out here, as the boot sector's
BIOS parameter block says, and the files go on with mtools. The image is the
same byte for byte from every build of the same files: the volume serial
number is fixed, and mtools takes SOURCE_DATE_EPOCH (here the release date,
midnight) as the time of every file. DOS keeps local times without a zone;
TZ=UTC keeps the build machine's zone out of them.

    make_floppy.py --output VELDOR.IMG --boot BOOT.BIN --date YYYY-MM-DD
                   --label NAME --serial HEX FILE...
"""

import argparse
import datetime
import os
import struct
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True     # nothing generated in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_value import CHECK_VALUE_BYTES, sealed  # noqa: E402

SECTOR = 512
# Offsets in the boot sector's BIOS parameter block.
BYTES_PER_SECTOR = 11
RESERVED_SECTORS = 14
FATS = 16
ROOT_ENTRIES = 17
TOTAL_SECTORS = 19
MEDIA = 21
SECTORS_PER_FAT = 22
SERIAL = 39
BOOT_SIGNATURE_AT = 510
JUMP_SHORT = 0xEB
LABEL = 43
LABEL_LENGTH = 11
ATTRIBUTE_VOLUME_LABEL = 0x08


def dos_date_time(moment: datetime.datetime):
    date = ((moment.year - 1980) << 9) | (moment.month << 5) | moment.day
    time = (moment.hour << 11) | (moment.minute << 5) | (moment.second // 2)
    return date, time


def format_image(boot_code: bytes, label: str, serial: int, moment: datetime.datetime) -> bytearray:
    """An empty FAT12 floppy whose first sectors are boot_code: the boot
    sector, then the start-up in as many reserved sectors as it needs, sealed
    with its check value."""
    if len(boot_code) < 2 * SECTOR or len(boot_code) % SECTOR or boot_code[510:512] != b"\x55\xaa":
        raise ValueError(f"boot code of {len(boot_code)} bytes is no boot sector and start-up "
                         "in whole sectors")
    if any(boot_code[-CHECK_VALUE_BYTES:]):
        raise ValueError("the start-up keeps no blank room for its check value")
    image = bytearray(boot_code[:SECTOR] + sealed(boot_code[SECTOR:]))
    struct.pack_into("<H", image, RESERVED_SECTORS, len(boot_code) // SECTOR)
    struct.pack_into("<I", image, SERIAL, serial)
    image[LABEL:LABEL + LABEL_LENGTH] = label.upper().ljust(LABEL_LENGTH).encode("ascii")
    if image[0] != JUMP_SHORT:
        raise ValueError("the boot sector does not start with a short jump to its code")
    code = 2 + image[1]
    if not LABEL + LABEL_LENGTH <= code < BOOT_SIGNATURE_AT - CHECK_VALUE_BYTES or any(
            image[BOOT_SIGNATURE_AT - CHECK_VALUE_BYTES:BOOT_SIGNATURE_AT]):
        raise ValueError("the boot sector keeps no blank room for the check value of its code")
    image[code:BOOT_SIGNATURE_AT] = sealed(bytes(image[code:BOOT_SIGNATURE_AT]))
    (sector_bytes,) = struct.unpack_from("<H", image, BYTES_PER_SECTOR)
    (total,) = struct.unpack_from("<H", image, TOTAL_SECTORS)
    if sector_bytes != SECTOR:
        raise ValueError(f"the boot sector gives {sector_bytes}-byte sectors")
    reserved = len(boot_code) // SECTOR
    fats = image[FATS]
    (per_fat,) = struct.unpack_from("<H", image, SECTORS_PER_FAT)
    image.extend(bytes(total * SECTOR - len(image)))
    for copy in range(fats):
        start = (reserved + copy * per_fat) * SECTOR
        image[start:start + 3] = bytes([image[MEDIA], 0xFF, 0xFF])
    root = (reserved + fats * per_fat) * SECTOR
    date, time = dos_date_time(moment)
    image[root:root + LABEL_LENGTH] = image[LABEL:LABEL + LABEL_LENGTH]
    image[root + 11] = ATTRIBUTE_VOLUME_LABEL
    struct.pack_into("<HH", image, root + 22, time, date)
    return image


def copy_files(image: Path, files, moment: datetime.datetime, names=None):
    """Puts the files on the floppy image with mtools, as names (default:
    their own names)."""
    environment = dict(os.environ, TZ="UTC", SOURCE_DATE_EPOCH=str(int(moment.timestamp())),
                       MTOOLSRC=os.devnull)
    for index, file in enumerate(files):
        name = names[index] if names else Path(file).name
        subprocess.run(["mcopy", "-i", str(image), "-D", "o", str(file), f"::{name}"],
                       env=environment, check=True)


def release_moment(date: str) -> datetime.datetime:
    return datetime.datetime.combine(datetime.date.fromisoformat(date), datetime.time(),
                                     datetime.timezone.utc)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--output", required=True)
    parser.add_argument("--boot", required=True, help="the boot sector and the start-up")
    parser.add_argument("--date", required=True)
    parser.add_argument("--label", required=True)
    parser.add_argument("--serial", required=True, help="8 hex digits")
    parser.add_argument("files", nargs="+")
    arguments = parser.parse_args()
    moment = release_moment(arguments.date)
    output = Path(arguments.output)
    partial = output.with_name(output.name + ".partial")
    partial.write_bytes(format_image(Path(arguments.boot).read_bytes(), arguments.label,
                                     int(arguments.serial, 16), moment))
    copy_files(partial, arguments.files, moment)
    partial.replace(output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
