#pragma once

#include "core/Object.h"

// Six floats; the renderer turns x, y, width and height into integers when applying them.
class ViewPort : public Object {
public:
    ViewPort() = default;
    ViewPort(float x, float y, float width, float height, float minZ, float maxZ)
        : x(x), y(y), width(width), height(height), minZ(minZ), maxZ(maxZ)
    {
    }

    void set(float nx, float ny, float nWidth, float nHeight, float nMinZ, float nMaxZ)
    {
        x = nx, y = ny, width = nWidth, height = nHeight, minZ = nMinZ, maxZ = nMaxZ;
    }
    float getX() const { return x; }
    float getY() const { return y; }
    float getWidth() const { return width; }
    float getHeight() const { return height; }
    float getMinZ() const { return minZ; }
    float getMaxZ() const { return maxZ; }

    // Record: the six floats in field order.
    void serialize(wFile* file) override;
    void import(wFile* file) override;

    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};
