#!/usr/bin/env python3
"""Shows soak.py's checks of a run catching what a user would see: a frame cut short (also one
that looks whole: only its end marker missing), a `.saving-` file left in the output or the
data, lines on stderr (kept in a file and counted) with the fence probe's count, and a run that
stops drawing, or stops opening files before its first frame, named as hung and killed; and that
a slow run that keeps drawing, keeps loading long before its first frame, or waits for a
processor is not hung (the stall counts the run's own time), that every run's log is kept, and
that a soak that could not judge a run fails: a slot that fails (its copy, or watching its run)
is named in a line with its cause (the first error, also where a copy left by an earlier soak,
or a run's output folder, may not be removed), no run starts after it, and those in flight are
judged; and no run starts before every copy is made (on stand-in copies and runs).
With FENCE_RACE_PROBE naming the fence probe (ctest sets it), the probe's own line at exit is
read as the soak reads it.

Usage: test_soak.py. Each run case renders out with a stand-in program (a small script that
writes frames as told by a key in its demo.cfg) in a scratch folder; prints one line per case
and exits 1 on a miss.
"""

import glob
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
SOAK = os.path.join(HERE, "soak.py")
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # the source tree stays as checked out
from case_report import report  # noqa: E402
from soak import OwnClock, Stall, cause, probe_count, progress, work_in_slots  # noqa: E402

# The stand-in program. Like demo it runs in the output folder, reads demo.cfg beside itself,
# saves frameNNNNN.jpg whole or not at all (renamed into place) and prints its end line; "fake"
# says what goes wrong.
FAKE_DEMO = r'''
import os, sys, time
def save(n, data):
    open("part", "wb").write(data)
    os.rename("part", "frame%05d.jpg" % n)
here = os.path.dirname(os.path.abspath(sys.argv[0]))
keys = dict((l.split() + [""])[:2] for l in open(os.path.join(here, "demo.cfg")) if l.strip())
fake = keys.get("fake", "whole")
# Like demo: its log beside itself, made anew, a line for each file it opens as it loads.
log = open(os.path.join(here, "demo.log"), "w", buffering=1)
log.write("Log of the run of process %d\n" % os.getpid())
def load(files, every):
    for n in range(files):
        time.sleep(every)
        log.write("NotFoundContainerFile1%s/data/vrml/scene%d.wrl\n" % (here, n))
good = open(os.path.join(here, "data", "good.jpg"), "rb").read()
frames = {n: good for n in range(1, 6)}
if fake == "cut":
    frames[2] = good[:len(good) // 2]
    frames[4] = good[:-2]  # only the end marker missing: it looks whole
if fake == "leftover":
    open("frame.saving-4242-a1B2c3", "wb").write(good[:100])
    open(os.path.join(here, "data", "scene.qvn.saving-4242-Q1w2E3"), "wb").write(b"half")
if fake == "stderr":
    sys.stderr.write("demo.cfg line 3: a line of its own\n"
                     "[raceshim] destroy of a locked mutex 0x5: held by tid 7 'llvmpipe-0', destroyed by 'demo'\n"
                     "[raceshim] locked mutexes destroyed: 1\n")
if fake == "probe0":
    sys.stderr.write("[raceshim] locked mutexes destroyed: 0\n")
if fake == "slowload":
    load(12, 0.5)  # 6 s before the first frame, a file every 0.5 s
if fake == "loadhang":
    open(os.path.join(here, "hung.pid"), "w").write(str(os.getpid()))
    load(2, 0)
    time.sleep(3600)
if fake == "starved":
    # Four busy loops share its processor: for each second of its own it waits four. Forked
    # and left to die, never waited for: its own time is its start and the 0.5 s it spins.
    os.sched_setaffinity(0, {max(os.sched_getaffinity(0))})
    me, loops = os.getpid(), []
    for _ in range(4):
        loops.append(os.fork())
        if loops[-1] == 0:
            try:
                while True:
                    os.kill(me, 0)  # until the stand-in is gone
            finally:
                os._exit(0)
    begun = time.process_time()
    while time.process_time() < begun + 0.5:
        pass
    for pid in loops:
        os.kill(pid, 9)
if fake == "slotfail":
    if os.path.basename(here) == "slot2":
        # Its output folder taken from under the soak, which can then neither watch nor judge it.
        open(os.path.join(here, "hung.pid"), "w").write(str(os.getpid()))
        os.rmdir(os.getcwd())
        time.sleep(3600)
    # The other slots: in flight until the soak has recorded slot 2's failure (a guard against
    # a soak that never does).
    failure = os.path.join(os.path.dirname(here), "logs", "slot2.traceback")
    for _ in range(300):
        if os.path.exists(failure):
            break
        time.sleep(0.1)
if fake == "lockedout":
    # A folder in its output whose files may not be removed (the folder's mode keeps them).
    os.makedirs("kept", exist_ok=True)
    open(os.path.join("kept", "frame.jpg"), "w").close()
    os.chmod("kept", 0o555)
if fake == "hang":
    open(os.path.join(here, "hung.pid"), "w").write(str(os.getpid()))
    save(1, good)
    save(2, good[:-2])  # decoded while the run goes on
    time.sleep(3600)
for n, data in frames.items():
    save(n, data)
print("demo: mode 8 (remix) ended after 5 frames in 0.1 s")
'''

