#pragma once

#include <cstdint>

namespace platform {
class SignalSafeText;
}

// What the line of a fatal signal says about the run, in the words of the run's end line:
// "demo: mode 1 (production) died of SIGSEGV (segmentation fault) while drawing frame 3465,
// 138.6 s into the music". The stage, mode, frame and time are lock-free values that the entry
// point and the frame loop set and the signal handler reads.
class FatalSignalLine {
public:
    enum class Stage { BeforeMode, StartUp, Frames, Ending };

    // Installs the program's report of fatal signals (platform::installFatalSignalReport)
    // with describe.
    static void install();

    // The entry point: the mode is being made and loaded; it is up (music: the run's clock is
    // the music's); the frame loop is over.
    static void startingMode(int mode);
    static void modeUp(bool music);
    static void ending();
    // The frame loop: frame n is begun; the time of the frame being drawn, in seconds on the
    // run's clock.
    static void frameBegun(int frame);
    static void frameTime(double seconds);

    // The line's words for the run as it stands (the handler's describer; tests call it).
    static void describe(platform::SignalSafeText& line, const char* signalWords);
};
