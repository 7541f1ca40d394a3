#pragma once

#include "core/Object.h"

#include <cstdint>

// Four float channels; packed into 0xAARRGGBB by scaling with 255.
class Color : public Object {
public:
    Color() = default;
    Color(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}

    void set(const Color& other) { r = other.r, g = other.g, b = other.b, a = other.a; }
    void set(float red, float green, float blue, float alpha) { r = red, g = green, b = blue, a = alpha; }
    float getR() const { return r; }
    float getG() const { return g; }
    float getB() const { return b; }
    float getA() const { return a; }
    void setR(float v) { r = v; }
    void setG(float v) { g = v; }
    void setB(float v) { b = v; }
    void setA(float v) { a = v; }

    // Each channel times 255, truncated; a channel outside 0..1 packs as 0 or 255, NaN as 0.
    std::uint32_t getARGB() const;
    void clamp();

    // Record: r, g, b, a as four floats.
    void serialize(wFile* file) override;
    void import(wFile* file) override;

    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};
