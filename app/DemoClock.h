#pragma once

class SoundSystem;

// The demo clock: the one time base of the program. With sound on it is the music position
// (44,100 frames a second); with sound off the high-resolution counter, or milliseconds when
// the counter fails. It can be paused (the music with it) and pinned to a fixed value.

// Everything back to 0: not fixed, not paused.
void resetTime();
// Seconds since the start; updates the last count and the frame delta.
double getTime();
// The same seconds, changing nothing.
double peekTime();
// getTime, then the delta it measured.
double getFrameDelta();
// Pauses or resumes the clock and the music; a second pause (or resume) does nothing.
void setTimePaused(bool pause);
// Pins the clock to t until the next resetTime.
void setFixedTime(double t);
bool isTimeFixed();
bool isTimePaused();

// The sound system the clock follows: the program's one by default; tests hand it their own
// (null restores the default). Returns the previous one.
SoundSystem* setClockSoundSystem(SoundSystem* sound);
