"""veldor-sim on a real terminal: keys in raw mode, the screen drawn live, and
the terminal put back (mode, cursor, colours) on a normal end and when a
signal ends it from outside. Driven through a pseudo-terminal, and through
tmux to see the picture as a terminal shows it."""

import fcntl
import itertools
import json
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time
import unittest

import sim

# As the pseudo-terminal passes it on, the line break turned into CR LF.
FAREWELL = b"\x1b[0m\x1b[?25h\x1b[25;1H\r\n"
LAST_REPORT = "Drive 2 at cyl  969"  # s2969, the last of the four drives
USAGE_PROMPT = "Press any key to continue..."
CSI = re.compile(r"\x1b\[([?0-9;]*)([@-~])")
# The xterm window-size request: CSI 8 ; rows ; columns t, either left out.
RESIZE = re.compile(rb"\x1b\[8;(\d*)(?:;(\d*))?t")
ESCAPE_KEY = b"\x1d"  # Ctrl-]
ESCAPE_KEY_STATUS = 130
BUSY_READS = 2 ** 32   # of machines/stuck-busy.toml


def shown_rows(output, columns=80, rows=30):
    """The rows a terminal shows after `output`: cursor moves, clears, text
    (colours and cursor visibility do not change the characters)."""
    text = output.decode("utf-8", errors="replace")
    screen = [[" "] * columns for _ in range(rows)]
    row = column = 0
    at = 0
    while at < len(text):
        match = CSI.match(text, at)
        if match:
            parameters, final = match.groups()
            if final == "H":
                numbers = [int(n) if n else 1 for n in (parameters.split(";") + ["", ""])[:2]]
                row, column = min(numbers[0], rows) - 1, min(numbers[1], columns) - 1
            elif final == "J" and parameters == "2":
                screen = [[" "] * columns for _ in range(rows)]
            at = match.end()
            continue
        character = text[at]
        at += 1
        if character == "\r":
            column = 0
        elif character == "\n":
            if row == rows - 1:
                screen = screen[1:] + [[" "] * columns]
            else:
                row += 1
        elif column < columns:
            screen[row][column] = character
            column += 1
    return ["".join(cells).rstrip() for cells in screen]


