"""What veldor-sim leaves after a run: the screen dump, the state, the trace,
the redirected output and the PNG picture."""

import json
import os
import re
import struct
import subprocess
import tempfile
import unittest
import zlib

import sim

VGA_PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]


def read_png(path):
    """(width, height, palette, rows of palette indices) of an indexed PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
    at, chunks, idat = 8, {}, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IDAT":
            idat += body
        else:
            chunks[kind] = body
    width, height, depth, colour_type = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    assert colour_type == 3, "an indexed-colour picture"
    palette = [tuple(chunks[b"PLTE"][i:i + 3]) for i in range(0, len(chunks[b"PLTE"]), 3)]
    raw = zlib.decompress(idat)
    stride = (width * depth + 7) // 8
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 1] if x else 0
            up, corner = previous[x], previous[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        previous = line
        per_byte = 8 // depth
        rows.append([(line[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & ((1 << depth) - 1)
                     for x in range(width)])
    return width, height, palette, rows


def cell_pixels(rows, column, row):
    """The 8x16 palette indices of a cell, line by line."""
    return [rows[(row - 1) * 16 + line][(column - 1) * 8:column * 8] for line in range(16)]


class Dumps(unittest.TestCase):
    def test_the_screen_dump_is_the_displayed_page(self):
        run = sim.run(sim.FOUR_DRIVES, keys="")
        self.assertEqual(len(run.screen.page), 4000)
        self.assertEqual(run.screen.text_at(33, 10, 3), "615")
        self.assertEqual(run.screen.attribute(33, 10), 0x0A)
        self.assertEqual(run.screen.attribute(80, 25), 0x8E)
        # The same rows as the text on standard output.
        text_rows = run.stdout.decode("utf-8").split("\n")
        for row in (10, 12):
            self.assertEqual(run.screen.row_text(row), text_rows[row - 1])

    def test_the_state(self):
        run = sim.run(sim.FOUR_DRIVES, machine_name="missing-slave", keys="\\r")
        state = run.state
        self.assertEqual(state["exit_status"], sim.EXIT_NOT_ALL_PARKED)
        self.assertEqual(run.status, sim.EXIT_NOT_ALL_PARKED)
        self.assertEqual(state["cursor"], [1, 22])
        self.assertEqual(state["cursor_shape"], [6, 7])
        self.assertEqual(state["video_segment"], "B800")
        self.assertEqual(state["bios_waits"], 999)
        self.assertEqual(state["failure_count"], 1)
        self.assertGreater(state["status_reads"], 2999)

    def test_the_trace_has_one_line_per_access_in_order(self):
        run = sim.run(["p1615"], trace=True)
        # DOS is asked first, and told to write out its buffers and the cache's.
        self.assertEqual(run.trace[:12], ["int 0x21 ax 0x3000 bx 0x0000",
                                          "int 0x2F ax 0x1600 bx 0x0000",
                                          "int 0x2F ax 0x4680 bx 0x0000",
                                          "int 0x21 ax 0x3306 bx 0x0000",
                                          "int 0x21 ax 0x0D00 bx 0x0000",
                                          "int 0x2F ax 0x4A10 bx 0x0001",
                                          "out 0x1F3 0xAA", "in 0x1F3 0xAA", "out 0x1F3 0x55",
                                          "in 0x1F3 0x55", "in 0x1F7 0x50", "out 0x1F1 0x00"])
        self.assertIn("out 0x1F7 0x70", run.trace)
        for line in run.trace:
            self.assertRegex(line, r"^(in|out) 0x[0-9A-F]{3} 0x[0-9A-F]{2}$|^wait \d+$"
                                   r"|^int 0x(21|2F) ax 0x[0-9A-F]{4} bx 0x[0-9A-F]{4}$")
        # A run of pauses is written out one line each.
        waits = sim.run(["p2100"], machine_name="missing-slave", trace=True)
        self.assertEqual(waits.trace.count("wait 819"), 999)

    def test_the_trace_and_the_state_count_every_status_read(self):
        # Each run's last access to the PC: a pause after 3,001 reads of a
        # status without seek complete; a second read of the same status, a
        # drive fault, that ends the program's work with the ports.
        for machine, status_reads, last_lines in (
                ("missing-slave", 3003, ["in 0x1F7 0x00", "wait 819"]),
                ("drive-fault", 4, ["out 0x1F7 0x70", "in 0x1F7 0x70", "in 0x1F7 0x70"])):
            with self.subTest(machine=machine):
                run = sim.run(["p2100"], machine_name=machine, trace=True)
                self.assertEqual(run.state["status_reads"], status_reads)
                self.assertEqual(sum(1 for line in run.trace if line.startswith("in 0x1F7 ")),
                                 status_reads)
                self.assertEqual(run.trace[-len(last_lines):], last_lines)

    def test_redirected_output_has_dos_line_ends_and_stays_off_the_screen(self):
        run = sim.run([], keys="", redirect=True)
        self.assertEqual(run.state["ending"], "returned", "no key is asked for")
        self.assertTrue(run.redirected.startswith(
            b"VELDOR, Morvane Hard Disk Head Parking Utility\r\n"))
        self.assertIn(b"Valid command line arguments are as follows:\r\n", run.redirected)
        self.assertNotIn(b"Press any key", run.redirected)
        self.assertNotIn(b"\n\n", run.redirected)
        self.assertNotIn("Valid command", run.stdout.decode("utf-8"))
        # The closing picture still reaches the screen.
        self.assertEqual(run.screen.text_at(35, 4, 12), "VELDOR  v1.1")


class Picture(unittest.TestCase):
    def picture(self, arguments, options=(), **kwargs):
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "screen.png")
            run = sim.run(arguments, options=["--png", path, *options], **kwargs)
            self.assertTrue(os.path.exists(path), run.stderr)
            return run, read_png(path)

    def test_the_status_screen_in_the_pcs_colours(self):
        _, (width, height, palette, rows) = self.picture(sim.FOUR_DRIVES, keys="")
        self.assertEqual((width, height), (640, 400))
        self.assertEqual(palette, VGA_PALETTE)
        # A full block (0xDB) in dark grey on light grey fills its cell.
        self.assertEqual({p for line in cell_pixels(rows, 1, 3) for p in line}, {8})
        # A lower half block (0xDC), dark grey on blue: blue above, grey below.
        lower_half = cell_pixels(rows, 1, 2)
        self.assertEqual(set(lower_half[0]), {1})
        self.assertEqual(set(lower_half[15]), {8})
        # "Primary" in light red on black; the first cell of "615" in light green.
        self.assertEqual({p for line in cell_pixels(rows, 23, 8) for p in line}, {0, 12})
        self.assertEqual({p for line in cell_pixels(rows, 33, 10) for p in line}, {0, 10})
        # A blank cell shows only its background.
        self.assertEqual({p for line in cell_pixels(rows, 40, 1) for p in line}, {0})

    def test_blinking_cells_in_their_visible_phase(self):
        run, (_, _, _, rows) = self.picture(["p20"], keys="")
        # "invalid argument p20" printed on the message line in blinking
        # yellow, and moved up a row by the line break after it.
        self.assertEqual(run.screen.text_at(1, 24, 20), "invalid argument p20")
        self.assertEqual(run.screen.attribute(1, 24), 0x8E)
        self.assertEqual({p for line in cell_pixels(rows, 1, 24) for p in line}, {0, 14})

    def test_monochrome_text_in_the_monochrome_looks(self):
        _, (_, _, _, rows) = self.picture(sim.FOUR_DRIVES, machine_name="monochrome", keys="")
        # 0x4E (yellow on red in colour) is bright text on black.
        self.assertEqual({p for line in cell_pixels(rows, 7, 23) for p in line}, {0, 15})
        # 0x78 is reverse video: a full block in black.
        self.assertEqual({p for line in cell_pixels(rows, 1, 3) for p in line}, {0})

    def test_a_monochrome_underline_lies_on_the_cells_last_scan_line_but_one(self):
        # In a console of attribute 01h, underlined text: SPACE blanks the
        # screen in it, and each blank cell shows its underline alone.
        with tempfile.TemporaryDirectory() as work:
            machine_file = os.path.join(work, "underlined.toml")
            with open(sim.machine("monochrome")) as f:
                text = f.read()
            with open(machine_file, "w") as f:
                f.write(text.replace("attribute = 0x07", "attribute = 0x01"))
            run, (_, _, _, rows) = self.picture(sim.FOUR_DRIVES, keys=" ",
                                                options=["--machine", machine_file])
        self.assertEqual(run.screen.attribute(40, 10), 0x01)
        self.assertEqual([set(line) for line in cell_pixels(rows, 40, 10)],
                         [{0}] * 14 + [{7}] + [{0}])

    def test_an_output_file_that_cannot_be_written_is_refused_before_the_run(self):
        # With the system's reason, before a key is read or a screen printed;
        # the state file, made empty for the run, is removed again, or left as
        # it was when it was there before.
        with tempfile.TemporaryDirectory() as work:
            cases = [("--png", "/nonexistent/dir/screen.png", "No such file or directory"),
                     ("--redirect", "/nonexistent/out.txt", "No such file or directory"),
                     ("--dump-screen", work, "Is a directory"),
                     ("--trace", os.path.join(work, "state.json", "trace"), "Not a directory")]
            for option, path, reason in cases:
                for state_before in (None, "from before"):
                    with self.subTest(option=option, state_before=state_before):
                        state = os.path.join(work, "state.json")
                        if state_before is not None:
                            with open(state, "w") as f:
                                f.write(state_before)
                        completed = subprocess.run(
                            [sim.SIM, "--dump-state", state, option, path, "--keys", ""]
                            + sim.FOUR_DRIVES, stdin=subprocess.DEVNULL, capture_output=True,
                            text=True, timeout=60)
                        self.assertEqual(completed.returncode, sim.EX_IOERR, completed.stderr)
                        self.assertEqual(completed.stderr,
                                         f"veldor-sim: {option} {path}: cannot be written: {reason}\n")
                        self.assertEqual(completed.stdout, "", "the program did not run")
                        if state_before is None:
                            self.assertFalse(os.path.exists(state))
                        else:
                            with open(state) as f:
                                self.assertEqual(f.read(), state_before)
                            os.remove(state)

    def test_an_output_file_that_fails_after_the_run_gives_status_74(self):
        # /dev/full passes the check before the run and fails the write: the
        # run's own status is not given then, and the other files are written.
        # (libpng says only that its write failed.)
        reason = ": No space left on device\n"
        for option, told in (("--dump-screen", reason), ("--trace", reason),
                             ("--redirect", reason), ("--png", "\n")):
            with self.subTest(option):
                with tempfile.TemporaryDirectory() as work:
                    state = os.path.join(work, "state.json")
                    completed = subprocess.run(
                        [sim.SIM, "--dump-state", state, option, "/dev/full", "--keys", "\\r"]
                        + sim.FOUR_DRIVES, stdin=subprocess.DEVNULL, capture_output=True,
                        text=True, timeout=60)
                    self.assertEqual(completed.returncode, sim.EX_IOERR, completed.stderr)
                    self.assertTrue(completed.stderr.endswith(
                        "veldor-sim: /dev/full: cannot be written" + told), completed.stderr)
                    with open(state) as f:
                        self.assertEqual(json.load(f)["exit_status"], 0)


if __name__ == "__main__":
    unittest.main()
