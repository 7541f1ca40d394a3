"""The demo program as a user or a script runs it: what it prints where, and its exit status.

Run as: python3 DemoRunTest.py <demo executable> <folder holding the data set's data/> <demo.cfg>
Each case runs a copy of the program in a folder of its own (its log lands there), with the
bundled configuration under a few keys of the case's own, headless.
"""

import os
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

# The remix's action script: its "end" quits the program when its span is over.
def end_script(at_seconds):
    return "# ends the run\n0.0 %s end ( )\n" % at_seconds


class DemoRun(unittest.TestCase):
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

    def configure(self, keys, script=None):
        # The first occurrence of a key counts: the case's keys win over the bundled ones.
        common = 'miscPath "%s/"\ngenerateQVN false\n' % self.misc
        with open(os.path.join(self.work, "demo.cfg"), "w") as f:
            f.write(keys + "\n" + common + self.bundled)
        if script is not None:
            with open(os.path.join(self.misc, "remix.txt"), "w") as f:
                f.write(script)

    def environment(self, verbose=False):
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        env.pop("DEMO_VERBOSE", None)
        if verbose:
            env["DEMO_VERBOSE"] = "1"
        return env

    def run_demo(self, verbose=False):
        done = subprocess.run([self.demo], cwd=self.out, env=self.environment(verbose), capture_output=True,
                              text=True, errors="replace", timeout=RUN_LIMIT)
        return done.returncode, done.stdout, done.stderr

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

    def log(self):
        with open(os.path.join(self.work, "demo.log"), errors="replace") as f:
            return f.read()

    def remix_keys(self, music='"music"'):
        return ("mode 8\nrevision 2\nmusicFileName %s\nrenderOut true\nframeRate 25\nrenderOutX 32\n"
                "renderOutY 24\njpegPrefix \"frame\"" % music)

    # -- fatal errors end with a non-zero status --------------------------------------------

    def test_a_mode_not_built_ends_with_status_1_and_says_why_on_stderr(self):
        self.configure("mode 3")
        status, out, err = self.run_demo()
        self.assertEqual(status, 1, err)
        self.assertEqual(err.count("Application::init - mode not built:3\n"), 1, err)
        # The mode never started: nothing on stdout.
        self.assertEqual(out, "")
        self.assertIn("Application::init - mode not built:3", self.log())

    def test_a_missing_music_file_ends_with_status_1(self):
        self.configure(self.remix_keys(music='"nosuch"'), end_script(0.2))
        status, out, err = self.run_demo()
        self.assertEqual(status, 1, err)
        self.assertIn("SoundSystem::setMP3Source - file not found:nosuch", err)
        self.assertEqual(out, "")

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
        self.assertRegex(lines[1], r"^demo: mode 8 \(remix\) ended after \d+ frames in [0-9.]+ s, frames written "
                                   r"into %s/$" % self.out)
        self.assertTrue(os.path.exists(os.path.join(self.out, "frame00001.jpg")))
        # The debug output is in the log beside the program, not on the terminal.
        self.assertIn("wFile::open - not in the container:", self.log())
        self.assertNotIn("wFile::open - ", err)
        self.assertNotIn("NotFoundContainerFile", self.log())

    def test_a_terminate_signal_ends_with_status_0(self):
        self.configure(self.remix_keys(music='"music"').replace("renderOut true", "renderOut false"),
                       end_script(600))
        process = subprocess.Popen([self.demo], cwd=self.out, env=self.environment(), stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        try:
            started = self.first_line(process.stdout, RUN_LIMIT)
            time.sleep(0.5)
            process.send_signal(signal.SIGTERM)
            out, _ = process.communicate(timeout=RUN_LIMIT)
        finally:
            if process.poll() is None:
                process.kill()
                process.communicate()
        self.assertIn(" started, ", started)
        self.assertEqual(process.returncode, 0)
        self.assertRegex(started + out.decode(errors="replace"),
                         r"\ndemo: mode 8 \(remix\) ended after \d+ frames? in [0-9.]+ s, asked to end\n$")

    # -- the switch -------------------------------------------------------------------------

    def test_demo_verbose_copies_the_debug_output_to_stderr(self):
        self.configure(self.remix_keys(), end_script(0.2))
        status, out, err = self.run_demo(verbose=True)
        self.assertEqual(status, 0, err)
        self.assertIn("wFile::open - not in the container:", err)
        self.assertIn("wFile::open - not in the container:", self.log())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
