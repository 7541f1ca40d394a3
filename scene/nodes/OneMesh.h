#pragma once

#include "core/Matrix.h"
#include "core/Object.h"
#include "core/Quaternion.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "scene/mesh/Mesh.h"

#include <cstdint>

class OneCoordInterPolator;
class OnePositionInterPolator;
class OneRotationInterPolator;

// A scene node placed in the world: an instance of a Mesh (or none: a pure transform or a
// sphere marker) with a VRML-style transform, optional interpolators per animatable value,
// a parent node and draw callbacks. Getters of animated values evaluate the interpolator and
// store the result as the static value, so a record written later holds that moment.
class OneMesh : public Object {
public:
    // Called with the node around its draw; the pre-draw result false skips the draw. The
    // values are pointer-sized so that an object can ride along.
    using RenderCallback = bool (*)(OneMesh* node, std::intptr_t value1, std::intptr_t value2);

    // Rotation and scale orientation (1, 0, 0, 0), translation and scale (0, 0, 0), source
    // "noSource", coordinates "noCoord", nothing bound.
    OneMesh();
    OneMesh(const SmartPtr<Mesh>& mesh, const String& name);
    ~OneMesh() override;
    OneMesh(const OneMesh&) = delete;
    OneMesh& operator=(const OneMesh&) = delete;

    const SmartPtr<Mesh>& getMesh() const { return mesh; }
    void setMesh(const SmartPtr<Mesh>& newMesh) { mesh = newMesh; }
    const String& getName() const { return name; }
    void setName(const String& newName) { name = newName; }
    const String& getSourceName() const { return sourceName; }
    void setSourceName(const String& value) { sourceName = value; }
    const String& getCoordName() const { return coordName; }
    void setCoordName(const String& value) { coordName = value; }
    // The source name differs from "noSource": the geometry is another node's.
    bool sharesSource() const;

    // Store the value and nothing else.
    void setRotation(const Quaternion& value) { rotation = value; }
    void setScaleOrientation(const Quaternion& value) { scaleOrientation = value; }
    void setTranslation(const Vector& value) { translation = value; }
    void setScale(const Vector& value) { scale = value; }
    void setSphere(bool on) { sphere = on; }
    void setSphereRadius(float radius) { sphereRadius = radius; }
    bool isSphere() const { return sphere; }
    float getSphereRadius() const { return sphereRadius; }
    void setSkinned(bool on) { skinned = on; }
    bool isSkinned() const { return skinned; }
    void setBone(bool on) { bone = on; }
    bool isBone() const { return bone; }

    // Animated or static (see the class comment).
    Vector getTranslation();
    Quaternion getRotation();
    Quaternion getScaleOrientation();
    // A scale interpolator's keys went through the position reader's conversion, which
    // (10, 10, -10) undoes.
    Vector getScale();

    // Not owned: the scene's lists keep them alive. Null when not animated.
    void setTranslationInterPolator(OnePositionInterPolator* value) { translationInterPolator = value; }
    void setRotationInterPolator(OneRotationInterPolator* value) { rotationInterPolator = value; }
    void setScaleInterPolator(OnePositionInterPolator* value) { scaleInterPolator = value; }
    void setScaleOrientationInterPolator(OneRotationInterPolator* value) { scaleOrientationInterPolator = value; }
    void setCoordInterPolator(OneCoordInterPolator* value) { coordInterPolator = value; }
    OnePositionInterPolator* getTranslationInterPolator() const { return translationInterPolator; }
    OneRotationInterPolator* getRotationInterPolator() const { return rotationInterPolator; }
    OnePositionInterPolator* getScaleInterPolator() const { return scaleInterPolator; }
    OneRotationInterPolator* getScaleOrientationInterPolator() const { return scaleOrientationInterPolator; }
    OneCoordInterPolator* getCoordInterPolator() const { return coordInterPolator; }

    // Refuses (with a debug line, keeping the old parent) a parent whose chain leads back to
    // this node, which would make the world matrix recurse without end.
    bool setParent(OneMesh* newParent);
    OneMesh* getParent() const { return parent; }

    void setPreRenderCallback(RenderCallback callback, std::intptr_t value1, std::intptr_t value2);
    void setPostRenderCallback(RenderCallback callback, std::intptr_t value1, std::intptr_t value2);
    // No callback: true (draw).
    bool callPreRender();
    void callPostRender();

    // The scene marks every node each frame; the world matrix is rebuilt when next asked for.
    void setDirty() { dirty = true; }
    bool isDirty() const { return dirty; }
    // While dirty: inverse(SO) x diag(S) x SO x R, translation in row 3, then x the parent's.
    void updateWorldMatrix();
    Matrix getWorldMatrix();

    // Record: name, source name, coordinate name, world matrix, rotation, translation, scale,
    // scale orientation, mesh tag (0 none, 1 a Mesh record follows, 2 shared by source
    // name), sphere flag, sphere radius, skinned flag, bone flag. Bindings are not stored.
    void serialize(wFile* file) override;
    void import(wFile* file) override;
    enum { MESH_NONE = 0, MESH_OWN = 1, MESH_SHARED = 2 };

private:
    // The local transform x the parent's world matrix, which is up to date.
    void computeWorldMatrix();

    bool dirty = true;
    SmartPtr<Mesh> mesh;
    String name;
    String sourceName;
    String coordName;
    Matrix worldMatrix;
    Quaternion rotation;
    Vector translation;
    Vector scale;
    Quaternion scaleOrientation;
    OnePositionInterPolator* translationInterPolator = nullptr;
    OneRotationInterPolator* rotationInterPolator = nullptr;
    OnePositionInterPolator* scaleInterPolator = nullptr;
    OneRotationInterPolator* scaleOrientationInterPolator = nullptr;
    OneCoordInterPolator* coordInterPolator = nullptr;
    OneMesh* parent = nullptr;
    bool sphere = false;
    float sphereRadius = 0.0f;
    bool skinned = false;
    bool bone = false;
    RenderCallback preRender = nullptr;
    std::intptr_t preRenderValue1 = 0;
    std::intptr_t preRenderValue2 = 0;
    RenderCallback postRender = nullptr;
    std::intptr_t postRenderValue1 = 0;
    std::intptr_t postRenderValue2 = 0;
};
