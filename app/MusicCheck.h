#pragma once

#include "core/String.h"

#include <cstddef>

// What a music file holds, read through once before it plays: whether the program can play
// it, for how long, and where it stops being readable. A render-out lasts as long as it
// says; what cannot be played is said to the user in one line, with the cause in these words.
struct MusicCheck {
    // The file read (its path; empty for bytes from memory), and whether there was one.
    String file;
    bool found = false;
    // Why the program cannot play it at all ("is empty", "is a WAV sound, not Ogg Vorbis",
    // "holds no audio: it ends after its headers", "part 2 of 2 (from 2.00 s) has 6 channels;
    // ...", ...); empty when it can.
    String cause;
    // Seconds it plays: to its end, or to where decoding stops; a file of several parts (one
    // stream after another) plays each at its own rate, one after the other.
    double seconds = 0.0;
    // Why decoding stops before the end ("cannot be decoded past 1.52 s (a gap in the data
    // (OV_HOLE))", "is cut short at 5.41 s (...)"); empty when it reads to its end.
    String damage;
    // The length its pages state: each stream's last page, at the stream's own rate, summed
    // over every stream in the file (however much of it can be decoded); negative when the
    // check stops before it (a file it cannot play).
    double statedSeconds = -1.0;
    // Seconds lost at its start (its first audio page damaged), which play as silence so that
    // the music keeps its time, and that in words ("lacks its first 0.95 s (its first audio
    // page is damaged)"); 0 and empty when it starts whole.
    double lostSeconds = 0.0;
    String lostStart;

    bool playable() const { return found && cause.isEmpty(); }

    // Reads the bytes through as the sound system plays them (every sample decoded once).
    static MusicCheck of(const unsigned char* bytes, std::size_t size);
};
