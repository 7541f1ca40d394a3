/*
 * Caches textures by kind and lower-cased name for the whole run, loading on a miss. The three
 * getters share request, which scans the cache in order, calls the kind's loader through a member
 * pointer and appends the result; the loaders need the renderer set by setContext. Plain textures
 * are sized up to powers of two within the device limits and scaled into level 0. Sphere textures
 * keep the image size, and cube textures load six suffixed files scaled to one edge. global
 * returns the manager installed by setGlobal, or else a function-local built-in one.
 */
#include "scene/mesh/RM_Texture.h"

#include "core/Debug.h"
#include "core/Image.h"
#include "platform/os/Clock.h"
#include "render/Renderer.h"

#include <algorithm>

namespace {

// Only a stored pointer: the manager passed to setGlobal must outlive its time as the installed
// one.
RM_Texture* installed = nullptr;

// The wait after every cache miss.
constexpr unsigned kMissDelayMs = 5;
// The largest cube edge loaded from files.
constexpr int kMaxCubeEdge = 256;

// "colour+alpha" names two pictures (split at the first '+'); markers stay in the file names.
SmartPtr<Image> loadNamedImage(const String& name)
{
    // For example, "wall+mask" loads "wall" with "mask" as the alpha picture's name; a name
    // without '+' loads as it is.
    const int plus = name.find("+");
    if (plus < 0)
        return loadImage(name, nullptr);
    String color = name;
    color.erase(plus, color.getLength() - plus);
    String alpha = name;
    alpha.erase(0, plus + 1);
    return loadImage(color, &alpha);
}

int powerOfTwoAtLeast(int n)
{
    int p = 1;
    // Doubles until p reaches n, stopping at 1 << 30 so p cannot overflow; for example, 300 gives
    // 512, 256 stays 256, and 0 gives 1.
    while (p < n && p < (1 << 30))
        p *= 2;
    return p;
}

// A device limit of 0 means none was reported.
int clampToLimit(int size, int limit) { return limit > 0 ? std::min(size, limit) : size; }

} // namespace

RM_Texture::RM_Texture() = default;
RM_Texture::~RM_Texture() = default;

RM_Texture& RM_Texture::global()
{
    static RM_Texture builtIn;
    return installed ? *installed : builtIn;
}

RM_Texture* RM_Texture::setGlobal(RM_Texture* manager)
{
    RM_Texture* previous = installed;
    installed = manager;
    return previous;
}

void RM_Texture::setContext(Renderer* newRenderer) { renderer = newRenderer; }

template <class T>
SmartPtr<T> RM_Texture::request(const String& name, int kind, SmartPtr<T> TextureContainer::*slot,
                                SmartPtr<T> (RM_Texture::*load)(const String&))
{
    // Lookup and storage both use the lower-cased name, so "Wall.JPG" and "wall.jpg" share one
    // entry.
    const String key = name.toLower();
    for (const TextureContainer& entry : cache)
        if (entry.kind == kind && entry.name == key)
            return entry.*slot;
    // Nothing is cached without a renderer, so the same request after setContext still loads.
    if (!renderer) {
        debugLine("RM_Texture::request", String("no renderer for:") + key);
        return SmartPtr<T>();
    }
    TextureContainer entry;
    entry.*slot = (this->*load)(key);
    entry.name = key;
    entry.kind = kind;
    cache.add(entry);
    // Only misses wait; hits return at once.
    platform::sleepMs(kMissDelayMs);
    return entry.*slot;
}

SmartPtr<Texture> RM_Texture::getTexture(const String& name)
{
    return request(name, TextureContainer::KIND_PLAIN, &TextureContainer::texture, &RM_Texture::loadTextureIntern);
}

SmartPtr<CubeTexture> RM_Texture::getCubeTexture(const String& name)
{
    return request(name, TextureContainer::KIND_CUBE, &TextureContainer::cubeTexture,
                   &RM_Texture::loadCubeTextureIntern);
}

SmartPtr<SphereTexture> RM_Texture::getSphereTexture(const String& name)
{
    return request(name, TextureContainer::KIND_SPHERE, &TextureContainer::sphereTexture,
                   &RM_Texture::loadSphereTextureIntern);
}

SmartPtr<Texture> RM_Texture::loadTextureIntern(const String& name)
{
    SmartPtr<Image> image = loadNamedImage(name);
    const RendererCaps& caps = renderer->getCaps();
    // For example, a 300x200 image gives 512x256, and each side is then capped by the device limit
    // if one is reported.
    const int width = clampToLimit(powerOfTwoAtLeast(image->getWidth()), caps.maxTextureWidth);
    const int height = clampToLimit(powerOfTwoAtLeast(image->getHeight()), caps.maxTextureHeight);
    // The name is already lower-cased here, so the marker matches in any letter case.
    const bool mipmaps = !(noMipmap || name.find("nomipmap") >= 0);

    SmartPtr<Texture> texture = renderer->createTexture();
    texture->create(width, height, mipmaps, defaultTextureFormat);
    // Scaled straight into level 0 (nearest pixel), which has the size the device made.
    if (SmartPtr<Image> top = texture->getImage(0)) {
        top->blitScaled(*image, 0, 0);
        if (mipmaps)
            texture->generateMipLevelsFromTop();
        texture->finalize();
    }
    return texture;
}

SmartPtr<SphereTexture> RM_Texture::loadSphereTextureIntern(const String& name)
{
    SmartPtr<Image> image = loadNamedImage(name);
    SmartPtr<SphereTexture> texture = renderer->createSphereTexture();
    // A sphere map keeps its own size.
    texture->create(image->getWidth(), image->getHeight(), true, defaultTextureFormat);
    if (SmartPtr<Image> top = texture->getImage(0)) {
        top->blit(*image, 0, 0);
        texture->generateMipLevelsFromTop();
        texture->finalize();
    }
    return texture;
}

SmartPtr<CubeTexture> RM_Texture::loadCubeTextureIntern(const String& name)
{
    // File order; face i of the cube takes picture i.
    static const char* const suffixes[CubeTexture::FACE_COUNT] = {"_LF", "_RT", "_TP", "_BM", "_FR", "_BA"};
    SmartPtr<Image> faces[CubeTexture::FACE_COUNT];
    for (int i = 0; i < CubeTexture::FACE_COUNT; ++i) {
        faces[i] = loadImage(name + suffixes[i], nullptr);
        // Each face must be square and as wide as the one before. A mismatch is only logged, and
        // loading continues.
        if (i > 0 && (faces[i]->getWidth() != faces[i]->getHeight() ||
                      faces[i]->getWidth() != faces[i - 1]->getWidth()))
            debugOutput(String("RM_Texture::loadCubeTextureIntern - cubeTextureSize must be both powers of two best is 256:") +
                        name);
    }
    // The edge comes from the last face, capped at kMaxCubeEdge; every face is then scaled to that
    // edge, so mismatched faces still fill the cube.
    const int edge = std::min(faces[CubeTexture::FACE_COUNT - 1]->getWidth(), kMaxCubeEdge);

    SmartPtr<CubeTexture> texture = renderer->createCubeTexture();
    texture->create(edge, true, defaultTextureFormat);
    for (int i = 0; i < CubeTexture::FACE_COUNT; ++i)
        if (SmartPtr<Image> face = texture->getImage(i))
            face->blitScaled(*faces[i], 0, 0, edge, edge);
    texture->finalize();
    return texture;
}
