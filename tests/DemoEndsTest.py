"""The ends of a run that leave the user's desktop and terminal: a closed terminal (SIGHUP) ends
the run as SIGTERM does, and a run in full screen gives the display's mode back at a stop,
checked on an X server that can change its mode, read back with xrandr.

Run as: python3 DemoEndsTest.py <demo executable> <folder holding the data set's data/> <demo.cfg>
Sections: the closed terminal; the X server with modes; full screen given back; the display gone
or not answering.
"""

import fcntl
import os
import re
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

from DemoRunTest import RUN_LIMIT, TREE, DemoRunFixture

HERE = os.path.dirname(os.path.abspath(__file__))
# A dummy video card whose desktop is 1024 x 768, with modes down to 640 x 480.
XORG_CONFIG = os.path.join(HERE, "xorg", "dummy-1024x768.conf")
# The scene caches of a first run, written into the case's own folder.
CACHED = 'generateQVN true\nobjectPath "cache/"'


class ClosedTerminal(DemoRunFixture):
    """The run's terminal is a pseudo-terminal the test holds: closing it is what closing a
    terminal window does, a hang-up the kernel sends to the run's process group."""

    def run_on_a_terminal(self, ready, env=None, command=None, after_close=None):
        """Starts the program (or command) on a terminal of its own, waits for ready(process),
        closes the terminal, runs after_close(process) when given, and waits for the end: the
        process and what the terminal showed."""
        self.remove_log()
        master, slave = os.openpty()

        def take_the_terminal():
            # In the session of its own the child starts: the terminal becomes its controlling one.
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        process = subprocess.Popen(command or [self.demo], cwd=self.out, env=env or self.environment(), stdin=slave,
                                   stdout=slave, stderr=slave, start_new_session=True, preexec_fn=take_the_terminal)
        os.close(slave)
        shown = b""
        try:
            ready(process)
            # What the terminal holds so far, so that the program never waits for a reader.
            fcntl.fcntl(master, fcntl.F_SETFL, os.O_NONBLOCK)
            try:
                while True:
                    chunk = os.read(master, 4096)
                    if not chunk:
                        break
                    shown += chunk
            except (BlockingIOError, OSError):
                pass
            os.close(master)
            master = None
            if after_close:
                after_close(process)
            process.wait(timeout=RUN_LIMIT)
        finally:
            if master is not None:
                os.close(master)
            if process.poll() is None:
                process.kill()
                process.wait()
        return process, shown.decode(errors="replace")

    def frames_written(self):
        return len([name for name in os.listdir(self.out) if name.startswith("frame") and name.endswith(".jpg")])

    def wait_for_frames(self, process, count):
        deadline = time.monotonic() + RUN_LIMIT
        while self.frames_written() < count:
            self.assertIsNone(process.poll(), "the program ended before it wrote %d frames" % count)
            self.assertLess(time.monotonic(), deadline, "fewer than %d frames after %d s" % (count, RUN_LIMIT))
            time.sleep(0.05)

    def goes_on_then_ends_by_sigterm(self, process):
        """The run goes on past a signal it was started with ignored: it renders out 25 frames
        more (its own count of progress), then SIGTERM ends it."""
        self.wait_for_frames(process, self.frames_written() + 25)
        process.send_signal(signal.SIGTERM)

    def assertEndedAskedTo(self, process, shown=""):
        self.assertEqual(process.returncode, 0, shown + self.log()[-2000:])
        self.assertRegex(self.log(), r"\ndemo: mode 8 \(remix\) ended after \d+ frames? in [0-9.]+ s, frames "
                                     r"frame00001\.jpg to frame\d+\.jpg written into [^\n]*, asked to end\n\Z")

    def test_a_run_started_with_nohup_goes_on_when_its_terminal_closes(self):
        # `nohup ./demo`, and the user logs out: the hang-up is ignored, as nohup asked.
        self.configure(self.remix_keys(), "# ends the run\n0.0 600 end ( )\n")
        process, shown = self.run_on_a_terminal(lambda p: self.wait_for_frames(p, 3),
                                                command=["nohup", self.demo],
                                                after_close=self.goes_on_then_ends_by_sigterm)
        self.assertEndedAskedTo(process, shown)
        # nohup sent the output to its file, since stdout was the terminal.
        with open(os.path.join(self.out, "nohup.out"), errors="replace") as f:
            self.assertIn("demo: mode 8 (remix) started, ", f.read())

    def test_a_run_started_with_sigint_ignored_goes_on_past_it(self):
        # A script's `./demo &` (no job control) starts it with SIGINT and SIGQUIT ignored.
        self.configure(self.remix_keys(), "# ends the run\n0.0 600 end ( )\n")

        def ignored():
            signal.signal(signal.SIGINT, signal.SIG_IGN)
            signal.signal(signal.SIGQUIT, signal.SIG_IGN)

        def ignored_signals_then_more_frames(process):
            self.wait_for_frames(process, 3)
            process.send_signal(signal.SIGINT)
            process.send_signal(signal.SIGQUIT)
            self.wait_for_frames(process, self.frames_written() + 25)

        self.remove_log()
        process, _, err = self.signalled_run(signal.SIGTERM, ignored_signals_then_more_frames, preexec_fn=ignored)
        self.assertEqual(err, "")
        self.assertEndedAskedTo(process)

    def test_a_closed_terminal_while_a_first_run_loads_ends_it_in_order_with_its_caches_whole(self):
        # The production's first run: its scenes read from VRML and cached as they are read.
        # At a few points of the loading, told by the files its log names, each after the first
        # scenes were cached: the third scene, and a lyric line among the many.
        self.configure("mode 1\n" + CACHED)
        for file in ("kaleidoscope.wrl", "strophe02_zeile05.wrl"):
            with self.subTest(file):
                shutil.rmtree(os.path.join(self.work, "cache"), ignore_errors=True)
                os.mkdir(os.path.join(self.work, "cache"))
                process, _ = self.run_on_a_terminal(lambda p: self.wait_for_log(p, file))
                self.assertEqual(process.returncode, 0, self.log()[-2000:])
                self.assertRegex(self.log(), r"\ndemo: mode 1 \(production\) ended (during start-up after|after \d+ "
                                             r"frames? in) [0-9.]+ s, asked to end\n\Z")
                left = [n for root, _, names in os.walk(self.work) for n in names if ".saving-" in n]
                self.assertEqual(left, [])
                # The caches it wrote are whole: a run that reads them says nothing of them.
                cached = os.listdir(os.path.join(self.work, "cache"))
                self.assertTrue(cached, "no scene was cached before the hang-up")
                done = subprocess.run([self.demo], cwd=self.out, env=dict(self.environment(), DEMO_FRAMES="1"),
                                      capture_output=True, text=True, errors="replace", timeout=RUN_LIMIT)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stderr, "")

    def test_a_closed_terminal_during_the_show_ends_it_with_status_0_and_the_end_line_in_the_log(self):
        self.configure(self.remix_keys().replace("renderOut true", "renderOut false"),
                       "# ends the run\n0.0 600 end ( )\n")
        process, shown = self.run_on_a_terminal(lambda p: self.wait_for_log(p, "demo: mode 8 (remix) started"))
        self.assertEqual(process.returncode, 0, shown)
        self.assertRegex(self.log(), r"\ndemo: mode 8 \(remix\) started, [^\n]*\n(.*\n)*demo: mode 8 \(remix\) ended "
                                     r"after \d+ frames? in [0-9.]+ s, asked to end\n\Z")


