// Sections: the start (settings, refusals, what the run holds, earlier frames); the frames
// (clock, read-back, writer, the end).

#include "app/RenderOut.h"

#include "app/DemoClock.h"
#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "platform/os/SystemMemory.h"
#include "render/Renderer.h"
#include "render/WindowDesc.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Appended to every refusal message, so the log says the run produced nothing.
const char* const kRefused = "; no frames written";
// How much of a prefix too long a report shows.
constexpr int kShownPrefixBytes = 60;

// Whole megabytes, for the messages.
String megabytes(std::uint64_t bytes)
{
    // Shifting by 20 truncates to whole mebibytes, so 3,000,000 bytes shows as 2.
    return String(int(bytes >> 20));
}

} // namespace

RenderOut::RenderOut(const Tuning& tuning) : tuning(tuning) {}

RenderOut::~RenderOut() = default;

// ---------------------------------------------------------------------------------------------
// The start

bool RenderOut::refuse(const String& text)
{
    // Always returns false, so each check in start can end with return refuse(...).
    fatalError(String("RenderOut::start - ") + text + kRefused);
    return false;
}

bool RenderOut::readPositive(IniFile& config, const char* key, const char* what, int& value)
{
    // value keeps what was read even when the key is refused.
    value = config.getInt(key);
    if (value >= 1)
        return true;
    // Without a positive rate there is no time step, without a size no picture.
    return refuse(config.describe(key, value) + ": render-out needs " + what + " of 1 or more");
}

// Checks the rate, the sizes, the prefix's characters, the name length, the JPEG limit and then
// memory, stopping at the first refusal. Only a run that passes every check holds a writer and a
// read-back picture, and its clock is fixed at 0.
bool RenderOut::start(IniFile& config, Renderer& renderer)
{
    frames.prefix = config.getString("jpegPrefix");
    frames.quality = config.getInt("jpegQuality");
    if (!readPositive(config, "frameRate", "a frame rate", frameRate) ||
        !readPositive(config, "renderOutX", "a frame width", frames.width) ||
        !readPositive(config, "renderOutY", "a frame height", frames.height))
        return false;
    // A name with a line break in it is no name a user meant, and a tool reading the folder
    // trips over it: the run is refused rather than the name changed behind the user's back.
    if (FrameWriter::findControlCharacter(frames.prefix) >= 0)
        return refuse(String("jpegPrefix \"") + visibleText(frames.prefix) +
                      "\" holds a control character, which no file name the program writes may hold");
    // A name the file system cannot hold would fail only at the first frame's save.
    const String lengthCause =
        pathLengthCause(FrameWriter::frameFileName(FrameWriter::resolvePrefix(frames.prefix), 1) + ".jpg");
    // The check is made on frame 1's name with the prefix resolved; an empty cause means the name
    // fits.
    if (!lengthCause.isEmpty())
        return refuse(String("jpegPrefix \"") + shortenedText(frames.prefix, kShownPrefixBytes) + "\" (" +
                      String(frames.prefix.getLength()) + " bytes) is too long for the frames' names: " +
                      lengthCause);

    const String size = String(frames.width) + " x " + String(frames.height);
    if (frames.width > Image::kMaxJpegSide || frames.height > Image::kMaxJpegSide)
        return refuse(String("renderOut size ") + size + " is larger than a JPEG frame can be (" +
                      String(Image::kMaxJpegSide) + " x " + String(Image::kMaxJpegSide) + " at most)");

    const WindowDesc& window = renderer.getWindowDesc();
    const RenderOutBudget budget(frames.width, frames.height, window.width, window.height,
                                 renderer.getMaxPendingFrameReads(), tuning.overlap, tuning.lagBytes);
    const std::uint64_t needed = budget.totalBytes();
    // A nonzero tuning.freeMemory is used instead of the system's available memory.
    const std::uint64_t available = tuning.freeMemory ? tuning.freeMemory : platform::availableMemory();
    // What the run holds is made now, once: a run that starts has it all.
    if (needed <= RenderOutBudget::allowance(available)) {
        readPicture.allocate(window.width, window.height);
        frames.queueLength = budget.writerFrames();
        writer.reset(new FrameWriter(frames));
    }
    // Also reached when allocation or the writer's start fails within the budget. Everything is
    // released, so a refused run holds nothing.
    if (!writer || !writer->isReady() || readPicture.isEmpty()) {
        writer.reset();
        readPicture.allocate(0, 0);
        const int held = budget.heldFrames();
        return refuse(String("renderOut size ") + size + " needs " + megabytes(needed) + " MB (" + String(held) +
                      (held == 1 ? " frame" : " frames") + " of " + megabytes(budget.frameBytes()) +
                      " MB held at once, with the read-back and the encoder), more than half of the " +
                      megabytes(available) + " MB of memory free");
    }
    // The number of read-backs frameDrawn leaves queued on the renderer before it passes older
    // frames to the writer.
    pendingReads = budget.pendingReads();
    lagFrames = budget.lagFrames();
    warnOfEarlierFrames();
    // The clock is the frame count over the rate from the first pass on: the replay polled
    // before the first frame must not read the live clock.
    setFixedTime(0.0);
    return true;
}

