#!/usr/bin/env python3
"""Clipped pixels of the test bench's keys at the views the bench table of docs/modes.md names.

usage: bench_figures.py BUILD_DIR [--seconds 3] [--keep DIR] [--only KEY ...] [--jobs N]

For each key and view of the table below, renders the bench (mode 5) as the program renders it
with the bundled configuration (640 x 480, the glow on) through `bench_mode_speed`, the key
held from the effect's start, and prints the share of clipped pixels (red, green and blue all
at 250 or more, counted on the decoded JPEG frames as show_figures.py counts them) of the
median frame and of the worst, with the worst frame's time. --keep DIR keeps each run's
frames in DIR/<key>-<view>/; --only runs only the rows of the keys named ("+L", "G").

A key after "+" is the Shift bank. A view is the camera's turn to the left and tilt upwards
in radians and its distance (1: the first view, 10: "distance 10").
"""
import argparse
import concurrent.futures
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from show_figures import frame_figures  # noqa: E402

FIRST = (0.0, 0.0, 1.0)
# (key, view name, turn, tilt, distance): docs/modes.md's bench table, and each of its keys at
# the first view (and the spiral tubes there, which pass the camera).
VIEWS = [
    ("C", "first", *FIRST),
    ("H", "first", *FIRST), ("H", "distance 40", 0.0, 0.0, 40.0),
    ("I", "first", *FIRST), ("I", "tilt 0.8 up", 0.0, 0.8, 1.0),
    ("L", "first", *FIRST),
    ("U", "first", *FIRST),
    ("J", "first", *FIRST), ("J", "distance 100", 0.0, 0.0, 100.0),
    ("S", "first", *FIRST), ("S", "distance 20", 0.0, 0.0, 20.0), ("S", "tilt 0.8 down", 0.0, -0.8, 1.0),
    ("O", "first", *FIRST), ("O", "tilt 0.6 down", 0.0, -0.6, 1.0),
    ("G", "first", *FIRST), ("G", "distance 40", 0.0, 0.0, 40.0), ("G", "above", 0.0, -0.9, 60.0),
    ("M", "first", *FIRST), ("M", "distance 100 tilt 0.8 up", 0.0, 0.8, 100.0),
    ("E", "first", *FIRST), ("E", "distance 100", 0.0, 0.0, 100.0),
    ("F", "first", *FIRST), ("F", "distance 10", 0.0, 0.0, 10.0),
    ("+G", "first", *FIRST),
    ("+L", "first", *FIRST), ("+L", "distance 10", 0.0, 0.0, 10.0),
    ("+A", "first", *FIRST), ("+A", "distance 40", 0.0, 0.0, 40.0),
    ("+B", "first", *FIRST), ("+B", "tilt 1.4 up", 0.0, 1.4, 1.0), ("+B", "distance 100 tilt 1.4 up", 0.0, 1.4, 100.0),
    ("+C", "first", *FIRST), ("+C", "tilt 1.4 up", 0.0, 1.4, 1.0),
    ("+D", "first", *FIRST), ("+D", "quarter turn", 1.57, 0.0, 1.0),
    ("+E", "first", *FIRST), ("+E", "turned round", 3.14, 0.0, 1.0),
    ("+F", "first", *FIRST), ("+F", "tilt 1.4 up", 0.0, 1.4, 1.0),
    ("+I", "first", *FIRST), ("+I", "distance 40", 0.0, 0.0, 40.0),
    ("+J", "first", *FIRST),
    ("+N", "first", *FIRST), ("+N", "quarter turn left", 1.57, 0.0, 1.0),
    ("+O", "first", *FIRST), ("+O", "tilt 0.6 down", 0.0, -0.6, 1.0),
]
RATE = 25


def folder_name(key, view):
    return ("Shift" + key[1:] if key.startswith("+") else key) + "-" + view.replace(" ", "-")


def run(build, key, view, turn, tilt, distance, frames, folder):
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        if name.startswith("frame") and name.endswith(".jpg"):
            os.remove(os.path.join(folder, name))
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    # Run in the frames' folder: A (Shift+A too) saves a screenshot into the current one.
    subprocess.run([os.path.join(os.path.abspath(build), "tests", "bench_mode_speed"), "--mode", "5", "--keys", key,
                    "--view", str(turn), str(tilt), str(distance), "--frames", str(frames), "--out", "."],
                   env=env, check=True, stdout=subprocess.DEVNULL, cwd=folder)
    shot = os.path.join(folder, "screenShot.jpg")
    if os.path.exists(shot):
        os.remove(shot)
    names = sorted(n for n in os.listdir(folder) if n.startswith("frame") and n.endswith(".jpg"))
    clipped = [frame_figures(os.path.join(folder, n))[2] for n in names]
    worst = max(range(len(clipped)), key=lambda i: clipped[i])
    return statistics.median(clipped), clipped[worst], worst / RATE


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--seconds", type=float, default=3.0, help="how long each key is held")
    parser.add_argument("--keep", help="keep the frames below this folder")
    parser.add_argument("--only", nargs="+", help="only these keys")
    parser.add_argument("--jobs", type=int, default=2, help="runs at once")
    args = parser.parse_args()
    rows = [r for r in VIEWS if not args.only or r[0] in args.only]
    scratch = tempfile.TemporaryDirectory()
    top = args.keep or scratch.name
    frames = int(round(args.seconds * RATE))
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        results = [pool.submit(run, args.build, key, view, turn, tilt, distance, frames,
                               os.path.join(top, folder_name(key, view)))
                   for key, view, turn, tilt, distance in rows]
        print("%-6s %-26s %10s %9s %10s" % ("key", "view", "median %", "worst %", "worst at"))
        for (key, view, *_), result in zip(rows, results):
            median, worst, at = result.result()
            shown = "Shift+" + key[1:] if key.startswith("+") else key
            print("%-6s %-26s %10.1f %9.1f %8.2f s" % (shown, view, 100 * median, 100 * worst, at))


if __name__ == "__main__":
    main()