class DummyDisplay:
    """An Xorg server on the dummy video driver, on a display number it chooses itself."""

    def __init__(self, work):
        self.log = os.path.join(work, "xorg.log")
        self.server = None
        self.display = None

    def start(self):
        """None when the server runs, else why it cannot (the case skips with it)."""
        xorg = shutil.which("Xorg")
        if not xorg:
            return "no Xorg here (the package xserver-xorg-core)"
        if not shutil.which("xrandr"):
            return "no xrandr here (the package x11-xserver-utils)"
        if not os.path.exists("/usr/lib/xorg/modules/drivers/dummy_drv.so"):
            return "no dummy video driver here (the package xserver-xorg-video-dummy)"
        read, write = os.pipe()
        self.server = subprocess.Popen([xorg, "-displayfd", str(write), "-config", XORG_CONFIG, "-logfile", self.log,
                                        "-noreset", "-nolisten", "tcp"], pass_fds=(write,),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write)
        # The server writes its display number once it is up; one that neither answers nor ends
        # is waited for only so long (a guard against a hang).
        with os.fdopen(read, "rb") as f:
            number = DemoRunFixture.first_line(f, RUN_LIMIT).strip()
        if not number:
            self.stop()
            tail = ""
            if os.path.exists(self.log):
                with open(self.log, errors="replace") as f:
                    tail = "".join(line for line in f.readlines() if "(EE)" in line)[-600:]
            return "Xorg with the dummy video driver does not start here:\n" + tail
        self.display = ":" + number
        return None

    def stop(self):
        if self.server and self.server.poll() is None:
            self.server.terminate()
            try:
                self.server.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()

    def size(self):
        """The screen's size and the first output's mode as xrandr reads them back."""
        done = subprocess.run(["xrandr", "-d", self.display], capture_output=True, text=True, timeout=60)
        screen = re.search(r"current (\d+) x (\d+)", done.stdout)
        output = re.search(r" connected (?:primary )?(\d+)x(\d+)\+", done.stdout)
        return ("%sx%s" % screen.groups() if screen else None, "%sx%s" % output.groups() if output else None)

    def outputs(self):
        """The screen's size and each output that is on, with its mode and place ("800x600+640+0")."""
        done = subprocess.run(["xrandr", "-d", self.display], capture_output=True, text=True, timeout=60)
        screen = re.search(r"current (\d+) x (\d+)", done.stdout)
        lit = dict(re.findall(r"^(\S+) connected (?:primary )?(\d+x\d+\+\d+\+\d+)", done.stdout, re.M))
        return ("%sx%s" % screen.groups() if screen else None, lit)

    def pid(self):
        return self.server.pid


KEEPER_NAME = "desktop-keeper"


def keepers(display, program=None):
    """The desktop's keepers of display that are still there, by process id: those running, found
    by their command line, and, where program (the path of the program that started them) is
    given, those it left unreaped: a zombie keeps its name and its parent, not its command line."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
            name = stat[stat.index("(") + 1:stat.rindex(")")]
            state, parent = stat.rsplit(")", 1)[1].split()[:2]
            if state == "Z":
                if program and name == KEEPER_NAME:
                    with open("/proc/%s/cmdline" % parent, "rb") as f:
                        if f.read().split(b"\0")[0] == program.encode():
                            found.append(int(entry))
                continue
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                words = f.read().split(b"\0")
        except (OSError, IndexError, ValueError):
            continue
        if len(words) > 2 and words[1] == b"--desktop-keeper" and words[2] == display.encode():
            found.append(int(entry))
    return found


def children(pid):
    """The processes whose parent is pid."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    if int(f.read().rsplit(")", 1)[1].split()[1]) == pid:
                        found.append(int(entry))
            except (OSError, IndexError, ValueError):
                continue
    return found