# (name, fake, soak's options, whether the soak must fail, texts its output must hold, texts it
#  must not, {file under the work folder: text it must hold}[, {file put in the work folder before
#  the soak: its text}])
TRACEBACK = "Traceback (most recent call last)"  # a slot's failure is a line, its traceback a file

CASES = [
    ("a whole run passes", "whole", [], False,
     ["run 1 (remix, scenes from VRML): whole, 5 frames in", "each decodes; stderr 0 lines\n",
      "soak: 1 of 1 runs whole, 0 not whole, 0 died, 0 hung", "stderr lines by run: 1: 0 "],
     ["probe", "HUNG"], {"logs/run001.stdout": "ended after 5 frames", "logs/run001.log": "Log of the run"}),
    # Two runs one after the other in one copy: the second does not delete the first one's log.
    ("each run's log is kept", "whole", ["--runs", "2"], False, ["soak: 2 of 2 runs whole"], [],
     {"logs/run001.log": "Log of the run", "logs/run002.log": "Log of the run"}),
    # Loading that takes half as long again as the limit, a file at a time: not hung.
    ("a run that loads long before its first frame, file by file, is not hung", "slowload", ["--stall", "4"],
     False, ["whole, 5 frames"], ["HUNG"], {"logs/run001.log": "scene11.wrl"}),
    ("a frame cut short fails the run, also one that looks whole", "cut", [], True,
     ["NOT WHOLE, exit status 0", "2 frames do not decode: frame00002.jpg (Premature end of JPEG file); "
      "frame00004.jpg (Premature end of JPEG file)"], ["whole, 5 frames"],
     {"slot1/out/frame00004.jpg": None}),
    ("a .saving- file left in the output or the data fails the run", "leftover", [], True,
     ["NOT WHOLE", "left behind: data/scene.qvn.saving-4242-Q1w2E3, out/frame.saving-4242-a1B2c3"], [], {}),
    ("stderr is kept and counted; the probe's count fails the run", "stderr", [], True,
     ["NOT WHOLE", "; stderr 3 lines, probe 1\n", "the probe counted 1 mutex destroyed while held",
      "stderr lines by run: 1: 3 ", "probe counts by run: 1: 1\n"], [],
     {"logs/run001.stderr": "demo.cfg line 3: a line of its own\n[raceshim] destroy of a locked mutex"}),
    # Its slot fails making the copy: a soak that judged no run does not pass.
    ("a run the soak could not make fails it", "whole", ["--build", "/nonexistent"], True,
     ["soak: slot 1 of 1 FAILED making its copy: FileNotFoundError: [Errno 2] No such file or directory: "
      "'/nonexistent/demo' (traceback in ", "; no run starts\n", "soak: 0 of 0 runs whole",
      "soak: 0 of 1 slots worked (slot 1 failed, named above); 1 of 1 runs not judged"],
     [TRACEBACK], {"logs/slot1.traceback": "FileNotFoundError"}),
    # A file where slot 2's copy goes, named as what keeps the copy out: slot 1 does not take its
    # runs, and none starts.
    ("a slot whose copy fails fails the soak, and no run starts", "whole", ["--jobs", "2", "--runs", "2"], True,
     ["soak: slot 2 of 2 FAILED making its copy: NotADirectoryError: [Errno 20] Not a directory: '",
      "; no run starts\n", "soak: 0 of 0 runs whole",
      "soak: 1 of 2 slots worked (slot 2 failed, named above); 2 of 2 runs not judged"],
     [TRACEBACK, "): whole", "FileExistsError"], {"logs/slot2.traceback": "NotADirectoryError"},
     {"slot2": "in the way\n"}),
    # Slot 2 fails while its run goes on (the run is killed); slot 1's run, in flight then, is
    # judged, and no third run starts.
    ("a slot that fails watching its run fails the soak; the run in flight is judged, no new one starts",
     "slotfail", ["--jobs", "2", "--runs", "3"], True,
     ["soak: slot 2 of 2 FAILED in run ", ": FileNotFoundError: [Errno 2] No such file or directory: ",
      "is left unjudged, and the other slots finish the runs they have begun and begin none\n",
      "): whole, 5 frames", "soak: 1 of 1 runs whole",
      "soak: 1 of 2 slots worked (slot 2 failed, named above); 2 of 3 runs not judged"],
     [TRACEBACK], {"logs/slot2.traceback": "FileNotFoundError"}),
    ("a probe that counted none passes", "probe0", [], False,
     ["whole, 5 frames", "; stderr 1 line, probe 0\n", "probe counts by run: 1: 0\n"], [], {}),
    # 0.5 s of its own time after its log's first line and before its first frame, 2 s or more
    # of waiting for its processor: the stall counts the first.
    ("a run that waits for a processor longer than --stall before its first frame is not hung", "starved",
     ["--stall", "1.2"], False, ["whole, 5 frames"], ["HUNG", "waiting for one 0 s", "waiting for one 1 s"], {}),
    # The stand-in never writes a third frame, however busy the machine: it is hung by any limit,
    # and its start, however slow, is not taken for a stop.
    ("a run that stops drawing is named hung and killed", "hang", ["--stall", "2", "--limit", "60"], True,
     ["HUNG, no new frame for ", "1 frame does not decode: frame00002.jpg", "backtraces (the hung process):",
      "0 died, 1 hung"], ["): whole"], {}),
    ("a run that stops opening files before its first frame is named hung and killed", "loadhang",
     ["--stall", "2", "--limit", "60"], True,
     ["HUNG, no frame yet and no new file opened for ", "last line of its log: NotFoundContainerFile1",
      "scene1.wrl", "0 died, 1 hung"], ["): whole"], {"logs/run001.log": "scene1.wrl"}),
]