class Terminal:
    """veldor-sim (or `command`) with a pseudo-terminal as its standard input
    and output. With `grows`, the test plays a terminal that carries out the
    window-size request, `grow_after` seconds late. `signals` (ISIG) as the
    terminal is found; `blocking` off leaves it in non-blocking mode, as a
    program that crashed may; `room` leaves only about that many bytes of
    room in it, as if it had not shown what came before (a slow link);
    without `controlling` it is not the terminal of veldor-sim's session, so
    that it sends no signals."""

    def __init__(self, arguments, columns=80, rows=30, grows=False, grow_after=0, command=None,
                 signals=True, blocking=True, room=None, controlling=True,
                 stderr=subprocess.PIPE, stdin=None, stdout=None):
        self.master, self.slave = os.openpty()
        self.set_size(columns, rows)
        if not signals:
            mode = termios.tcgetattr(self.slave)
            mode[3] &= ~termios.ISIG
            termios.tcsetattr(self.slave, termios.TCSANOW, mode)
        self.output = b""
        if room is not None:
            self.fill(room)
        if not blocking:
            flags = fcntl.fcntl(self.slave, fcntl.F_GETFL)
            fcntl.fcntl(self.slave, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        self.mode_before = termios.tcgetattr(self.slave)
        self.grows = grows
        self.grow_after = grow_after
        self.asked_at = None  # when a request came that is not carried out yet
        self.answered = 0  # output bytes looked at for requests
        self.closed = False
        # A session of its own with this terminal as its controlling one, so
        # that the terminal's interrupt key and resizes reach it as signals.
        slave_name = os.ttyname(self.slave)

        def take_terminal():
            descriptor = os.open(slave_name, os.O_RDWR)
            fcntl.ioctl(descriptor, termios.TIOCSCTTY, 0)
            os.close(descriptor)
        take_terminal = take_terminal if controlling else None
        self.process = subprocess.Popen(command or [sim.SIM] + list(arguments),
                                        stdin=self.slave if stdin is None else stdin,
                                        stdout=self.slave if stdout is None else stdout,
                                        stderr=self.slave if stderr == "terminal" else stderr,
                                        start_new_session=True, preexec_fn=take_terminal)

    def fill(self, room):
        """Leaves about `room` bytes of room in the terminal, as one that has
        not yet shown what came before."""
        writer = os.open(os.ttyname(self.slave), os.O_WRONLY | os.O_NONBLOCK | os.O_NOCTTY)
        try:
            while True:
                os.write(writer, b"." * 64)
        except BlockingIOError:
            pass
        finally:
            os.close(writer)
        self.output += os.read(self.master, room)

    def set_size(self, columns, rows):
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def size(self):
        rows, columns, _, _ = struct.unpack(
            "HHHH", fcntl.ioctl(self.master, termios.TIOCGWINSZ, b"\0" * 8))
        return columns, rows

    def read_until(self, wanted, timeout=30):
        """Reads until a row of the terminal shows `wanted`; gives the rows."""
        deadline = time.monotonic() + timeout
        while True:
            rows = shown_rows(self.output)
            if any(wanted in row for row in rows):
                return rows
            if time.monotonic() > deadline or self.closed:
                raise AssertionError(f"{wanted!r} never showed:\n" + "\n".join(rows))
            self._read(0.1)

    def read_until_shown(self, expected, since=0, columns=80, timeout=30):
        """Reads until the terminal shows `expected` as its first rows, drawn
        by the output from `since` on."""
        deadline = time.monotonic() + timeout
        while True:
            rows = shown_rows(self.output[since:], columns=columns)[:len(expected)]
            if rows == expected:
                return
            if time.monotonic() > deadline or self.closed:
                raise AssertionError("the screen never showed:\n" + "\n".join(expected)
                                     + "\nbut:\n" + "\n".join(rows))
            self._read(0.1)

    def read_until_quiet(self, quiet=0.5, timeout=30):
        """Reads until nothing more comes for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            before = len(self.output)
            self._read(quiet)
            if len(self.output) == before:
                return
        raise AssertionError("the output never came to rest")

    def _read(self, wait):
        if self.grows:
            self._carry_out_resizes()
            wait = min(wait, 0.01)
        ready, _, _ = select.select([self.master], [], [], wait)
        if not ready:
            return
        try:
            chunk = os.read(self.master, 65536)
        except OSError:  # EIO: every other end of the terminal is closed
            chunk = b""
        if not chunk:
            self.closed = True
        self.output += chunk
        if self.grows:
            self._carry_out_resizes()

    def _carry_out_resizes(self):
        for request in RESIZE.finditer(self.output, self.answered):
            if self.asked_at is None:
                self.asked_at = time.monotonic()
            if time.monotonic() < self.asked_at + self.grow_after:
                return
            columns, rows = self.size()
            self.set_size(int(request.group(2) or columns), int(request.group(1) or rows))
            self.answered = request.end()
            self.asked_at = None
            self.grow_after = 0  # late the first time only

    def type(self, keys):
        os.write(self.master, keys)

    def wait_for_raw_mode(self, timeout=30):
        deadline = time.monotonic() + timeout
        while self.mode()[3] & termios.ICANON or self.mode()[6][termios.VINTR] != ESCAPE_KEY:
            if time.monotonic() > deadline:
                raise AssertionError("the keyboard never went raw")
            self._read(0.01)

    def finish(self, timeout=60):
        """The exit status, once everything the program wrote is read."""
        deadline = time.monotonic() + timeout
        while self.process.poll() is None:
            if time.monotonic() > deadline:
                self.process.kill()
                raise AssertionError("veldor-sim did not end")
            self._read(0.05)
        self.unread = struct.unpack("i", fcntl.ioctl(self.slave, termios.FIONREAD, b"\0" * 4))[0]
        # With the last other end closed, the terminal hands over what is
        # left, however late, and then reports its end.
        os.close(self.slave)
        self.slave = None
        while not self.closed:
            if time.monotonic() > deadline:
                raise AssertionError("the terminal never closed")
            self._read(1)
        if self.process.stderr is not None:
            self.stderr = self.process.stderr.read().decode(errors="replace")
        return self.process.returncode

    def mode(self):
        # On the master, the modes of the terminal's own side (Linux).
        return termios.tcgetattr(self.master)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.process.stderr is not None:
            self.process.stderr.close()
        if self.master is not None:
            os.close(self.master)
        if self.slave is not None:
            os.close(self.slave)


def signal_set(pid, field):
    """The signals of process `pid` in the set that its status line `field`
    names: SigBlk blocked, SigIgn ignored, SigCgt caught."""
    with open(f"/proc/{pid}/status") as f:
        mask = next(int(line.split()[1], 16) for line in f if line.startswith(field + ":"))
    return {number for number in range(1, 65) if mask & (1 << (number - 1))}


def signals_blocked(pid):
    return signal_set(pid, "SigBlk")


def wait_until_held_in_a_write(terminal, timeout=30):
    """Waits until veldor-sim hangs in a write to the terminal, which it makes
    with the ending signals held back."""
    deadline = time.monotonic() + timeout
    while signal.SIGINT not in signals_blocked(terminal.process.pid):
        if time.monotonic() > deadline:
            raise AssertionError("veldor-sim never waited on the terminal")
        time.sleep(0.02)


def expected_text(arguments, keys):
    """The final screen as veldor-sim writes it when not on a terminal."""
    return sim.run(arguments, keys=keys).stdout.decode("utf-8").split("\n")[:25]


def read_state(path):
    with open(path) as f:
        return json.load(f)


class PseudoTerminal(unittest.TestCase):
    def start(self, arguments, **settings):
        terminal = Terminal(arguments, **settings)
        self.addCleanup(terminal.close)
        return terminal

    def state_file(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        return os.path.join(work.name, "state.json")

    def assert_raw(self, terminal):
        mode = terminal.mode()
        self.assertFalse(mode[3] & (termios.ECHO | termios.ICANON), "no echo, no line editing")
        self.assertTrue(mode[3] & termios.ISIG, "the escape key makes a signal")
        self.assertEqual([mode[6][termios.VINTR], mode[6][termios.VQUIT], mode[6][termios.VSUSP]],
                         [ESCAPE_KEY, b"\0", b"\0"], "Ctrl-] is the only key that makes one")

    def assert_put_back(self, terminal, farewell=FAREWELL):
        self.assertEqual(terminal.mode(), terminal.mode_before, "terminal mode as found")
        self.assertTrue(terminal.output.endswith(farewell),
                        f"colours reset, cursor shown, prompt below: {terminal.output[-60:]!r}")

    def test_enter_ends_and_puts_the_terminal_back(self):
        terminal = self.start(sim.FOUR_DRIVES)
        rows = terminal.read_until(LAST_REPORT)
        self.assert_raw(terminal)
        self.assertEqual(rows[:25], expected_text(sim.FOUR_DRIVES, ""))
        # The picture's cells in their colours: "Primary" light red on black.
        self.assertIn(b"\x1b[0;91;40mP", terminal.output)
        self.assertGreater(terminal.output.rfind(b"\x1b[?25l"), terminal.output.rfind(b"\x1b[?25h"),
                           "the program hid the cursor")
        terminal.type(b" ")
        terminal.type(b"\r")
        self.assertEqual(terminal.finish(), 0, terminal.stderr)
        self.assert_put_back(terminal)
        rows = shown_rows(terminal.output)
        self.assertEqual(rows[:25], expected_text(sim.FOUR_DRIVES, "\\r"))

    def test_the_escape_key_and_signals_stop_it_and_put_the_terminal_back(self):
        # At the key wait, and while the program polls a drive that stays
        # busy for 2^32 reads (which alone takes many seconds): the run stops
        # where it stands, the files tell so, and veldor-sim ends by the signal.
        # The escape key ends with a status of its own, a signal by the signal.
        # A terminal found with its signal keys off (stty -isig) still gets
        # the escape key.
        cases = [
            (ESCAPE_KEY, "healthy", sim.FOUR_DRIVES, LAST_REPORT, True),
            (ESCAPE_KEY, "stuck-busy", ["p21024"], "Primary", True),
            (ESCAPE_KEY, "healthy", sim.FOUR_DRIVES, LAST_REPORT, False),
            (signal.SIGINT, "stuck-busy", ["p21024"], "Primary", True),
            (signal.SIGTERM, "stuck-busy", ["p21024"], "Primary", True),
            (signal.SIGTERM, "healthy", sim.FOUR_DRIVES, LAST_REPORT, True),
            (signal.SIGHUP, "healthy", sim.FOUR_DRIVES, LAST_REPORT, True),
        ]
        for how, machine, arguments, shown, signals in cases:
            name = "Ctrl-]" if how == ESCAPE_KEY else signal.Signals(how).name
            with self.subTest(name=name, machine=machine, signals=signals):
                state = self.state_file()
                terminal = self.start(["--machine", sim.machine(machine), "--dump-state", state]
                                      + arguments, signals=signals)
                terminal.read_until(shown)
                self.assert_raw(terminal)
                if how == ESCAPE_KEY:
                    terminal.type(how)
                    status = ESCAPE_KEY_STATUS
                else:
                    terminal.process.send_signal(how)
                    status = -how
                self.assertEqual(terminal.finish(timeout=20), status, terminal.stderr)
                self.assert_put_back(terminal)
                self.assertIn(f"veldor-sim: stopped by {name} before the program ended",
                              terminal.stderr)
                ended = read_state(state)
                self.assertEqual((ended["ending"], ended["exit_status"]), ("interrupted", None))
                self.assertLess(ended["status_reads"], BUSY_READS)
                self.assertEqual(terminal.unread, 0, "the escape key is not left for the shell")

    def test_ctrl_c_and_cursor_keys_are_keys_for_the_program(self):
        # Each ends the usage's wait for any key, and a key that the terminal
        # sends as a sequence is taken whole: nothing of it is left for the shell.
        for keys in (b"\x03", b"\x1c", b"\x1a", b"\x1b[A", b"\x1bOP", b"\x1b[1;5D", b"\x1b[15~"):
            with self.subTest(keys):
                terminal = self.start([])
                terminal.read_until(USAGE_PROMPT)
                terminal.type(keys)
                self.assertEqual(terminal.finish(), 0, terminal.stderr)
                self.assert_put_back(terminal)
                self.assertEqual(terminal.unread, 0, "bytes left unread")

    def test_a_terminal_too_small_is_asked_to_grow_and_refused_when_it_does_not(self):
        cases = [((79, 25), b"\x1b[8;;80t"), ((80, 24), b"\x1b[8;25t"), ((60, 20), b"\x1b[8;25;80t")]
        for (columns, rows), request in cases:
            with self.subTest(f"{columns}x{rows}"):
                terminal = self.start(sim.FOUR_DRIVES, columns=columns, rows=rows)
                self.assertEqual(terminal.finish(), sim.EX_IOERR)
                self.assertEqual(terminal.output, request, "the request and no picture")
                for named in (f"{columns}x{rows}", "80x25", "larger", "--png", "--dump-screen"):
                    self.assertIn(named, terminal.stderr)
                self.assertEqual(terminal.mode(), terminal.mode_before)
                self.assertEqual(terminal.size(), (columns, rows))

    def test_a_terminal_that_grows_when_asked_shows_the_screen_and_gets_its_size_back(self):
        # At once, or a while later (a busy machine).
        for grow_after in (0, 0.3):
            with self.subTest(grow_after=grow_after):
                terminal = self.start(sim.FOUR_DRIVES, columns=80, rows=24, grows=True,
                                      grow_after=grow_after)
                terminal.read_until_shown(expected_text(sim.FOUR_DRIVES, ""))
                self.assertEqual(terminal.size(), (80, 25))
                terminal.type(b"\r")
                self.assertEqual(terminal.finish(), 0, terminal.stderr)
                self.assert_put_back(terminal, FAREWELL + b"\x1b[8;24;80t")
                self.assertEqual(terminal.size(), (80, 24))

    def test_a_terminal_too_small_gives_the_keys_when_the_screen_goes_to_a_file(self):
        final = expected_text(sim.FOUR_DRIVES, "\\r")
        shown = max(at for at, row in enumerate(final) if row) + 1  # up to the last row not blank
        for option, name in (("--dump-screen", "screen.bin"), ("--png", "screen.png")):
            with self.subTest(option):
                work = tempfile.TemporaryDirectory()
                self.addCleanup(work.cleanup)
                path = os.path.join(work.name, name)
                terminal = self.start([option, path] + sim.FOUR_DRIVES, columns=80, rows=24)
                terminal.wait_for_raw_mode()
                terminal.type(b"\r")
                self.assertEqual(terminal.finish(), 0, terminal.stderr)
                for told in ("not drawn here", option, "ENTER ends its wait", "Ctrl-] stops veldor-sim"):
                    self.assertIn(told, terminal.stderr)
                self.assertEqual(terminal.mode(), terminal.mode_before)
                if option == "--dump-screen":
                    with open(path, "rb") as f:
                        self.assertEqual(sim.Screen(f.read()).page, sim.run(sim.FOUR_DRIVES).screen.page)
                # The final screen as text, its first row still in sight and a
                # row left for the prompt.
                rows = shown_rows(terminal.output, rows=24)
                self.assertLess(shown, 24)
                self.assertEqual(rows[:shown], final[:shown])
                self.assertEqual(rows[shown:], [""] * (24 - shown))

    def test_a_terminal_too_small_with_the_keys_from_elsewhere_says_nothing_of_them(self):
        # The keys from a pipe on standard input (its bytes), or from --keys
        # with standard input the terminal: the terminal is only the screen,
        # and veldor-sim tells only that the screen goes to the file.
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        path = os.path.join(work.name, "screen.bin")
        for keys_from in ("pipe", "--keys"):
            with self.subTest(keys_from):
                options = ["--keys", "\\r"] if keys_from == "--keys" else []
                terminal = self.start(options + ["--dump-screen", path] + sim.FOUR_DRIVES,
                                      columns=80, rows=24,
                                      stdin=subprocess.PIPE if keys_from == "pipe" else None)
                if keys_from == "pipe":
                    terminal.process.stdin.write(b"\n")
                    terminal.process.stdin.close()
                self.assertEqual(terminal.finish(), 0, terminal.stderr)
                self.assertIn("not drawn here", terminal.stderr)
                self.assertNotIn("keys", terminal.stderr)
                self.assertNotIn("ENTER", terminal.stderr)
                with open(path, "rb") as f:
                    self.assertEqual(sim.Screen(f.read()).page,
                                     sim.run(sim.FOUR_DRIVES).screen.page)

    def test_keys_from_the_terminal_and_the_screen_into_a_pipe_say_so(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        piped = os.path.join(work.name, "screen.txt")
        terminal = self.start([], command=["sh", "-c", f'"$0" "$@" | cat > {piped}', sim.SIM]
                              + sim.FOUR_DRIVES)
        terminal.wait_for_raw_mode()
        terminal.type(b"\r")
        self.assertEqual(terminal.finish(), 0, terminal.stderr)
        for told in ("standard output is not a terminal", "written there as text",
                     "ENTER ends its wait", "Ctrl-] stops veldor-sim"):
            self.assertIn(told, terminal.stderr)
        with open(piped) as f:
            self.assertEqual(f.read().split("\n")[:25], expected_text(sim.FOUR_DRIVES, "\r"))

    def test_with_keys_given_the_terminals_own_ctrl_c_is_a_signal(self):
        terminal = self.start(["--keys", "", "--machine", sim.machine("stuck-busy"), "p21024"])
        terminal.read_until("Primary")
        self.assertEqual(terminal.mode()[6][termios.VINTR], b"\x03", "the terminal's own keys")
        terminal.type(b"\x03")
        self.assertEqual(terminal.finish(timeout=20), -signal.SIGINT, terminal.stderr)
        self.assertIn("stopped by SIGINT", terminal.stderr)
        self.assert_put_back(terminal)

    def test_the_escape_key_lets_the_script_go_on_and_a_signal_ends_it(self):
        # The terminal sends the escape key's SIGINT to the whole foreground
        # job: the shell that ran veldor-sim too. It goes on only when
        # veldor-sim ends of its own accord.
        # A `kill` of veldor-sim alone ends it by the signal; the shell goes on.
        script = ["bash", "-c", '"$0" p11024; echo "after=$?"', sim.SIM]
        for how in (ESCAPE_KEY, signal.SIGINT, "kill"):
            with self.subTest(how=how):
                terminal = self.start([], command=script)
                terminal.read_until("(ENTER)")
                terminal.wait_for_raw_mode()
                if how == ESCAPE_KEY:
                    terminal.type(how)
                    self.assertEqual(terminal.finish(), 0, terminal.stderr)
                    self.assertIn(f"after={ESCAPE_KEY_STATUS}", shown_rows(terminal.output))
                elif how == "kill":
                    shell = terminal.process.pid
                    with open(f"/proc/{shell}/task/{shell}/children") as f:
                        os.kill(int(f.read().split()[0]), signal.SIGTERM)
                    self.assertEqual(terminal.finish(), 0, terminal.stderr)
                    self.assertIn(f"after={128 + signal.SIGTERM}", shown_rows(terminal.output))
                else:
                    os.killpg(terminal.process.pid, how)  # as the terminal's Ctrl-C does
                    self.assertEqual(terminal.finish(), -how, terminal.stderr)
                    self.assertNotIn(b"after=", terminal.output)
                self.assertEqual(terminal.mode(), terminal.mode_before)

    def test_a_second_signal_while_the_run_stops_still_puts_the_terminal_back(self):
        # Both come while veldor-sim waits for the terminal to take a drawing;
        # the first (the lower number) stops the run, the second ends it at
        # once. The second one as the escape key still ends with its status.
        cases = [((signal.SIGINT, signal.SIGTERM), -signal.SIGTERM),
                 ((signal.SIGHUP, ESCAPE_KEY), ESCAPE_KEY_STATUS)]
        for signals, status in cases:
            with self.subTest(signals=signals):
                terminal = self.start(sim.FOUR_DRIVES)
                terminal.read_until(LAST_REPORT)
                termios.tcflow(terminal.slave, termios.TCOOFF)
                terminal.type(b" ")  # blanks the screen: a drawing that cannot go out
                wait_until_held_in_a_write(terminal)
                for how in signals:
                    if how == ESCAPE_KEY:
                        terminal.type(how)
                    else:
                        terminal.process.send_signal(how)
                time.sleep(0.2)
                termios.tcflow(terminal.slave, termios.TCOON)
                self.assertEqual(terminal.finish(timeout=20), status, terminal.stderr)
                self.assert_put_back(terminal)

    def test_a_stop_by_job_control_gives_the_shell_the_terminal_and_fg_takes_it_back(self):
        # In an interactive shell, as a user has it. SIGTSTP can be caught and
        # the terminal put back before the stop; SIGSTOP cannot, but SIGCONT
        # takes it back after either. A second stop after fg is as the first.
        shell = ["bash", "--norc", "--noprofile", "-i"]
        for how in (signal.SIGTSTP, signal.SIGSTOP):
            with self.subTest(how=how.name):
                terminal = self.start([], command=shell, stderr="terminal")
                terminal.type(f"PS1='shell> '\n{sim.SIM} p11024\n".encode())
                terminal.read_until("(ENTER)")
                terminal.wait_for_raw_mode()
                for stop in range(2):
                    since = len(terminal.output)
                    os.killpg(os.tcgetpgrp(terminal.master), how)
                    terminal.read_until("Stopped")
                    stopped_at = terminal.output.index(b"Stopped", since)
                    before_stop = terminal.output[since:stopped_at]
                    if how == signal.SIGTSTP:
                        self.assertGreater(before_stop.rfind(FAREWELL),
                                           before_stop.rfind(b"\x1b[?25l"),
                                           f"stop {stop + 1}: colours reset, cursor shown, "
                                           "below the picture")
                    while b"shell>" not in terminal.output[stopped_at:]:
                        terminal.read_until("shell>")
                    resumed = len(terminal.output)
                    terminal.type(b"fg\n")
                    terminal.wait_for_raw_mode()
                    self.assert_raw(terminal)
                    # Drawn anew from a cleared screen.
                    terminal.read_until_shown(expected_text(["p11024"], ""), since=resumed)
                terminal.type(b"\r")
                terminal.read_until("shell>")
                terminal.type(b"echo after=$?\n")
                terminal.read_until("after=0")
                terminal.type(b"exit\n")
                self.assertEqual(terminal.finish(), 0)

    def test_the_callers_job_control_is_kept_and_given_back_at_the_end(self):
        # A stop that the caller chose to ignore (a script's trap '' TSTP) stays
        # ignored; otherwise SIGTSTP and SIGCONT are caught while the terminal
        # is taken. Once the terminal is put back they are as the caller left
        # them, and Ctrl-C, the terminal's own interrupt key again, is a SIGINT
        # and not the escape key. veldor-sim is held there by the screen dump
        # going to a named pipe that nobody reads.
        for trap in ("", "trap '' TSTP; "):
            with self.subTest(trap=trap):
                work = tempfile.TemporaryDirectory()
                self.addCleanup(work.cleanup)
                pipe = os.path.join(work.name, "screen.pipe")
                os.mkfifo(pipe)
                script = ["bash", "-c", trap + 'exec "$0" --dump-screen "$1" p11024', sim.SIM, pipe]
                terminal = self.start([], command=script)
                terminal.read_until("(ENTER)")
                terminal.wait_for_raw_mode()
                pid = terminal.process.pid
                job_control = {signal.SIGTSTP, signal.SIGCONT}
                if trap:
                    self.assertIn(signal.SIGTSTP, signal_set(pid, "SigIgn"))
                    self.assertNotIn(signal.SIGTSTP, signal_set(pid, "SigCgt"))
                else:
                    self.assertLessEqual(job_control, signal_set(pid, "SigCgt"))
                terminal.type(b"\r")
                deadline = time.monotonic() + 30
                while terminal.mode() != terminal.mode_before:
                    self.assertLess(time.monotonic(), deadline, "the terminal was never put back")
                    terminal._read(0.05)
                self.assertFalse(job_control & signal_set(pid, "SigCgt"), "caught after the end")
                self.assertEqual(signal.SIGTSTP in signal_set(pid, "SigIgn"), bool(trap))
                # Ctrl-C once veldor-sim waits in the pipe's open: one typed
                # between the end and that open would only ask a finished run
                # to stop.
                wait_for_pipe_open(pid)
                terminal.type(b"\x03")
                self.assertEqual(terminal.finish(), -signal.SIGINT, terminal.stderr)

    def test_ctrl_c_without_a_terminal_session_is_a_signal(self):
        # Standard input and output pipes, the terminal only the controlling
        # one: its Ctrl-C stops the run as SIGINT.
        terminal = self.start(["--machine", sim.machine("stuck-busy"), "p21024"],
                              stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        while signal.SIGINT not in signal_set(terminal.process.pid, "SigCgt"):
            self.assertLess(time.monotonic(), deadline, "SIGINT never caught")
            time.sleep(0.02)
        terminal.type(b"\x03")
        self.assertEqual(terminal.finish(timeout=20), -signal.SIGINT, terminal.stderr)
        self.assertIn("stopped by SIGINT before the program ended", terminal.stderr)

    def test_a_stop_that_no_shell_could_continue_goes_on_at_once(self):
        # veldor-sim leads a session of its own here: the kernel drops the
        # stop of such an orphaned process group, and no SIGCONT comes.
        terminal = self.start(sim.FOUR_DRIVES)
        terminal.read_until(LAST_REPORT)
        stopped = len(terminal.output)
        terminal.process.send_signal(signal.SIGTSTP)
        terminal.read_until_shown(expected_text(sim.FOUR_DRIVES, ""), since=stopped + len(FAREWELL))
        self.assertTrue(terminal.output[stopped:].startswith(FAREWELL))
        self.assert_raw(terminal)
        terminal.type(b"\r")
        self.assertEqual(terminal.finish(), 0, terminal.stderr)
        self.assert_put_back(terminal)

    def test_a_window_shrunk_and_grown_back_is_drawn_again(self):
        terminal = self.start(sim.FOUR_DRIVES, columns=100, rows=30)
        terminal.read_until(LAST_REPORT)
        terminal.set_size(80, 20)
        message = "veldor-sim: this terminal is 80x20; the PC's screen needs at least 80x25."
        terminal.read_until(message)
        self.assertFalse(any(LAST_REPORT in row for row in shown_rows(terminal.output)))
        terminal.set_size(100, 30)
        terminal.read_until_shown(expected_text(sim.FOUR_DRIVES, ""), columns=100)
        terminal.type(b"\r")
        self.assertEqual(terminal.finish(), 0, terminal.stderr)
        self.assert_put_back(terminal)

    def test_a_terminal_whose_size_cannot_be_read_is_taken_as_large_enough(self):
        terminal = self.start(sim.FOUR_DRIVES, columns=0, rows=0)
        rows = terminal.read_until(LAST_REPORT)
        self.assertIsNone(RESIZE.search(terminal.output), "no request")
        self.assertEqual(rows[:25], expected_text(sim.FOUR_DRIVES, ""))
        terminal.type(b"\r")
        self.assertEqual(terminal.finish(), 0, terminal.stderr)
        self.assert_put_back(terminal)

    def test_a_terminal_in_non_blocking_mode_gets_every_byte(self):
        # It takes what fits of a write and refuses the rest until it is read:
        # here the room runs out in the first drawing, and in the drawing
        # anew after a resize.
        terminal = self.start(sim.FOUR_DRIVES, blocking=False, room=1000)
        time.sleep(1)
        terminal.read_until_shown(expected_text(sim.FOUR_DRIVES, ""))
        terminal.fill(1000)
        resized = len(terminal.output)
        terminal.set_size(100, 30)
        time.sleep(1)
        terminal.read_until_shown(expected_text(sim.FOUR_DRIVES, ""), since=resized, columns=100)
        terminal.type(b"\r")
        self.assertEqual(terminal.finish(), 0, terminal.stderr)
        self.assert_put_back(terminal)
        self.assertEqual(shown_rows(terminal.output[resized:], columns=100)[:25],
                         expected_text(sim.FOUR_DRIVES, "\\r"))

    def test_a_resize_while_the_farewell_waits_for_the_terminal(self):
        # The resize cuts the write short before a byte went out; the farewell
        # still goes out whole. The program polls the drive, its screen drawn:
        # the farewell is the one write left.
        terminal = self.start(["--machine", sim.machine("stuck-busy"), "p21024"])
        terminal.read_until("(ENTER)")
        terminal.read_until_quiet()
        termios.tcflow(terminal.slave, termios.TCOOFF)
        terminal.process.send_signal(signal.SIGTERM)
        wait_until_held_in_a_write(terminal)
        terminal.set_size(90, 30)
        time.sleep(0.3)
        termios.tcflow(terminal.slave, termios.TCOON)
        self.assertEqual(terminal.finish(timeout=20), -signal.SIGTERM, terminal.stderr)
        self.assert_put_back(terminal)

    def test_a_terminal_that_goes_away_during_the_key_wait_ends_the_run(self):
        # Not the terminal of veldor-sim's session: closing it sends no
        # SIGHUP, and the key wait reads the end of its input. A signal woke
        # the wait before.
        terminal = self.start(sim.FOUR_DRIVES, controlling=False)
        terminal.read_until(LAST_REPORT)
        terminal.process.send_signal(signal.SIGWINCH)
        time.sleep(0.3)
        terminal._read(0.1)
        os.close(terminal.master)
        terminal.master = None
        try:
            status = terminal.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise AssertionError("veldor-sim went on waiting for a key")
        self.assertEqual(status, sim.EX_TEMPFAIL)
        self.assertIn("the keys ran out", terminal.process.stderr.read().decode())


def wait_for_pipe_open(pid, timeout=30):
    """Until `pid` waits for a reader in the open of a named pipe, as the
    kernel shows it; where it does not say, a moment."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/wchan") as f:
                waits_in = f.read().strip()
        except OSError:
            waits_in = "0"
        if waits_in in ("", "0"):
            time.sleep(0.5)
            return
        if waits_in == "wait_for_partner":
            return
        time.sleep(0.02)
    raise AssertionError("veldor-sim never opened the pipe")


