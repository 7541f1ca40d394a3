#pragma once

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "scene/MeshContainer.h"

// One entry of the scene manager's list: a scene and the lower-cased name it was asked for by.
class ObjectContainer : public Object {
public:
    SmartPtr<MeshContainer> meshContainer;
    String name;
};