def make_build(folder):
    """A build tree with the stand-in program, a demo.cfg and a data set holding one good frame."""
    os.makedirs(os.path.join(folder, "data"))
    with open(os.path.join(folder, "demo"), "w") as f:
        f.write("#!%s\n%s" % (sys.executable, FAKE_DEMO))
    os.chmod(os.path.join(folder, "demo"), 0o755)
    with open(os.path.join(folder, "demo.cfg"), "w") as f:
        f.write("mode 1\nfake whole\n")
    # A small picture with some detail, so the JPEG has a body to cut.
    w, h = 32, 24
    ppm = b"P6 %d %d 255\n" % (w, h) + bytes((x * 7 + y * 13 + c * 50) % 256
                                             for y in range(h) for x in range(w) for c in range(3))
    with open(os.path.join(folder, "data", "good.jpg"), "wb") as f:
        f.write(subprocess.run(["cjpeg", "-quality", "90"], input=ppm, capture_output=True, check=True).stdout)


def left_running(work):
    """The hung stand-ins (each writes its pid beside its copy's program) the soak left running,
    each killed: not the test's to keep."""
    left = []
    for pid_file in glob.glob(os.path.join(work, "slot*", "hung.pid")):
        pid = int(open(pid_file).read())
        if os.path.exists("/proc/%d" % pid):
            os.kill(pid, 9)
            left.append(pid)
    return left


