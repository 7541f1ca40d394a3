/*
 * Pixel checks over read-back pictures stored as 0xAARRGGBB words, row after row from the top.
 * Rectangle queries first clip the rectangle to the picture, whose height comes from the pixel
 * count and width, and then scan it row by row. The assertion helpers return gtest results whose
 * failure message names the offending pixel or the measured values. Colour comparisons look only
 * at red, green and blue; alpha enters only as the fourth mean.
 */
#include "tests/support/PixelRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pixels {

namespace {


// Only the edges that fall outside are moved, so width 64 turns {-5, 2, 70, 10} into {0, 2, 64,
// 10}. A rectangle wholly outside the picture ends up with x0 >= x1 or y0 >= y1, and the callers'
// loops then run zero times.
Rect clipped(const Rect& r, int width, int height)
{
    return Rect{std::max(r.x0, 0), std::max(r.y0, 0), std::min(r.x1, width), std::min(r.y1, height)};
}

// The height is the number of whole rows: a trailing partial row is dropped, and width 0 gives 0
// instead of dividing by zero.
int heightOf(const std::vector<std::uint32_t>& image, int width) { return width > 0 ? int(image.size()) / width : 0; }

} // namespace

Rect fromFractions(float fx0, float fy0, float fx1, float fy1, int width, int height)
{
    // Pixel centres at i + 0.5: the first centre at or after the edge, up to before the far edge.
    const auto first = [](float f, int size) { return int(std::ceil(f * float(size) - 0.5f)); };
    return Rect{first(fx0, width), first(fy0, height), first(fx1, width), first(fy1, height)};
}

Means mean(const std::vector<std::uint32_t>& image, int width, const Rect& rect)
{
    const Rect r = clipped(rect, width, heightOf(image, width));
    double sum[4] = {0, 0, 0, 0};
    int n = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const std::uint32_t p = image[size_t(y) * size_t(width) + size_t(x)];
            // Sums are kept in red, green, blue, alpha order, matching the fields of Means.
            sum[0] += channel(p, 16), sum[1] += channel(p, 8), sum[2] += channel(p, 0), sum[3] += channel(p, 24);
            ++n;
        }
    // An empty or fully clipped rectangle yields all zeros rather than dividing by zero, so
    // meanNear then compares the expected levels against 0.
    if (n == 0)
        return Means{0, 0, 0, 0};
    return Means{sum[0] / n, sum[1] / n, sum[2] / n, sum[3] / n};
}

::testing::AssertionResult meanNear(const std::vector<std::uint32_t>& image, int width, const Rect& rect, double r,
                                    double g, double b, double tolerance)
{
    if (image.empty())
        return ::testing::AssertionFailure() << "no picture";
    const Means m = mean(image, width, rect);
    // Alpha is not compared, and each channel has its own tolerance test, so a single channel off
    // by more than the tolerance fails the check.
    if (std::fabs(m.r - r) > tolerance || std::fabs(m.g - g) > tolerance || std::fabs(m.b - b) > tolerance)
        return ::testing::AssertionFailure()
               << "mean of [" << rect.x0 << "," << rect.x1 << ") x [" << rect.y0 << "," << rect.y1 << ") is (" << m.r
               << ", " << m.g << ", " << m.b << "), expected (" << r << ", " << g << ", " << b << ") within "
               << tolerance;
    return ::testing::AssertionSuccess();
}

int brightest(const std::vector<std::uint32_t>& image, int width, const Rect& rect)
{
    const Rect r = clipped(rect, width, heightOf(image, width));
    // Starting at 0 makes an empty rectangle report 0, the same as an all-black one.
    int most = 0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x) {
            const std::uint32_t p = image[size_t(y) * size_t(width) + size_t(x)];
            most = std::max({most, channel(p, 16), channel(p, 8), channel(p, 0)});
        }
    return most;
}

double clippedShare(const std::vector<std::uint32_t>& image, int level)
{
    if (image.empty())
        return 0.0;
    std::size_t clipped = 0;
    for (std::uint32_t p : image)
        clipped += channel(p, 16) >= level && channel(p, 8) >= level && channel(p, 0) >= level;
    return double(clipped) / double(image.size());
}

::testing::AssertionResult darkOutside(const std::vector<std::uint32_t>& image, int width, int height,
                                       const Rect& rect, int level)
{
    // The size check comes first because the loops index with width and height directly, without
    // clipping; a rectangle lying outside the picture makes every pixel subject to the check.
    if (image.size() != size_t(width) * size_t(height))
        return ::testing::AssertionFailure() << "picture of " << image.size() << " pixels";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (rect.contains(x, y))
                continue;
            const std::uint32_t p = image[size_t(y) * size_t(width) + size_t(x)];
            if (std::max({channel(p, 16), channel(p, 8), channel(p, 0)}) > level)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") reads " << std::hex << p
                                                     << std::dec << ", above level " << level;
        }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult same(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int width,
                                int tolerance)
{
    // Empty pictures fail here as well. width only turns the index into coordinates for the
    // message, e.g. index 130 at width 64 is pixel (2, 2).
    if (a.size() != b.size() || a.empty())
        return ::testing::AssertionFailure() << "pictures of " << a.size() << " and " << b.size() << " pixels";
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift : {16, 8, 0})
            if (std::abs(channel(a[i], shift) - channel(b[i], shift)) > tolerance)
                return ::testing::AssertionFailure()
                       << "pixel (" << int(i) % width << ", " << int(i) / width << ") reads " << std::hex << a[i]
                       << " and " << b[i];
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult drawnOver(const std::vector<std::uint32_t>& image, double r, double g, double b, double share)
{
    if (image.empty())
        return ::testing::AssertionFailure() << "no picture";
    std::size_t nearby = 0, far = 0;
    for (std::uint32_t p : image) {
        // The distance is the largest single-channel difference, so a pixel is near only if all
        // three channels are within 12.
        const double d = std::max({std::fabs(channel(p, 16) - r), std::fabs(channel(p, 8) - g), std::fabs(channel(p, 0) - b)});
        nearby += d <= 12.0;
        // Pixels between 12 and 40 levels away count as neither near nor far.
        far += d > 40.0;
    }
    // With share 0.1 and a 64 x 48 picture, least is 307.2, so each count needs at least 308
    // pixels.
    const double least = share * double(image.size());
    if (double(nearby) >= least && double(far) >= least)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << nearby << " pixels near (" << r << ", " << g << ", " << b << "), " << far
                                         << " far from it, of " << image.size();
}

} // namespace pixels
