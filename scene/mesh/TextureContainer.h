#pragma once

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "render/CubeTexture.h"
#include "render/SphereTexture.h"
#include "render/Texture.h"

#include <cstdint>

// One entry of the texture cache: the lower-cased name it was requested under, its kind,
// and the one texture pointer of that kind.
class TextureContainer : public Object {
public:
    enum { KIND_PLAIN = 1, KIND_CUBE = 2, KIND_SPHERE = 3 };

    SmartPtr<Texture> texture;
    SmartPtr<SphereTexture> sphereTexture;
    SmartPtr<CubeTexture> cubeTexture;
    String name;
    std::int32_t kind = KIND_PLAIN;
};