def soak(build, work, fake, options, prefix=()):
    """A soak of one run of the stand-in told `fake`, with options of the case's own, started
    through prefix (a command that runs it)."""
    # A guard against a soak that never ends (one that does not kill a hung run): each case
    # takes a few seconds.
    return subprocess.run(list(prefix) + [sys.executable, SOAK, "--build", build, "--work", work, "--what", "remix",
                                          "--runs", "1", "--jobs", "1", "--key", "fake " + fake] + options,
                          capture_output=True, text=True, timeout=120)


def result(case):
    name, fake, options, must_fail, present, absent, files, *before = case
    with tempfile.TemporaryDirectory() as scratch:
        build, work = os.path.join(scratch, "build"), os.path.join(scratch, "work")
        make_build(build)
        for path, text in (before[0] if before else {}).items():
            os.makedirs(os.path.dirname(os.path.join(work, path)), exist_ok=True)
            with open(os.path.join(work, path), "w") as f:
                f.write(text)
        try:
            run = soak(build, work, fake, options)
        except subprocess.TimeoutExpired as e:
            left_running(work)
            return name, False, "the soak did not end in 120 s", (e.stdout or b"").decode(errors="replace")
        output = run.stdout + run.stderr
        ok = (run.returncode != 0) == must_fail and all(t in output for t in present) and \
            not any(t in output for t in absent)
        for path, text in files.items():
            full = os.path.join(work, path)
            ok = ok and os.path.exists(full) and (text is None or text in open(full, errors="replace").read())
        hung = glob.glob(os.path.join(work, "slot*", "hung.pid"))
        left = left_running(work)
        ok = ok and len(hung) == (1 if fake in ("hang", "loadhang", "slotfail") else 0) and not left
    happened = "soak %s%s" % ("failed" if run.returncode else "passed",
                              ", left %s running" % left if left else "")
    return name, ok, happened, output


# A folder whose files may not be removed (the folder's mode keeps them), left where the soak
# clears a folder before it makes it anew: (name, the fake, the soak's options, the kept folder
# under the work folder, made before the soak or by the stand-in's first run, the line's start up
# to the refused file). The line names that refusal and the file, not the make of the folder that
# follows it ("File exists").
UNREMOVABLE = [
    ("a slot folder whose files may not be removed names the refusal and the file", "whole", [],
     "slot1/data", "scene.wrl", "soak: slot 1 of 1 FAILED making its copy: PermissionError: [Errno 13] "
     "Permission denied: "),
    # The first run leaves it in its output folder, which the second run clears first.
    ("a run's output folder whose files may not be removed names the refusal and the file", "lockedout",
     ["--runs", "2"], "slot1/out/kept", "frame.jpg", "soak: slot 1 of 1 FAILED in run 2: PermissionError: "
     "[Errno 13] Permission denied: "),
]


