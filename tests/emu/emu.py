#!/usr/bin/env python3
"""Test equipment: runs a DOS .COM program on an emulated PC, QEMU or Bochs.

The program goes on a FAT12 boot floppy as VELDOR.COM, laid out as the
release's VELDOR.IMG, booted by the floppy's own boot code with the test
additions of standin.asm; its command tail, the keys it will read and the
settings of the run go into the stand-in's run block. The stand-in reports
the screen, the cursor, the exit status and standard output over COM1 when
the program ends, and switches the emulator off.

As a command, for looking at a run by hand:
  emu.py --emulator qemu --program build/dos/VELDOR.COM \
      --drive primary.master=disk:1024 --tail " p11024" --keys '\r' --workdir DIR
"""

import argparse
import dataclasses
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import termios
import time

sys.dont_write_bytecode = True     # nothing generated in the source tree
SOURCE_ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE_ROOT, "tests", "support"))
sys.path.insert(0, os.path.join(SOURCE_ROOT, "tools", "build"))
from screen_page import ScreenPage  # noqa: E402
import make_floppy  # noqa: E402

SECTOR = 512
FLOPPY_DATE = "2026-01-01"
FLOPPY_SERIAL = 0x454D5531
ENVIRONMENT_OFFSET = 9
TAIL_OFFSET = 16
KEYS_OFFSET = 160
MAX_KEYS = SECTOR - KEYS_OFFSET - make_floppy.CHECK_VALUE_BYTES  # the run block's last two: the check value
END_ON_LAST_KEY = 1
COUNT_STATUS_READS = 2
# The stand-in can make the program's PUSHF give FLAGS as an older processor
# does; "386" leaves the emulated processor's own answer.
PUSHF_AS = {"386": 0, "8086": 4, "286": 8}
# Whose answers the stand-in gives to the DOS and multiplex calls that tell a
# system the program must not run under: the SYSTEM_... numbers of the
# equipment's shared answers, SYSTEM_WINDOWS_NT as "windows-nt".
SYSTEM_ANSWERS = os.path.join(SOURCE_ROOT, "tests", "support", "system_answers.inc")


def _system_numbers():
    with open(SYSTEM_ANSWERS) as source:
        found = re.findall(r"^SYSTEM_(\w+)\s+equ\s+(\d+)\s*$", source.read(), re.MULTILINE)
    return {name.lower().replace("_", "-"): int(number) for name, number in found}


DOS_ENVIRONMENTS = _system_numbers()

REPORT_MAGIC = b"VELDOR-EMU-REPORT"
REPORT_END = b"END!"
ENDINGS = {0: "program ended", 1: "key list ran out",
           2: "unsupported INT 21h function", 3: "bad run block"}

HEADS = 16
SECTORS_PER_TRACK = 63
CHANNELS = ("primary", "secondary")
UNITS = ("master", "slave")


class EmulatorError(Exception):
    pass


@dataclasses.dataclass(frozen=True)
class Drive:
    channel: str    # primary | secondary
    unit: str       # master | slave
    kind: str       # disk | cdrom
    cylinders: int = 0
    sectors: int = 0    # the disk image's; 0: as many as its cylinders hold

    @staticmethod
    def parse(text):
        """primary.master=disk:1024, secondary.master=cdrom, or a disk larger
        than its cylinders reach: primary.master=disk:16383:312581808"""
        place, _, what = text.partition("=")
        channel, _, unit = place.partition(".")
        kind, _, size = what.partition(":")
        cylinders, _, sectors = size.partition(":")
        if channel not in CHANNELS or unit not in UNITS or kind not in ("disk", "cdrom"):
            raise ValueError(f"bad drive {text!r}")
        if kind == "disk" and not cylinders:
            raise ValueError(f"a disk needs its cylinder count: {text!r}")
        return Drive(channel, unit, kind, int(cylinders or 0), int(sectors or 0))


