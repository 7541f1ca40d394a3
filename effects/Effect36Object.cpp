#include "effects/Effect36Object.h"

#include "core/MathHelpers.h"
#include "render/RenderPass.h"

#include <cmath>

namespace {

constexpr float kRadius = 500.0f;

// mathSin(x) and mathCos(x) from one sine-and-cosine of x: the engine's cosine is the sine of
// x + c (c the float value of pi / 2), which is sin x cos c + cos x sin c. A thousand heads a
// frame take ten of each.
struct SinCos {
    float s, c;
};
inline SinCos sinCos(float x)
{
    // cos c and sin c for c = 1.5707963705062866.
    constexpr double kCosC = -4.371139000186241e-08;
    constexpr double kSinC = 0.999999999999999;
    const double d = double(x);
    const double s = std::sin(d), c = std::cos(d);
    return {float(s), float(s * kCosC + c * kSinC)};
}

} // namespace

Effect36Object::Effect36Object(Renderer* owner, int trailCount, int links)
    : LineTrails(owner, links, 0.75f, 20.0f, colorFactor)
{
    for (int i = 0; i < trailCount; ++i)
        addTrail(getHeadPosition(i));
    createBuffers();
}

Effect36Object::~Effect36Object() = default;

float Effect36Object::colorFactor(int k, int n)
{
    return 0.5f + 0.5f * mathSin((1.0f - float(k) / float(n)) * kMathPi);
}

Vector Effect36Object::headPosition(int index, float time)
{
    const float s = time / 15.0f;
    const float i = float(index);
    const float p = 1.33f * s + 1.11f * i;
    const float q = 1.07f * s + 2.11f * i;
    const float r = 2.11f * s + 1.07f * i;
    const SinCos a = sinCos(p);
    const SinCos b = sinCos(a.s + q); // u1, u4
    const SinCos c = sinCos(a.c + r); // u3, u2
    const float u1 = b.s, u2 = c.c, u3 = c.s, u4 = b.c;
    const float angleX = kMathPi * (0.3f * u3 + u1);
    const float angleY = kMathPi * (0.3f * u4 + u2);
    // (0, 0, 1) about x: (0, -sin ax, cos ax); that about y: x' = z sin ay, z' = z cos ay.
    const SinCos x = sinCos(angleX), y = sinCos(angleY);
    const float sx = x.s, cx = x.c, sy = y.s, cy = y.c;
    return Vector(cx * sy * kRadius, -sx * kRadius, cx * cy * kRadius);
}

void Effect36Object::computeHeads()
{
    for (size_t i = 0; i < heads.size(); ++i)
        heads[i] = getHeadPosition(int(i));
}

bool Effect36Object::drawsIn(int pass) const
{
    return pass == PASS_FRAME || (pass & PASS_LAYER) != 0;
}
