#pragma once

#include "core/Array.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "scene/nodes/OneCamera.h"
#include "scene/nodes/OneCoordInterPolator.h"
#include "scene/nodes/OneCoordInterPolatorKeyValueSource.h"
#include "scene/nodes/OneLight.h"
#include "scene/nodes/OneMesh.h"
#include "scene/nodes/OnePositionInterPolator.h"
#include "scene/nodes/OneRotationInterPolator.h"
#include "scene/nodes/OneRoute.h"
#include "scene/nodes/OneTimer.h"

class Mesh;
class Renderer;

// The node lists of one scene in the order the scene keeps them, with the key stores of its
// morphs: what the scene container owns and the animation (SceneAnimation.h) works on.
// Nodes point at each other (parents, interpolators, timers) without owning; these lists
// keep them alive.
struct SceneNodes {
    Array<SmartPtr<OneMesh>> meshes;
    Array<SmartPtr<OneLight>> lights;
    Array<SmartPtr<OneCamera>> cameras;
    Array<SmartPtr<OnePositionInterPolator>> positionInterPolators;
    Array<SmartPtr<OneRotationInterPolator>> rotationInterPolators;
    Array<SmartPtr<OneCoordInterPolator>> coordInterPolators;
    Array<SmartPtr<OneTimer>> timers;
    Array<SmartPtr<OneRoute>> routes;
    Renderer* renderer = nullptr;
    // An entry is empty once its keys were merged into an equal one.
    Array<SmartPtr<OneCoordInterPolatorKeyValueSource>> coordSources;
    // Per morph, the index of its entry in coordSources.
    Array<int> coordSourceIndex;

    // First match in list order. A missing name is fatal (the message names the scene's
    // operation) and gives an empty pointer; the caller carries on.
    SmartPtr<Mesh> getMeshByName(const String& name) const;
    SmartPtr<OneMesh> getOneMeshByName(const String& name) const;
    SmartPtr<OneLight> getOneLightByName(const String& name) const;
    SmartPtr<OneCamera> getOneCameraByName(const String& name) const;
    // Empty outside the list.
    SmartPtr<OneCamera> getOneCamera(int i) const;
};
