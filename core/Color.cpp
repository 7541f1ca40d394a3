#include "core/Color.h"

#include "core/wFile.h"

namespace {
std::uint32_t channel(float value)
{
    // Truncation toward zero inside 0..1. Outside it the conversion would spill into the next
    // channel (or be undefined for NaN and huge values): the channel is held at 0 or 255.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return static_cast<std::uint32_t>(value * 255.0f);
}
} // namespace

std::uint32_t Color::getARGB() const
{
    return (channel(a) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

void Color::clamp()
{
    float* channels[4] = {&r, &g, &b, &a};
    for (float* c : channels) {
        if (*c <= 0.0f)
            *c = 0.0f;
        else if (*c > 1.0f)
            *c = 1.0f;
    }
}

void Color::serialize(wFile* file)
{
    file->write(&r, 4);
    file->write(&g, 4);
    file->write(&b, 4);
    file->write(&a, 4);
}

void Color::import(wFile* file)
{
    file->read(&r, 4);
    file->read(&g, 4);
    file->read(&b, 4);
    file->read(&a, 4);
}
