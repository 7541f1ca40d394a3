#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "render/LightingMaterial.h"
#include "scene/mesh/InternTexture.h"

#include <cstdint>

class Material;
class Renderer;

// The render-side copy of a mesh material in one display buffer: its textures (stage i =
// entry i), colours and the states it draws with.
class InternMaterial : public Object {
public:
    InternMaterial() = default;
    // Copies the material and loads one texture per texture name.
    InternMaterial(const Material& material, int materialIndex);

    // Sets the textures and the states this material asks for before a draw, and takes back
    // what it changed afterwards (see Mesh::renderMeshDisplay).
    void apply(Renderer* renderer);
    void restore(Renderer* renderer);

    Array<SmartPtr<InternTexture>> textures;
    // Diffuse, ambient, specular and emissive colours and the specular power, as sent.
    LightingMaterial colors;
    bool lighting = false;
    bool clearTextureStage = false;
    std::int32_t srcBlend = 1;
    std::int32_t destBlend = 0;
    std::int32_t blendOp = 0;
    bool twoSided = true;
    std::int32_t materialIndex = 0;
};
