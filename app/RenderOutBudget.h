#pragma once

#include <cstdint>

// What a render-out run holds at once, and how far its saving may fall behind its drawing.
//
// Drawn frames wait to be saved: one read back from the device while the next is drawn, and
// those the writer's thread holds (queued, and the one it saves). Each is a whole frame of the
// render-out size to scale and encode, and a stop (Escape, a quit, a signal) saves every frame
// drawn before the program ends. So the frames waiting are bounded by bytes as well as by
// number: a stop never leaves more than the lag budget of work behind it, or one frame when a
// single frame is larger than that.
class RenderOutBudget {
public:
    // Bytes of drawn frames that may wait to be saved: about a second of encoding.
    static constexpr std::uint64_t kLagBytes = std::uint64_t(512) << 20;
    // The most frames that wait, however small: one read-back and three for the writer.
    static constexpr int kMaxLagFrames = 4;

    // A run writing width x height frames of a window readWidth x readHeight, on a device
    // that keeps up to deviceReads copies of the window in flight. Without overlap each frame
    // is read back and saved before the next is drawn.
    RenderOutBudget(int width, int height, int readWidth, int readHeight, int deviceReads, bool overlap,
                    std::uint64_t lagBytes = kLagBytes);

    // One frame at the render-out size.
    std::uint64_t frameBytes() const { return frame; }
    // One picture of the window, as it is read back.
    std::uint64_t readBytes() const { return read; }
    // Drawn frames that may wait to be saved: when a stop comes, the work left.
    int lagFrames() const { return lag; }
    // Frames the writer's thread holds, queued and being saved; 0 saves in the drawing thread.
    int writerFrames() const;
    // Read-backs left pending while the next frame is drawn: 1 or 0.
    int pendingReads() const;
    // Frames of the render-out size held at once (the writer's, or the one saved in place).
    int heldFrames() const;
    // Pictures of the window held at once: the device's copies in flight, the one picture the
    // run takes them into, and one read the slow way (a target the device cannot copy ahead).
    int readPictures() const { return deviceReads + 2; }
    // Everything the run's frames take at once: the frames held, the read-back's pictures and
    // the encoder's buffers.
    std::uint64_t totalBytes() const;

    // How much of the free memory a run may take: half. The mode's data is loaded after the
    // check, and the files written pass through the system's cache.
    static std::uint64_t allowance(std::uint64_t freeBytes) { return freeBytes / 2; }

private:
    int width;
    int height;
    int deviceReads;
    bool overlap;
    std::uint64_t frame;
    std::uint64_t read;
    int lag;
};
