"""The demo program as a user or a script runs it: what it prints where, and its exit status.

Run as: python3 DemoRunTest.py <demo executable> <folder holding the data set's data/> <demo.cfg>
Each case runs a copy of the program in a folder of its own (its log lands there), with the
bundled configuration under a few keys of the case's own, headless.
"""

import ctypes
import os
import re
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

DEMO, TREE, CONFIG = sys.argv[1:4]
# Generous: the sanitizer build on a busy machine is slow to start.
RUN_LIMIT = 120


def sanitized(program):
    """Whether program runs under AddressSanitizer, whose allocator reads none of glibc's
    settings and maps and faults its own way."""
    with open(program, "rb") as f:
        return b"__asan_init" in f.read()


def thread_sanitized(program):
    """Whether program runs under ThreadSanitizer, which delivers a signal only at the thread's
    next call that it intercepts."""
    with open(program, "rb") as f:
        return b"__tsan_init" in f.read()

# The remix's action script: its "end" quits the program when its span is over.
def end_script(at_seconds):
    return "# ends the run\n0.0 %s end ( )\n" % at_seconds


# A box with a picture, as an exporter writes it; %s is the picture's file name.
TEXTURED_SCENE = """#VRML V2.0 utf8
DEF Box01 Transform {
  children [
    Shape {
      appearance Appearance {
        material Material { diffuseColor 0.8 0.6 0.4 }
        texture ImageTexture { url "%s" }
      }
      geometry IndexedFaceSet {
        coord Coordinate { point [ -10 -10 0, 10 -10 0, 10 10 0, -10 10 0 ] }
        texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] }
        coordIndex [ 0, 1, 2, -1, 2, 3, 0, -1 ]
        texCoordIndex [ 0, 1, 2, -1, 2, 3, 0, -1 ]
      }
    }
  ]
}
DEF Camera01 Viewpoint { position 0 0 60 }
"""


