#!/usr/bin/env python3
"""Soak: render out the bundled show (or the game, or the remix) many times, several at once,
and say of each run whether it ended whole. A rare fault becomes a rate.

    python3 scripts/soak.py [--build build] [--what show|game|remix] [--runs 8] [--jobs 4]
                            [--busy 0] [--env NAME=VALUE ...] [--key "renderOutX 320" ...]

Each of the J slots works in a fresh copy of the program and its data set (the scene caches
left out, so the slot's first run reads the scenes from VRML, as a fresh build's first run
does) and renders out its share of the N runs one after another, headless. --busy K keeps K
busy loops running beside them, as a loaded machine would.

A run is whole when it exits with status 0, prints its end line, and wrote every frame: the
show all 4,501 (three minutes at 25 frames a second, and the first), the remix all it drew
(its script ends it), the game --game-frames and more (it is ended by a terminate signal).
For a run that died the script prints the signal, the last frame written, a temporary left
behind, the program's own last line on stderr, and the backtrace of every thread, read from
its core file by gdb (core files are allowed for the runs; this needs the kernel's
core_pattern to write plain files, as "core" does). Copies of runs that died are kept under
--work; the others' frames are deleted as each run ends.

Sections: arguments; one run; the slots; the summary.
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

SHOW_FRAMES = 4501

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
    p.add_argument("--limit", type=float, default=3600, help="seconds a run may take before it is killed")
    p.add_argument("--work", default="", help="where the copies go (default: a new temporary folder)")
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


# ---- one run -----------------------------------------------------------------------------------


def frame_numbers(out):
    return sorted(int(m.group(1)) for m in (re.match(r"frame(\d{5})\.jpg$", n) for n in os.listdir(out)) if m)


def backtraces(program, core):
    try:
        done = subprocess.run(["gdb", "-batch", "-nx", "-ex", "set pagination off", "-ex", "thread apply all bt",
                               program, core], capture_output=True, text=True, errors="replace", timeout=600)
        return done.stdout.strip() or done.stderr.strip()
    except (OSError, subprocess.TimeoutExpired) as e:
        return "gdb: %s" % e


def run_once(args, copy, index, first):
    """Renders out once in copy; returns (whole, report lines)."""
    out = os.path.join(copy, "out")
    shutil.rmtree(out, ignore_errors=True)
    os.mkdir(out)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    for pair in args.env:
        name, _, value = pair.partition("=")
        env[name] = value
    command = args.wrap.split() + [os.path.join(copy, "demo")]

    def allow_core():
        resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))

    started = time.monotonic()
    process = subprocess.Popen(command, cwd=out, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               preexec_fn=allow_core)
    ended_by_us = False
    if args.what == "game":
        # The game runs until it is ended: a terminate signal once enough frames are written.
        while process.poll() is None and time.monotonic() - started < args.limit:
            if len(frame_numbers(out)) >= args.game_frames:
                process.send_signal(signal.SIGTERM)
                ended_by_us = True
                break
            time.sleep(0.5)
    try:
        stdout, stderr = process.communicate(timeout=max(1.0, args.limit - (time.monotonic() - started)))
    except subprocess.TimeoutExpired:
        process.kill()
        stdout, stderr = process.communicate()
    seconds = time.monotonic() - started
    stdout = stdout.decode(errors="replace")
    stderr = stderr.decode(errors="replace")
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
    whole = status == 0 and ended is not None and complete
    label = "run %d (%s, %s)" % (index, args.what, "scenes from VRML" if first else "scene caches")
    report = []
    if whole:
        report.append("%s: whole, %d frames in %.0f s" % (label, len(frames), seconds))
    else:
        how = "killed by %s" % signal.Signals(-status).name if status < 0 else "exit status %d" % status
        report.append("%s: DIED, %s after %.0f s; %d frames written, the last frame%05d.jpg" %
                      (label, how, seconds, len(frames), last))
        left = [n for n in os.listdir(out) if ".saving-" in n]
        if left:
            report.append("  left behind: %s" % ", ".join(sorted(left)))
        if ended:
            report.append("  end line: %s" % ended.group(0))
        tail = [l for l in stderr.splitlines() if l.strip()][-3:]
        for l in tail:
            report.append("  stderr: %s" % l)
        cores = glob.glob(os.path.join(out, "core*"))
        if cores:
            report.append("  backtraces (%s):" % cores[0])
            report += ["    " + l for l in backtraces(os.path.join(copy, "demo"), cores[0]).splitlines()
                       if not l.startswith(("[New LWP", "warning: Section"))]
        elif status < 0:
            report.append("  no core file (ulimit -c, or the kernel's core_pattern: %s)" %
                          open("/proc/sys/kernel/core_pattern").read().strip())
    if whole:
        shutil.rmtree(out, ignore_errors=True)
    else:
        # Kept for a look; the frames are the bulk of it.
        for n in frames:
            os.remove(os.path.join(out, "frame%05d.jpg" % n))
    return whole, report


# ---- the slots ---------------------------------------------------------------------------------


def make_copy(args, work, slot):
    copy = os.path.join(work, "slot%d" % slot)
    shutil.rmtree(copy, ignore_errors=True)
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
    work = os.path.abspath(args.work) if args.work else tempfile.mkdtemp(prefix="soak_")
    os.makedirs(work, exist_ok=True)
    print("soak: %d %s render-outs, %d at once, %d busy loops beside; copies in %s" %
          (args.runs, args.what, args.jobs, args.busy, work), flush=True)
    busy = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(args.busy)]
    results, lock = [], threading.Lock()
    counter = iter(range(1, args.runs + 1))

    def slot(number):
        copy = make_copy(args, work, number)
        first = True
        while True:
            with lock:
                index = next(counter, None)
            if index is None:
                return
            whole, report = run_once(args, copy, index, first)
            first = False
            with lock:
                results.append((index, whole))
                print("\n".join(report), flush=True)

    threads = [threading.Thread(target=slot, args=(n,)) for n in range(1, min(args.jobs, args.runs) + 1)]
    started = time.monotonic()
    try:
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    finally:
        for b in busy:
            b.kill()
            b.wait()

    # ---- the summary ---------------------------------------------------------------------------
    whole = sum(1 for _, w in results if w)
    print("soak: %d of %d runs whole, %d died (%.0f min)" %
          (whole, len(results), len(results) - whole, (time.monotonic() - started) / 60), flush=True)
    if whole == len(results):
        shutil.rmtree(work, ignore_errors=True)
    return 0 if whole == len(results) else 1


if __name__ == "__main__":
    sys.exit(main())
