#!/usr/bin/env python3
"""Figures of a render-out of the production, per section.

usage: show_figures.py FRAMES_DIR PERFORMANCE.dmo [--rate 25] [--frames N]

Reads frame00001.jpg ... from FRAMES_DIR (ImageMagick's convert turns them into luma,
0.299 R + 0.587 G + 0.114 B) and the recorded performance the run replayed, and prints for
each section: its frames, the share of uniform frames (luma standard deviation below 3), the
share of blown frames (mean luma above 240) and the median of the frames' mean luma. Frames
under the full-screen fade (fader 13 above 0) and from the end screen on are counted apart,
as are the frames of the first second (the start signal lifts the fade).
"""
import argparse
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


def luma_stats(paths):
    """Mean and standard deviation of each frame's luma (all frames of one size)."""
    out = []
    w, h = subprocess.check_output(["identify", "-format", "%w %h", paths[0]]).split()
    size = int(w) * int(h)
    for start in range(0, len(paths), 100):
        batch = paths[start:start + 100]
        data = subprocess.check_output(["convert"] + batch + ["-grayscale", "Rec601Luma", "-depth", "8", "gray:-"])
        if len(data) != size * len(batch):
            sys.exit("frames of different sizes in " + batch[0])
        at = 0
        for _ in batch:
            pixels = data[at:at + size]
            at += size
            mean = sum(pixels) / size
            var = sum(p * p for p in pixels) / size - mean * mean
            out.append((mean, max(var, 0.0) ** 0.5))
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("performance")
    parser.add_argument("--rate", type=int, default=25)
    parser.add_argument("--frames", type=int, default=0, help="how many frames (default: all there)")
    args = parser.parse_args()

    names = []
    n = 1
    while (args.frames == 0 or n <= args.frames) and os.path.exists(os.path.join(args.folder, "frame%05d.jpg" % n)):
        names.append(os.path.join(args.folder, "frame%05d.jpg" % n))
        n += 1
    if not names:
        sys.exit("no frames in " + args.folder)
    stats = luma_stats(names)
    timeline = Timeline(read_performance(args.performance), args.rate)

    sections = {}
    apart = {"start": 0, "fade": 0, "end": 0}
    uniform_all = 0
    for i, (mean, sd) in enumerate(stats):
        section, fading, ended = timeline.frame(i + 1)
        uniform_all += sd < 3
        if ended:
            apart["end"] += 1
        elif fading:
            apart["fade"] += 1
        elif i < args.rate:
            apart["start"] += 1
        else:
            sections.setdefault(section, []).append((mean, sd))

    print("%d frames, %d uniform (%.1f %%) in all" % (len(stats), uniform_all, 100.0 * uniform_all / len(stats)))
    print("apart: %d in the first second, %d under the fade, %d on the end screen" %
          (apart["start"], apart["fade"], apart["end"]))
    print("%-8s %7s %9s %8s %12s" % ("section", "frames", "uniform%", "blown%", "median luma"))
    order = [1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 4]
    for s in order:
        frames = sections.get(s, [])
        if not frames:
            continue
        uniform = sum(1 for m, d in frames if d < 3)
        blown = sum(1 for m, d in frames if m > 240)
        print("Part%-4d %7d %9.1f %8.1f %12.1f" % (s, len(frames), 100.0 * uniform / len(frames),
                                                   100.0 * blown / len(frames),
                                                   statistics.median(m for m, d in frames)))


if __name__ == "__main__":
    main()