void RenderOut::warnOfEarlierFrames()
{
    const std::string prefix = normalizeSeparators(frames.prefix).getCString();
    const std::size_t slash = prefix.rfind('/');
    const std::string name = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
    String folder = slash == std::string::npos ? String() : resolveFilePath(prefix.substr(0, slash + 1).c_str());
    std::error_code error;
    // A folder that cannot be opened or read sets error, which ends the loop, so no warning is
    // given.
    std::filesystem::directory_iterator entry(folder.isEmpty() ? "." : folder.getCString(), error);
    int found = 0;
    int first = 0;
    int last = 0;
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string file = entry->path().filename().string();
        // Only the prefix's name, five characters and ".jpg" match, hence the length of name plus
        // 9; for prefix "shot", "shot00017.jpg" matches but "shot17.jpg" does not.
        if (file.size() != name.size() + 9 || file.compare(0, name.size(), name) != 0 ||
            file.compare(name.size() + 5, 4, ".jpg") != 0)
            continue;
        int n = 0;
        bool digits = true;
        // Digits are added up before the check; a non-digit spoils n, but that file is then
        // skipped.
        for (std::size_t i = name.size(); i < name.size() + 5; ++i) {
            digits = digits && file[i] >= '0' && file[i] <= '9';
            n = n * 10 + (file[i] - '0');
        }
        if (!digits)
            continue;
        // The first match sets both numbers; each later match widens them to the minimum and
        // maximum.
        first = found == 0 || n < first ? n : first;
        last = found == 0 || n > last ? n : last;
        ++found;
    }
    if (found == 0)
        return;
    if (!isAbsolutePath(folder.getCString()))
        folder = currentDirectory() + folder;
    const String pattern = String(name.c_str()) + "?????.jpg";
    const String firstFile = FrameWriter::frameFileName(name.c_str(), first) + ".jpg";
    const String lastFile = FrameWriter::frameFileName(name.c_str(), last) + ".jpg";
    userFileWarning("RenderOut::start",
                    folder + " already holds " + String(found) + (found == 1 ? " frame named " : " frames named ") +
                        pattern + " (" + firstFile + (found == 1 ? String() : String(" to ") + lastFile) +
                        "): this run writes its frames over them from " + FrameWriter::frameFileName(name.c_str(), 1) +
                        ".jpg on and deletes none; its end line says which it wrote");
}

// ---------------------------------------------------------------------------------------------
// The frames

double RenderOut::step()
{
    // dt is the target time count/frameRate minus the stored float time, so rounding errors do not
    // pile up from frame to frame. At frameRate 25 with count 3 and time 0.08, dt is 0.04 and time
    // becomes 0.12; count then advances.
    const double dt = double(float(count) / float(frameRate)) - double(time);
    time = float(double(time) + dt);
    setFixedTime(time);
    ++count;
    return dt;
}

bool RenderOut::frameDrawn(Renderer& renderer)
{
    // A failure reported here stops any further frames; the result is false, as it is after the
    // end.
    if (ended || !writer || reportFailure())
        return false;
    renderer.startFrameRead();
    passFramesOn(renderer, pendingReads);
    reportFailure();
    // A negative end means no end. Once time reaches end, the remaining reads are flushed and the
    // writer drained, and true is returned this one time.
    if (end >= 0.0 && double(time) >= end) {
        finish(&renderer);
        // ended is set after finish, because finish returns at once when ended is already set.
        ended = true;
        if (!endShortfall.isEmpty())
            fatalError(endShortfall);
        return true;
    }
    return false;
}

void RenderOut::passFramesOn(Renderer& renderer, int keep)
{
    while (renderer.getPendingFrameReads() > keep) {
        // Frame numbers count from 1 and advance even when a read fails, so a lost read leaves a
        // gap in the file names instead of shifting the later frames.
        const int n = ++framesTaken;
        if (renderer.takeFrameRead(readPicture))
            writer->write(n, readPicture);
    }
}

void RenderOut::finish(Renderer* renderer)
{
    if (!writer || ended)
        return;
    // Without a renderer, finish only drains the frames already handed to the writer.
    if (renderer)
        passFramesOn(*renderer, 0);
    writer->drain();
    reportFailure();
}

bool RenderOut::reportFailure()
{
    if (!writer || !writer->hasFailed())
        return false;
    // An empty failure text still stops the run; only the logging is skipped.
    const String text = writer->takeFailure();
    if (!text.isEmpty()) {
        debugOutput(text);
        fatalError(text);
    }
    return true;
}

String RenderOut::frameFileName(int n) const
{
    return FrameWriter::frameFileName(frames.prefix, n);
}

int RenderOut::getFramesWritten() const
{
    // Without a writer, as after a refused start, this is 0.
    return writer ? writer->getCounters().written : 0;
}