def is_a_keeper(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().split(b"\0")[1:2] == [b"--desktop-keeper"]
    except OSError:
        return False


class AuthorityGate:
    """The X authority file (XAUTHORITY) a named pipe this test serves, empty (the dummy server
    asks for none): every client of the program's reads it as it connects, before it asks the
    server anything, so a connection is known before the server hears of it. When the desktop's
    keeper reads it, the server is stopped first: the keeper's note of the display, which the
    program's first switch to full screen waits for, then waits on a server that does not
    answer. program is the process the readers are looked for in (it and its descendants).
    With keeper_reads 2 it is the keeper's second connection that the server is stopped for: the
    first is its note, the second the check the program asks for at its end."""

    def __init__(self, work, server, keeper_reads=1):
        self.path = os.path.join(work, "authority")
        os.mkfifo(self.path)
        self.server = server
        self.keeper_reads = keeper_reads
        self.program = None
        self.stopped = threading.Event()
        self.ending = False
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()

    def readers(self):
        """The program's processes that hold the pipe open."""
        if self.program is None:
            return []
        found = []
        family = [self.program]
        for pid in family:
            family += children(pid)
        for pid in family:
            try:
                fds = os.listdir("/proc/%d/fd" % pid)
                if any(os.readlink("/proc/%d/fd/%s" % (pid, fd)) == self.path for fd in fds):
                    found.append(pid)
            except OSError:
                continue
        return found

    def serve(self):
        while True:
            # Opened once a client opens it to read; that client reads its end once the test
            # closes it, and closes it in turn.
            fd = os.open(self.path, os.O_WRONLY)
            try:
                if self.ending:
                    return
                # The reader's open returns with the test's: its descriptor is there soon after.
                readers = self.when(self.readers)
                if not self.stopped.is_set() and any(is_a_keeper(pid) for pid in readers):
                    self.keeper_reads -= 1
                    if self.keeper_reads == 0:
                        os.kill(self.server, signal.SIGSTOP)
                        self.stopped.set()
            finally:
                os.close(fd)
            # Once they have let go, the next open is a new reader's.
            self.when(lambda: not set(readers) & set(self.readers()))

    @staticmethod
    def when(found):
        """found's answer once it is true (a guard against a hang: its last one past RUN_LIMIT)."""
        deadline = time.monotonic() + RUN_LIMIT
        answer = found()
        while not answer and time.monotonic() < deadline:
            time.sleep(0.002)
            answer = found()
        return answer

    def wait_for_the_stop(self, process):
        deadline = time.monotonic() + RUN_LIMIT
        while not self.stopped.wait(0.05):
            if process.poll() is not None:
                raise AssertionError("the program ended before its keeper connected")
            if time.monotonic() > deadline:
                raise AssertionError("no keeper connected within %d s" % RUN_LIMIT)

    def close(self):
        self.ending = True
        # A reader of the test's own lets the gate's last open return.
        fd = os.open(self.path, os.O_RDONLY | os.O_NONBLOCK)
        self.thread.join(RUN_LIMIT)
        os.close(fd)
        os.remove(self.path)


class OnTheDummyDisplay(DemoRunFixture):
    """A case's own X server that can change its mode, and runs of the program on it in full
    screen at 640 x 480 on a 1024 x 768 desktop."""

    DESKTOP = ("1024x768", "1024x768")
    PROGRAM = ("640x480", "640x480")

    def setUp(self):
        super().setUp()
        self.x = DummyDisplay(self.work)
        why = self.x.start()
        if why:
            self.skipTest(why)
        self.addCleanup(self.x.stop)
        self.assertEqual(self.x.size(), self.DESKTOP)

    def x_environment(self):
        return dict(self.environment(), SDL_VIDEODRIVER="x11", DISPLAY=self.x.display)

    def xrandr(self, *words):
        subprocess.run(["xrandr", "-d", self.x.display] + list(words), check=True, timeout=60)

    def wait_for_the_display(self, size, process=None):
        deadline = time.monotonic() + RUN_LIMIT
        while self.x.size() != size:
            if process:
                self.assertIsNone(process.poll(), "the program ended before the display was at %s" % (size,))
            self.assertLess(time.monotonic(), deadline, "the display never went to %s: %s" % (size, self.x.size()))
            time.sleep(0.05)

    def assertNoKeeperLeft(self):
        deadline = time.monotonic() + RUN_LIMIT
        while keepers(self.x.display, self.demo):
            self.assertLess(time.monotonic(), deadline, "a keeper of the desktop is left running")
            time.sleep(0.05)

    def started_run(self, keys, ready, program=PROGRAM, wait_for_mode=True, env=None, full_screen=True,
                    render_out=False, streams=None):
        """The program in full screen at program's size (or in a window of that size), once
        ready(process) has returned; with render_out, its frames written as small JPEG files; its
        stdout and stderr pipes the test reads, unless streams gives them."""
        width, height = program[0].split("x")
        out = 'true\nrenderOutX 64\nrenderOutY 48\njpegPrefix "frame"' if render_out else "false"
        self.configure(keys + "\nfullScreen %s\nscreenWidth %s\nscreenHeight %s\nrenderOut %s" %
                       ("true" if full_screen else "false", width, height, out))
        # The progress read from the log is this run's.
        self.remove_log()

        def as_a_terminal_starts_it():
            # Ctrl-\ reaches a program the terminal started with SIGQUIT at its default; no core.
            signal.signal(signal.SIGQUIT, signal.SIG_DFL)
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

        process = subprocess.Popen([self.demo], cwd=self.out, env=env or self.x_environment(),
                                   start_new_session=True, preexec_fn=as_a_terminal_starts_it,
                                   **(streams or dict(stdout=subprocess.PIPE, stderr=subprocess.PIPE)))
        try:
            ready(process)
            if wait_for_mode and full_screen:
                self.wait_for_the_display(program, process)
        except BaseException:
            process.kill()
            process.communicate()
            raise
        return process

    def ended(self, process):
        try:
            out, err = process.communicate(timeout=RUN_LIMIT)
        finally:
            if process.poll() is None:
                process.kill()
                process.communicate()
        return process.returncode, out.decode(errors="replace"), err.decode(errors="replace")

    def stopped_run(self, keys, signum, ready, program=PROGRAM, wait_for_mode=True):
        process = self.started_run(keys, ready, program, wait_for_mode)
        # The whole process group, as the terminal sends Ctrl-C or Ctrl-\: the keeper, in a
        # session of its own, is not in it.
        os.killpg(process.pid, signum)
        return self.ended(process)

    def shown(self, process):
        self.wait_for_log(process, "demo: mode 2 (viewer) started")

    def assertKeeperHoldsOnlyItsOwn(self):
        """The run's keeper holds nothing of the run's but its log: /dev/null on 0-2, its socket
        to the program, the log; it works from "/", in a session of its own."""
        running = keepers(self.x.display)
        self.assertEqual(len(running), 1, running)
        keeper = running[0]
        held = {int(fd): os.readlink("/proc/%d/fd/%s" % (keeper, fd)) for fd in os.listdir("/proc/%d/fd" % keeper)}
        self.assertEqual(sorted(held), [0, 1, 2, 3, 4], held)
        self.assertEqual({held[0], held[1], held[2]}, {"/dev/null"})
        self.assertTrue(held[3].startswith("socket:"), held)
        self.assertEqual(held[4], os.path.join(self.work, "demo.log"))
        self.assertEqual(os.readlink("/proc/%d/cwd" % keeper), "/")
        self.assertEqual(os.getsid(keeper), keeper)


class FullScreenGivenBack(OnTheDummyDisplay):
    """A run in full screen at 640 x 480 on a 1024 x 768 desktop, ended in every way a run ends:
    the desktop is its own again after it, read back from the server, and no keeper of it is
    left running."""

    def test_a_stop_while_loading_gives_the_display_back_while_the_main_thread_is_stuck(self):
        # The loading waits at a font for good: the stop watch ends the run, on a thread of its
        # own, and has the keeper set the display back.
        self.blocking_font()
        status, out, err = self.stopped_run("mode 2", signal.SIGTERM, lambda p: self.wait_for_log(p, "font1alpha"))
        self.assertEqual(status, 0, err)
        self.assertEndedDuringStartUp(out, "mode 2 (viewer)", "asked to end")
        self.assertEqual(self.x.size(), self.DESKTOP)
        self.assertRegex(self.log(), r"\nWindow - the desktop given back from another thread: 1 full-screen window "
                                     r"left to the process's end, the display's 1024 x 768 set back\n\Z")
        self.assertNoKeeperLeft()
        self.assertRegex(self.log(), r"set back\n\Z", "the keeper said it again after the end")

    def test_a_stop_while_the_display_does_not_answer_gives_it_back_once_it_answers(self):
        # The same stuck start, but the X server stops answering before the stop comes: the run
        # still ends in order, and the keeper sets the display back once the server answers
        # again, 5 s on.
        self.blocking_font()

        def stuck_and_server_stopped(process):
            self.wait_for_log(process, "font1alpha")
            self.wait_for_the_display(self.PROGRAM, process)
            os.kill(self.x.server.pid, signal.SIGSTOP)

        stopped = time.monotonic()
        try:
            status, out, err = self.stopped_run("mode 2", signal.SIGTERM, stuck_and_server_stopped,
                                                wait_for_mode=False)
            time.sleep(max(0.0, 5 - (time.monotonic() - stopped)))
        finally:
            os.kill(self.x.server.pid, signal.SIGCONT)
        self.assertEqual(status, 0, err)
        self.assertEndedDuringStartUp(out, "mode 2 (viewer)", "asked to end")
        self.assertRegex(self.log(), r"\nWindow - the desktop given back from another thread: 1 full-screen window "
                                     r"left to the process's end, the display left to its keeper \(it did not answer "
                                     r"within 2 s\)\n")
        self.wait_for_the_display(self.DESKTOP)
        self.assertNoKeeperLeft()
        self.assertRegex(self.log(), r"\nWindow - the desktop's keeper, after the program's end: the display's 1024 x 768 "
                                     r"set back\n\Z")

    def test_a_stop_in_the_show_gives_the_display_back(self):
        for signum in (signal.SIGHUP, signal.SIGTERM):
            with self.subTest(signal.Signals(signum).name):
                status, out, err = self.stopped_run("mode 2", signum, self.shown)
                self.assertEqual(status, 0, err)
                self.assertRegex(out, r"started, 640 x 480 full screen, [^\n]*\ndemo: mode 2 \(viewer\) ended after "
                                      r"\d+ frames? in [0-9.]+ s, asked to end\n\Z")
                self.assertEqual(self.x.size(), self.DESKTOP)
                # The window left full screen as it closed; the line says so, and that the display
                # was found at its own mode again.
                self.assertRegex(self.log(), r"\nWindow - the desktop given back: 1 full-screen window closed, each "
                                             r"leaving full screen as it went, the cursor shown, the display at its "
                                             r"1024 x 768 again\n")
                self.assertNoKeeperLeft()

    def paused_inside_a_display_wait(self, process):
        """The run stopped (SIGSTOP to its process group: a session of its own takes no SIGTSTP, as
        Ctrl-Z sends it) while the main thread waits on the display:
        the server is held for a moment first, so that the stop comes into such a wait (a frame's
        present, the events) wherever the frame loop spends its time on this machine; the server
        answers again at once, the run still stopped."""
        os.kill(self.x.pid(), signal.SIGSTOP)
        try:
            self.wait_on_the_display(process.pid)
            os.killpg(process.pid, signal.SIGSTOP)
            deadline = time.monotonic() + RUN_LIMIT
            while self.state(process.pid) != "T":
                self.assertLess(time.monotonic(), deadline, "the run did not stop")
                time.sleep(0.01)
        finally:
            os.kill(self.x.pid(), signal.SIGCONT)

    @staticmethod
    def state(pid):
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]

    def wait_on_the_display(self, pid):
        """Until the main thread (pid itself) sits in a poll, the way a call to a stopped server
        waits, on five reads in a row."""
        deadline = time.monotonic() + RUN_LIMIT
        seen = 0
        while seen < 5:
            self.assertLess(time.monotonic(), deadline, "the main thread never waited on the stopped server")
            with open("/proc/%d/syscall" % pid) as f:
                call = f.read().split()[0]
            seen = seen + 1 if call in ("7", "271") else 0
            time.sleep(0.02)

    def test_a_run_paused_in_the_show_then_ended_ends_the_ordinary_way(self):
        # Ctrl-Z in the show (or SIGSTOP), 3 s, then `kill %1` (SIGTERM and SIGCONT to the job), or
        # `fg` then Escape: the time the run spent stopped is not the display's, which answered all along.
        # The run ends as any stop or key ends it: its own end line, the ordinary give-back, and
        # rendering out, every frame it drew written.
        if not shutil.which("xdotool"):
            self.skipTest("no xdotool here (the package xdotool)")
        for how, render_out in (("kill %1", False), ("fg, then Escape", False), ("kill %1", True)):
            with self.subTest("%s%s" % (how, ", rendering out" if render_out else "")):
                for name in os.listdir(self.out):
                    if re.match(r"frame\d+\.jpg\Z", name):
                        os.remove(os.path.join(self.out, name))
                process = self.started_run("mode 2", self.shown, render_out=render_out)
                try:
                    self.paused_inside_a_display_wait(process)
                    time.sleep(3)
                    if how == "kill %1":
                        os.killpg(process.pid, signal.SIGTERM)
                        os.killpg(process.pid, signal.SIGCONT)
                    else:
                        os.killpg(process.pid, signal.SIGCONT)
                        subprocess.run(["xdotool", "key", "Escape"], env=self.x_environment(), check=True,
                                       timeout=60)
                finally:
                    status, out, err = self.ended(process)
                self.assertEqual(status, 0, err)
                end = re.search(r"\ndemo: mode 2 \(viewer\) ended after (\d+) frames? in [0-9.]+ s, (?:(no frame|frame "
                                r"frame00001\.jpg|frames frame00001\.jpg to frame(\d+)\.jpg) written into [^\n]*, )?"
                                r"([^\n]*)\n\Z", out)
                self.assertTrue(end, out)
                self.assertEqual(end.group(4), "asked to end" if how == "kill %1" else "by Escape")
                if render_out:
                    drawn = int(end.group(1))
                    said = int(end.group(3)) if end.group(3) else 0 if end.group(2) == "no frame" else 1
                    self.assertEqual(said, drawn, out)
                    written = [name for name in os.listdir(self.out) if re.match(r"frame\d+\.jpg\Z", name)]
                    self.assertEqual(len(written), drawn, "frames drawn but not written")
                self.assertNotIn("from another thread", self.log())
                self.assertNotIn("did not answer", self.log())
                self.assertRegex(self.log(), r"\nWindow - the desktop given back: 1 full-screen window closed, each "
                                             r"leaving full screen as it went, the cursor shown, the display at its "
                                             r"1024 x 768 again\n")
                self.assertEqual(self.x.size(), self.DESKTOP)
                self.assertNoKeeperLeft()

    def test_a_kill_a_crash_and_a_quit_in_the_show_each_leave_the_desktop_back(self):
        # Nothing of the program runs after these: its keeper, a process of its own, sets the
        # display back and says so in the log. The last row's desktop is smaller than the
        # program's mode: its output goes off before the screen can shrink.
        rows = (
            (signal.SIGKILL, None, self.DESKTOP, self.PROGRAM),
            (signal.SIGSEGV, "SIGSEGV (segmentation fault)", self.DESKTOP, self.PROGRAM),
            (signal.SIGQUIT, "SIGQUIT (quit)", self.DESKTOP, self.PROGRAM),
            (signal.SIGKILL, None, ("800x600", "800x600"), self.DESKTOP),
        )
        for signum, words, desktop, program in rows:
            with self.subTest("%s, %s desktop" % (signal.Signals(signum).name, desktop[0])):
                self.xrandr("-s", desktop[0])
                self.wait_for_the_display(desktop)

                def shown_with_its_keeper(process):
                    self.shown(process)
                    self.assertKeeperHoldsOnlyItsOwn()

                status, _, err = self.stopped_run("mode 2", signum, shown_with_its_keeper, program)
                self.assertEqual(status, -signum, err)
                if words:
                    self.assertRegex(err, r"\Ademo: mode 2 \(viewer\) died of %s while drawing frame \d+, "
                                          r"[^\n]*; backtrace in demo\.log\n\Z" % re.escape(words))
                self.wait_for_the_display(desktop)
                self.assertNoKeeperLeft()
                self.assertRegex(self.log(), r"\nWindow - the desktop's keeper, after the program's end: the "
                                             r"display's %s set back\n\Z" % desktop[0].replace("x", " x "))

    def test_a_mode_chosen_by_the_user_after_full_screen_stays_after_the_end(self):
        # F11 takes the run out of full screen, the desktop comes back, and the user then sets
        # a mode of their own: the end leaves it.
        if not shutil.which("xdotool"):
            self.skipTest("no xdotool here (the package xdotool)")
        process = self.started_run("mode 2", self.shown)
        try:
            subprocess.run(["xdotool", "key", "F11"], env=self.x_environment(), check=True, timeout=60)
            self.wait_for_the_display(self.DESKTOP, process)
            self.wait_for_log(process, "Window - out of full screen: the display at its 1024 x 768 again\n")
            self.assertNoKeeperLeft()
            self.xrandr("-s", "800x600")
            os.killpg(process.pid, signal.SIGTERM)
        finally:
            status, _, err = self.ended(process)
        self.assertEqual(status, 0, err)
        self.assertNoKeeperLeft()
        self.assertEqual(self.x.size(), ("800x600", "800x600"))

    def test_a_mode_removed_while_in_full_screen_leaves_the_output_on(self):
        # The user's desktop mode is one of their own making, removed while the program is in
        # full screen: setting it back is refused, and the output gets its preferred mode
        # instead of staying off (a dark screen). The program's own end and a kill alike.
        for signum, said in ((signal.SIGTERM, r"Window - the desktop given back: 1 full-screen window closed, each "
                                              r"leaving full screen as it went, the cursor shown, "),
                             (signal.SIGKILL, r"Window - the desktop's keeper, after the program's end: ")):
            with self.subTest(signal.Signals(signum).name):
                self.xrandr("--newmode", "1000x700", "58.00", "1000", "1048", "1152", "1304", "700", "703", "713",
                            "741", "-hsync", "+vsync")
                self.xrandr("--addmode", "DUMMY0", "1000x700")
                self.xrandr("--output", "DUMMY0", "--mode", "1000x700")
                self.wait_for_the_display(("1000x700", "1000x700"))

                def shown_then_removed(process):
                    self.shown(process)
                    self.wait_for_the_display(self.PROGRAM, process)
                    self.xrandr("--delmode", "DUMMY0", "1000x700")
                    self.xrandr("--rmmode", "1000x700")

                status, _, err = self.stopped_run("mode 2", signum, shown_then_removed)
                self.assertEqual(status, 0 if signum == signal.SIGTERM else -signum, err)
                self.wait_for_the_display(self.DESKTOP)
                self.assertNoKeeperLeft()
                self.assertRegex(self.log(), r"\n%sthe display's 1000 x 700 set back but for DUMMY0, given its "
                                             r"preferred 1024 x 768 as its own mode was refused \(BadRRMode[^\n]*\); "
                                             r"the screen 1024 x 768\n\Z" % said)

    def test_the_window_layers_cases_on_this_display(self):
        # The window layer's own cases of the keeper and of the desktop given back, on a display
        # that can change its mode; the set-back's own cases in a process of their own, which
        # makes no other X call. Some stop the server for a while: its process is named to them.
        test_win = os.path.join(TREE, "tests", "test_win")
        if not os.path.exists(test_win):
            self.skipTest("test_win is not built in this tree")
        for cases in ("DesktopKeeperChild.*:DesktopGivenBackTest.*", "DesktopModesChild.*"):
            with self.subTest(cases):
                try:
                    done = subprocess.run([test_win, "--gtest_filter=" + cases],
                                          env=dict(self.x_environment(), ENGINE_XORG_CHILD="1",
                                                   ENGINE_XORG_PID=str(self.x.pid())),
                                          capture_output=True, text=True, errors="replace", timeout=RUN_LIMIT * 4)
                finally:
                    os.kill(self.x.pid(), signal.SIGCONT)
                self.assertEqual(done.returncode, 0, done.stdout[-3000:] + done.stderr[-2000:])
                self.assertNotIn("[  SKIPPED ]", done.stdout)
                self.assertRegex(done.stdout, r"\[  PASSED  \] \d+ tests?")
                self.assertNoKeeperLeft()

    # -- the keeper outlasts a stop meant for the program ---------------------------------------

    def assertKeeperNamedAsItself(self, keeper):
        """ps -e and top show the keeper by a name of its own, which `pkill demo` and `killall
        demo` pass over; its command line still says what it is (and `keepers` finds it by it)."""
        with open("/proc/%d/comm" % keeper) as f:
            self.assertEqual(f.read().strip(), KEEPER_NAME)
        listed = subprocess.run(["ps", "-e", "-o", "pid=,comm="], capture_output=True, text=True, timeout=60).stdout
        self.assertIn("%d %s" % (keeper, KEEPER_NAME), re.sub(r" +", " ", listed))
        if shutil.which("pgrep"):
            # What `pkill demo` would signal, without a signal sent.
            matched = subprocess.run(["pgrep", "demo"], capture_output=True, text=True, timeout=60).stdout.split()
            self.assertNotIn(str(keeper), matched)
        with open("/proc/%d/cmdline" % keeper, "rb") as f:
            self.assertEqual(f.read().split(b"\0")[1:3], [b"--desktop-keeper", self.x.display.encode()])

    def test_a_stop_sent_to_the_program_and_its_keeper_at_once_gives_the_display_back(self):
        # `pkill -f demo`, or whatever stops every process of the run: SIGTERM reaches the
        # program and its keeper at the same moment. The keeper waits for the program's word,
        # which comes: in a stuck start-up from the stop watch's thread, in the show from the
        # program's own end.
        self.blocking_font()
        rows = (
            ("a stuck start-up", lambda p: self.wait_for_log(p, "font1alpha"),
             r"\nWindow - the desktop given back from another thread: 1 full-screen window left to the process's "
             r"end, the display's 1024 x 768 set back\n\Z"),
            ("the show", None,
             r"\nWindow - the desktop given back: 1 full-screen window closed, each leaving full screen as it went, "
             r"the cursor shown, the display at its 1024 x 768 again\n"),
        )
        for what, ready, said in rows:
            with self.subTest(what):
                if not ready:
                    # The font read at last: the loading goes through to the show.
                    os.remove(os.path.join(self.misc, "FONT1.rlc"))
                    shutil.copy(os.path.join(TREE, "data", "misc", "FONT1.rlc"), self.misc)
                    ready = self.shown
                process = self.started_run("mode 2", ready)
                try:
                    keeper, = keepers(self.x.display)
                    self.assertKeeperNamedAsItself(keeper)
                except BaseException:
                    process.kill()
                    self.ended(process)
                    raise
                os.kill(process.pid, signal.SIGTERM)
                os.kill(keeper, signal.SIGTERM)
                status, out, err = self.ended(process)
                self.assertEqual(status, 0, err)
                self.assertIn("asked to end", out)
                self.assertNoKeeperLeft()
                self.assertEqual(self.x.size(), self.DESKTOP)
                self.assertRegex(self.log(), said)
                self.assertNotIn("Window - the desktop's keeper", self.log())

    def test_a_keeper_stopped_alone_sets_the_display_back_and_the_program_says_it_had_ended(self):
        # SIGTERM to the keeper alone: the program says no word within the keeper's bound, so
        # the keeper sets the display back, says why, and ends; the program's end then finds it
        # gone, and says so rather than that the display did not answer.
        process = self.started_run("mode 2", self.shown)
        try:
            keeper, = keepers(self.x.display)
            os.kill(keeper, signal.SIGTERM)
            self.wait_for_log(process, "Window - the desktop's keeper, stopped by SIGTERM while the program ran: the "
                                       "display's 1024 x 768 set back\n")
            self.assertEqual(self.x.size(), self.DESKTOP)
            # Reaped by the program as it ended, not left a zombie for the rest of the run.
            self.assertNoKeeperLeft()
            os.killpg(process.pid, signal.SIGTERM)
        finally:
            status, _, err = self.ended(process)
        self.assertEqual(status, 0, err)
        self.assertRegex(self.log(), r"\nWindow - the desktop given back: 1 full-screen window closed, each leaving "
                                     r"full screen as it went, the cursor shown, the display not checked: its keeper "
                                     r"had ended\n")

    # -- the keeper sets back only what the program changed, once -------------------------------

    def test_a_monitor_turned_on_during_the_show_stays_on_at_every_end(self):
        # A second monitor turned on at 800 x 600 beside the program's 640 x 480: the program's
        # output gets its 1024 x 768 back, on a screen that holds both, and the monitor stays on.
        if not shutil.which("xdotool"):
            self.skipTest("no xdotool here (the package xdotool)")
        both = ("1440x768", {"DUMMY0": "1024x768+0+0", "DUMMY1": "800x600+640+0"})

        def shown_then_a_monitor_on(process):
            self.shown(process)
            self.wait_for_the_display(self.PROGRAM, process)
            self.xrandr("--addmode", "DUMMY1", "800x600")
            self.xrandr("--output", "DUMMY1", "--mode", "800x600", "--right-of", "DUMMY0")

        for end in ("SIGTERM", "Escape", "SIGKILL", "F11"):
            with self.subTest(end):
                try:
                    self.a_monitor_left_on(end, shown_then_a_monitor_on, both)
                finally:
                    self.xrandr("--output", "DUMMY1", "--off")
                    self.xrandr("-s", "1024x768")
                self.wait_for_the_display(self.DESKTOP)

    def a_monitor_left_on(self, end, ready, both):
        """A run ended by end (a signal or a key) with a monitor turned on by ready: both are on
        after it, as both says."""
        process = self.started_run("mode 2", ready, wait_for_mode=False)
        try:
            if end == "SIGTERM" or end == "SIGKILL":
                os.kill(process.pid, getattr(signal, end))
            else:
                subprocess.run(["xdotool", "key", end], env=self.x_environment(), check=True, timeout=60)
            if end == "F11":
                self.wait_for_log(process, "Window - out of full screen: ")
                self.assertEqual(self.x.outputs(), both)
                self.assertNoKeeperLeft()
                os.kill(process.pid, signal.SIGTERM)
        finally:
            status, _, err = self.ended(process)
        self.assertEqual(status, -signal.SIGKILL if end == "SIGKILL" else 0, err)
        self.assertNoKeeperLeft()
        self.assertEqual(self.x.outputs(), both)
        self.assertRegex(self.log(), r"\nWindow - [^\n]*[:,] the display(?:'s 1024 x 768 set back| at its "
                                     r"1024 x 768 again); DUMMY1 left as set since; the screen 1440 x 768\n")

    def test_a_stand_in_mode_is_given_once(self):
        # The desktop's own mode removed in a stuck start-up: the stop watch's give-back gives the
        # output its preferred mode in its place, and the keeper's last check after the
        # program's end finds it so: no second switch, no second line.
        self.blocking_font()
        self.xrandr("--newmode", "1000x700", "58.00", "1000", "1048", "1152", "1304", "700", "703", "713", "741",
                    "-hsync", "+vsync")
        self.xrandr("--addmode", "DUMMY0", "1000x700")
        self.xrandr("--output", "DUMMY0", "--mode", "1000x700")
        self.wait_for_the_display(("1000x700", "1000x700"))

        def stuck_then_removed(process):
            self.wait_for_log(process, "font1alpha")
            self.wait_for_the_display(self.PROGRAM, process)
            self.xrandr("--delmode", "DUMMY0", "1000x700")
            self.xrandr("--rmmode", "1000x700")

        status, out, err = self.stopped_run("mode 2", signal.SIGTERM, stuck_then_removed, wait_for_mode=False)
        self.assertEqual(status, 0, err)
        self.assertNoKeeperLeft()
        self.assertEqual(self.x.size(), self.DESKTOP)
        self.assertRegex(self.log(), r"\nWindow - the desktop given back from another thread: 1 full-screen window "
                                     r"left to the process's end, the display's 1000 x 700 set back but for DUMMY0, "
                                     r"given its preferred 1024 x 768 as its own mode was refused \(BadRRMode[^\n]*\); "
                                     r"the screen 1024 x 768\n\Z")

    def test_a_keeper_let_go_in_the_run_says_so_and_is_reaped(self):
        # F11 while the keeper does not answer (stopped): the program lets it go and goes on in
        # a window. Let go, the keeper checks the display, says so without claiming the
        # program's end, and ends; the program reaps it, one F11 after another.
        if not shutil.which("xdotool"):
            self.skipTest("no xdotool here (the package xdotool)")
        process = self.started_run("mode 2", self.shown)
        try:
            for turn in (1, 2):
                keeper, = keepers(self.x.display)
                os.kill(keeper, signal.SIGSTOP)
                subprocess.run(["xdotool", "key", "F11"], env=self.x_environment(), check=True, timeout=60)
                self.wait_for_log_count(process, "Window - out of full screen: the display left to its keeper (it "
                                                 "did not answer within 2 s)\n", turn)
                os.kill(keeper, signal.SIGCONT)
                self.wait_for_log_count(process, "Window - the desktop's keeper, let go by the program: the display at "
                                                 "its 1024 x 768 again\n", turn)
                self.assertNoKeeperLeft()
                self.assertIsNone(process.poll())
                if turn == 1:
                    subprocess.run(["xdotool", "key", "F11"], env=self.x_environment(), check=True, timeout=60)
                    self.wait_for_the_display(self.PROGRAM, process)
            self.assertNotIn("after the program's end", self.log())
            os.killpg(process.pid, signal.SIGTERM)
        finally:
            status, _, err = self.ended(process)
        self.assertEqual(status, 0, err)
        self.assertEqual(self.x.size(), self.DESKTOP)
        self.assertNoKeeperLeft()

    def wait_for_log_count(self, process, text, count):
        deadline = time.monotonic() + RUN_LIMIT
        while self.log().count(text) < count:
            self.assertIsNone(process.poll(), "the program ended before its log said %s" % text)
            self.assertLess(time.monotonic(), deadline, "the log never said %s %d times" % (text, count))
            time.sleep(0.02)

    def test_a_keeper_waits_for_a_display_that_does_not_answer_as_long_as_its_bound(self):
        # The keeper's wait for a display shortened to 6 s (DEMO_KEEPER_DISPLAY_SECONDS). The
        # server stopped, a stop in a stuck start-up: the program's check finds no display and
        # leaves it to the keeper, whose attempt ends at its bound; after the program's end it
        # tries once more. A server that answers within that second bound gets the desktop
        # back; one that does not is given up, and the keeper ends all the same.
        self.blocking_font()
        env = dict(self.x_environment(), DEMO_KEEPER_DISPLAY_SECONDS="6")
        for answers in (True, False):
            with self.subTest("answers in the retry" if answers else "answers past it"):
                def stuck_and_server_stopped(process):
                    self.wait_for_log(process, "font1alpha")
                    self.wait_for_the_display(self.PROGRAM, process)
                    self.keeper, = keepers(self.x.display)
                    os.kill(self.x.pid(), signal.SIGSTOP)

                try:
                    process = self.started_run("mode 2", stuck_and_server_stopped, wait_for_mode=False, env=env)
                    os.killpg(process.pid, signal.SIGTERM)
                    status, out, err = self.ended(process)
                    self.assertEqual(status, 0, err)
                    self.assertRegex(self.log(), r"\nWindow - the desktop given back from another thread: 1 "
                                                 r"full-screen window left to the process's end, the display left to its "
                                                 r"keeper \(it did not answer within 2 s\)\n\Z")
                    # The first attempt's worker, then the retry's.
                    deadline = time.monotonic() + RUN_LIMIT
                    first = None
                    while True:
                        workers = children(self.keeper)
                        if first is None and workers:
                            first = workers[0]
                        if first is not None and [w for w in workers if w != first]:
                            break
                        self.assertTrue(keepers(self.x.display), "the keeper ended without a retry")
                        self.assertLess(time.monotonic(), deadline, "the keeper made no retry")
                        time.sleep(0.02)
                    if answers:
                        os.kill(self.x.pid(), signal.SIGCONT)
                    self.assertNoKeeperLeft()
                finally:
                    os.kill(self.x.pid(), signal.SIGCONT)
                if answers:
                    self.assertEqual(self.x.size(), self.DESKTOP)
                    self.assertRegex(self.log(), r"\nWindow - the desktop's keeper, after the program's end: the "
                                                 r"display's 1024 x 768 set back\n\Z")
                else:
                    self.assertEqual(self.x.size(), self.PROGRAM, "set back past the bound")
                    self.assertRegex(self.log(), r"\nWindow - the desktop's keeper, after the program's end: the "
                                                 r"display's 1024 x 768 not set back \(it did not answer within 6 s\)\n\Z")
                    self.xrandr("-s", "1024x768")
                    self.wait_for_the_display(self.DESKTOP)

    def test_the_x_error_filter_passes_over_only_refused_randr_requests(self):
        # The window layer's filter of X errors goes in once a process, over the handler there
        # is then: its case runs alone, in a process where nothing has put it in before.
        test_win = os.path.join(TREE, "tests", "test_win")
        if not os.path.exists(test_win):
            self.skipTest("test_win is not built in this tree")
        done = subprocess.run([test_win, "--gtest_filter=RandrRefusalsChild.*"],
                              env=dict(self.x_environment(), ENGINE_XORG_CHILD="1"), capture_output=True, text=True,
                              errors="replace", timeout=RUN_LIMIT)
        self.assertEqual(done.returncode, 0, done.stdout[-3000:] + done.stderr[-2000:])
        self.assertIn("[       OK ] RandrRefusalsChild.OnlyARefusedRandrRequestIsPassedOver", done.stdout)



