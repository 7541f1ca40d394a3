#pragma once

#include "core/Object.h"

// Projection parameters. The constructor and set take (left, bottom, right, top, ...),
// while the fields (and the record) run left, right, bottom, top.
class Frustum : public Object {
public:
    Frustum() = default;
    Frustum(float left, float bottom, float right, float top, float nearZ, float farZ, bool orthographic);

    void set(float left, float bottom, float right, float top, float nearZ, float farZ, bool orthographic);
    void setNearFar(float nearZ, float farZ) { near = nearZ, far = farZ; }
    void setUseAspect(bool use) { useAspect = use; }
    // Symmetric extent for a field of view (radians) at the current near distance.
    void setFov(float fov);

    float getLeft() const { return left; }
    float getRight() const { return right; }
    float getBottom() const { return bottom; }
    float getTop() const { return top; }
    float getNear() const { return near; }
    float getFar() const { return far; }
    bool isOrthographic() const { return orthographic; }
    bool getUseAspect() const { return useAspect; }

    // Record: six floats (left, right, bottom, top, near, far), then the orthographic and
    // useAspect bytes: 26 bytes.
    void serialize(wFile* file) override;
    void import(wFile* file) override;

    float left = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
    float near = 0.0f;
    float far = 0.0f;
    bool orthographic = false;
    bool useAspect = true;
    // Not part of the record; set clears it. The engine's scenes are all left-handed.
    bool rightHanded = false;
};
