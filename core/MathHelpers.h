#pragma once

#include <cstdint>

// Random numbers and scalar math of the whole engine. Scalar functions take and return
// floats; they compute in double precision and round the result.

// The runtime generator the engine relies on, with the classic 0..32767 range on every
// platform (the C library's rand() differs between systems).
void engineSrand(unsigned seed);
int engineRand();
constexpr int kEngineRandMax = 32767;
// Its state before any seeding.
constexpr unsigned kEngineRandStartSeed = 1;

// Seeds the runtime generator with the time of day; called once at start-up.
void initMath();
// engineRand() / 32767: [0, 1], both ends possible.
float randomUnit();
// [0, n) for n >= 1; larger ranges combine several draws.
int randomBelow(int n);

// The engine's own replayable generator: state * 214013 + 2531011, result bits 10..24.
int lcgRandom();
float lcgRandomUnit();
// The remix mode seeds it from its script.
void setLcgRandomState(std::int32_t state);
std::int32_t getLcgRandomState();
// Its state before any seeding.
constexpr std::int32_t kLcgRandomStartState = 0;

// Pi and a whole turn, as the nearest floats.
constexpr float kMathPi = 3.1415927f;
constexpr float kMathTwoPi = 6.2831855f;

float mathSin(float x);
float mathCos(float x);
float mathTan(float x);
float mathAcos(float x);
float mathAtan2(float y, float x);
float mathSqrt(float x);
float mathFabs(float x);
// Floor of the absolute value: the integer part without sign.
float mathFloorAbs(float x);
// Fractional part carrying the sign of x (-2.25 gives -0.25).
float mathFrac(float x);
// For positive b the result lies in [0, b).
float mathFmod(float a, float b);
int mathAbsInt(int i);
// The float's bits, for state values the device takes as floats.
std::uint32_t floatToDWord(float f);
