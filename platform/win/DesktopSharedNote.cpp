/*
 * Writes the shared note as line-based text and reads it back, and prunes its keepers.
 * sharedNoteText writes the first line, then keeper, screen, crtc and output lines. readSharedNote
 * parses into a scratch SharedNote and hands it over only once every line parsed whole with
 * nothing left over, within the count limits, with exactly one screen line of positive size.
 * otherKeepers and leaveKeepers judge which keepers still run by the caller's running test.
 */
#include "platform/win/DesktopSharedNote.h"

#include <sstream>

// The text, a line each:
//   demo desktop note 1
//   keeper <host> <pid> <started>                       (one a keeper)
//   screen <width> <height> <width mm> <height mm>
//   crtc <id> <mode> <width> <height> <x> <y> <rotation> <outputs> <output>...
//   output <id> <preferred mode> <width> <height> <modes> (<mode> <width> <height>)... <name>
// The output's name is the rest of its line.

namespace platform {
namespace desktopplan {

using desktopkeeper::KeeperId;

namespace {

// Matched as a whole line, so a note whose first line differs in any way is refused.
constexpr const char* kFirstLine = "demo desktop note 1";
// More than any display has; a text past them is not one of ours.
constexpr std::size_t kMostKeepers = 64;
constexpr std::size_t kMostCrtcs = 64;
constexpr std::size_t kMostOutputs = 64;
constexpr std::size_t kMostOutputsOfACrtc = 64;
constexpr std::size_t kMostModes = 4096;

void writeMode(std::ostringstream& out, const ModeSize& mode)
{
    out << ' ' << mode.mode << ' ' << mode.width << ' ' << mode.height;
}

bool readMode(std::istringstream& in, ModeSize& mode)
{
    return static_cast<bool>(in >> mode.mode >> mode.width >> mode.height);
}

// The count is bounded before any resize, so a text cannot make the reader allocate beyond the
// kMost limits.
bool readCount(std::istringstream& in, std::size_t most, std::size_t& count)
{
    return static_cast<bool>(in >> count) && count <= most;
}

bool readKeeper(std::istringstream& in, KeeperId& keeper)
{
    return static_cast<bool>(in >> keeper.host >> keeper.pid >> keeper.started);
}

bool readCrtc(std::istringstream& in, CrtcSetUp& crtc)
{
    std::size_t outputs = 0;
    if (!(in >> crtc.crtc) || !readMode(in, crtc.mode) || !(in >> crtc.x >> crtc.y >> crtc.rotation) ||
        !readCount(in, kMostOutputsOfACrtc, outputs))
        return false;
    crtc.outputs.resize(outputs);
    for (XId& output : crtc.outputs)
        if (!(in >> output))
            return false;
    return true;
}

bool readOutput(std::istringstream& in, OutputSetUp& output)
{
    std::size_t modes = 0;
    if (!(in >> output.output) || !readMode(in, output.preferred) || !readCount(in, kMostModes, modes))
        return false;
    output.modes.resize(modes);
    for (ModeSize& mode : output.modes)
        if (!readMode(in, mode))
            return false;
    in >> std::ws;
    // The name is the rest of the line after leading spaces, so a name with spaces survives. An
    // empty one refuses the line.
    std::getline(in, output.name);
    return !output.name.empty();
}

} // namespace

std::string sharedNoteText(const SharedNote& note)
{
    std::ostringstream out;
    out << kFirstLine << '\n';
    for (const KeeperId& k : note.keepers)
        out << "keeper " << k.host << ' ' << k.pid << ' ' << k.started << '\n';
    const DisplaySetUp& s = note.setUp;
    out << "screen " << s.width << ' ' << s.height << ' ' << s.widthMm << ' ' << s.heightMm << '\n';
    for (const CrtcSetUp& c : s.crtcs) {
        out << "crtc " << c.crtc;
        writeMode(out, c.mode);
        out << ' ' << c.x << ' ' << c.y << ' ' << c.rotation << ' ' << c.outputs.size();
        for (XId output : c.outputs)
            out << ' ' << output;
        out << '\n';
    }
    for (const OutputSetUp& o : s.outputs) {
        out << "output " << o.output;
        writeMode(out, o.preferred);
        out << ' ' << o.modes.size();
        for (const ModeSize& mode : o.modes)
            writeMode(out, mode);
        out << ' ' << o.name << '\n';
    }
    return out.str();
}

bool readSharedNote(const std::string& text, SharedNote& note)
{
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != kFirstLine)
        return false;
    SharedNote read;
    bool screen = false;
    // An empty line refuses the note too. The newline that ends sharedNoteText's last line yields
    // no extra line.
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        // A word that matches no branch leaves whole false and refuses the note. So do an unknown
        // word, a second screen line, and a keeper, crtc or output line past its limit.
        bool whole = false;
        if (word == "keeper" && read.keepers.size() < kMostKeepers) {
            read.keepers.emplace_back();
            whole = readKeeper(in, read.keepers.back());
        } else if (word == "screen" && !screen) {
            DisplaySetUp& s = read.setUp;
            // whole and screen are set together, so a screen line with bad fields refuses the
            // note. A good one bars any later screen line.
            whole = screen = static_cast<bool>(in >> s.width >> s.height >> s.widthMm >> s.heightMm);
        } else if (word == "crtc" && read.setUp.crtcs.size() < kMostCrtcs) {
            read.setUp.crtcs.emplace_back();
            whole = readCrtc(in, read.setUp.crtcs.back());
        } else if (word == "output" && read.setUp.outputs.size() < kMostOutputs) {
            read.setUp.outputs.emplace_back();
            whole = readOutput(in, read.setUp.outputs.back());
        }
        // Nothing may follow a line's fields but the output's name, which takes the rest.
        if (!whole || (word != "output" && !(in >> std::ws).eof()))
            return false;
    }
    // A text with no screen line, or a size of 0 or less, is refused even if every line read
    // whole.
    if (!screen || read.setUp.width <= 0 || read.setUp.height <= 0)
        return false;
    // note changes only here, after every check passed.
    note = std::move(read);
    return true;
}

std::vector<KeeperId> otherKeepers(const SharedNote& note, const KeeperId& self, KeeperRuns running)
{
    std::vector<KeeperId> others;
    // The order of note's keepers is kept. Every entry equal to self is left out, however many
    // there are.
    for (const KeeperId& k : note.keepers)
        if (!(k == self) && running(k))
            others.push_back(k);
    return others;
}

void leaveKeepers(SharedNote& note, const KeeperId& self, KeeperRuns running)
{
    auto& k = note.keepers;
    for (auto it = k.begin(); it != k.end();)
        it = *it == self || !running(*it) ? k.erase(it) : it + 1;
}

} // namespace desktopplan
} // namespace platform
