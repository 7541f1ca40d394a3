#!/usr/bin/env python3
"""Soak: render out the bundled show (or the game, or the remix) many times, several at once,
and say of each run whether it ended whole. A rare fault becomes a rate.

    python3 scripts/soak.py [--build build] [--what show|game|remix] [--runs 8] [--jobs 4]
                            [--busy 0] [--stall 120] [--env NAME=VALUE ...] [--key "renderOutX 320" ...]

Each of the J slots works in a fresh copy of the program and its data set (the scene caches
left out, so the slot's first run reads the scenes from VRML, as a fresh build's first run
does) and renders out its share of the N runs one after another, headless. --busy K keeps K
busy loops running beside them, as a loaded machine would.

A run is whole when it exits with status 0, prints its end line and wrote every frame: the
show all 4,501 (three minutes at 25 frames a second, and the first), the remix all it drew
(its script ends it), the game --game-frames and more (it is ended by a terminate signal);
and when, as a user would look at them, every frame decodes to its end (djpeg, with no
warning: a frame cut short can look whole by its name and size; each is decoded as it comes),
no `.saving-` file is left anywhere in the copy, and a preloaded fence probe (--env
LD_PRELOAD=$PWD/build/tests/libfence_race_probe.so, which prints its count at exit) counted no
mutex destroyed while held. Each run's stdout, stderr and demo.log are kept, a file each, under
--work's logs/ (run001.stdout, run001.stderr, run001.log); the lines on stderr are counted.

A run that writes no new frame for --stall seconds is hung: it is named, the backtrace of
every thread is read from it by gdb, and it is killed. Until its first frame a run is loading:
there the time counts from the last file it opened (its demo.log names each one as it opens
it), so a first run that reads the scenes from VRML for minutes is not hung while it reads.
The time is the run's own: what its threads waited for a processor on a busy machine does not
count (the kernel's run_delay of each, read from /proc as it runs).
For a run that died the script prints the signal, the last frame written, a temporary left
behind, the program's own last line on stderr, and the backtrace of every thread, read from its
core file by gdb (core files are allowed for the runs; this needs the kernel's core_pattern to
write plain files, as "core" does). Copies of runs that did not end whole are kept under
--work; the others' frames are deleted as each run ends.

A slot can fail apart from its runs: its copy cannot be made, or it cannot watch or judge a run
(a full disk, a folder taken from under it, an earlier copy with a file it may not remove). It
is named in one line with the cause, the first error and its file (the traceback goes to
--work's logs/slotN.traceback), its run is left unjudged and killed, and no slot starts
another run: fewer slots than asked would soak a less loaded machine. The copies are all made
before the first run starts, so a copy that fails ends the soak at once; later, the runs in
flight in the other slots are finished and judged. The summary says how many slots of
how many worked and how many runs were left unjudged, and the soak fails.

Sections: arguments; the checks; one run; the slots; the summary.
"""

import argparse
import glob
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback

SHOW_FRAMES = 4501
POLL_SECONDS = 0.5

# ---- arguments ---------------------------------------------------------------------------------


def arguments():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--build", default="build", help="the build tree holding demo, demo.cfg and data/")
    p.add_argument("--what", choices=("show", "game", "remix"), default="show")
    p.add_argument("--runs", type=int, default=8, help="runs in all (N)")
    p.add_argument("--jobs", type=int, default=4, help="runs at once (J), each in a copy of its own")
    p.add_argument("--busy", type=int, default=0, help="busy loops beside the runs")
    p.add_argument("--game-frames", type=int, default=750, help="frames a game run draws before it is ended")
    p.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                   help="set in the runs' environment (LD_PRELOAD, LP_NUM_THREADS, MALLOC_CHECK_, ...)")
    p.add_argument("--key", action="append", default=[], metavar='"KEY VALUE"',
                   help="a demo.cfg line that takes the place of the bundled key")
    p.add_argument("--wrap", default="", help="a command the program runs under (valgrind ...)")
    # The longest wait for a frame, or for a file while loading, was 4 to 6 s in whole shows
    # rendered out 4 at once on a loaded machine: 120 s is far from it.
    p.add_argument("--stall", type=float, default=120,
                   help="seconds of the run's own time (waiting for a processor does not count) without a new "
                        "frame (while loading: without a new file opened) after which a run is hung and killed "
                        "(raise it for --wrap)")
    p.add_argument("--limit", type=float, default=3600, help="seconds a run may take in all before it is killed")
    p.add_argument("--work", default="", help="where the copies and logs go (default: a new temporary folder)")
    return p.parse_args()