def unremovable_result(case):
    """Root is bound by the mode only without its power to override it: a root test runs the soak
    without it."""
    name, fake, options, folder, file, line = case
    bound = []
    if os.geteuid() == 0:
        if not shutil.which("setpriv"):
            return name, True, "not tried: no setpriv to run the soak without root's override", ""
        caps = "-dac_override,-dac_read_search,-fowner"
        bound = ["setpriv", "--bounding-set", caps, "--inh-caps", caps]
    with tempfile.TemporaryDirectory() as scratch:
        build, work = os.path.join(scratch, "build"), os.path.join(scratch, "work")
        make_build(build)
        kept = os.path.join(work, folder)
        if fake == "whole":
            os.makedirs(kept)
            open(os.path.join(kept, file), "w").close()
            os.chmod(kept, 0o555)
        try:
            run = soak(build, work, fake, options, bound)
        finally:
            if os.path.isdir(kept):
                os.chmod(kept, 0o755)
    output = run.stdout + run.stderr
    expected = "%s'%s' (traceback in " % (line, os.path.join(kept, file))
    ok = run.returncode != 0 and expected in output and "FileExistsError" not in output
    return name, ok, "soak %s" % ("failed" if run.returncode else "passed"), output


def copies_before_runs_result():
    """The order of copies and runs, on stand-in copies and runs: slot 2's copy fails only once
    slot 1's copy is made and slot 1's thread has gone on from it, to a run or to its end (as a
    large copy fails late, a disk filled part way through). No run may have started: a slot that
    took its run as soon as its own copy was made has taken it by then."""
    name = "a copy that fails after the others were made leaves every slot without a run"
    made, started, failures = {}, [], []

    def gone_on(thread):
        # A guard against a wait without end only: the stand-ins answer at once.
        for _ in range(6000):
            if thread is not None and (started or not thread.is_alive()):
                return
            time.sleep(0.01)
            thread = made.get(1)
        raise AssertionError("slot 1's copy was never made")

    def make(number):
        if number == 1:
            made[1] = threading.current_thread()
            return "copy 1"
        gone_on(made.get(1))
        raise OSError(28, os.strerror(28), "copy %d" % number)

    def run(copy, index, first):
        started.append(index)
        return ("whole", 0, None, 0.0), []

    results, failed = work_in_slots(2, 2, make, run, lambda number, doing, error, then: failures.append(number))
    ok = not started and not results and failed == [2] and failures == [2]
    return name, ok, "runs started: %s, slots failed: %s" % (started, failed), ""


# The stall watch over (seconds, frames written so far, the log's size) with a 10 s limit: when it
# first calls the run hung, or None. The log grows by a line (40 bytes) a file opened.
def frames_upto(n):
    return list(range(1, n + 1))


