#pragma once

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "render/CubeTexture.h"
#include "render/SphereTexture.h"
#include "render/Texture.h"

#include <cstdint>

class Renderer;

// The texture of one display stage, loaded from a material's texture name through the
// program's texture manager. A marker in the name picks the kind and is removed before the
// lookup: "!envi-" / "!envi2-" a cube map, "!senvi-" / "!senvi2-" a sphere map (the "2" forms
// follow the camera's rotation); the name "notexture" binds nothing.
class InternTexture : public Object {
public:
    enum { KIND_NONE = 0, KIND_PLAIN = 1, KIND_CUBE = 2, KIND_SPHERE = 3 };

    // What a name asks for: the kind, the name to look up, and the view-relative choice.
    struct Request {
        int kind = KIND_PLAIN;
        String name;
        bool viewRelative = false;
    };
    static Request parseName(const String& name);

    InternTexture() = default;
    explicit InternTexture(const String& name) { load(name); }

    // Replaces whatever was loaded.
    void load(const String& name);
    // Binds to the stage (kind none unbinds it). A view-relative map stays switched so until
    // endDraw, so that the draw itself sees it.
    void bind(Renderer* renderer, int stage);
    void endDraw();

    RenderTexture* getRenderTexture() const;

    SmartPtr<Texture> texture;
    SmartPtr<CubeTexture> cubeTexture;
    SmartPtr<SphereTexture> sphereTexture;
    bool viewRelative = false;
    std::int32_t kind = KIND_NONE;
};
