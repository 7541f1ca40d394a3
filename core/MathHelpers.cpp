/*
 * Holds two linear congruential generators in file-local state and wraps the C math functions as
 * float-in, float-out calls. initMath seeds the runtime generator from the clock, and randomUnit
 * and randomBelow draw from it. lcgRandom keeps separate state that the set and get calls save and
 * restore, so its sequence for a given state is not changed by runtime draws.
 */
#include "core/MathHelpers.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace {
std::uint32_t runtimeState = kEngineRandStartSeed;
std::int32_t lcgState = kLcgRandomStartState;
} // namespace

void engineSrand(unsigned seed)
{
    runtimeState = seed;
}

int engineRand()
{
    // Unsigned arithmetic wraps modulo 2^32, and the result is bits 16 to 30, so it lies in
    // 0..32767.
    runtimeState = runtimeState * 214013u + 2531011u;
    return static_cast<int>((runtimeState >> 16) & 0x7FFFu);
}

void initMath()
{
    engineSrand(static_cast<unsigned>(std::time(nullptr)));
}

float randomUnit()
{
    return static_cast<float>(engineRand() / 32767.0);
}

int randomBelow(int n)
{
    if (n <= 1)
        return 0;
    if (n < 32767)
        return engineRand() % n;
    // Wider ranges: base-32767 digits, in wrapping 32-bit arithmetic.
    std::uint32_t sum = 0;
    std::uint32_t scale = 1;
    // For n = 100000, the loop draws at scale 1 and again at scale 32767. It then stops because
    // the next scale, 32767 squared, is not below n. The sum is then reduced modulo n.
    while (scale < static_cast<std::uint32_t>(n)) {
        sum += static_cast<std::uint32_t>(engineRand()) * scale;
        std::uint32_t next = scale * 32767u;
        if (next / 32767u != scale) // a further digit would wrap the scale to below n forever
            break;
        scale = next;
    }
    return static_cast<int>(sum % static_cast<std::uint32_t>(n));
}

int lcgRandom()
{
    // The signed state is stepped as unsigned, so overflow wraps with defined results.
    std::uint32_t state = static_cast<std::uint32_t>(lcgState) * 214013u + 2531011u;
    lcgState = static_cast<std::int32_t>(state);
    return static_cast<int>((state >> 10) & 0x7FFFu);
}

float lcgRandomUnit()
{
    return static_cast<float>(lcgRandom() / 32767.0);
}

void setLcgRandomState(std::int32_t state)
{
    lcgState = state;
}

std::int32_t getLcgRandomState()
{
    return lcgState;
}

float mathSin(float x)
{
    return static_cast<float>(std::sin(static_cast<double>(x)));
}

float mathCos(float x)
{
    // The float value of pi/2, as the rest of the engine was tuned with it.
    return static_cast<float>(std::sin(static_cast<double>(x) + 1.5707963705062866));
}

float mathTan(float x)
{
    return static_cast<float>(std::tan(static_cast<double>(x)));
}

float mathAcos(float x)
{
    return static_cast<float>(std::acos(static_cast<double>(x)));
}

float mathAtan2(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

float mathSqrt(float x)
{
    return static_cast<float>(std::sqrt(static_cast<double>(x)));
}

float mathFabs(float x)
{
    return static_cast<float>(std::fabs(static_cast<double>(x)));
}

float mathFloorAbs(float x)
{
    return static_cast<float>(std::floor(std::fabs(static_cast<double>(x))));
}

float mathFrac(float x)
{
    double a = std::fabs(static_cast<double>(x));
    double f = a - std::floor(a);
    return static_cast<float>(x < 0.0f ? -f : f);
}

float mathFmod(float a, float b)
{
    float r = mathFrac(a / b) * b;
    // Example with a = -1 and b = 3: mathFrac(-0.333) times 3 gives -1, and adding b gives 2.
    return r >= 0.0f ? r : b + r;
}

int mathAbsInt(int i)
{
    // Negating in unsigned arithmetic avoids signed overflow for the most negative int.
    return i < 0 ? static_cast<int>(0u - static_cast<unsigned>(i)) : i;
}

std::uint32_t floatToDWord(float f)
{
    std::uint32_t bits;
    // memcpy reads the float's bits without breaking aliasing rules.
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}