@dataclasses.dataclass
class Report:
    screen: bytes
    cursor: tuple           # (column, row), counted from 1
    cursor_shape: tuple     # (start line, end line)
    video_mode: int
    ending: int
    exit_status: int
    unsupported_ax: int
    pauses: int
    keys_read: int
    status_reads: int       # counted only when the run asked for it
    busy_reads: int
    stdout: bytes
    key_wait_screen: bytes  # the screen at the first key read, or None
    key_wait_cursor: tuple
    disk_resets: int        # INT 21h AH=0Dh calls
    cache_queries: int      # INT 2Fh AX=4A10h calls
    commands: dict = None   # by place, when the run traced them (run's trace_commands)

    def describe_ending(self):
        text = ENDINGS.get(self.ending, f"ending {self.ending}")
        if self.ending == 2:
            text += f" AX={self.unsupported_ax:04X}h"
        return text


def assemble(source, output, defines=()):
    """Assembles one of the test equipment's nasm sources into a flat binary,
    with the names of `defines` defined; the stand-in takes the floppy's boot
    code from the source tree."""
    if shutil.which("nasm") is None:
        raise EmulatorError("nasm is not installed")
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    subprocess.run(["nasm", "-f", "bin", "-I", SOURCE_ROOT + os.sep,
                    *[f"-D{name}" for name in defines], "-o", output, source], check=True)
    with open(output, "rb") as f:
        return f.read()


def build_floppy(path, standin, program, tail, keys, end_on_last_key=True, count_status_reads=False,
                 processor="386", dos_environment="plain-dos"):
    """Writes the boot floppy: the stand-in with its run block in the
    reserved sectors, the program as VELDOR.COM."""
    if len(standin) % SECTOR or len(standin) < 2 * SECTOR:
        raise EmulatorError(f"stand-in of {len(standin)} bytes is not whole sectors")
    tail = tail.encode("latin-1") if isinstance(tail, str) else tail
    if len(tail) > 126:     # with its carriage return it fills 0081-00FF of the PSP
        raise EmulatorError("command tail longer than 126 characters")
    if len(keys) > MAX_KEYS:
        raise EmulatorError(f"more than {MAX_KEYS} keys")
    block = bytearray(SECTOR)
    block[0:4] = b"VRUN"
    flags = ((END_ON_LAST_KEY if end_on_last_key else 0)
             | (COUNT_STATUS_READS if count_status_reads else 0) | PUSHF_AS[processor])
    struct.pack_into("<HB", block, 6, len(keys), flags)
    block[ENVIRONMENT_OFFSET] = DOS_ENVIRONMENTS[dos_environment]
    block[TAIL_OFFSET] = len(tail)
    block[TAIL_OFFSET + 1:TAIL_OFFSET + 1 + len(tail)] = tail
    block[TAIL_OFFSET + 1 + len(tail)] = 13
    block[KEYS_OFFSET:KEYS_OFFSET + len(keys)] = keys
    moment = make_floppy.release_moment(FLOPPY_DATE)
    with open(path, "wb") as out:
        out.write(make_floppy.format_image(standin[:-SECTOR] + bytes(block), "EMU", FLOPPY_SERIAL, moment))
    program_file = path + ".program"
    with open(program_file, "wb") as out:
        out.write(program)
    make_floppy.copy_files(path, [program_file], moment, names=["VELDOR.COM"])


def parse_report(data):
    start = data.find(REPORT_MAGIC)
    if start < 0:
        raise EmulatorError(f"no report on COM1 ({len(data)} bytes received)")
    p = start + len(REPORT_MAGIC)
    fixed = 4000 + 5 + 16 + 2
    if len(data) < p + fixed:
        raise EmulatorError("report cut short")
    screen = data[p:p + 4000]
    p += 4000
    column, row, start_line, end_line, mode = data[p:p + 5]
    p += 5
    ending, status = data[p], data[p + 1]
    unsupported_ax, pauses, keys_read, status_reads, busy_reads = struct.unpack_from("<HHHII", data, p + 2)
    p += 16
    (length,) = struct.unpack_from("<H", data, p)
    p += 2
    stdout = data[p:p + length]
    p += length
    taken = data[p:p + 1] == b"\x01"
    key_wait_screen = data[p + 1:p + 4001] if taken else None
    key_wait_cursor = (data[p + 4001] + 1, data[p + 4002] + 1) if taken else None
    if data[p + 4007:p + 4011] != REPORT_END:
        raise EmulatorError("report cut short")
    disk_resets, cache_queries = struct.unpack_from("<HH", data, p + 4003)
    return Report(screen, (column + 1, row + 1), (start_line, end_line), mode,
                  ending, status, unsupported_ax, pauses, keys_read, status_reads, busy_reads, stdout,
                  key_wait_screen, key_wait_cursor, disk_resets, cache_queries)


