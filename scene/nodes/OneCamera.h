#pragma once

#include "core/Matrix.h"
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/String.h"
#include "core/Vector.h"

class OnePositionInterPolator;
class OneRotationInterPolator;

// A viewpoint: a position and an axis-angle orientation, animated like a mesh node's, and the
// field of view (radians) its creator sets.
class OneCamera : public Object {
public:
    OneCamera() = default;
    explicit OneCamera(const String& name) : name(name) {}

    const String& getName() const { return name; }
    void setName(const String& newName) { name = newName; }
    void setPosition(const Vector& value) { position = value; }
    void setOrientation(const Quaternion& value) { orientation = value; }
    void setFieldOfView(float radians) { fieldOfView = radians; }
    float getFieldOfView() const { return fieldOfView; }

    // Animated (and stored back) or static.
    Vector getPosition();
    Quaternion getOrientation();

    // The orientation's rotation with the position in row 3: the camera's placement.
    void updateMatrix();
    Matrix getMatrix();

    // Not owned; null when not animated.
    void setPositionInterPolator(OnePositionInterPolator* value) { positionInterPolator = value; }
    void setOrientationInterPolator(OneRotationInterPolator* value) { orientationInterPolator = value; }
    OnePositionInterPolator* getPositionInterPolator() const { return positionInterPolator; }
    OneRotationInterPolator* getOrientationInterPolator() const { return orientationInterPolator; }

    // Record: name, camera matrix, position, orientation, field of view.
    void serialize(wFile* file) override;
    void import(wFile* file) override;

private:
    Matrix cameraMatrix;
    Vector position{0.0f, 0.0f, 0.0f};
    Quaternion orientation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 0.0f;
    String name;
    OnePositionInterPolator* positionInterPolator = nullptr;
    OneRotationInterPolator* orientationInterPolator = nullptr;
};