class TwoRunsOnOneDisplay(OnTheDummyDisplay):
    """Two runs of the program in full screen at 640 x 480 on one 1024 x 768 display, each from a
    folder of its own: after both have ended, in either order and however their starts meet, the
    display is as the user had it before the first."""

    def second_folder(self):
        """A folder of its own for the second run: the same program, data and demo.cfg."""
        work = tempfile.mkdtemp(prefix="demo_run_second_")
        self.addCleanup(shutil.rmtree, work, True)
        shutil.copy2(self.demo, os.path.join(work, "demo"))
        os.symlink(os.path.join(TREE, "data"), os.path.join(work, "data"))
        shutil.copy2(os.path.join(self.work, "demo.cfg"), os.path.join(work, "demo.cfg"))
        os.mkdir(os.path.join(work, "out"))
        return work

    def second_run(self, work):
        return subprocess.Popen([os.path.join(work, "demo")], cwd=os.path.join(work, "out"),
                                env=self.x_environment(), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                start_new_session=True)

    def shown_from(self, work, process):
        """Waits for the run's start line in its own log."""
        deadline = time.monotonic() + RUN_LIMIT
        path = os.path.join(work, "demo.log")
        while True:
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    if "demo: mode 2 (viewer) started" in f.read():
                        return
            self.assertIsNone(process.poll(), "the second run ended before it was up")
            self.assertLess(time.monotonic(), deadline, "the second run was not up within %d s" % RUN_LIMIT)
            time.sleep(0.05)

    def ended_asked(self, process):
        process.send_signal(signal.SIGTERM)
        status, out, err = self.ended(process)
        self.assertEqual(status, 0, err)
        self.assertRegex(out, r"\ndemo: mode 2 \(viewer\) ended after \d+ frames? in [0-9.]+ s, asked to end\n\Z")

    def test_either_run_may_end_first_and_the_display_comes_back_after_both(self):
        rows = (("the second ends first", False, False), ("the first ends first", True, False),
                ("the second started while the first switches", True, True))
        for what, first_ends_first, at_once in rows:
            with self.subTest(what):
                second = None
                try:
                    def start_the_second(process):
                        nonlocal second, work
                        if at_once:
                            work = self.second_folder()
                            second = self.second_run(work)

                    work = None
                    first = self.started_run("mode 2", start_the_second, wait_for_mode=False)
                    if not at_once:
                        self.shown(first)
                        self.wait_for_the_display(self.PROGRAM, first)
                        work = self.second_folder()
                        second = self.second_run(work)
                    self.shown(first)
                    self.shown_from(work, second)
                    if not at_once:
                        # Started together, either run may hold the display's mode (the window
                        # library gives its own back as its window loses the focus).
                        self.wait_for_the_display(self.PROGRAM, first)
                    if first_ends_first:
                        self.ended_asked(first)
                        self.ended_asked(second)
                    else:
                        self.ended_asked(second)
                        # The first run is still in full screen: its mode stays under it.
                        self.assertEqual(self.x.size(), self.PROGRAM)
                        with open(os.path.join(work, "demo.log"), errors="replace") as f:
                            self.assertIn("the display's 1024 x 768 left to another run of the program on it to "
                                          "set back", f.read())
                        self.ended_asked(first)
                finally:
                    for process in (first, second):
                        if process and process.poll() is None:
                            process.kill()
                            process.communicate()
                self.wait_for_the_display(self.DESKTOP)
                self.assertNoKeeperLeft()


