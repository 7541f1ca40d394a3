/*
 * Static helpers reading a display format: its bit count as the texture request counts it, and
 * whether it carries alpha.
 */
#include "app/SetupAdapter.h"

int SetupAdapter::formatBits(Format format)
{
    switch (format) {
    case Format::R5G6B5:
        return 16;
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
        return 15;
    case Format::R8G8B8:
        return 24;
    case Format::X8R8G8B8:
    case Format::A8R8G8B8:
        return 32;
    // Unknown has no depth: 0, as for any value outside the enum.
    case Format::Unknown:
        break;
    }
    return 0;
}

bool SetupAdapter::formatHasAlpha(Format format)
{
    return format == Format::A1R5G5B5 || format == Format::A8R8G8B8;
}