class DemoRunFixture(unittest.TestCase):
    """A case's own folder, configuration and runs of the program (DemoSlipTest.py's cases
    use it too)."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="demo_run_")
        self.demo = os.path.join(self.work, "demo")
        shutil.copy2(DEMO, self.demo)
        os.symlink(os.path.join(TREE, "data"), os.path.join(self.work, "data"))
        # The remix's script and fonts from a folder of the case's own.
        self.misc = os.path.join(self.work, "misc")
        shutil.copytree(os.path.join(TREE, "data", "misc"), self.misc)
        # Render-out goes to the current folder.
        self.out = os.path.join(self.work, "out")
        os.mkdir(self.out)
        with open(CONFIG) as f:
            self.bundled = f.read()

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    @staticmethod
    def key_of(line):
        words = line.split()
        return words[0] if words and not words[0].startswith("#") else None

    def configure(self, keys, script=None):
        # The case's keys take the place of the bundled ones (a key given twice is a warning).
        common = 'miscPath "%s/"\ngenerateQVN false\n' % self.misc
        # A case about the scene cache writes one where it says.
        if any(self.key_of(line) == "generateQVN" for line in keys.splitlines()):
            common = common.replace("generateQVN false\n", "")
        own = keys + "\n" + common
        given = {self.key_of(line) for line in own.splitlines()}
        kept = [line for line in self.bundled.splitlines() if self.key_of(line) not in given]
        with open(os.path.join(self.work, "demo.cfg"), "w") as f:
            f.write(own + "\n".join(kept) + "\n")
        if script is not None:
            with open(os.path.join(self.misc, "remix.txt"), "w") as f:
                f.write(script)

    def environment(self, verbose=False):
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        env.pop("DEMO_VERBOSE", None)
        # Under the leak checker the program's stderr must still be only its own: the table
        # of suppressions it used would follow the last line.
        env["LSAN_OPTIONS"] = ":".join(filter(None, [env.get("LSAN_OPTIONS", ""), "print_suppressions=0"]))
        if verbose:
            env["DEMO_VERBOSE"] = "1"
        return env

    def run_demo(self, verbose=False, args=(), file_size_limit=None, extra_env=None):
        def limit_file_size():
            # A file-size limit as a shared host or a batch system sets it, SIGXFSZ at the
            # default a user's shell gives it: the program itself makes a write past the limit
            # fail ("File too large") rather than end it.
            signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))

        env = self.environment(verbose)
        # A variable given as None is left out of the run's environment.
        for name, value in (extra_env or {}).items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = value
        done = subprocess.run([self.demo] + list(args), cwd=self.out, env=env,
                              capture_output=True, text=True, errors="replace", timeout=RUN_LIMIT,
                              preexec_fn=limit_file_size if file_size_limit else None)
        return done.returncode, done.stdout, done.stderr

    def signalled_run(self, signum, ready, **popen_args):
        """A run of the program ended by signum, sent once ready(process) returns (it waits for
        the program's own sign of progress, and may read the first of stdout and return it):
        the ended process, stdout (what ready returned first) and stderr."""
        env = popen_args.pop("env", None) or self.environment()
        process = subprocess.Popen([self.demo], cwd=self.out, env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, **popen_args)
        try:
            early = ready(process) or ""
            process.send_signal(signum)
            out, err = process.communicate(timeout=RUN_LIMIT)
        finally:
            if process.poll() is None:
                process.kill()
                process.communicate()
        return process, early + out.decode(errors="replace"), err.decode(errors="replace")

    @staticmethod
    def first_line(stream, limit):
        """The first line the process writes to stream, or what came before limit seconds."""
        deadline = time.monotonic() + limit
        got = b""
        while b"\n" not in got and time.monotonic() < deadline:
            ready, _, _ = select.select([stream], [], [], 0.1)
            if ready:
                chunk = os.read(stream.fileno(), 4096)
                if not chunk:
                    break
                got += chunk
        return got.decode(errors="replace")

    def run_until_signalled(self, env, after=0.0):
        """A run of the program ended by SIGTERM `after` seconds past its first line on stdout:
        its exit status, stdout and stderr."""
        def started(process):
            line = self.first_line(process.stdout, RUN_LIMIT)
            time.sleep(after)
            return line

        process, out, err = self.signalled_run(signal.SIGTERM, started, env=env)
        return process.returncode, out, err

    def log(self):
        with open(os.path.join(self.work, "demo.log"), errors="replace") as f:
            return f.read()

    def remove_log(self):
        """An earlier run's log goes: the log the next run's progress is read from is its own."""
        if os.path.exists(os.path.join(self.work, "demo.log")):
            os.remove(os.path.join(self.work, "demo.log"))

    def assertEndedDuringStartUp(self, out, mode, how, escape=True):
        """stdout is the one line of a run that ended before its mode was up: the mode (a
        pattern), when, and how (text, or a pattern with escape False)."""
        self.assertRegex(out, r"\Ademo: %s ended during start-up after [0-9.]+ s, %s\n\Z" %
                         (re.escape(mode) if escape else mode, re.escape(how) if escape else how))

    def wait_for_log(self, process, text, name="demo.log"):
        """Waits until the running program's log (or the file name beside it) holds text (the
        program's own sign of how far its loading got)."""
        deadline = time.monotonic() + RUN_LIMIT
        path = os.path.join(self.work, name)
        while True:
            if os.path.exists(path):
                with open(path, errors="replace") as f:
                    if text in f.read():
                        return
            self.assertIsNone(process.poll(), "the program ended before its log said %s" % text)
            self.assertLess(time.monotonic(), deadline, "the log never said %s" % text)
            time.sleep(0.02)

    def run_stopped_at_log(self, text, signum, popen_args, started=None, reached=None):
        """A run of the program (started with popen_args) ended by signum once its log holds
        text: started(process) runs as soon as it has started, reached(process) when the log
        holds text, before the signal. The ended process and what reached returned."""
        process = subprocess.Popen([self.demo], cwd=self.out, env=self.environment(), **popen_args)
        try:
            if started:
                started(process)
            self.wait_for_log(process, text)
            seen = reached(process) if reached else None
            process.send_signal(signum)
            process.wait(timeout=RUN_LIMIT)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
        return process, seen

    @staticmethod
    def full_pipe():
        """A pipe filled to its brim, which nobody reads unless the case does: its read end, its
        write end (blocking, as a program is given it) and the bytes it holds."""
        read, write = os.pipe()
        os.set_blocking(write, False)
        filler = 0
        try:
            while True:
                filler += os.write(write, b"x" * 4096)
        except BlockingIOError:
            pass
        os.set_blocking(write, True)
        return read, write, filler

    def ended_on_a_full_pipe(self, stream, start, end_it, limit, cause):
        """A run with stream ("stdout" or "stderr") a full pipe never read, the other /dev/null:
        started by start(streams) (the Popen arguments of the two), ended by end_it(process), and
        waited for at most limit seconds (a guard against a hang). The ended process."""
        read, write, _ = self.full_pipe()
        streams = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        streams[stream] = write
        try:
            process = start(streams)
        except BaseException:
            os.close(read)
            raise
        finally:
            os.close(write)
        try:
            end_it(process)
            try:
                process.wait(timeout=limit)
            except subprocess.TimeoutExpired:
                self.fail("the run did not end within %d s of %s" % (limit, cause))
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            os.close(read)
        return process

    def blocking_font(self):
        """The overlay font's metrics file a named pipe nobody writes: the program's loading
        waits at it for good, a stretch without a check point that only a stop ends."""
        if thread_sanitized(self.demo):
            # The main thread waits inside open(), which ThreadSanitizer does not leave to run a
            # handler: the stop is never counted, and the run waits to the case's limit.
            self.skipTest("a stop while the program waits inside open() is never delivered under ThreadSanitizer")
        path = os.path.join(self.misc, "FONT1.rlc")
        os.remove(path)
        os.mkfifo(path)

    def faults_per_frame(self, keys, first=20, last=60):
        """The minor page faults a frame of the program's run, once its mode is up: two runs
        that end themselves after first and after last frames (DEMO_FRAMES); the faults the
        longer made beyond the shorter over the frames it drew beyond it (the start-up's
        faults cancel out). The runs end on the program's own count of frames, so a busy
        machine only makes them take longer."""
        self.configure(keys)
        faults = []
        for frames in (first, last):
            # The faults of the children this process has waited for, the one run among them.
            before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_minflt
            done = subprocess.run([self.demo], cwd=self.out, env=dict(self.environment(), DEMO_FRAMES=str(frames)),
                                  capture_output=True, text=True, errors="replace", timeout=RUN_LIMIT)
            faults.append(resource.getrusage(resource.RUSAGE_CHILDREN).ru_minflt - before)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertRegex(done.stdout, r" ended after %d frames in [0-9.]+ s(, .*)?, by DEMO_FRAMES\n$" % frames)
        return (faults[1] - faults[0]) / (last - first)

    def remix_keys(self, music='"music"'):
        return ("mode 8\nrevision 2\nmusicFileName %s\nrenderOut true\nframeRate 25\nrenderOutX 32\n"
                "renderOutY 24\njpegPrefix \"frame\"" % music)


class DemoRun(DemoRunFixture):
    # -- fatal errors end with a non-zero status --------------------------------------------

    def test_a_mode_not_built_ends_with_status_1_and_says_why_on_stderr(self):
        self.configure("mode 3")
        status, out, err = self.run_demo()
        self.assertEqual(status, 1, err)
        text = "Application::init - mode not built:3 (demo.cfg line 1; the modes: 1, 2, 4, 5, 6, 7, 8)"
        self.assertEqual(err.count(text + "\n"), 1, err)
        # The mode never started: stdout has the end line alone, with the cause.
        self.assertEndedDuringStartUp(out, "mode 3", "by a fatal error: " + text)
        self.assertIn(text, self.log())

    def test_a_missing_music_file_ends_with_status_1(self):
        self.configure(self.remix_keys(music='"nosuch"'), end_script(0.2))
        status, out, err = self.run_demo()
        self.assertEqual(status, 1, err)
        self.assertIn("SoundSystem::setMP3Source - file not found:nosuch", err)
        self.assertEndedDuringStartUp(out, r"mode 8 \(remix\)",
                                      "by a fatal error: " + re.escape(err.strip().splitlines()[0]), escape=False)

    def test_a_full_disk_names_the_frame_and_the_cause_on_stderr_and_the_end_line(self):
        # A frame far larger than the files the process may write.
        keys = self.remix_keys().replace("renderOutX 32", "renderOutX 4000").replace("renderOutY 24", "renderOutY 3000")
        self.configure(keys + "\njpegQuality 100", end_script(0.2))
        status, out, err = self.run_demo(file_size_limit=64 * 1024)
        self.assertEqual(status, 1, err)
        cause = re.escape("frame00001.jpg (Output file write error --- out of disk space?; writing failed: "
                          "File too large)")
        # One line on stderr.
        self.assertRegex(err, r"(^|\n)JpegFile : Can't write (\S*/)?" + cause + r"\n")
        self.assertNotIn("Image::loadJPG - first error", err)
        lines = out.splitlines()
        self.assertEqual(len(lines), 2, out)
        self.assertRegex(lines[1], r", by a fatal error: JpegFile : Can't write (\S*/)?" + cause + "$")
        # No frame and nothing half-written left behind.
        self.assertEqual(os.listdir(self.out), [])

    def test_a_render_out_that_cannot_be_made_ends_the_start_with_status_1_and_one_line(self):
        self.configure(self.remix_keys().replace("frameRate 25", "frameRate 0"), end_script(0.2))
        status, out, err = self.run_demo()
        self.assertEqual(status, 1, err)
        text = "RenderOut::start - frameRate 0: render-out needs a frame rate of 1 or more; no frames written"
        self.assertEqual([line for line in err.splitlines() if line.strip()], [text])
        self.assertEndedDuringStartUp(out, r"mode 8 \(remix\)", "by a fatal error: " + re.escape(text), escape=False)
        self.assertEqual(os.listdir(self.out), [])

    def test_a_missing_texture_of_a_command_line_scene_names_the_file_and_the_scene(self):
        self.configure("mode 2\nuseFirstFileCam true")
        scene = os.path.join(self.work, "scenes", "savanna.wrl")
        os.mkdir(os.path.dirname(scene))
        with open(scene, "w") as f:
            f.write(TEXTURED_SCENE % "lion.jpg")
        status, out, err = self.run_demo(args=[scene])
        self.assertEqual(status, 1, err)
        text = ('Image::loadJPG - file not found:lion, looked for as %s/data/textures/lion.jpg (texturePath '
                '"data/textures/") by the scene %s' % (self.work, scene))
        self.assertEqual(err.count(text + "\n"), 1, err)
        # The scene is loaded before the mode is up: the end line alone on stdout.
        self.assertEndedDuringStartUp(out, r"mode 2 \(viewer\)", "by a fatal error: " + re.escape(text), escape=False)

    # -- warnings about the user's own files --------------------------------------------------

    def test_a_warning_about_the_configuration_reaches_stderr_once_and_chatter_does_not(self):
        # The key on line 2 has lost its value.
        self.configure("mode 8\njpegPrefix\n" + self.remix_keys().replace("mode 8\n", ""), end_script(0.2))
        status, out, err = self.run_demo()
        self.assertEqual(status, 0, err)
        self.assertEqual(err, "demo.cfg line 2: jpegPrefix has no value; ignored\n")
        log = self.log()
        self.assertEqual(log.count("demo.cfg line 2: jpegPrefix has no value; ignored\n"), 1)
        # The engine's chatter stays in the log.
        self.assertIn("NotFoundContainerFile1", log)
        self.assertIn("FileCount:", log)

    def test_an_unclosed_quote_costs_its_line_alone(self):
        # The quote opened on line 2 never closes: the keys below it are still read.
        keys = self.remix_keys().replace('jpegPrefix "frame"', "")
        self.configure('mode 8\njpegPrefix "shot\n' + keys.replace("mode 8\n", ""), end_script(0.2))
        status, out, err = self.run_demo()
        self.assertEqual(status, 0, err)
        self.assertEqual(err, 'demo.cfg line 2: jpegPrefix "shot has no closing quotation mark; taken to the '
                              'line\'s end as "shot"\n')
        self.assertIn("render-out 32 x 24 at 25 frames a second", out)
        self.assertTrue(os.path.exists(os.path.join(self.out, "shot00001.jpg")))

    def test_a_slip_in_the_configuration_is_one_line_and_the_run_goes_on(self):
        self.configure(self.remix_keys() + "\nrenderout true\nmode 5", end_script(0.2))
        status, out, err = self.run_demo()
        self.assertEqual(status, 0, err)
        self.assertEqual(err.splitlines(), [
            "demo.cfg line 9: renderout ignored (keys match case exactly); renderOut taken as true from line 4",
            "demo.cfg line 10: mode given again, this one ignored; the first, on line 1, is taken: 8"])
        self.assertIn("demo: mode 8 (remix) started", out)

    # -- the sound and MIDI libraries ----------------------------------------------------

    def no_alsa_device(self):
        """ALSA with a configuration that names no device: what a machine without a sound card
        or a sequencer gives, on any machine."""
        empty = os.path.join(self.work, "empty-alsa.conf")
        open(empty, "w").close()
        return {"ALSA_CONFIG_PATH": empty}

    def test_no_sound_card_is_one_line_and_the_library_chatter_goes_to_the_log(self):
        self.configure(self.remix_keys(), end_script(0.2))
        env = self.no_alsa_device()
        env["SDL_AUDIODRIVER"] = "alsa"
        status, out, err = self.run_demo(extra_env=env)
        self.assertEqual(status, 0, err)
        lines = err.splitlines()
        self.assertEqual(len(lines), 1, err)
        self.assertTrue(lines[0].startswith("SoundSystem::init - no audio device, playing silently ("), err)
        self.assertIn("ALSA lib ", self.log())
        self.assertIn("demo: mode 8 (remix) started", out)

    def test_live_midi_without_a_sequencer_is_one_line(self):
        self.configure(self.remix_keys() + "\ncreateMidi true\nmidiInputPort \"Faders 24:0\"", end_script(0.2))
        status, out, err = self.run_demo(extra_env=self.no_alsa_device())
        self.assertEqual(status, 0, err)
        self.assertRegex(err, r"^Midi::getInPorts - no MIDI system, no input port opened \(the ALSA sequencer does "
                              r"not open: [^\n]*\)\n$")
        self.assertIn("ALSA lib ", self.log())

    # -- the video library -------------------------------------------------------------------

    def test_a_machine_without_a_display_hears_nothing_from_the_video_library(self):
        # The README's first command where no display is: SDL tries Wayland, whose library
        # finds no folder of the session's (XDG_RUNTIME_DIR) and says so; the run goes on
        # offscreen, as it should, and its line goes to the log.
        self.configure(self.remix_keys(), end_script(0.2))
        env = self.environment()
        for name in ("SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR"):
            env.pop(name, None)
        done = subprocess.run([self.demo], cwd=self.out, env=env, capture_output=True, text=True, errors="replace",
                              timeout=RUN_LIMIT)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, "")
        self.assertIn("demo: mode 8 (remix) started", done.stdout)
        try:
            ctypes.CDLL("libwayland-client.so.0")
        except OSError:
            return  # no Wayland library: SDL has no Wayland to try
        self.assertIn("wayland: error: XDG_RUNTIME_DIR", self.log())

    # -- ordinary ends stay 0 ---------------------------------------------------------------

    def test_the_remix_end_ends_with_status_0_and_a_line_at_start_and_end(self):
        self.configure(self.remix_keys(), end_script(0.2))
        status, out, err = self.run_demo()
        self.assertEqual(status, 0, err)
        music = os.path.join(self.work, "data", "music", "music.ogg")
        lines = out.splitlines()
        self.assertEqual(len(lines), 2, out)
        self.assertEqual(lines[0], "demo: mode 8 (remix) started, 640 x 480 window, music %s, render-out 32 x 24 at "
                                   "25 frames a second into %s/ (frame00001.jpg, ...)" % (music, self.out))
        self.assertRegex(lines[1], r"^demo: mode 8 \(remix\) ended after (\d+) frames in [0-9.]+ s, frames "
                                   r"frame00001.jpg to frame(\d{5}).jpg written into %s/$" % self.out)
        drawn, last = re.match(r".* after (\d+) frames .* to frame(\d{5}).jpg", lines[1]).groups()
        self.assertEqual(int(last), int(drawn))
        self.assertTrue(os.path.exists(os.path.join(self.out, "frame00001.jpg")))
        # The debug output is in the log beside the program, not on the terminal: the container
        # look-up's lines, its fixed words with the name right behind them.
        self.assertRegex(self.log(), r"\nNotFoundContainerFile1/\S+\n")
        self.assertNotIn("NotFoundContainerFile", err)
        self.assertNotIn("wFile::open - ", err)

    def test_a_folder_used_before_is_said_at_the_start_and_the_end_line_names_this_runs_frames(self):
        # An earlier run's 400 frames; this one writes a few, over the first of them.
        for n in range(1, 401):
            with open(os.path.join(self.out, "frame%05d.jpg" % n), "w") as f:
                f.write("old")
        self.configure(self.remix_keys(), end_script(0.2))
        status, out, err = self.run_demo()
        self.assertEqual(status, 0, err)
        self.assertEqual(err, "RenderOut::start - %s/ already holds 400 frames named frame?????.jpg (frame00001.jpg "
                              "to frame00400.jpg): this run writes its frames over them from frame00001.jpg on and "
                              "deletes none; its end line says which it wrote\n" % self.out)
        end = re.match(r"^demo: mode 8 \(remix\) ended after \d+ frames in [0-9.]+ s, frames frame00001.jpg to "
                       r"frame(\d{5}).jpg written into %s/$" % re.escape(self.out), out.splitlines()[-1])
        self.assertIsNotNone(end, out)
        last = int(end.group(1))
        self.assertGreater(last, 1)
        for n in range(1, 401):
            with open(os.path.join(self.out, "frame%05d.jpg" % n), "rb") as f:
                self.assertEqual(f.read() == b"old", n > last, n)
        self.assertEqual(len(os.listdir(self.out)), 400)

    def test_a_terminate_signal_ends_with_status_0(self):
        self.configure(self.remix_keys(music='"music"').replace("renderOut true", "renderOut false"),
                       end_script(600))
        status, out, _ = self.run_until_signalled(self.environment(), after=0.5)
        self.assertEqual(status, 0)
        self.assertRegex(out, r"^demo: mode 8 \(remix\) started, [^\n]*\ndemo: mode 8 \(remix\) ended after \d+ frames? "
                              r"in [0-9.]+ s, asked to end\n$")

    # -- a stop while the mode loads --------------------------------------------------------

    def test_a_terminate_signal_while_the_production_loads_ends_it_in_order_with_status_0(self):
        # At a few points of the loading, told by the files its log names; scenes read from
        # their VRML files, as on a first run. (How soon the stop is heard is the program's
        # own tests' to count: test_app's StopWhileLoading.)
        self.configure("mode 1\nvrmlEveryTime true")
        for file in ("QV-LOGO1Q.jpg", "hakenbogen.wrl", "endscreen.jpg"):
            process, out, err = self.signalled_run(signal.SIGTERM, lambda p: self.wait_for_log(p, file))
            self.assertEqual(process.returncode, 0, file + "\n" + err)
            self.assertEqual(err, "", file)
            # The loading may have ended before the signal came: then the run's start line
            # comes first; either way the end line says the signal ended it.
            self.assertRegex(out, r"\A(demo: mode 1 \(production\) started, [^\n]*\n)?demo: mode 1 \(production\) "
                                  r"ended (during start-up after|after \d+ frames? in) [0-9.]+ s, asked to end\n\Z", file)
            self.assertFalse([n for n in os.listdir(self.work) if ".saving-" in n], file)

    def test_a_terminate_signal_ends_a_loading_that_waits_with_status_0(self):
        # The viewer's loading waits on a file for good: the stop is heard all the same.
        self.configure("mode 2")
        self.blocking_font()
        process, out, err = self.signalled_run(signal.SIGTERM, lambda p: self.wait_for_log(p, "font1alpha"))
        self.assertEqual(process.returncode, 0, err)
        self.assertEqual(err, "")
        self.assertEndedDuringStartUp(out, "mode 2 (viewer)", "asked to end")
        self.assertTrue(self.log().endswith(out), "the log ends with the same line")

    def test_a_terminate_signal_after_a_fatal_line_still_ends_with_status_1(self):
        # A scene without its texture is fatal; the loading goes on to the font, and waits there.
        self.configure("mode 2\nuseFirstFileCam true")
        self.blocking_font()
        scene = os.path.join(self.work, "scenes", "savanna.wrl")
        os.mkdir(os.path.dirname(scene))
        with open(scene, "w") as f:
            f.write(TEXTURED_SCENE % "lion.jpg")
        fatal = []

        def after_the_fatal_line(process):
            fatal.append(self.first_line(process.stderr, RUN_LIMIT))

        process = subprocess.Popen([self.demo, scene], cwd=self.out, env=self.environment(),
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            after_the_fatal_line(process)
            process.send_signal(signal.SIGTERM)
            out = self.first_line(process.stdout, RUN_LIMIT)
            # More while the program ends, until it has: the window system's library closes
            # down among it, and a signal that came once its handler was gone ended the run
            # with the signal's status (143) instead of the run's.
            deadline = time.monotonic() + RUN_LIMIT
            while process.poll() is None and time.monotonic() < deadline:
                process.send_signal(signal.SIGTERM)
                time.sleep(0.0002)
            rest, err = process.communicate(timeout=RUN_LIMIT)
        finally:
            if process.poll() is None:
                process.kill()
                process.communicate()
        self.assertIn("Image::loadJPG - file not found:lion", fatal[0])
        self.assertEqual(process.returncode, 1, fatal[0] + err.decode())
        self.assertEndedDuringStartUp(out + rest.decode(), "mode 2 (viewer)", "by a fatal error: " + fatal[0].strip())

    def test_demo_frames_ends_the_run_after_that_many_frames_and_a_bad_value_is_one_warning(self):
        # The viewer, which never ends by itself.
        self.configure("mode 2\nrenderOut false")
        env = dict(self.environment(), DEMO_FRAMES="3")
        done = subprocess.run([self.demo], cwd=self.out, env=env, capture_output=True, text=True, errors="replace",
                              timeout=RUN_LIMIT)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, "")
        self.assertRegex(done.stdout.splitlines()[-1], r"^demo: mode 2 \(viewer\) ended after 3 frames in [0-9.]+ s, "
                                                       r"by DEMO_FRAMES$")
        # No limit: the run goes on until the signal ends it.
        for value, cause in (("0", "is below 1"), ("abc", "is not a number")):
            status, out, err = self.run_until_signalled(dict(self.environment(), DEMO_FRAMES=value))
            self.assertEqual(status, 0, value)
            self.assertRegex(out, r", asked to end\n$", value)
            self.assertEqual(err, "DEMO_FRAMES=%s %s; the run has no frame limit\n" % (value, cause))

    # -- memory a frame ---------------------------------------------------------------------
    # (AddressSanitizer's allocator faults its own way: under it these cases are not defined.)

    if not sanitized(DEMO):
        def test_the_games_frames_fault_few_pages_with_the_heap_the_program_sets_up(self):
            # The software driver frees tens of megabytes of recorded draws at each frame's end;
            # the program keeps them in its heap for the next frame. Given back to the system,
            # they were faulted in again page by page: over two thousand pages a frame.
            per_frame = self.faults_per_frame('mode 4\nloadedObject "gameScene"\nuseFirstFileCam true\n'
                                              'stencilShadows true\nisStencil true\nrenderOut false')
            self.assertLess(per_frame, 300)

        def test_a_rendered_out_frame_faults_no_more_pages_than_a_drawn_one(self):
            # The viewer at 640 x 480: the pictures the read-back and the writer hold are made at
            # the start, not for every frame (a fresh 1.2 MB picture was some 300 pages a frame).
            keys = 'mode 2\nscreenWidth 640\nscreenHeight 480\nrenderOutX 640\nrenderOutY 480\njpegPrefix "frame"\n'
            drawn = self.faults_per_frame(keys + "renderOut false")
            rendered_out = self.faults_per_frame(keys + "renderOut true")
            self.assertLess(rendered_out, drawn + 30, "drawn: %.1f a frame" % drawn)

    # -- the ends of a run ----------------------------------------------------------------

    def test_sigint_with_the_terminal_gone_ends_with_status_0_and_the_end_line_in_the_log(self):
        # `./demo | tee run.txt` and Ctrl-C: tee goes too, and what the program writes after
        # that meets a pipe without a reader. Here both readers are gone from the start: a
        # warning, the start line and the end line all meet it.
        cases = (
            # the remix drawing its frames
            (self.remix_keys().replace("renderOut true", "renderOut false"), "demo: mode 8 (remix) started",
             r"demo: mode 8 \(remix\) ended after \d+ frames? in [0-9.]+ s, asked to end\n"),
            # the viewer's loading, which waits at a font for good (the last case: the font stays a pipe)
            ("mode 2", "font1alpha", r"demo: mode 2 \(viewer\) ended during start-up after [0-9.]+ s, asked to end\n"),
        )
        for keys, reached, end_line in cases:
            with self.subTest(reached):
                self.configure(keys + "\nrenderout false", end_script(600))
                if keys == "mode 2":
                    self.blocking_font()
                self.remove_log()
                def readers_gone(process):
                    process.stdout.close()
                    process.stderr.close()

                process, _ = self.run_stopped_at_log(reached, signal.SIGINT, dict(stdout=subprocess.PIPE,
                                                                                   stderr=subprocess.PIPE),
                                                     started=readers_gone)
                self.assertEqual(process.returncode, 0)
                log = self.log()
                self.assertIn("renderout ignored (keys match case exactly)", log)
                self.assertRegex(log, r"\n%s\Z" % end_line)

    def test_a_run_started_with_stdout_or_stderr_closed_keeps_each_line_once_in_its_log(self):
        # `./demo >&-`: a descriptor closed at the start is the lowest free one, so the log
        # opened onto it, and each line written to stdout or stderr went into the log again.
        # The program puts /dev/null there first, so no file it opens takes the place.
        self.configure(self.remix_keys().replace("renderOut true", "renderOut false") + "\nrenderout false",
                       end_script(600))
        for closed in ((1,), (2,), (0, 1, 2)):
            with self.subTest(closed=closed):
                def close_them():
                    for fd in closed:
                        os.close(fd)

                self.remove_log()
                process, held = self.run_stopped_at_log(
                    "demo: mode 8 (remix) started", signal.SIGTERM,
                    dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         preexec_fn=close_them),
                    reached=lambda process: {fd: self.held_on(process, fd) for fd in closed})
                self.assertEqual(process.returncode, 0)
                log = self.log()
                # The start line and end line (stdout), and a warning (stderr).
                for line in ("\ndemo: mode 8 (remix) started, ", "\ndemo: mode 8 (remix) ended after ",
                             "renderout ignored (keys match case exactly)"):
                    self.assertEqual(log.count(line), 1, "%r in:\n%s" % (line, log))
                self.assertEqual(held, {fd: "/dev/null" for fd in closed})

    # Many times what an end takes on a loaded machine: a stop that a full pipe held never ended.
    END_LIMIT = 30

    def test_a_full_stdout_or_stderr_never_read_holds_no_end(self):
        # A reader that stopped reading and never reads again (a pager waiting for a key, a
        # supervisor that reads at the end, a terminal held by Ctrl-S): stdout full, or stderr
        # full with DEMO_VERBOSE=1. SIGTERM in the show and in the loading ends the run all the
        # same, its end line in the log.
        phases = (
            ("the show", self.remix_keys().replace("renderOut true", "renderOut false"),
             "demo: mode 8 (remix) started", r"demo: mode 8 \(remix\) ended after \d+ frames? in [0-9.]+ s"),
            # The loading may have ended before the signal came.
            ("the loading", "mode 1\nvrmlEveryTime true", "QV-LOGO1Q.jpg",
             r"demo: mode 1 \(production\) ended (during start-up after|after \d+ frames? in) [0-9.]+ s"),
        )
        for stream in ("stdout", "stderr"):
            for phase, keys, reached, end_line in phases:
                with self.subTest(stream=stream, phase=phase):
                    self.configure(keys, end_script(600))
                    self.remove_log()

                    def stopped(process):
                        self.wait_for_log(process, reached)
                        process.send_signal(signal.SIGTERM)

                    process = self.ended_on_a_full_pipe(
                        stream, lambda streams: subprocess.Popen([self.demo], cwd=self.out, env=self.environment(
                            verbose=stream == "stderr"), **streams), stopped, self.END_LIMIT, "SIGTERM")
                    self.assertEqual(process.returncode, 0, self.log()[-2000:])
                    self.assertRegex(self.log(), r"\n%s, asked to end\n\Z" % end_line)

    def test_a_stalled_stderr_holds_no_line_of_stdout(self):
        # stdout a file, stderr a pipe full and never read with DEMO_VERBOSE=1 (every debug line
        # echoed there): the start line reaches the file while the run goes on, and the end
        # line once it ends; the run ends by SIGTERM as ever.
        self.configure(self.remix_keys().replace("renderOut true", "renderOut false"), end_script(600))
        out_path = os.path.join(self.work, "stdout.txt")
        with open(out_path, "w") as out:
            def stopped(process):
                self.wait_for_file_text(process, out_path, "demo: mode 8 (remix) started")
                process.send_signal(signal.SIGTERM)

            process = self.ended_on_a_full_pipe(
                "stderr", lambda streams: subprocess.Popen([self.demo], cwd=self.out, env=self.environment(
                    verbose=True), **dict(streams, stdout=out)), stopped, self.END_LIMIT, "SIGTERM")
        self.assertEqual(process.returncode, 0, self.log()[-2000:])
        with open(out_path) as f:
            self.assertRegex(f.read(), r"\Ademo: mode 8 \(remix\) started, [^\n]*\ndemo: mode 8 \(remix\) ended "
                                       r"after \d+ frames? in [0-9.]+ s, asked to end\n\Z")

    # -- the log of each run ----------------------------------------------------------------

    def viewer_runs_in_one_folder(self, count, at_once, end_order):
        """count viewers run in the case's folder, started one after another (each once the one
        before is up) or all at once, and ended by SIGTERM in end_order: for each, its exit
        status, what it said on stderr and its log's name, read off the running process."""
        self.configure("mode 2\nrenderOut false")
        for name in os.listdir(self.work):
            if name.startswith("demo.log"):
                os.remove(os.path.join(self.work, name))
        runs = []
        try:
            for i in range(count):
                err = tempfile.TemporaryFile(dir=self.work, prefix="stderr")
                out = open(os.path.join(self.work, "stdout%d" % i), "w+")
                runs.append((subprocess.Popen([self.demo], cwd=self.out, env=self.environment(),
                                              stdout=out, stderr=err), out, err))
                if not at_once:
                    self.wait_for_file_text(runs[-1][0], out.name, "demo: mode 2 (viewer) started")
            logs = []
            for process, out, _ in runs:
                self.wait_for_file_text(process, out.name, "demo: mode 2 (viewer) started")
                logs.append(os.path.basename(os.readlink("/proc/%d/fd/%d" % (process.pid, self.log_descriptor(
                    process)))))
            for i in end_order:
                runs[i][0].send_signal(signal.SIGTERM)
                runs[i][0].wait(timeout=RUN_LIMIT)
        finally:
            for process, _, _ in runs:
                if process.poll() is None:
                    process.kill()
                    process.wait()
        ended = []
        for (process, out, err), log in zip(runs, logs):
            err.seek(0)
            ended.append((process.returncode, err.read().decode(errors="replace"), log))
            out.close()
            err.close()
        return ended

    @staticmethod
    def log_descriptor(process):
        """The descriptor on which the running program holds its log."""
        for fd in os.listdir("/proc/%d/fd" % process.pid):
            try:
                if os.path.basename(os.readlink("/proc/%d/fd/%s" % (process.pid, fd))).startswith("demo.log"):
                    return int(fd)
            except FileNotFoundError:
                pass
        raise AssertionError("the program holds no log")

    def wait_for_file_text(self, process, path, text):
        deadline = time.monotonic() + RUN_LIMIT
        while True:
            with open(path, errors="replace") as f:
                if text in f.read():
                    return
            self.assertIsNone(process.poll(), "the program ended before %s said %s" % (path, text))
            self.assertLess(time.monotonic(), deadline, "%s never said %s" % (path, text))
            time.sleep(0.02)

    def assertLogWhole(self, name):
        """The folder's file name holds one run's lines from its first to its end line."""
        with open(os.path.join(self.work, name), errors="replace") as f:
            text = f.read()
        self.assertTrue(text.startswith("Log of the run started "), name)
        self.assertEqual(text.count("Log of the run started "), 1, name + ":\n" + text[-3000:])
        self.assertEqual(text.count("\ndemo: mode 2 (viewer) started, "), 1, name + ":\n" + text[-3000:])
        self.assertRegex(text, r"\ndemo: mode 2 \(viewer\) ended after \d+ frames? in [0-9.]+ s, asked to "
                               r"end\n\Z", name)

    def test_every_run_in_one_folder_keeps_its_log_to_its_end_line(self):
        # A second viewer started while the first still runs moves the first's log aside as
        # demo.log.old, into which the first writes on; a third finds both names held by runs
        # still going and writes a log of its own, whichever ends first.
        for end_order in ((0, 1, 2), (2, 1, 0), (1, 2, 0)):
            with self.subTest(end_order=end_order):
                ended = self.viewer_runs_in_one_folder(3, False, end_order)
                third = ended[2][2]
                self.assertRegex(third, r"\Ademo\.log\.\d+\Z")
                self.assertEqual([log for _, _, log in ended], ["demo.log.old", "demo.log", third])
                for status, err, log in ended:
                    self.assertEqual(status, 0, log)
                    self.assertLogWhole(log)
                self.assertEqual([err for _, err, _ in ended],
                                 ["", "", "demo: this run's log is %s (demo.log.old is another run's, still going, "
                                          "and demo.log too)\n" % os.path.join(self.work, third)])
                self.assertEqual(sorted(n for n in os.listdir(self.work) if n.startswith("demo.log")),
                                 sorted(["demo.log", "demo.log.old", third]))

        # Six started at once: six logs, each whole, each run's stderr naming its own where it
        # is not one of the shared names.
        ended = self.viewer_runs_in_one_folder(6, True, range(6))
        logs = [log for _, _, log in ended]
        self.assertEqual(len(set(logs)), 6, logs)
        self.assertTrue({"demo.log", "demo.log.old"} <= set(logs), logs)
        for status, err, log in ended:
            self.assertEqual(status, 0, log)
            self.assertLogWhole(log)
            if log in ("demo.log", "demo.log.old"):
                self.assertEqual(err, "", log)
            else:
                self.assertTrue(err.startswith("demo: this run's log is %s (" % os.path.join(self.work, log)), err)

    def test_a_run_refused_at_its_start_keeps_the_last_runs_log(self):
        # A scene path refused as a fatal error once the log is made: the run before it, its
        # backtrace if it crashed, stays readable in demo.log.old.
        self.configure("mode 2\nrenderOut false")
        status, _, err = self.run_demo(extra_env={"DEMO_FRAMES": "1"})
        self.assertEqual(status, 0, err)
        last = self.log()
        status, out, err = self.run_demo(args=[os.path.join(self.work, "nosuch.wrl")])
        self.assertEqual(status, 1, err)
        self.assertIn("by a fatal error: command line: ", out)
        with open(os.path.join(self.work, "demo.log.old"), errors="replace") as f:
            self.assertEqual(f.read(), last)
        self.assertIn("by a fatal error: command line: ", self.log())

    def test_a_scene_cache_past_a_file_size_limit_is_a_save_that_failed_and_nothing_is_kept(self):
        # A scene far larger than the files the process may write, its cache asked for.
        grid = 120
        points = ", ".join("%d %d 0" % (x, y) for y in range(grid + 1) for x in range(grid + 1))
        faces = ", ".join("%d %d %d %d -1" % (y * (grid + 1) + x, y * (grid + 1) + x + 1, (y + 1) * (grid + 1) + x + 1,
                                             (y + 1) * (grid + 1) + x) for y in range(grid) for x in range(grid))
        scene = os.path.join(self.work, "big.wrl")
        with open(scene, "w") as f:
            f.write("#VRML V2.0 utf8\nTransform { children [ Shape { geometry IndexedFaceSet { coord Coordinate "
                    "{ point [ %s ] } coordIndex [ %s ] } } ] }\n" % (points, faces))
        cache = os.path.join(self.work, "cache")
        os.mkdir(cache)
        self.configure('mode 2\nrenderOut false\ngenerateQVN true\nobjectPath "cache/"')
        status, out, err = self.run_demo(args=[scene], file_size_limit=100 * 1024, extra_env={"DEMO_FRAMES": "3"})
        self.assertEqual(status, 0, err)
        self.assertEqual(err, "RM_Object::loadObjectIntern - scene caches cannot be saved in %s/ (objectPath "
                              "\"cache/\"): writing failed: File too large; the scenes are read from their VRML "
                              "files\n" % cache)
        self.assertRegex(out, r"\Ademo: mode 2 \(viewer\) started, [^\n]*\ndemo: mode 2 \(viewer\) ended after 3 "
                              r"frames in [0-9.]+ s, by DEMO_FRAMES\n\Z")
        self.assertRegex(self.log(), r"SafeFile::save - couldn't save \[[^\]]*big\.qvn\]: writing failed: File too "
                                     r"large; the file on disk is unchanged\n")
        self.assertEqual([name for name in os.listdir(cache) if name.startswith("big.") or ".saving-" in name], [])

    def test_a_log_whose_writes_fail_is_said_once_and_the_run_goes_on(self):
        # The disk fills up under the run (here: the size of file the process may write).
        self.configure("mode 2\nrenderOut false")
        status, out, err = self.run_demo(file_size_limit=1024, extra_env={"DEMO_FRAMES": "3"})
        self.assertEqual(status, 0, err)
        log = os.path.join(self.work, "demo.log")
        self.assertEqual(err, "Log - cannot write %s (File too large); the debug output from here on is not kept "
                              "(DEMO_VERBOSE=1 shows it on stderr)\n" % log)
        self.assertRegex(out, r"\Ademo: mode 2 \(viewer\) started, [^\n]*\ndemo: mode 2 \(viewer\) ended after 3 "
                              r"frames in [0-9.]+ s, by DEMO_FRAMES\n\Z")
        self.assertLessEqual(os.path.getsize(log), 1024)

    @staticmethod
    def held_on(process, fd):
        """What the running process holds on descriptor fd: a path, or "(closed)"."""
        try:
            return os.readlink("/proc/%d/fd/%d" % (process.pid, fd))
        except FileNotFoundError:
            return "(closed)"

    def wait_at_a_named_pipe(self, process):
        """Waits until the program's main thread waits to open a named pipe for a writer that
        never comes (the kernel names the wait)."""
        deadline = time.monotonic() + RUN_LIMIT
        while True:
            with open("/proc/%d/wchan" % process.pid) as f:
                if f.read() == "wait_for_partner":
                    return
            self.assertIsNone(process.poll(), "the program ended before it waited at the pipe")
            self.assertLess(time.monotonic(), deadline, "the program never waited at the pipe")
            time.sleep(0.02)

    def test_a_terminate_signal_while_the_device_is_made_ends_the_run_with_its_end_line(self):
        # The graphics driver reads its settings from the home folder as the device is made:
        # there a named pipe nobody writes holds the start, a stretch without a check point
        # before the loading, which only a stop ends.
        self.configure("mode 1")
        home = os.path.join(self.work, "home")
        os.mkdir(home)
        os.mkfifo(os.path.join(home, ".drirc"))
        process, out, err = self.signalled_run(signal.SIGTERM, self.wait_at_a_named_pipe,
                                               env=dict(self.environment(), HOME=home))
        self.assertEqual(process.returncode, 0, err)
        self.assertEqual(err, "")
        self.assertEndedDuringStartUp(out, "mode 1 (production)", "asked to end")
        log = self.log()
        self.assertTrue(log.endswith(out), "the log ends with the same line")
        self.assertNotIn("font1", log.lower(), "the loading began")

    def test_no_graphics_adapter_ends_with_status_1_and_says_so(self):
        # SDL's dummy video has no GL: the device cannot be made. No fatal error of the
        # engine's own is said, a warning box: the status still says the program never opened.
        self.configure("mode 1")
        status, out, err = self.run_demo(extra_env={"SDL_VIDEODRIVER": "dummy"})
        text = "Couldn't create Direct3D8 interface probably need to set drivers"
        self.assertEqual(status, 1, err)
        self.assertEqual(err, text + "\n")
        self.assertEndedDuringStartUp(out, "mode 1 (production)", "by a fatal error: " + text)

    def test_a_fatal_line_on_the_loading_screen_lets_the_loading_go_on_to_status_1(self):
        # The remix's first texture after its loading screen is up is missing: its fatal line
        # quits, which the screen's message pump takes, but no stop was asked for: the loading
        # goes on to its phase's end before the run ends.
        textures = os.path.join(self.work, "textures")
        os.mkdir(textures)
        bundled = os.path.abspath(os.path.join(TREE, "data", "textures"))
        for name in os.listdir(bundled):
            if name != "copper.jpg":
                os.symlink(os.path.join(bundled, name), os.path.join(textures, name))
        self.configure(self.remix_keys() + '\ntexturePath "%s/"' % textures, end_script(0.2))
        status, out, err = self.run_demo()
        text = ('Image::loadJPG - file not found:copper, looked for as %s/copper.jpg (texturePath "%s/")' %
                (textures, textures))
        self.assertEqual(status, 1, err)
        self.assertEqual(err, text + "\n")
        self.assertEndedDuringStartUp(out, r"mode 8 \(remix\)", "by a fatal error: " + re.escape(text), escape=False)
        log = self.log()
        after = log[log.index(text):]
        for file in ("water_bump.jpg", "fadeglow.jpg"):
            self.assertIn(file, after, "the loading ended at the fatal line")

    def test_a_stop_while_loading_in_full_screen_gives_the_desktop_back(self):
        # A stop while loading ends the process at once, past its exit handlers: the display
        # mode of full screen goes back before it, as at any other end. On a real X server.
        if not shutil.which("xvfb-run"):
            self.skipTest("xvfb-run is not installed")
        self.configure("mode 2\nfullScreen true\nscreenWidth 800\nscreenHeight 600")
        self.blocking_font()
        pid_file = os.path.join(self.work, "pid")
        command = ["xvfb-run", "-a", "-n", str(200 + os.getpid() % 500), "-s", "-screen 0 800x600x24",
                   "sh", "-c", 'echo $$ > "$0.part" && mv "$0.part" "$0" && exec "$1"', pid_file, self.demo]
        runner = subprocess.Popen(command, cwd=self.out, env=dict(self.environment(), SDL_VIDEODRIVER="x11"),
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            deadline = time.monotonic() + RUN_LIMIT
            while not os.path.exists(pid_file):
                self.assertIsNone(runner.poll(), "the X server or the program did not start")
                self.assertLess(time.monotonic(), deadline)
                time.sleep(0.02)
            self.wait_for_log(runner, "font1alpha")
            with open(pid_file) as f:
                os.kill(int(f.read()), signal.SIGTERM)
            out, err = runner.communicate(timeout=RUN_LIMIT)
        finally:
            if runner.poll() is None:
                # The program first: xvfb-run takes its X server down once the program is gone.
                if os.path.exists(pid_file):
                    with open(pid_file) as f:
                        try:
                            os.kill(int(f.read()), signal.SIGKILL)
                        except ProcessLookupError:
                            pass
                try:
                    runner.communicate(timeout=RUN_LIMIT)
                except subprocess.TimeoutExpired:
                    runner.kill()
                    runner.communicate()
        out, err = out.decode(errors="replace"), err.decode(errors="replace")
        self.assertEqual(runner.returncode, 0, err)
        self.assertEndedDuringStartUp(out, "mode 2 (viewer)", "asked to end")
        # The main thread waits at the font: the stop watch gives the display back, without the
        # window system library, whose calls are the main thread's. The keeper checks once more
        # after the program's end; xvfb-run takes its server down as soon as the program is gone,
        # so on a busy machine that last check may find no server, and says so.
        self.assertRegex(self.log(), r"\n%s\nWindow - the desktop given back from another thread: 1 full-screen "
                                     r"window left to the process's end, the display( at its 800 x 600 again|'s 800 x 600 set "
                                     r"back)\n(Window - the desktop's keeper, after the program's end: the display's 800 x 600 "
                                     r"not set back \(no connection to :\d+\)\n)?\Z" % re.escape(out.strip()))

    # -- the switch -------------------------------------------------------------------------

    def test_demo_verbose_copies_the_debug_output_to_stderr(self):
        self.configure(self.remix_keys(), end_script(0.2))
        status, out, err = self.run_demo(verbose=True)
        self.assertEqual(status, 0, err)
        self.assertIn("NotFoundContainerFile1", err)
        self.assertIn("NotFoundContainerFile1", self.log())

    # -- a fatal signal ---------------------------------------------------------------------

    def wait_for_file(self, process, name):
        """Waits until the running program has written name into the render-out folder."""
        deadline = time.monotonic() + RUN_LIMIT
        while not os.path.exists(os.path.join(self.out, name)):
            self.assertIsNone(process.poll(), "the program ended before writing %s" % name)
            self.assertLess(time.monotonic(), deadline, "no %s after %d s" % (name, RUN_LIMIT))
            time.sleep(0.05)

    def test_a_segfault_names_the_frame_on_stderr_and_leaves_a_backtrace_in_the_log(self):
        # The viewer rendering out: the frames it has written are its own count of its progress.
        self.configure('mode 2\nrenderOut true\nframeRate 25\nrenderOutX 32\nrenderOutY 24\njpegPrefix "frame"')

        def no_core_file():
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

        process, out, err = self.signalled_run(signal.SIGSEGV, lambda p: self.wait_for_file(p, "frame00005.jpg"),
                                               preexec_fn=no_core_file)
        # The signal still ends the process: a script sees it in the status.
        self.assertEqual(process.returncode, -signal.SIGSEGV, err)
        # The start line alone on stdout; stderr has the one line, with the frame being drawn
        # and its time on the render-out's clock.
        self.assertEqual(len(out.splitlines()), 1, out)
        self.assertIn("demo: mode 2 (viewer) started, ", out)
        line = re.match(r"demo: mode 2 \(viewer\) died of SIGSEGV \(segmentation fault\) while drawing frame (\d+), "
                        r"([0-9.]+) s into the music; backtrace in demo\.log\n\Z", err)
        self.assertIsNotNone(line, err)
        frame = int(line.group(1))
        self.assertGreaterEqual(frame, 5)
        self.assertEqual(line.group(2), "%.1f" % ((frame - 1) / 25))
        # The log: the same line, who sent the signal, and the backtrace, frame by frame.
        log = self.log()
        self.assertIn(err, log)
        after = log[log.index(err) + len(err):]
        self.assertTrue(after.startswith("Sent by process %d, on thread " % os.getpid()), after)
        self.assertGreaterEqual(len(re.findall(r"\[0x[0-9a-f]+\]\n", after)), 3, after)

        # A save cut off by the crash leaves its temporary file; the next run writing frames
        # there removes it.
        cut_off = "frame%05d.jpg.saving-%d-a1B2c3" % (frame, process.pid)
        with open(os.path.join(self.out, cut_off), "w") as f:
            f.write("half a frame")
        self.configure(self.remix_keys(), end_script(0.2))
        status, _, err = self.run_demo()
        self.assertEqual(status, 0, err)
        self.assertEqual([name for name in os.listdir(self.out) if ".saving-" in name], [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