TMUX_SERVER_NUMBERS = itertools.count(1)


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class ShownInTmux(unittest.TestCase):
    """The terminal's own picture of the screen, against the text dump."""

    def start(self, command, columns=80, rows=27):
        """`command` in a tmux window of its own; a list runs without a
        shell and the pane stays after it ends."""
        # A server of its own for each window, also within one test: one
        # that is shutting down may still hold the name of the last one. The
        # name stays short, as a socket's path must.
        server = f"veldor-sim-test-{os.getpid()}-{next(TMUX_SERVER_NUMBERS)}"
        self.tmux = ["tmux", "-L", server, "-f", "/dev/null"]
        words = [command] if isinstance(command, str) else command
        stay = [] if isinstance(command, str) else [";", "set-option", "remain-on-exit", "on"]
        subprocess.run(self.tmux + ["new-session", "-d", "-x", str(columns), "-y", str(rows)]
                       + words + stay, check=True, env=dict(os.environ, TERM="xterm-256color"))
        self.addCleanup(subprocess.run, self.tmux + ["kill-server"], capture_output=True)

    def pane(self):
        return subprocess.run(self.tmux + ["capture-pane", "-p"], capture_output=True,
                              text=True, check=True).stdout.split("\n")

    def show(self, what):
        return subprocess.run(self.tmux + ["display-message", "-p", what], capture_output=True,
                              text=True, check=True).stdout.strip()

    def wait_for(self, wanted, timeout=30):
        """Waits until the pane shows `wanted` (text, or a test of the rows)."""
        found = wanted if callable(wanted) else lambda rows: any(wanted in row for row in rows)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            rows = self.pane()
            if found(rows):
                return rows
            time.sleep(0.05)
        raise AssertionError(f"{wanted!r} never showed:\n" + "\n".join(self.pane()))

    def test_the_screen_as_the_terminal_shows_it(self):
        self.start(f"{sim.SIM} {' '.join(sim.FOUR_DRIVES)}; echo ended $?; sleep 60")
        rows = self.wait_for(LAST_REPORT)
        self.assertEqual([row.rstrip() for row in rows[:25]], expected_text(sim.FOUR_DRIVES, ""))
        subprocess.run(self.tmux + ["send-keys", "Space"], check=True)
        self.wait_for(lambda rows: all(row.strip() == "" for row in rows[:25]))
        subprocess.run(self.tmux + ["send-keys", "Enter"], check=True)
        rows = self.wait_for("ended 0")
        self.assertEqual([row.rstrip() for row in rows[:25]], expected_text(sim.FOUR_DRIVES, "\\r"))
        self.assertEqual(rows[25], "ended 0", "the prompt comes below the picture")

    def test_a_window_of_80x24_that_tmux_keeps_gets_the_message(self):
        # tmux does not carry out the window-size request.
        self.start(f"{sim.SIM} p11024; echo ended $?; sleep 60", rows=24)
        rows = self.wait_for("ended 74")
        # Broken into lines between words: joined by blanks, they read whole.
        message = " ".join(row.strip() for row in rows if row.strip() not in ("", "ended 74"))
        for named in ("80x24", "80x25", "Make the window larger, or give --png FILE or "
                      "--dump-screen FILE to have the screen in a file."):
            self.assertIn(named, message)
        self.assertEqual(self.show("#{window_width}x#{window_height}"), "80x24")

    def test_in_a_narrow_window_the_messages_break_between_words(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        dump = os.path.join(work.name, "screen.bin")
        self.start(f"{sim.SIM} --dump-screen {dump} p11024; echo ended $?; sleep 60", rows=24)
        told = "the keys still reach the program: ENTER ends its wait after the reports, any key "
        told += "after the usage text; Ctrl-] stops veldor-sim."
        rows = self.wait_for(lambda rows: "stops veldor-sim." in " ".join(rows))
        self.assertIn(told, " ".join(row.strip() for row in rows if row.strip()))
        subprocess.run(self.tmux + ["send-keys", "Enter"], check=True)
        self.wait_for("ended 0")

    def test_in_a_window_of_25_rows_the_prompt_comes_below_the_last_line(self):
        # The line below the picture would push its first row out of sight.
        for arguments, keys in ((["/I"], ""), (sim.FOUR_DRIVES, "Enter")):
            with self.subTest(arguments=arguments):
                self.start(f"{sim.SIM} {' '.join(arguments)}; printf 'ended %s' $?; sleep 60",
                           rows=25)
                if keys:
                    self.wait_for(LAST_REPORT)
                    subprocess.run(self.tmux + ["send-keys", keys], check=True)
                rows = self.wait_for("ended 0")
                final = expected_text(arguments, "\\r")
                last = max(at for at, row in enumerate(final) if row)
                self.assertEqual([row.rstrip() for row in rows[:last + 1]], final[:last + 1])
                self.assertEqual(rows[last + 1], "ended 0")
                subprocess.run(self.tmux + ["kill-server"], capture_output=True)

    def test_a_window_made_too_small_before_the_end_gets_the_final_screen_as_text(self):
        # The shell's prompt, as printf leaves it: no line break after it.
        self.start(f"{sim.SIM} p11024; printf 'ended %s' $?; sleep 60", rows=30)
        self.wait_for("(ENTER) to return to DOS.")
        subprocess.run(self.tmux + ["resize-window", "-x", "80", "-y", "20"], check=True)
        self.wait_for("Enlarge the window.")
        subprocess.run(self.tmux + ["send-keys", "Enter"], check=True)
        rows = self.wait_for("ended 0")
        shown = rows.index("ended 0")
        self.assertGreater(shown, 15, "the closing screen, as much as leaves its first row in sight")
        self.assertEqual([row.rstrip() for row in rows[:shown]],
                         expected_text(["p11024"], "\\r")[:shown])

    def test_the_escape_key_stops_a_drive_that_stays_busy(self):
        work = tempfile.TemporaryDirectory()
        self.addCleanup(work.cleanup)
        state = os.path.join(work.name, "state.json")
        self.start([sim.SIM, "--machine", sim.machine("stuck-busy"), "--dump-state", state,
                    "p21024"])
        self.wait_for("(ENTER) to return to DOS.")
        pid = int(self.show("#{pane_pid}"))
        subprocess.run(self.tmux + ["send-keys", "C-]"], check=True)
        # tmux may take its time to see the end (on a busy machine it can
        # leave the process a zombie for many seconds), so the process
        # itself is watched.
        deadline = time.monotonic() + 20
        while process_runs(pid):
            self.assertLess(time.monotonic(), deadline, "veldor-sim did not end")
            time.sleep(0.05)
        message = "veldor-sim: stopped by Ctrl-] before the program ended"
        rows = self.wait_for(message)
        last_of_picture = max(at for at, row in enumerate(rows) if "(ENTER)" in row)
        self.assertGreater(rows.index(message), last_of_picture, "the message below the picture")
        self.assertEqual(read_state(state)["ending"], "interrupted")


def process_runs(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            return not any(line.startswith("State:") and "Z" in line for line in f)
    except FileNotFoundError:
        return False


if __name__ == "__main__":
    unittest.main()
