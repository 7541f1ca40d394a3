#include "app/RunReport.h"

#include <cstdio>

namespace {

std::string modeText(int mode)
{
    std::string text = "mode " + std::to_string(mode);
    const char* name = RunReport::modeName(mode);
    if (*name)
        text += std::string(" (") + name + ")";
    return text;
}

// A fatal text may run over lines ("JpegFile :\nCan't write ..."); the end line stays one
// line: each break becomes a blank, and the text's last break goes.
std::string oneLine(const std::string& text)
{
    std::string line;
    for (char c : text) {
        const bool lineBreak = c == '\n' || c == '\r';
        if (!lineBreak)
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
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
    default:
        return "";
    }
}

std::string RunReport::startLine(const RunDescription& run)
{
    std::string line = "demo: " + modeText(run.mode) + " started, " + std::to_string(run.width) + " x " +
                       std::to_string(run.height) + (run.fullScreen ? " full screen" : " window");
    line += run.music.empty() ? ", no music" : ", music " + run.music;
    if (run.renderOut)
        line += ", render-out " + std::to_string(run.renderOutWidth) + " x " + std::to_string(run.renderOutHeight) +
                " at " + std::to_string(run.frameRate) + " frames a second into " + run.renderOutFolder + " (" +
                run.firstFrameFile + ", ...)";
    else
        line += ", no render-out";
    return line;
}

std::string RunReport::endLine(const RunDescription& run, const RunEnding& ending)
{
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", ending.seconds);
    std::string line = "demo: " + modeText(run.mode) + " ended after " + std::to_string(ending.frames) +
                       (ending.frames == 1 ? " frame" : " frames") + " in " + seconds + " s";
    // A folder used before may hold other runs' frames: the line says which are this run's.
    if (run.renderOut && ending.framesWritten == 0)
        line += ", no frame written into " + run.renderOutFolder;
    else if (run.renderOut && ending.framesWritten == 1)
        line += ", frame " + run.firstFrameFile + " written into " + run.renderOutFolder;
    else if (run.renderOut)
        line += ", frames " + run.firstFrameFile + " to " + ending.lastFrameFile + " written into " +
                run.renderOutFolder;
    if (!ending.fatalError.empty())
        line += ", by a fatal error: " + oneLine(ending.fatalError);
    else if (ending.endRequested)
        line += ", asked to end";
    return line;
}
