#pragma once

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"

class Mesh;

// What a scene that casts shadows hands its meshes to while it renders. The program's stencil
// shadows implement it; the global shadow pointer below holds the one instance, or nothing
// while shadows are off. Main thread only.
class ShadowCasterRecorder : public Object {
public:
    // Records mesh as a caster for this frame, placed by the renderer's current world matrix
    // 0 and seen from its camera, its volume cast away from light over extrusion units.
    virtual void addCaster(const SmartPtr<Mesh>& mesh, const Vector& light, float extrusion) = 0;
};

// The global shadow pointer: holds a reference to what it is given; an empty pointer
// releases it.
ShadowCasterRecorder* getGlobalShadow();
void setGlobalShadow(const SmartPtr<ShadowCasterRecorder>& shadow);
