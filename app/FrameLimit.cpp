/*
 * Turns the DEMO_FRAMES environment value into a frame limit, where 0 means no limit. Any value
 * that is not a whole number from 1 up to the largest int is warned about once, naming what was
 * taken.
 */
#include "app/FrameLimit.h"

#include "core/Debug.h"
#include "core/NumberText.h"
#include "core/String.h"

#include <cstdlib>

namespace {

constexpr int kMostFrames = 2147483647;

} // namespace

int FrameLimit::read(const char* value)
{
    if (!value)
        return 0;
    // Set to nothing: a script's variable that was never filled in.
    if (!*value) {
        userWarning("DEMO_FRAMES= is set but empty; the run has no frame limit");
        return 0;
    }
    const NumberText number{String(value)};
    const NumberText::Fit fit = number.fit(1.0, double(kMostFrames), true);
    if (fit == NumberText::Fit::Number)
        return int(number.exact());
    // Out-of-range values are clamped: above the range gives the largest int, below gives 0, and
    // any other misfit, such as a fraction, is truncated, so 2.5 gives 2. Whatever ends up under 1
    // means no limit, so 0.5 turns into 0.
    int frames = 0;
    if (fit == NumberText::Fit::Above)
        frames = kMostFrames;
    else if (fit != NumberText::Fit::Below)
        frames = NumberText::truncated(number.value());
    const String written = String("DEMO_FRAMES=") + value;
    if (frames < 1)
        frames = 0;
    userWarning(NumberText::slip(fit, written, 1.0, double(kMostFrames)) +
                (frames > 0 ? String("; taken as ") + frames : String("; the run has no frame limit")));
    return frames;
}

int FrameLimit::fromEnvironment()
{
    return read(std::getenv("DEMO_FRAMES"));
}