def mode_keys(what):
    keys = {"renderOut": "true", "frameRate": "25", "jpegPrefix": '"frame"'}
    if what == "game":
        keys.update({"mode": "4", "loadedObject": '"gameScene"', "useFirstFileCam": "true",
                     "stencilShadows": "true", "isStencil": "true"})
    elif what == "remix":
        keys.update({"mode": "8", "revision": "2"})
    else:
        keys["mode"] = "1"
    return keys


def write_config(bundled, path, keys):
    """The bundled configuration with the given keys in place of its own."""
    lines, seen = [], set()
    for line in bundled.splitlines():
        words = line.split(None, 1)
        if words and words[0] in keys:
            if words[0] not in seen:
                lines.append("%s %s" % (words[0], keys[words[0]]))
                seen.add(words[0])
            continue
        lines.append(line)
    lines += ["%s %s" % (k, v) for k, v in keys.items() if k not in seen]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


# ---- the checks --------------------------------------------------------------------------------
# Plain functions of a run's files and output (scripts/test_soak.py tries each on a fixture).


def frame_numbers(out):
    return sorted(int(m.group(1)) for m in (re.match(r"frame(\d{5})\.jpg$", n) for n in os.listdir(out)) if m)


def undecodable(out, frames):
    """(name, djpeg's first line) of each frame that does not decode to its end. A cut frame
    decodes with a warning ("Premature end of JPEG file", exit status 2), so any status but 0
    counts."""
    bad = []
    for n in frames:
        name = "frame%05d.jpg" % n
        done = subprocess.run(["djpeg", "-outfile", os.devnull, os.path.join(out, name)],
                              capture_output=True, text=True, errors="replace")
        if done.returncode != 0:
            bad.append((name, (done.stderr.strip().splitlines() or ["exit status %d" % done.returncode])[0]))
    return bad


def left_behind(folder):
    """Every `.saving-` file under folder (a save that never finished), as paths within it."""
    return sorted(os.path.relpath(os.path.join(top, n), folder)
                  for top, _, names in os.walk(folder) for n in names if ".saving-" in n)


PROBE_COUNT = re.compile(r"^\[raceshim\] locked mutexes destroyed: (\d+)$", re.M)


def probe_count(stderr):
    """The fence probe's count at exit (mutexes destroyed while a thread held them), or None
    when no probe printed one."""
    found = PROBE_COUNT.findall(stderr)
    return int(found[-1]) if found else None


def progress(frames, log_size):
    """What a run has done so far, as the stall watch compares it: its frames once it draws
    (their number and the last), and until the first frame the size of its log, which grows by a
    line with every file the loading opens."""
    return ("frames", len(frames), frames[-1]) if frames else ("loading", log_size)


def thread_waits(pid):
    """Seconds each thread of process pid has waited for a processor while it could run (the
    kernel's run_delay), by thread id; empty where the system does not count it."""
    waits = {}
    try:
        threads = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return waits
    for tid in threads:
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                waits[tid] = int(f.read().split()[1]) / 1e9
        except (OSError, IndexError, ValueError):
            pass  # gone between the listing and the read
    return waits


class OwnClock:
    """A run's own time: the wall clock less what a busy machine held it back, so that a run
    waiting for a processor is not taken for one that stopped. Between two looks it is held back
    by the longest wait of any of its threads (they wait side by side); a thread first seen
    counts all its waits. The kernel counts a wait when it ends, and the counts may be read a
    moment after the clock: what exceeds the time between two looks is taken at the next ones,
    so the clock never runs back."""

    def __init__(self, now):
        self.last, self.waits, self.held, self.owed = now, {}, 0.0, 0.0

    def at(self, now, waits):
        self.owed += max([w - self.waits.get(t, 0.0) for t, w in waits.items()] + [0.0])
        step = min(self.owed, max(0.0, now - self.last))
        self.held += step
        self.owed -= step
        self.last = now
        self.waits.update(waits)
        return now - self.held


