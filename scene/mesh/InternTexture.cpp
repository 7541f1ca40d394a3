/*
 * Turns a material's texture name into a plain, cube or sphere texture fetched from the global
 * texture manager, and sets it on a stage around a draw. parseName strips the first marker and
 * picks the kind and view-relative flag, load keeps only the matching pointer, and bind and
 * endDraw must bracket each draw so a view-relative map is switched on for it and off after.
 */
#include "scene/mesh/InternTexture.h"

#include "render/Renderer.h"
#include "scene/mesh/RM_Texture.h"

namespace {

struct Marker {
    const char* text;
    int kind;
    bool viewRelative;
};

// Tested in this order, each anywhere in the name.
const Marker kMarkers[] = {
    {"!envi-", InternTexture::KIND_CUBE, false},
    {"!envi2-", InternTexture::KIND_CUBE, true},
    {"!senvi-", InternTexture::KIND_SPHERE, false},
    {"!senvi2-", InternTexture::KIND_SPHERE, true},
};

} // namespace

InternTexture::Request InternTexture::parseName(const String& name)
{
    Request request;
    request.name = name;
    // The first marker found anywhere in the name wins; "!envi2-" does not contain "!envi-", so
    // the two never both match. Example: "sky!envi2-" gives lookup name "sky", cube kind,
    // view-relative.
    for (const Marker& marker : kMarkers) {
        if (name.find(marker.text) >= 0) {
            request.name.replace(marker.text, "");
            request.kind = marker.kind;
            request.viewRelative = marker.viewRelative;
            return request;
        }
    }
    // Reached only when no marker matched; the comparison ignores case, and any other name keeps
    // the default plain kind.
    if (name.toLower() == "notexture")
        request.kind = KIND_NONE;
    return request;
}

void InternTexture::load(const String& name)
{
    // All three pointers are dropped first, so loading a name of another kind leaves no earlier
    // texture behind.
    texture.release();
    cubeTexture.release();
    sphereTexture.release();
    const Request request = parseName(name);
    kind = request.kind;
    viewRelative = request.viewRelative;
    RM_Texture& manager = RM_Texture::global();
    if (kind == KIND_PLAIN)
        texture = manager.getTexture(request.name);
    else if (kind == KIND_CUBE)
        cubeTexture = manager.getCubeTexture(request.name);
    else if (kind == KIND_SPHERE)
        sphereTexture = manager.getSphereTexture(request.name);
}

RenderTexture* InternTexture::getRenderTexture() const
{
    switch (kind) {
    case KIND_PLAIN:
        return texture.get();
    case KIND_CUBE:
        return cubeTexture.get();
    case KIND_SPHERE:
        return sphereTexture.get();
    default:
        return nullptr;
    }
}

void InternTexture::bind(Renderer* renderer, int stage)
{
    if (!renderer)
        return;
    if (viewRelative) {
        if (cubeTexture)
            cubeTexture->setViewRelative(true);
        if (sphereTexture)
            sphereTexture->setViewRelative(true);
    }
    renderer->setTexture(stage, getRenderTexture());
}

void InternTexture::endDraw()
{
    // Switched back only after the draw: switching unbinds the texture and resets its stage.
    if (!viewRelative)
        return;
    if (cubeTexture)
        cubeTexture->setViewRelative(false);
    if (sphereTexture)
        sphereTexture->setViewRelative(false);
}
