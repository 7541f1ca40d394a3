#include "render/BumpMap.h"

#include "core/Color.h"

#include <cmath>

float BumpMap::brightness(const Image& image, int x, int y)
{
    const int w = image.getWidth(), h = image.getHeight();
    if (w <= 0 || h <= 0 || !image.getPixels())
        return 0.0f;
    x %= w;
    if (x < 0)
        x += w;
    y %= h;
    if (y < 0)
        y += h;
    const uint32_t p = image.getPixels()[size_t(y) * size_t(w) + size_t(x)];
    return (float((p >> 16) & 255) / 255.0f + float((p >> 8) & 255) / 255.0f + float(p & 255) / 255.0f) / 3.0f;
}

uint32_t BumpMap::encodeNormal(const Vector& n, float alpha)
{
    return Color(n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f, alpha).getARGB();
}

Vector BumpMap::normalise(float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length <= 0.0f)
        return Vector(0.0f, 0.0f, 1.0f);
    return Vector(x / length, y / length, z / length);
}

uint32_t BumpMap::litGrey(float xTerm, float yTerm, float zTerm)
{
    // Direction (0, 1, 0): only the y term counts.
    const float dot = xTerm * 0.0f + yTerm * 1.0f + zTerm * 0.0f;
    const float l = dot * 0.5f + 0.5f;
    Color c(l, l, l, 1.0f);
    c.clamp();
    return c.getARGB();
}
