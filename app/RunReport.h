#pragma once

#include <string>

// What the run's start line tells: plain values the entry point gathers once the mode is up.
struct RunDescription {
    int mode = 0;
    int width = 0;
    int height = 0;
    bool fullScreen = false;
    // The music file played; empty when the run has no music.
    std::string music;
    // The music cannot be played: silence takes its place.
    bool musicSilent = false;
    bool renderOut = false;
    // The folder the frames go to (with its separator) and the first frame's file name.
    std::string renderOutFolder;
    std::string firstFrameFile;
    int renderOutWidth = 0;
    int renderOutHeight = 0;
    int frameRate = 0;
    // False when the run ended before its configuration told the mode (no demo.cfg read).
    bool modeKnown = true;
};

// How the run ended.
struct RunEnding {
    int frames = 0;
    double seconds = 0.0;
    // The last fatal error's text (one line); empty when there was none.
    std::string fatalError;
    // The system asked the program to end (a signal).
    bool endRequested = false;
    // Rendering out: the frames this run wrote, 1 to framesWritten, and the last one's file
    // name (without its folder).
    int framesWritten = 0;
    std::string lastFrameFile;
    // What the user did to end it ("Escape", "closing the window"); empty for an end of the
    // run's own (the script's "end", the music's end while rendering out).
    std::string endedBy;
    // The run ended before the mode was up (a stop or a fatal error while it started): no
    // frames, no start line.
    bool duringStartUp = false;
    // The display the run was shown on went away under it (its name, ":0"); empty otherwise.
    std::string displayLost;
};

// The two lines a run prints on stdout: one when the mode is up, one when it ends (also when it
// ends before the mode is up: a stop, a fatal error). A script or a person at a terminal sees what runs and how it
// ended without reading the log.
class RunReport {
public:
    static std::string startLine(const RunDescription& run);
    static std::string endLine(const RunDescription& run, const RunEnding& ending);
    // "production", "viewer", ...; "" for a number no mode has.
    static const char* modeName(int mode);
    // The program's exit status: 0 after an ordinary end, 1 after a fatal error or when the
    // display went away under the run (it could not go on).
    static int exitStatus(bool fatalErrorSeen, bool displayLost = false) { return fatalErrorSeen || displayLost ? 1 : 0; }
};