def make_disk_image(path, drive):
    """A sparse file: a large disk takes no room."""
    with open(path, "wb") as image:
        image.truncate((drive.sectors or drive.cylinders * HEADS * SECTORS_PER_TRACK) * SECTOR)


def qemu_command(floppy, serial_out, drives, workdir):
    command = ["qemu-system-i386", "-machine", "pc", "-accel", "tcg", "-nodefaults",
               "-vga", "std", "-m", "16", "-display", "none", "-nic", "none",
               "-no-reboot", "-boot", "a", "-serial", f"file:{serial_out}",
               "-device", "isa-debug-exit,iobase=0xf4,iosize=0x04",
               "-drive", f"file={floppy},if=floppy,index=0,format=raw"]
    for n, drive in enumerate(drives):
        bus = f"ide.{CHANNELS.index(drive.channel)}"
        unit = UNITS.index(drive.unit)
        if drive.kind == "cdrom":
            command += ["-drive", f"if=none,id=d{n},media=cdrom",
                        "-device", f"ide-cd,drive=d{n},bus={bus},unit={unit}"]
        else:
            image = os.path.join(workdir, f"hd{n}.img")
            make_disk_image(image, drive)
            command += ["-drive", f"if=none,id=d{n},file={image},format=raw",
                        "-device", f"ide-hd,drive=d{n},bus={bus},unit={unit},"
                                   f"cyls={drive.cylinders},heads={HEADS},secs={SECTORS_PER_TRACK}"]
    return command


def qemu_trace(workdir, events, trace):
    """QEMU's options that trace the events named (QEMU's trace event names,
    * allowed) to the file trace."""
    path = os.path.join(workdir, "trace-events")
    with open(path, "w") as out:
        out.write("".join(event + "\n" for event in events))
    return ["-trace", f"events={path},file={trace}"]


def bochs_disk_image(workdir, drive):
    return os.path.join(workdir, f"ata{CHANNELS.index(drive.channel)}-{drive.unit}.img")


def bochs_lock(image):
    """Bochs keeps this file beside a disk image while it runs and refuses an
    image that has one ("could not open hard drive image file"): a run ended
    by the time limit leaves it behind."""
    return image + ".lock"


def bochs_config(floppy, serial_out, drives, workdir, ips=None):
    """A channel without drives is switched off, so that nothing answers there.
    `ips`, Bochs's emulated instructions per second, sets how many of the
    program's instructions a drive's busy time lasts."""
    lines = [f"cpu: ips={ips}"] if ips else []
    lines += [
        "megs: 16",
        "romimage: file=/usr/share/bochs/BIOS-bochs-latest",
        "vgaromimage: file=/usr/share/vgabios/vgabios.bin",
        f'floppya: 1_44="{floppy}", status=inserted',
        "boot: floppy",
        "com1: enabled=1, mode=file, dev=\"%s\"" % serial_out,
        "speaker: enabled=0",
        "sound: driver=dummy",
        "mouse: enabled=0",
        "display_library: term",
        "clock: sync=none",
        f"log: {os.path.join(workdir, 'bochs.log')}",
        "panic: action=fatal",
        "error: action=report",
        "info: action=report",
        "debug: action=ignore",
    ]
    for index, channel in enumerate(CHANNELS):
        on_channel = [d for d in drives if d.channel == channel]
        if not on_channel:
            lines.append(f"ata{index}: enabled=0")
            continue
        ports = ("0x1f0, ioaddr2=0x3f0, irq=14", "0x170, ioaddr2=0x370, irq=15")[index]
        lines.append(f"ata{index}: enabled=1, ioaddr1={ports}")
        for drive in on_channel:
            name = f"ata{index}-{drive.unit}"
            if drive.kind == "cdrom":
                lines.append(f"{name}: type=cdrom, status=ejected")
            else:
                image = bochs_disk_image(workdir, drive)
                make_disk_image(image, drive)
                if os.path.exists(bochs_lock(image)):
                    os.remove(bochs_lock(image))
                lines.append(f'{name}: type=disk, path="{image}", mode=flat, '
                             f"cylinders={drive.cylinders}, heads={HEADS}, spt={SECTORS_PER_TRACK}")
    for index in (2, 3):
        lines.append(f"ata{index}: enabled=0")
    return "\n".join(lines) + "\n"