def size_of(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return 0


class Stall:
    """Whether a run has stopped: no change in its progress for `limit` seconds. Only the time
    since the last change counts, so a slow run that keeps drawing (or, while it loads, keeps
    opening files) is never hung."""

    def __init__(self, limit, now, progress=None):
        self.limit, self.since, self.seen = limit, now, progress
        self.longest = 0.0  # the longest wait for progress so far: the margin --stall leaves

    def hung(self, progress, now):
        if progress != self.seen:
            self.longest = max(self.longest, now - self.since)
            self.seen, self.since = progress, now
        return now - self.since >= self.limit

    def quiet(self, now):
        return now - self.since


# ---- one run -----------------------------------------------------------------------------------


def backtraces(command):
    try:
        done = subprocess.run(["gdb", "-batch", "-nx", "-iex", "set auto-load python-scripts off",
                               "-ex", "set pagination off", "-ex", "thread apply all bt"] + command,
                              capture_output=True, text=True, errors="replace", timeout=600)
        text = done.stdout.strip() or done.stderr.strip()
    except (OSError, subprocess.TimeoutExpired) as e:
        text = "gdb: %s" % e
    return ["    " + l for l in text.splitlines()
            if not l.startswith(("[New LWP", "warning: Section", "[Thread debugging", "Using host libthread"))]


def reap(process, block=False):
    """Waits for process (or only looks, unless block): its processor seconds (user and system,
    its threads' included), or None while it runs. The status goes where Popen keeps it."""
    pid, status, usage = os.wait4(process.pid, 0 if block else os.WNOHANG)
    if pid == 0:
        return None
    process.returncode = os.waitstatus_to_exitcode(status)
    return usage.ru_utime + usage.ru_stime


def remove_folder(path):
    """Removes the folder path and all in it, if it is there. A folder that stays (a file in it
    that may not be removed, a file in its place) raises the first error met, named by its full
    path: the make of the folder that follows would only say "File exists"."""
    errors = []

    def note(function, name, error):
        # A file gone meanwhile is what was wanted.
        if errors or isinstance(error, FileNotFoundError):
            return
        if isinstance(error, OSError) and error.errno is not None:
            error.filename = name  # removing by a folder's descriptor names only the last part
        errors.append(error)

    if sys.version_info >= (3, 12):
        shutil.rmtree(path, onexc=note)
    else:
        shutil.rmtree(path, onerror=lambda function, name, info: note(function, name, info[1]))
    if errors and os.path.lexists(path):
        raise errors[0]


def run_once(args, copy, logs, index, first):
    """Renders out once in copy; returns (verdict, stderr lines, probe count, processor seconds,
    report lines), the verdict one of "whole", "not whole", "died", "hung"."""
    out = os.path.join(copy, "out")
    remove_folder(out)
    os.mkdir(out)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    for pair in args.env:
        name, _, value = pair.partition("=")
        env[name] = value
    command = args.wrap.split() + [os.path.join(copy, "demo")]
    before = set(left_behind(copy))
    stdout_path = os.path.join(logs, "run%03d.stdout" % index)
    stderr_path = os.path.join(logs, "run%03d.stderr" % index)
    # The program writes demo.log beside itself, anew each run: it is moved to the logs as the
    # run ends, so no later run in the copy deletes it.
    log_path = os.path.join(copy, "demo.log")
    if os.path.exists(log_path):
        os.remove(log_path)

    def allow_core():
        resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))

    # Frames are saved whole or not at all (renamed into place), so each is decoded as it comes,
    # while the run draws; a few at a time, so that the watch below keeps its pace.
    decoded, cut = set(), []

    def decode(frames, most=None):
        new = [n for n in frames if n not in decoded][:most]
        cut.extend(undecodable(out, new))
        decoded.update(new)

    started = time.monotonic()
    # The stall counts the run's own time: on a busy machine a run that waits seconds for a
    # processor, to start or between two frames, has not stopped.
    clock = OwnClock(started)
    stall = Stall(args.stall, started, progress([], 0))
    own = started
    hung = None
    with open(stdout_path, "wb") as stdout_file, open(stderr_path, "wb") as stderr_file:
        process = subprocess.Popen(command, cwd=out, env=env, stdout=stdout_file, stderr=stderr_file,
                                   preexec_fn=allow_core)
        try:
            terminated = False
            while True:
                time.sleep(POLL_SECONDS)
                now = time.monotonic()
                frames = frame_numbers(out)
                cpu = reap(process)
                if cpu is not None:
                    break
                own = clock.at(now, thread_waits(process.pid))
                decode(frames, most=50)
                if args.what == "game" and not terminated and len(frames) >= args.game_frames:
                    # The game runs until it is ended: a terminate signal once enough frames are written.
                    # Sent by its number: Popen's own would reap a run that has just ended, which
                    # reap() would then not find.
                    os.kill(process.pid, signal.SIGTERM)
                    terminated = True
                if stall.hung(progress(frames, size_of(log_path)), own):
                    hung = ("no new frame for %.0f s" if frames
                            else "no frame yet and no new file opened for %.0f s") % stall.quiet(own)
                elif now - started >= args.limit:
                    hung = "still running at the --limit of %.0f s" % args.limit
                if hung:
                    traces = backtraces(["-p", str(process.pid)])
                    os.kill(process.pid, signal.SIGKILL)  # unreaped, the number is still the run's
                    cpu = reap(process, block=True)
                    break
        finally:
            if process.returncode is None:
                # The slot failed while it watched the run: the run goes with it, not left running.
                try:
                    os.kill(process.pid, signal.SIGKILL)
                    reap(process, block=True)
                except (ProcessLookupError, ChildProcessError):
                    pass  # already gone
    seconds = time.monotonic() - started
    if os.path.exists(log_path):
        shutil.move(log_path, os.path.join(logs, "run%03d.log" % index))
    with open(stdout_path, errors="replace") as f:
        stdout = f.read()
    with open(stderr_path, errors="replace") as f:
        stderr = f.read()
    err_lines = stderr.splitlines()
    probe = probe_count(stderr)
    status = process.returncode
    frames = frame_numbers(out)
    last = frames[-1] if frames else 0
    ended = re.search(r"^demo: .* ended .*$", stdout, re.M)
    if args.what == "show":
        complete = len(frames) == SHOW_FRAMES and last == SHOW_FRAMES
    else:
        drawn = re.search(r" ended after (\d+) frames", stdout)
        complete = bool(drawn) and int(drawn.group(1)) == len(frames) == last and \
            (args.what != "game" or len(frames) >= args.game_frames)
    decode(frames)
    left = [n for n in left_behind(copy) if n not in before]

    if hung:
        verdict = "hung"
    elif status != 0:
        verdict = "died"
    elif ended and complete and not cut and not left and not probe:
        verdict = "whole"
    else:
        verdict = "not whole"
    label = "run %d (%s, %s)" % (index, args.what, "scenes from VRML" if first else "scene caches")
    tally = "stderr %d line%s" % (len(err_lines), "" if len(err_lines) == 1 else "s")
    if probe is not None:
        tally += ", probe %d" % probe
    elif "LD_PRELOAD" in env:
        tally += ", no probe count"
    report = []
    if verdict == "whole":
        report.append("%s: whole, %d frames in %.0f s (processor %.0f s, waiting for one %.0f s; the longest wait "
                      "for a frame, or a file while loading, %.0f s of its own), each decodes; %s" %
                      (label, len(frames), seconds, cpu, clock.held, stall.longest, tally))
    else:
        if verdict == "hung":
            how = "HUNG, %s, killed after %.0f s" % (hung, seconds)
        elif verdict == "died":
            how = "DIED, %s after %.0f s" % ("killed by %s" % signal.Signals(-status).name if status < 0
                                              else "exit status %d" % status, seconds)
        else:
            how = "NOT WHOLE, exit status 0 after %.0f s" % seconds
        report.append("%s: %s; %d frames written, the last frame%05d.jpg; %s" %
                      (label, how, len(frames), last, tally))
        if cut:
            report.append("  %d frame%s do%s not decode: %s" % (
                len(cut), "" if len(cut) == 1 else "s", "es" if len(cut) == 1 else "",
                "; ".join("%s (%s)" % c for c in cut[:5]) + ("; ..." if len(cut) > 5 else "")))
        if left:
            report.append("  left behind: %s" % ", ".join(left))
        if probe:
            report.append("  the probe counted %d mutex%s destroyed while held" % (probe, "" if probe == 1 else "es"))
        report.append("  end line: %s" % ended.group(0) if ended else "  no end line on stdout")
        for l in [l for l in err_lines if l.strip()][-3:]:
            report.append("  stderr: %s" % l)
        kept_log = os.path.join(logs, "run%03d.log" % index)
        if os.path.exists(kept_log):
            with open(kept_log, errors="replace") as f:
                logged = [l for l in f.read().splitlines() if l.strip()]
            if logged:
                report.append("  last line of its log: %s" % logged[-1])
        if verdict == "hung":
            report.append("  backtraces (the hung process):")
            report += traces
        cores = glob.glob(os.path.join(out, "core*"))
        if cores:
            report.append("  backtraces (%s):" % cores[0])
            report += backtraces([os.path.join(copy, "demo"), cores[0]])
        elif verdict == "died" and status < 0:
            report.append("  no core file (ulimit -c, or the kernel's core_pattern: %s)" %
                          open("/proc/sys/kernel/core_pattern").read().strip())
    if verdict == "whole":
        shutil.rmtree(out, ignore_errors=True)
    else:
        # Kept for a look; the frames are the bulk of it, but those that do not decode stay.
        kept = {name for name, _ in cut}
        for n in frames:
            if "frame%05d.jpg" % n not in kept:
                os.remove(os.path.join(out, "frame%05d.jpg" % n))
    return verdict, len(err_lines), probe, cpu, report


