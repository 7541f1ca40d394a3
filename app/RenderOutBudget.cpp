#include "app/RenderOutBudget.h"

#include "core/Image.h"

#include <algorithm>

RenderOutBudget::RenderOutBudget(int width, int height, int readWidth, int readHeight, int deviceReads, bool overlap,
                                 std::uint64_t lagBytes)
    : width(std::max(width, 0)), height(std::max(height, 0)), deviceReads(std::max(deviceReads, 0)), overlap(overlap)
{
    frame = std::uint64_t(this->width) * std::uint64_t(this->height) * 4u;
    read = std::uint64_t(std::max(readWidth, 0)) * std::uint64_t(std::max(readHeight, 0)) * 4u;
    if (!overlap || frame == 0) {
        lag = 1;
        return;
    }
    const std::uint64_t fit = lagBytes / frame;
    lag = int(std::clamp<std::uint64_t>(fit, 1, kMaxLagFrames));
}

int RenderOutBudget::pendingReads() const
{
    // A single frame that waits is the one the writer saves: the next is read at once. One read
    // left pending while the next is asked for needs a device that keeps two in flight.
    return overlap && lag > 1 && deviceReads >= 2 ? 1 : 0;
}

int RenderOutBudget::writerFrames() const
{
    return overlap ? lag - pendingReads() : 0;
}

int RenderOutBudget::heldFrames() const
{
    return std::max(writerFrames(), 1);
}

std::uint64_t RenderOutBudget::totalBytes() const
{
    return std::uint64_t(heldFrames()) * frame + std::uint64_t(readPictures()) * read +
           Image::jpegWriteBytes(width, height);
}