class DisplayGoneOrStalled(OnTheDummyDisplay):
    """The X server ends under a run (a log-out, a crash), or stops answering it: each run ends
    within seconds in order, with its end line and status, and leaves no keeper behind."""

    # Many times what the end takes on a loaded machine (well under a second); without the
    # program's own taking of the display's loss it never came.
    END_LIMIT = 30

    def server_ended(self, process, signum):
        """Ends the X server, then waits for the program's end: its status, stdout, stderr."""
        self.x.server.send_signal(signum)
        self.x.server.wait(timeout=RUN_LIMIT)
        try:
            out, err = process.communicate(timeout=self.END_LIMIT)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            self.fail("the run did not end within %d s of the server's end" % self.END_LIMIT)
        return process.returncode, out.decode(errors="replace"), err.decode(errors="replace")

    def ended_while_stalled(self, process):
        """The run's stdout and stderr as text once it has ended, which it must within END_LIMIT
        while the server does not answer."""
        try:
            out, err = process.communicate(timeout=self.END_LIMIT)
            return out.decode(errors="replace"), err.decode(errors="replace")
        except subprocess.TimeoutExpired:
            self.fail("the run did not end while the server did not answer")
        finally:
            if process.poll() is None:
                process.kill()
                process.communicate()

    def fresh_server(self):
        """A server of its own for the next row, the last one having ended."""
        self.x = DummyDisplay(self.work)
        why = self.x.start()
        if why:
            self.skipTest(why)
        self.addCleanup(self.x.stop)

    def assertEndedByTheLoss(self, status, out, err, during_start_up=False):
        self.assertEqual(status, 1, err + self.log()[-2000:])
        self.assertEqual(err, "")
        when = r"during start-up after [0-9.]+ s" if during_start_up else r"after \d+ frames? in [0-9.]+ s"
        self.assertRegex(out, r"(\A|\n)demo: mode \d \([a-z ]+\) ended %s, the display %s went away\n\Z" %
                         (when, re.escape(self.x.display)))
        self.assertNotIn("back in a window", self.log(), "the log claims what the dead display did not do")

    def test_the_server_ended_in_the_show_ends_the_run_with_its_line(self):
        rows = ((True, signal.SIGKILL), (True, signal.SIGTERM), (False, signal.SIGKILL))
        for full_screen, signum in rows:
            with self.subTest("%s, %s" % ("full screen" if full_screen else "window", signal.Signals(signum).name)):
                if self.x.server.poll() is not None:
                    self.fresh_server()
                process = self.started_run("mode 2", self.shown, full_screen=full_screen)
                status, out, err = self.server_ended(process, signum)
                self.assertEndedByTheLoss(status, out, err)
                self.assertRegex(out, r"\Ademo: mode 2 \(viewer\) started, 640 x 480 %s, " %
                                 ("full screen" if full_screen else "window"))
                if full_screen:
                    # The windows and the cursor went with the connection; the mode is the
                    # keeper's, which finds no display to set back and ends.
                    self.assertIn("\nWindow - the desktop not given back, the connection to the display %s broke: "
                                  "1 full-screen window and the hidden cursor went with it, the display left to its "
                                  "keeper\n" % self.x.display, self.log())
                self.assertNoKeeperLeft()

    def test_the_server_ended_while_a_first_run_loads_leaves_its_caches_whole(self):
        # The production's first run, its scenes cached as they are read, the server ended once
        # the third scene is read.
        cache = os.path.join(self.work, "cache")
        os.mkdir(cache)
        process = self.started_run("mode 1\n" + CACHED, lambda p: self.wait_for_log(p, "kaleidoscope.wrl"),
                                   wait_for_mode=False)
        status, out, err = self.server_ended(process, signal.SIGKILL)
        self.assertEqual(status, 1, err + self.log()[-2000:])
        self.assertEqual(err, "")
        self.assertRegex(out, r"demo: mode 1 \(production\) ended (during start-up after|after \d+ frames? in) "
                              r"[0-9.]+ s, the display %s went away\n\Z" % re.escape(self.x.display))
        left = [n for root, _, names in os.walk(self.work) for n in names if ".saving-" in n]
        self.assertEqual(left, [])
        self.assertTrue(os.listdir(cache), "no scene was cached before the server's end")
        # The caches it wrote are whole: a run that reads them (headless, in a window) says
        # nothing of them.
        self.configure("mode 1\n" + CACHED)
        done = subprocess.run([self.demo], cwd=self.out, env=dict(self.environment(), DEMO_FRAMES="1"),
                              capture_output=True, text=True, errors="replace", timeout=RUN_LIMIT)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, "")
        self.assertNoKeeperLeft()

    def test_the_server_ended_under_a_stuck_start_up_ends_it(self):
        # The main thread waits at a font for good, touching no display: the loss is still heard.
        self.blocking_font()
        process = self.started_run("mode 2", lambda p: self.wait_for_log(p, "font1alpha"))
        status, out, err = self.server_ended(process, signal.SIGKILL)
        self.assertEndedByTheLoss(status, out, err, during_start_up=True)
        self.assertRegex(out, r"\Ademo: mode 2 \(viewer\) ended during start-up")
        self.assertNoKeeperLeft()

    def test_the_server_ended_while_the_start_line_is_written_ends_the_show(self):
        # The start line held in its write (stdout a pipe already full, the line in the log
        # before it), the server ends: the watch's end, said meanwhile on its own thread, is
        # the show's, as the start line came before it, never "during start-up".
        read, write, filler = self.full_pipe()
        self.configure("mode 2\nfullScreen false\nscreenWidth 640\nscreenHeight 480\nrenderOut false")
        self.remove_log()
        process = subprocess.Popen([self.demo], cwd=self.out, env=self.x_environment(), stdout=write,
                                   stderr=subprocess.PIPE, start_new_session=True)
        os.close(write)
        try:
            self.wait_for_log(process, "demo: mode 2 (viewer) started")
            self.x.server.kill()
            self.x.server.wait(timeout=RUN_LIMIT)
            # The watch has met the loss once its thread waits on the line's turn, the end it
            # says decided: it no longer polls the connection. A run already ended decided its
            # end with the line still held too (nothing has read the pipe): on a busy machine
            # the wait may come and go between two looks.
            self.wait_for_lock_wait(process, "demo display", or_ended=True)
            out = b""
            deadline = time.monotonic() + self.END_LIMIT
            while True:
                self.assertLess(time.monotonic(), deadline, "the run did not end within %d s" % self.END_LIMIT)
                if select.select([read], [], [], 0.1)[0]:
                    chunk = os.read(read, 65536)
                    if not chunk:
                        break
                    out += chunk
            err = process.communicate(timeout=self.END_LIMIT)[1]
        finally:
            os.close(read)
            if process.poll() is None:
                process.kill()
                process.communicate()
        self.assertEqual(out[:filler], b"x" * filler)
        out = out[filler:].decode(errors="replace")
        self.assertEndedByTheLoss(process.returncode, out, err.decode(errors="replace"))
        self.assertRegex(out, r"\Ademo: mode 2 \(viewer\) started, 640 x 480 window, [^\n]*\ndemo: mode 2 ")

    def test_the_server_ended_with_a_full_stdout_or_stderr_never_read_ends_the_run(self):
        # A reader that stopped reading and never reads again: stdout full, or stderr full with
        # DEMO_VERBOSE=1. The display's loss ends the run all the same, with status 1 and its end
        # line in the log.
        for stream, full_screen in (("stdout", True), ("stderr", False)):
            with self.subTest(stream):
                if self.x.server.poll() is not None:
                    self.fresh_server()
                env = self.x_environment()
                if stream == "stderr":
                    env["DEMO_VERBOSE"] = "1"

                def server_killed(process):
                    self.x.server.kill()
                    self.x.server.wait(timeout=RUN_LIMIT)

                process = self.ended_on_a_full_pipe(
                    stream, lambda streams: self.started_run("mode 2", self.shown, full_screen=full_screen, env=env,
                                                             streams=streams),
                    server_killed, self.END_LIMIT, "the server's end")
                self.assertEqual(process.returncode, 1, self.log()[-2000:])
                self.assertRegex(self.log(), r"\ndemo: mode 2 \(viewer\) ended after \d+ frames? in [0-9.]+ s, the "
                                             r"display %s went away\n" % re.escape(self.x.display))
                self.assertNoKeeperLeft()

    def wait_for_lock_wait(self, process, name, or_ended=False):
        """Waits until the process's thread of that name waits on a lock (a futex, as the
        kernel's wait channel or the system call it is in says), or with or_ended until the
        process has ended."""
        futex = {"x86_64": "202", "aarch64": "98"}.get(os.uname().machine)
        deadline = time.monotonic() + RUN_LIMIT
        while True:
            for task in os.listdir("/proc/%d/task" % process.pid):
                try:
                    with open("/proc/%d/task/%s/comm" % (process.pid, task)) as f:
                        if f.read().strip() != name:
                            continue
                    with open("/proc/%d/task/%s/wchan" % (process.pid, task)) as f:
                        channel = f.read()
                    with open("/proc/%d/task/%s/syscall" % (process.pid, task)) as f:
                        call = f.read().split()[0]
                except (OSError, IndexError):
                    continue
                if "futex" in channel or call == futex:
                    return
            if or_ended and process.poll() is not None:
                return
            self.assertIsNone(process.poll(), "the program ended before its thread %s waited on a lock" % name)
            self.assertLess(time.monotonic(), deadline, "the thread %s never waited on a lock" % name)
            time.sleep(0.02)

    def test_the_programs_own_connection_killed_ends_the_run_and_the_display_comes_back(self):
        # The server lives on (`xkill` on the program's window): the connection's loss is met
        # inside the program's own calls, and the keeper, with a connection of its own, sets the
        # display back after the end.
        if not shutil.which("xdotool") or not shutil.which("xkill"):
            self.skipTest("no xdotool or xkill here (the packages xdotool, x11-utils)")
        process = self.started_run("mode 2", self.shown)
        try:
            found = subprocess.run(["xdotool", "search", "--name", "Demo Engine"], env=self.x_environment(),
                                   capture_output=True, text=True, timeout=60)
            window = found.stdout.split()[0]
            subprocess.run(["xkill", "-id", window], env=self.x_environment(), capture_output=True, check=True,
                           timeout=60)
            try:
                out, err = process.communicate(timeout=self.END_LIMIT)
            except subprocess.TimeoutExpired:
                self.fail("the run did not end within %d s of its connection's end" % self.END_LIMIT)
        finally:
            if process.poll() is None:
                process.kill()
                process.communicate()
        self.assertEndedByTheLoss(process.returncode, out.decode(errors="replace"), err.decode(errors="replace"))
        self.wait_for_the_display(self.DESKTOP)
        self.assertNoKeeperLeft()
        self.assertRegex(self.log(), r"\nWindow - the desktop's keeper, after the program's end: the display's "
                                     r"1024 x 768 set back\n\Z")

    def test_a_stop_in_the_show_ends_the_run_while_the_server_does_not_answer(self):
        # The server stops answering in the show, and the user stops the run: the main thread
        # waits on the display (in its end's window destruction when the stop comes at once, in
        # the frame's present when it comes past the bound), and the watch ends the run from its
        # own thread, leaving the display to the keeper, while the server is still stopped.
        for waited in (0, 3):
            with self.subTest("stop %d s into the stall" % waited):
                process = self.started_run("mode 2", self.shown)
                os.kill(self.x.server.pid, signal.SIGSTOP)
                try:
                    time.sleep(waited)
                    process.send_signal(signal.SIGTERM)
                    try:
                        out, err = process.communicate(timeout=self.END_LIMIT)
                    except subprocess.TimeoutExpired:
                        self.fail("the run did not end while the server did not answer")
                finally:
                    os.kill(self.x.server.pid, signal.SIGCONT)
                    if process.poll() is None:
                        process.kill()
                        process.communicate()
                self.assertEqual(process.returncode, 0, err)
                self.assertRegex(out.decode(errors="replace"), r"started, 640 x 480 full screen, [^\n]*\ndemo: mode 2 "
                                                               r"\(viewer\) ended after \d+ frames? in [0-9.]+ s, "
                                                               r"asked to end\n\Z")
                self.assertIn("\nWindow - the desktop given back from another thread: 1 full-screen window left to "
                              "the process's end, the display left to its keeper (it did not answer within 2 s)\n",
                              self.log())
                # The keeper sets the display back once the server answers again.
                self.wait_for_the_display(self.DESKTOP)
                self.assertNoKeeperLeft()
                self.assertRegex(self.log(), r"\nWindow - the desktop's keeper, after the program's end: the "
                                             r"display's 1024 x 768 set back\n\Z")

    def test_a_run_that_ends_by_itself_while_the_server_does_not_answer_ends_within_the_bound(self):
        # No stop, no key (a key cannot reach the program through a stopped server): the run ends
        # by its own count of frames, and the server stops as the end asks the keeper about the
        # display. The end's last calls on the display are bounded all the same: the run ends
        # with its own end line and status while the server is still stopped, and the keeper sets
        # the display back once it answers.
        gate = AuthorityGate(self.work, self.x.pid(), keeper_reads=2)
        try:
            def started(process):
                gate.program = process.pid

            process = self.started_run("mode 2", started, wait_for_mode=False,
                                       env=dict(self.x_environment(), XAUTHORITY=gate.path, DEMO_FRAMES="30"))
            out, err = self.ended_while_stalled(process)
            self.assertTrue(gate.stopped.is_set(), "the end never asked the keeper")
        finally:
            os.kill(self.x.pid(), signal.SIGCONT)
            gate.close()
        self.assertEqual(process.returncode, 0, err)
        self.assertEqual(err, "")
        self.assertRegex(out, r"started, 640 x 480 full screen, [^\n]*\ndemo: mode 2 \(viewer\) ended after 30 "
                              r"frames in [0-9.]+ s, by DEMO_FRAMES\n\Z")
        self.assertIn("the display left to its keeper (it did not answer within 2 s)", self.log())
        self.wait_for_the_display(self.DESKTOP)
        self.assertNoKeeperLeft()

    def test_a_stop_while_the_keeper_waits_on_a_stopped_server_ends_the_run_while_it_is_stopped(self):
        # The server stops just as the program first switches to full screen: the keeper it
        # starts waits on the server for its note, and the program waits for the keeper's word.
        # A stop then ends the run within the program's bound on the display (0.3 s while it
        # starts, 2 s in the show) while the server is still stopped, with nothing said of a
        # keeper that never answered; the keeper, once the server answers, finds the program
        # gone, changes nothing, says nothing and ends.
        rows = (("at the window's creation", True), ("at F11 in the show", False))
        for what, full_screen in rows:
            with self.subTest(what):
                if not full_screen and not shutil.which("xdotool"):
                    self.skipTest("no xdotool here (the package xdotool)")
                gate = AuthorityGate(self.work, self.x.pid())
                try:
                    def switched(process):
                        gate.program = process.pid
                        if not full_screen:
                            self.shown(process)
                            subprocess.run(["xdotool", "key", "F11"], env=self.x_environment(), check=True,
                                           timeout=60)
                        gate.wait_for_the_stop(process)

                    process = self.started_run("mode 2", switched, wait_for_mode=False, full_screen=full_screen,
                                               env=dict(self.x_environment(), XAUTHORITY=gate.path))
                    os.kill(process.pid, signal.SIGTERM)
                    out, err = self.ended_while_stalled(process)
                finally:
                    os.kill(self.x.pid(), signal.SIGCONT)
                    gate.close()
                self.assertEqual(process.returncode, 0, err)
                self.assertEqual(err, "")
                if full_screen:
                    self.assertEndedDuringStartUp(out, "mode 2 (viewer)", "asked to end")
                else:
                    self.assertRegex(out, r"started, 640 x 480 window, [^\n]*\ndemo: mode 2 \(viewer\) ended after "
                                          r"\d+ frames? in [0-9.]+ s, asked to end\n\Z")
                self.assertNoKeeperLeft()
                self.assertEqual(self.x.size(), self.DESKTOP)
                # The end line is the log's last: the program never claimed a keeper, and the
                # keeper, which found it gone, wrote nothing after it.
                self.assertRegex(self.log(), r"\ndemo: mode 2 \(viewer\) ended [^\n]*, asked to end\n\Z")
                self.assertNotIn("keeper", self.log())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