# ---- the slots ---------------------------------------------------------------------------------


def cause(error):
    """What went wrong, in one line: the error's kind and message. A copy of a tree fails once for
    each file it could not copy (thousands on a full disk): the first is named, and the count of
    the rest."""
    text = str(error)
    if isinstance(error, shutil.Error) and error.args and isinstance(error.args[0], list) and error.args[0]:
        each = error.args[0]
        text = "%s (copying %s)" % (each[0][2], each[0][0])
        if len(each) > 1:
            text += " and %d more" % (len(each) - 1)
    lines = [l for l in text.splitlines() if l.strip()]
    return "%s: %s" % (type(error).__name__, lines[0] if lines else "no message")


def side_by_side(task, numbers):
    """task(n) for each of numbers, each in a thread of its own; returns when all have ended."""
    threads = [threading.Thread(target=task, args=(n,)) for n in numbers]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def work_in_slots(slots, runs, make, run, fail):
    """The slots at work: each makes its copy (make(slot) gives it), then takes the runs one after
    another (run(copy, index, first) gives the run's result and its report's lines, printed as it
    ends) until none is left. Returns the results, each (index,) + the run's, and the slots that
    failed. A slot that fails, making its copy or between or in its runs, is handed to
    fail(slot, doing, error, then), and no slot takes a run after it. Every copy is made, or has
    failed, before any slot takes its first run: a copy that fails, however late, leaves them all
    without one."""
    results, failed, copies = [], [], {}
    lock = threading.Lock()
    counter = iter(range(1, runs + 1))

    def failing(number, doing, error, then):
        with lock:
            failed.append(number)
            fail(number, doing, error, then)

    def copy_for(number):
        try:
            copies[number] = make(number)
        except Exception as e:
            failing(number, "making its copy", e, "no run starts")

    def slot(number):
        first, index = True, None
        try:
            while True:
                with lock:
                    index = None if failed else next(counter, None)
                if index is None:
                    return
                result, report = run(copies[number], index, first)
                first = False
                with lock:
                    results.append((index,) + tuple(result))
                    print("\n".join(report), flush=True)
        except Exception as e:
            failing(number, "between runs" if index is None else "in run %d" % index, e,
                    "%sthe other slots finish the runs they have begun and begin none" %
                    ("" if index is None else "run %d is left unjudged, and " % index))

    # The copies' threads have all ended before the first run's slot begins.
    side_by_side(copy_for, range(1, slots + 1))
    side_by_side(slot, range(1, slots + 1))
    return results, failed


