#!/usr/bin/env python3
"""Figures of a render-out of the production, per section.

usage: show_figures.py FRAMES_DIR PERFORMANCE.dmo [--rate 25] [--frames N] [--jobs N]
                       [--span FROM TO]

Reads frame00001.jpg ... from FRAMES_DIR and the recorded performance the run replayed, and
prints for each section: its frames, the share of uniform frames (luma standard deviation
below 3), the share of blown frames (mean luma above 240), the median frame's share of
clipped pixels (every channel at 250 or more: "median clip%"), the share of washed-out
frames (more than a quarter of their pixels clipped) and the median of the frames' mean
luma. Frames under the full-screen fade (fader 13 above 0) and from the end screen on are
counted apart, as are the frames of the first second (the start signal lifts the fade).
With --span, only the frames showing music time FROM to TO seconds are counted, by the
section they show.

The frames are decoded with djpeg (libjpeg-turbo-progs, which scripts/install-deps.sh
installs): the luma is the JPEG's own luma channel (djpeg -grayscale, 0.299 R + 0.587 G +
0.114 B), the clipped pixels are counted on the RGB picture (djpeg -pnm).
"""
import argparse
import collections
import concurrent.futures
import os
import statistics
import struct
import subprocess
import sys
import zlib

FIRST_KEY = 48
# The production tests the section notes in this order; the last held one wins.
TEST_ORDER = [0, 2, 4, 5, 7, 9, 11, 1, 3, 6, 8, 10]
SECTION_OF_NOTE = {0: 1, 2: 2, 4: 3, 5: 4, 7: 5, 9: 6, 11: 7, 1: 8, 3: 9, 6: 10, 8: 11, 10: 12}
NOTE_TYPE, CONTROLLER_TYPE = 2, 1
FADE_FADER = 13
END_NOTE = 5
CLIPPED_LEVEL = 250
# A byte at the clipped level or above becomes 1, any other 0.
CLIPPED_TABLE = bytes(1 if v >= CLIPPED_LEVEL else 0 for v in range(256))


def read_performance(path):
    with open(path, "rb") as f:
        raw = f.read()
    try:
        raw = zlib.decompress(raw)
    except zlib.error:
        pass
    count = struct.unpack_from("<i", raw, 0)[0]
    return [struct.unpack_from("<iiff", raw, 4 + 16 * i) for i in range(count)]


class Timeline:
    """The production's choices frame by frame, as the replay feeds them (one frame late)."""

    def __init__(self, messages, rate):
        self.messages = messages
        self.rate = rate
        self.next = 0
        self.notes = {}
        self.faders = {}
        self.section = 1
        self.part4_shown = False
        self.end_screen = False

    def frame(self, n):
        # Frame n (from 1) shows music time (n - 1) / rate; its input was polled at the
        # previous frame's time.
        polled = (n - 2) / self.rate
        while self.next < len(self.messages) and self.messages[self.next][3] <= polled:
            kind, index, value, _ = self.messages[self.next]
            if kind == NOTE_TYPE:
                self.notes[index - FIRST_KEY] = value
            elif kind == CONTROLLER_TYPE:
                self.faders[index] = value / 127.0
            self.next += 1
        for note in TEST_ORDER:
            if self.notes.get(note, 0) > 0:
                self.section = SECTION_OF_NOTE[note]
        if self.notes.get(END_NOTE, 0) <= 0 and self.part4_shown:
            self.end_screen = True
        if self.section == 4:
            self.part4_shown = True
        return self.section, self.faders.get(FADE_FADER, 0.0) > 1e-7, self.end_screen


def pnm_pixels(data):
    """The pixel bytes of a binary PNM picture (P5 or P6, maximum 255) and its pixel count."""
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    if fields[0] not in (b"P5", b"P6") or fields[3] != b"255":
        raise ValueError("not an 8-bit binary PNM picture")
    return data[at + 1:], int(fields[1]) * int(fields[2])


def frame_figures(path):
    """Mean and standard deviation of a frame's luma and its share of clipped pixels."""
    luma, count = pnm_pixels(subprocess.check_output(["djpeg", "-grayscale", "-pnm", path]))
    histogram = collections.Counter(luma)
    mean = sum(v * n for v, n in histogram.items()) / count
    var = sum(v * v * n for v, n in histogram.items()) / count - mean * mean
    rgb, _ = pnm_pixels(subprocess.check_output(["djpeg", "-pnm", path]))
    marks = rgb.translate(CLIPPED_TABLE)
    # One bit a pixel for each channel; a pixel is clipped where all three are set.
    r, g, b = (int.from_bytes(marks[c::3], "little") for c in range(3))
    clipped = (r & g & b).bit_count()
    return mean, max(var, 0.0) ** 0.5, clipped / count


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("performance")
    parser.add_argument("--rate", type=int, default=25)
    parser.add_argument("--frames", type=int, default=0, help="how many frames (default: all there)")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1, help="frames decoded at once")
    parser.add_argument("--span", type=float, nargs=2, metavar=("FROM", "TO"),
                        help="count only the frames showing this stretch of music time, in seconds")
    args = parser.parse_args()

    names = []
    n = 1
    while (args.frames == 0 or n <= args.frames) and os.path.exists(os.path.join(args.folder, "frame%05d.jpg" % n)):
        names.append(os.path.join(args.folder, "frame%05d.jpg" % n))
        n += 1
    if not names:
        sys.exit("no frames in " + args.folder)
    try:
        with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            stats = list(pool.map(frame_figures, names, chunksize=16))
    except FileNotFoundError:
        sys.exit("djpeg not found: install libjpeg-turbo-progs (scripts/install-deps.sh does)")
    timeline = Timeline(read_performance(args.performance), args.rate)

    sections = {}
    apart = {"start": 0, "fade": 0, "end": 0}
    uniform_all = 0
    for i, figures in enumerate(stats):
        section, fading, ended = timeline.frame(i + 1)
        uniform_all += figures[1] < 3
        if args.span:
            shown = i / args.rate
            if args.span[0] <= shown < args.span[1]:
                sections.setdefault(section, []).append(figures)
        elif ended:
            apart["end"] += 1
        elif fading:
            apart["fade"] += 1
        elif i < args.rate:
            apart["start"] += 1
        else:
            sections.setdefault(section, []).append(figures)

    print("%d frames, %d uniform (%.1f %%) in all" % (len(stats), uniform_all, 100.0 * uniform_all / len(stats)))
    if args.span:
        print("only the frames from %.2f s to %.2f s" % tuple(args.span))
    else:
        print("apart: %d in the first second, %d under the fade, %d on the end screen" %
              (apart["start"], apart["fade"], apart["end"]))
    print("%-8s %7s %9s %8s %14s %11s %12s" %
          ("section", "frames", "uniform%", "blown%", "median clip%", "washed%", "median luma"))
    order = [1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 4]
    for s in order:
        frames = sections.get(s, [])
        if not frames:
            continue
        count = len(frames)
        uniform = sum(1 for m, d, c in frames if d < 3)
        blown = sum(1 for m, d, c in frames if m > 240)
        washed = sum(1 for m, d, c in frames if c > 0.25)
        print("Part%-4d %7d %9.1f %8.1f %14.1f %11.1f %12.1f" %
              (s, count, 100.0 * uniform / count, 100.0 * blown / count,
               100.0 * statistics.median(c for m, d, c in frames), 100.0 * washed / count,
               statistics.median(m for m, d, c in frames)))


if __name__ == "__main__":
    main()
