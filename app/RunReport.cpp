/*
 * Builds the run's two report lines from plain values: startLine from a RunDescription, endLine
 * from that and a RunEnding, both naming the mode through modeText and modeName. Nothing here
 * prints: each line comes back whole for the caller to say.
 */
#include "app/RunReport.h"

#include <cstdio>

namespace {

// Mode 4 gives "mode 4 (game)"; a number modeName has no name for, such as 3, gives just "mode 3".
std::string modeText(int mode)
{
    std::string text = "mode " + std::to_string(mode);
    const char* name = RunReport::modeName(mode);
    if (*name)
        text += std::string(" (") + name + ")";
    return text;
}

} // namespace

const char* RunReport::modeName(int mode)
{
    switch (mode) {
    case 1:
        return "production";
    case 2:
        return "viewer";
    case 4:
        return "game";
    case 5:
        return "test bench";
    case 6:
        return "presentation";
    case 7:
        return "tunnel viewer";
    case 8:
        return "remix";
    // The empty name marks a number with no mode: modeText tests its first character.
    default:
        return "";
    }
}

std::string RunReport::startLine(const RunDescription& run)
{
    // For example mode 2, 800 x 600, windowed, without music or render-out: "demo: mode 2 (viewer)
    // started, 800 x 600 window, no music, no render-out".
    std::string line = "demo: " + modeText(run.mode) + " started, " + std::to_string(run.width) + " x " +
                       std::to_string(run.height) + (run.fullScreen ? " full screen" : " window");
    line += run.music.empty() ? ", no music" : ", music " + run.music + (run.musicSilent ? " (played as silence)" : "");
    if (run.renderOut)
        line += ", render-out " + std::to_string(run.renderOutWidth) + " x " + std::to_string(run.renderOutHeight) +
                " at " + std::to_string(run.frameRate) + (run.frameRate == 1 ? " frame" : " frames") + " a second into " +
                run.renderOutFolder + " (" + run.firstFrameFile + ", ...)";
    else
        line += ", no render-out";
    return line;
}

std::string RunReport::endLine(const RunDescription& run, const RunEnding& ending)
{
    char seconds[32];
    // One decimal: 12.36 seconds shows as "12.4".
    std::snprintf(seconds, sizeof seconds, "%.1f", ending.seconds);
    std::string line = "demo:";
    if (run.modeKnown)
        line += " " + modeText(run.mode);
    if (ending.duringStartUp)
        line += std::string(" ended during start-up after ") + seconds + " s";
    else
        line += " ended after " + std::to_string(ending.frames) + (ending.frames == 1 ? " frame" : " frames") + " in " +
                seconds + " s";
    // A folder used before may hold other runs' frames: the line says which are this run's.
    if (run.renderOut && !ending.duringStartUp) {
        // Counts of 0 and 1 get their own wording; more name the first and last file as a range.
        if (ending.framesWritten == 0)
            line += ", no frame written into " + run.renderOutFolder;
        else if (ending.framesWritten == 1)
            line += ", frame " + run.firstFrameFile + " written into " + run.renderOutFolder;
        else
            line += ", frames " + run.firstFrameFile + " to " + ending.lastFrameFile + " written into " +
                    run.renderOutFolder;
    }
    // The display's loss ended the run, whatever it was doing then (ending it too).
    if (!ending.displayLost.empty()) {
        line += ", the display " + ending.displayLost + " went away";
        if (!ending.fatalError.empty())
            line += " after a fatal error: " + ending.fatalError;
        // Returns early: after a display loss the system's request and the user's action are not
        // said, and a fatal error is phrased as coming before the loss.
        return line;
    }
    // Only one cause is named, in this order: a fatal error, then the system's request, then what
    // the user did; with none of them the line ends here.
    if (!ending.fatalError.empty())
        line += ", by a fatal error: " + ending.fatalError;
    else if (ending.endRequested)
        line += ", asked to end";
    else if (!ending.endedBy.empty())
        line += ", by " + ending.endedBy;
    return line;
}