def run_in_pseudo_terminal(command, env, timeout, transcript):
    """Bochs's text display needs a terminal; this one is 80 x 25 and nobody types."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    process = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave,
                               env=env, start_new_session=True)
    os.close(slave)
    deadline = time.monotonic() + timeout
    # Read until the terminal reports its end (the process and all it
    # started are gone): what the process wrote last may come late on a busy
    # machine. A helper that keeps the terminal open is given a while.
    left_open_for = 10
    ended_at = None
    with open(transcript, "wb") as out:
        while True:
            ready, _, _ = select.select([master], [], [], 0.2)
            if ready:
                try:
                    chunk = os.read(master, 65536)
                except OSError:     # EIO: the terminal closed with the process
                    chunk = b""
                if not chunk:
                    break
                out.write(chunk)
            if ended_at is None and process.poll() is not None:
                ended_at = time.monotonic()
            if ended_at is not None and time.monotonic() > ended_at + left_open_for:
                break
            if time.monotonic() > deadline:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
                os.close(master)
                raise EmulatorError(f"Bochs still running after {timeout} s")
    process.wait()
    os.close(master)
    return process.returncode


PLACES = {(0x1F0, 0): "p1", (0x1F0, 1): "p2", (0x170, 0): "s1", (0x170, 1): "s2"}


def commands_by_place(writes):
    """The command bytes each place was given, in order, from the writes to
    the drive/head and command registers as (port, value): a command goes to
    the drive the latest drive/head byte of its controller selected (bit 4)."""
    selected = {0x1F0: 0, 0x170: 0}
    commands = {name: [] for name in PLACES.values()}
    for port, value in writes:
        base, register = port & ~7, port & 7
        if base not in selected:
            continue
        if register == 6:
            selected[base] = (value >> 4) & 1
        elif register == 7:
            commands[PLACES[(base, selected[base])]].append(value)
    return commands


def traced_writes(emulator, path):
    """The writes to both controllers' drive/head and command registers, as
    (port, value), from QEMU's trace of ide_ioport_write or Bochs's debug log
    of its hard disk."""
    writes = []
    with open(path, errors="replace") as f:
        for line in f:
            if emulator == "qemu" and line.startswith("ide_ioport_write"):
                port = int(line.split("@ ")[1].split(" ")[0], 16)
                value = int(line.split("val ")[1].split(";")[0], 16)
            elif emulator == "bochs" and "[HD    ] 8-bit write to " in line:
                port, value = (int(part, 16) for part in
                               line.split("write to ")[1].split(" {")[0].split(" = "))
            else:
                continue
            writes.append((port, value))
    return writes


def run(emulator, standin, program, drives, tail="", keys=b"\r", workdir=".",
        timeout=60, end_on_last_key=True, count_status_reads=False, processor="386",
        dos_environment="plain-dos", trace_commands=False, ips=None, qemu_options=()):
    """Boots the program on the emulator and returns its Report; with
    trace_commands, report.commands holds the commands each place was given
    (commands_by_place), the BIOS's at start-up first. qemu_options go on
    QEMU's command line (a benchmark's logs)."""
    os.makedirs(workdir, exist_ok=True)
    floppy = os.path.join(workdir, "floppy.img")
    serial_out = os.path.join(workdir, "com1.bin")
    build_floppy(floppy, standin, program, tail, keys, end_on_last_key, count_status_reads,
                 processor, dos_environment)
    if os.path.exists(serial_out):
        os.remove(serial_out)
    trace = os.path.join(workdir, "commands-trace.txt")
    if os.path.exists(trace):
        os.remove(trace)
    if emulator == "qemu":
        command = qemu_command(floppy, serial_out, drives, workdir) + list(qemu_options)
        if trace_commands:
            command += qemu_trace(workdir, ["ide_ioport_write"], trace)
        try:
            completed = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                                       timeout=timeout)
        except subprocess.TimeoutExpired:
            raise EmulatorError(f"QEMU still running after {timeout} s") from None
        if completed.returncode & 1 == 0:
            raise EmulatorError(f"QEMU ended without the stand-in's exit (status "
                                f"{completed.returncode}): {completed.stderr.decode(errors='replace')}")
    elif emulator == "bochs":
        config = os.path.join(workdir, "bochsrc")
        with open(config, "w") as out:
            text = bochs_config(floppy, serial_out, drives, workdir, ips)
            if trace_commands:
                # The hard disk's debug lines name every register write.
                text = text.replace("debug: action=ignore", "debug: action=ignore, harddrv=report")
            out.write(text)
        debugger = os.path.join(workdir, "bochs-debugger.rc")
        with open(debugger, "w") as out:
            out.write("c\nquit\n")
        env = dict(os.environ, TERM="xterm", LINES="25", COLUMNS="80")
        run_in_pseudo_terminal(["bochs", "-q", "-f", config, "-rc", debugger], env, timeout,
                               os.path.join(workdir, "bochs-terminal.txt"))
    else:
        raise ValueError(emulator)
    if not os.path.exists(serial_out):
        raise EmulatorError(f"{emulator} wrote nothing to COM1")
    with open(serial_out, "rb") as f:
        report = parse_report(f.read())
    # QEMU's own exit status carries the program's too, as the stand-in wrote
    # it to the debug-exit port.
    if emulator == "qemu" and completed.returncode != (report.exit_status << 1) | 1:
        raise EmulatorError(f"QEMU ended with {completed.returncode}, the report gives exit "
                            f"status {report.exit_status}")
    if trace_commands:
        log = trace if emulator == "qemu" else os.path.join(workdir, "bochs.log")
        report.commands = commands_by_place(traced_writes(emulator, log))
    return report


def screen_text(screen):
    """The characters of a 4000-byte screen, one line per row."""
    return ScreenPage(screen).picture()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--emulator", choices=("qemu", "bochs"), required=True)
    parser.add_argument("--standin", help="the assembled stand-in (default: assembled from standin.asm)")
    parser.add_argument("--program", required=True)
    parser.add_argument("--drive", action="append", default=[], type=Drive.parse)
    parser.add_argument("--tail", default="")
    parser.add_argument("--keys", default="\\r", help="keys with Python escapes, e.g. '\\r' or ' \\r'")
    parser.add_argument("--workdir", default="emu-run")
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--count-status-reads", action="store_true",
                        help="single-step the program to count its reads of the status registers")
    parser.add_argument("--processor", choices=sorted(PUSHF_AS), default="386",
                        help="make the program's PUSHF answer as this processor's does")
    parser.add_argument("--dos-environment", choices=sorted(DOS_ENVIRONMENTS), default="plain-dos",
                        help="answer the DOS and multiplex calls that tell the system as this one does")
    parser.add_argument("--dump-screen", help="write the 4000 screen bytes here")
    args = parser.parse_args()
    if args.standin:
        with open(args.standin, "rb") as f:
            standin = f.read()
    else:
        standin = assemble(os.path.join(os.path.dirname(os.path.abspath(__file__)), "standin.asm"),
                           os.path.join(args.workdir, "standin.bin"))
    with open(args.program, "rb") as f:
        program = f.read()
    keys = args.keys.encode("latin-1").decode("unicode_escape").encode("latin-1")
    report = run(args.emulator, standin, program, args.drive, args.tail, keys, args.workdir, args.timeout,
                 count_status_reads=args.count_status_reads, processor=args.processor,
                 dos_environment=args.dos_environment)
    if report.key_wait_screen:
        print(screen_text(report.key_wait_screen))
        print(f"-- at the first key read, cursor {report.key_wait_cursor}")
    print(screen_text(report.screen))
    print(f"-- {report.describe_ending()}, exit status {report.exit_status}, cursor {report.cursor}, "
          f"shape {report.cursor_shape}, mode {report.video_mode}, pauses {report.pauses}, "
          f"keys read {report.keys_read}, status reads {report.status_reads} ({report.busy_reads} busy), "
          f"disk resets {report.disk_resets}, cache queries {report.cache_queries}")
    print(f"-- stdout: {report.stdout!r}")
    if args.dump_screen:
        with open(args.dump_screen, "wb") as out:
            out.write(report.screen)


if __name__ == "__main__":
    sys.exit(main())