STALLS = [
    ("a slow run that keeps drawing (a frame every 9 s for 90 s) is never hung",
     [(t, frames_upto(t // 9), 400) for t in range(0, 91)], None),
    ("a run that stops after its third frame (at 3 s) is hung 10 s after it",
     [(t / 10, frames_upto(min(3, t // 10)), 400) for t in range(0, 200)], 13.0),
    ("a run that draws nothing and opens nothing is hung 10 s after its start",
     [(t / 10, [], 0) for t in range(0, 200)], 10.0),
    # The first run of a fresh copy: 117 s of loading, a file every 9 s, then frames.
    ("a run that loads for 117 s, a file every 9 s, before its first frame is never hung",
     [(t, frames_upto(max(0, t - 117)), 40 * min(t // 9, 13)) for t in range(0, 200)], None),
    ("a run that stops opening files (its last at 27 s) before its first frame is hung 10 s after it",
     [(t, [], 40 * min(t // 9, 3)) for t in range(0, 200)], 37),
    # Its log goes on growing once it draws (a line now and then): only frames count then.
    ("a run whose log grows after its last frame (at 3 s) is hung 10 s after that frame",
     [(t / 10, frames_upto(min(3, t // 10)), 400 + t) for t in range(0, 200)], 13.0),
]


# The run's own clock over looks (wall seconds, {thread: seconds it has waited for a processor}),
# started at 0: its own time at each look.
OWN_CLOCKS = [
    ("a run on a quiet machine keeps the wall clock's time", [(0.5, {"1": 0.0}), (1.0, {"1": 0.0})], [0.5, 1.0]),
    ("a thread that waits 0.3 s of each half second holds the run back by that",
     [(0.5, {"1": 0.3}), (1.0, {"1": 0.6})], [0.2, 0.4]),
    ("threads that wait side by side hold the run back once", [(0.5, {"1": 0.4, "2": 0.4, "3": 0.1})], [0.1]),
    ("a wait counted late is taken over the looks after it: the clock never runs back",
     [(0.5, {"1": 0.0}), (0.6, {"1": 0.5}), (1.0, {"1": 0.5}), (1.5, {"1": 0.5})], [0.5, 0.5, 0.5, 1.0]),
    ("a thread first seen counts all its waits; one that ended keeps its last",
     [(0.5, {"1": 0.1}), (1.0, {"1": 0.1, "2": 0.3}), (1.5, {"2": 0.3})], [0.4, 0.6, 1.1]),
    ("without the kernel's counts the wall clock", [(0.5, {}), (1.0, {})], [0.5, 1.0]),
]


def own_clock_result(case):
    name, looks, expected = case
    clock = OwnClock(0.0)
    seen = [round(clock.at(now, waits), 9) for now, waits in looks]
    return name, seen == expected, "own times %s" % seen, ""


def stall_result(case):
    name, seen, expected = case
    watch = Stall(10, 0.0, progress([], 0))
    first = next((t for t, frames, size in seen if watch.hung(progress(frames, size), t)), None)
    return name, first == expected, "hung at %s" % first, ""


def full_disk_copy(scratch):
    """Copies a tree of three files onto a disk that is full: the error shutil gives."""
    source = os.path.join(scratch, "data")
    os.makedirs(os.path.join(source, "vrml"))
    for n in ("a.wrl", "b.wrl", "vrml/c.wrl"):
        open(os.path.join(source, n), "w").close()

    def full(src, dst):
        raise OSError(28, os.strerror(28), dst)
    try:
        shutil.copytree(source, os.path.join(scratch, "copy"), copy_function=full)
    except shutil.Error as e:
        return e
    raise AssertionError("the copy did not fail")


# What a slot's failure line gives as its cause: (name, the error, given the scratch folder; what
# the line must start with, and end with).
CAUSES = [
    ("a copy that fails for each file (a full disk) is a line naming the first and the count of the rest",
     full_disk_copy, "Error: [Errno 28] No space left on device: '", " and 2 more"),
    ("an error of many lines gives its first", lambda scratch: ValueError("first\n  second"),
     "ValueError: first", "first"),
]


def cause_result(case):
    name, error, start, end = case
    with tempfile.TemporaryDirectory() as scratch:
        line = cause(error(scratch))
    return name, line.startswith(start) and line.endswith(end) and "\n" not in line, line, ""


def probe_result():
    """The line the project's own probe prints at exit is the one the soak reads (ctest gives
    the probe's path)."""
    name = "the fence probe's line at exit gives the soak its count"
    probe = os.environ.get("FENCE_RACE_PROBE")
    if not probe:
        return name, True, "not tried: FENCE_RACE_PROBE names no probe", ""
    run = subprocess.run(["true"], env=dict(os.environ, LD_PRELOAD=probe),
                         capture_output=True, text=True)
    return name, probe_count(run.stderr) == 0, "count %s" % probe_count(run.stderr), run.stderr


def results():
    yield from map(stall_result, STALLS)
    yield from map(own_clock_result, OWN_CLOCKS)
    yield from map(cause_result, CAUSES)
    yield probe_result()
    # The runs are apart and mostly wait on their processes: all at once.
    with ThreadPoolExecutor(max_workers=len(CASES)) as pool:
        yield from pool.map(result, CASES)
    yield copies_before_runs_result()
    yield from map(unremovable_result, UNREMOVABLE)


if __name__ == "__main__":
    sys.exit(report(results()))