def make_copy(args, work, slot):
    copy = os.path.join(work, "slot%d" % slot)
    remove_folder(copy)
    os.makedirs(copy)
    shutil.copy2(os.path.join(args.build, "demo"), copy)
    # The data set without the scene caches: the first run reads every scene from VRML.
    shutil.copytree(os.path.join(args.build, "data"), os.path.join(copy, "data"),
                    ignore=shutil.ignore_patterns("*.qvn"))
    with open(os.path.join(args.build, "demo.cfg")) as f:
        bundled = f.read()
    keys = mode_keys(args.what)
    for line in args.key:
        name, _, value = line.strip().partition(" ")
        keys[name] = value.strip()
    write_config(bundled, os.path.join(copy, "demo.cfg"), keys)
    return copy


def main():
    args = arguments()
    args.build = os.path.abspath(args.build)
    if not shutil.which("djpeg"):
        sys.exit("soak: djpeg not found, and every frame is decoded with it: install libjpeg-turbo-progs "
                 "(scripts/install-deps.sh does)")
    if not shutil.which("gdb"):
        print("soak: gdb not found: runs that die or hang are reported without backtraces "
              "(scripts/install-deps.sh installs it)", flush=True)
    work = os.path.abspath(args.work) if args.work else tempfile.mkdtemp(prefix="soak_")
    logs = os.path.join(work, "logs")
    os.makedirs(logs, exist_ok=True)
    print("soak: %d %s render-outs, %d at once, %d busy loops beside, hung after %.0f s of a run's own time without a "
          "new frame (while loading: a new file); copies in %s" % (args.runs, args.what, args.jobs, args.busy,
                                                                   args.stall, work), flush=True)
    busy = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(args.busy)]
    slots = min(args.jobs, args.runs)

    def fail(number, doing, error, then):
        """A slot's own failure: one line with its cause, the traceback in the logs."""
        kept = os.path.join(logs, "slot%d.traceback" % number)
        try:
            with open(kept, "w") as f:
                traceback.print_exception(type(error), error, error.__traceback__, file=f)
            where = "traceback in %s" % kept
        except OSError as e:  # the disk that failed the slot may hold the logs too
            where = "its traceback not written: %s" % e
        print("soak: slot %d of %d FAILED %s: %s (%s); %s" % (number, slots, doing, cause(error), where, then),
              flush=True)

    def run(copy, index, first):
        verdict, err_lines, probe, cpu, report = run_once(args, copy, logs, index, first)
        return (verdict, err_lines, probe, cpu), report

    started = time.monotonic()
    try:
        results, failed = work_in_slots(slots, args.runs, lambda number: make_copy(args, work, number), run, fail)
    finally:
        for b in busy:
            b.kill()
            b.wait()

    # ---- the summary ---------------------------------------------------------------------------
    results.sort()
    count = {v: sum(1 for r in results if r[1] == v) for v in ("whole", "not whole", "died", "hung")}
    print("soak: %d of %d runs whole, %d not whole, %d died, %d hung (%.0f min; the runs' processor time "
          "%.0f min)" % (count["whole"], len(results), count["not whole"], count["died"], count["hung"],
                         (time.monotonic() - started) / 60, sum(r[4] for r in results) / 60), flush=True)
    print("soak: stderr lines by run: %s (each run's stderr, stdout and demo.log in %s)" %
          (", ".join("%d: %d" % (r[0], r[2]) for r in results) or "no run judged", logs))
    if any(r[3] is not None for r in results):
        print("soak: probe counts by run: %s" %
              ", ".join("%d: %s" % (r[0], "none" if r[3] is None else r[3]) for r in results))
    # A slot that failed (named above) leaves its runs unjudged: no pass for them.
    if failed or len(results) < args.runs:
        print("soak: %d of %d slots worked (%s failed, named above); %d of %d runs not judged" %
              (slots - len(failed), slots, ", ".join("slot %d" % n for n in sorted(failed)) or "none",
               args.runs - len(results), args.runs), flush=True)
    passed = count["whole"] == len(results) == args.runs and not failed
    if passed:
        # The logs stay; the copies go.
        for n in os.listdir(work):
            if n.startswith("slot"):
                shutil.rmtree(os.path.join(work, n), ignore_errors=True)
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
