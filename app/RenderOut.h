#pragma once

#include "app/FrameWriter.h"
#include "app/RenderOutBudget.h"
#include "core/Image.h"
#include "core/String.h"

#include <cstdint>
#include <memory>

class IniFile;
class Renderer;

// What tests and benchmarks vary in a render-out; the program runs with the defaults.
struct RenderOutTuning {
    // The next frame is drawn while the last is read back and saved. Off, each frame is read
    // back and saved before the next is drawn; the files are the same either way.
    bool overlap = true;
    // Bytes of drawn frames that may wait to be saved.
    std::uint64_t lagBytes = RenderOutBudget::kLagBytes;
    // The memory free as the start weighs it; 0: what the system reports.
    std::uint64_t freeMemory = 0;
};

// Render-out: every frame drawn saved as a numbered JPEG file (the prefix, five digits of the
// frame's number from 1, ".jpg"), scaled to the render-out size, with the clock advanced by
// exactly one frame period a frame. It owns its settings, checked at its start; the budget of
// what the run holds at once, weighed there against the memory free; the pictures the run
// holds, made there once and reused for every frame; the read-back, one frame late; and the
// writer, which saves the frames on a thread of its own, strictly in order.
//
// The Application makes one when the configuration asks for render-out, starts it before the
// mode loads, steps its clock every frame, hands it every frame drawn, and finishes it before
// the renderer goes.
class RenderOut {
public:
    using Tuning = RenderOutTuning;

    explicit RenderOut(const Tuning& tuning = Tuning());
    ~RenderOut();
    RenderOut(const RenderOut&) = delete;
    RenderOut& operator=(const RenderOut&) = delete;

    // Reads jpegPrefix, jpegQuality, frameRate, renderOutX and renderOutY, and makes what the
    // run holds at once; the demo clock is pinned at 0. A render-out that cannot be made (a
    // frame rate or size below 1, a prefix holding a control character, a size no JPEG file
    // holds, frames needing more than half of the memory free) is a fatal error whose one
    // line names the key and its value or the size and the limit; false then, and nothing is
    // written. A folder that already holds frames of the prefix's name is said in one warning
    // line: this run writes over those it writes and deletes none.
    bool start(IniFile& config, Renderer& renderer);

    // The time step of the next frame: the frame's count over the rate, less the time of the
    // one before (0 for the first); the demo clock is pinned at the new time.
    double step();
    // The clock's time (seconds) at the last step.
    double getTime() const { return double(time); }
    // The run ends with the first frame at or past seconds (the music's end); negative: never.
    // A shortfall (the music cannot be decoded past there) makes that end a fatal error, the
    // shortfall its whole line, once the frame is written: the frames are whole, and the exit
    // status says that the run is short of what was asked.
    void setEnd(double seconds, const String& shortfall = String())
    {
        end = seconds;
        endShortfall = shortfall;
    }
    double getEnd() const { return end; }
    // A frame is drawn: its read-back is asked for and the frames read before it go to the
    // writer, as far as the budget lets them wait. True when it was the frame at the end: the
    // rest is read back and saved, and no later frame is taken.
    bool frameDrawn(Renderer& renderer);
    // Every frame drawn is read back (with renderer; null when it is gone) and saved; a frame
    // that could not be saved is reported. Calling it again does nothing more.
    void finish(Renderer* renderer);
    bool hasEnded() const { return ended; }

    // The frames' files as the start read them (jpegPrefix, jpegQuality, renderOutX and
    // renderOutY), and the frame rate.
    const FrameWriterDesc& getFrames() const { return frames; }
    int getFrameRate() const { return frameRate; }
    // The prefix and five digits of n, without ".jpg".
    String frameFileName(int n) const;
    // Drawn frames that may wait to be saved; a stop saves them before the program ends.
    int getLagFrames() const { return lagFrames; }
    // The writer (null before a start that succeeded): its counters tell how far it is.
    const FrameWriter* getWriter() const { return writer.get(); }
    // Frames saved so far: they are frames 1 to this.
    int getFramesWritten() const;

private:
    // The one-line refusal of a key's value (fatal); false.
    bool refuse(const String& text);
    // A whole number of 1 or more for key, or a refusal naming its value.
    bool readPositive(IniFile& config, const char* key, const char* what, int& value);
    // The frames of this prefix already in its folder, said in one warning line.
    void warnOfEarlierFrames();
    // Hands the frames read back to the writer until at most keep reads are pending.
    void passFramesOn(Renderer& renderer, int keep);
    // Reports a frame that could not be saved as fatal (once); true when one could not.
    bool reportFailure();

    Tuning tuning;
    FrameWriterDesc frames;
    int frameRate = 0;
    std::unique_ptr<FrameWriter> writer;
    // The picture the frames are read back into, of the window's size: made at the start.
    Image readPicture;
    int pendingReads = 0;
    int lagFrames = 0;
    // Frames whose read-back was taken: the next taken is frame framesTaken + 1.
    int framesTaken = 0;
    // Frames counted from 0 and the time pinned for the current one.
    int count = 0;
    float time = 0.0f;
    double end = -1.0;
    String endShortfall;
    bool ended = false;
};
