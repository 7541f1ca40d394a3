#pragma once

#include "core/Array.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "scene/mesh/TextureContainer.h"

class Renderer;

// The texture resource manager: every plain, cube and sphere texture is requested from it by
// name and kept for the whole run. Names are lower-cased; "colour+alpha" names two JPEG files
// combined into one picture; "nomipmap" anywhere in a name (or the no-mipmap switch) turns mip
// levels off; plain textures are scaled up to powers of two within the device's limits; a
// cube texture is the six files name_LF, _RT, _TP, _BM, _FR, _BA at an edge of at most 256.
// A missing file still gives a defined (opaque black) texture.
//
// The program has one, reached through global(); the composition root may install its own
// with setGlobal, and tests install an instance of their own the same way.
class RM_Texture {
public:
    RM_Texture();
    virtual ~RM_Texture();
    RM_Texture(const RM_Texture&) = delete;
    RM_Texture& operator=(const RM_Texture&) = delete;

    // The installed manager, or the program's built-in one when none is installed.
    static RM_Texture& global();
    // Installs a manager (null goes back to the built-in one); returns the previous setting.
    static RM_Texture* setGlobal(RM_Texture* manager);

    void setContext(Renderer* renderer);
    Renderer* getContext() const { return renderer; }

    // The cached texture of that kind and lower-cased name, loaded on a miss (which then waits
    // a moment, as loading always has). Empty only while no renderer is set.
    SmartPtr<Texture> getTexture(const String& name);
    SmartPtr<CubeTexture> getCubeTexture(const String& name);
    SmartPtr<SphereTexture> getSphereTexture(const String& name);

    // While set, plain textures are made without mip levels (callers set it around a request).
    void setNoMipmap(bool on) { noMipmap = on; }
    bool getNoMipmap() const { return noMipmap; }

    int getEntryCount() const { return cache.getSize(); }
    const TextureContainer& getEntry(int i) const { return cache[i]; }
    // Lets every cached texture go (the cache is otherwise kept until the manager goes).
    void clear() { cache.clear(); }

protected:
    // Make the texture of a lower-cased name (the renderer is set).
    SmartPtr<Texture> loadTextureIntern(const String& name);
    SmartPtr<CubeTexture> loadCubeTextureIntern(const String& name);
    SmartPtr<SphereTexture> loadSphereTextureIntern(const String& name);

private:
    // The shared path of the three getters: look up, or load and append an entry of the kind.
    template <class T>
    SmartPtr<T> request(const String& name, int kind, SmartPtr<T> TextureContainer::*slot,
                        SmartPtr<T> (RM_Texture::*load)(const String&));

    bool noMipmap = false;
    Array<TextureContainer> cache;
    Renderer* renderer = nullptr;
};
