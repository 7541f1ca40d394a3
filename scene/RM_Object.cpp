#include "scene/RM_Object.h"

#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/FileRequester.h"
#include "core/IniFile.h"
#include "core/wFile.h"
#include "platform/os/Clock.h"
#include "scene/MeshContainer.h"
#include "scene/mesh/RM_Texture.h"
#include "scene/vrml/VrmlImport.h"

#include <cstdio>

namespace {

RM_Object* installed = nullptr;

// Loading a scene has always been followed by this pause.
constexpr unsigned kMissDelayMs = 5;

} // namespace

RM_Object::RM_Object() = default;
RM_Object::~RM_Object() = default;

RM_Object& RM_Object::global()
{
    static RM_Object builtIn;
    return installed ? *installed : builtIn;
}

RM_Object* RM_Object::setGlobal(RM_Object* manager)
{
    RM_Object* previous = installed;
    installed = manager;
    return previous;
}

SmartPtr<MeshContainer> RM_Object::getObject(const String& name)
{
    const String lower = name.toLower();
    for (const ObjectContainer& entry : objects)
        if (entry.name == lower)
            return entry.meshContainer;
    SmartPtr<MeshContainer> scene = loadObjectIntern(lower);
    platform::sleepMs(kMissDelayMs);
    return scene;
}

SmartPtr<MeshContainer> RM_Object::loadObjectIntern(const String& name)
{
    bool vrmlExists = false;
    bool cacheExists = false;
    const String vrmlPath = makePath(name, "wrl", "vrml", &vrmlExists);
    const String cachePath = makePath(name, "qvn", "qvn", &cacheExists);
    if (!vrmlExists && !cacheExists) {
        // An empty name is the key that gave none (loadedObject not set), not a file ".wrl".
        const String unset = name.isEmpty() ? demoConfigUnsetFile("wrl") : String();
        if (!unset.isEmpty()) {
            fatalError(String("RM_Object::loadObjectIntern - no file name: ") + unset);
            return SmartPtr<MeshContainer>();
        }
        const String requester = FileRequester::current();
        fatalError(String("RM_Object::loadObjectIntern - Object not found:") + name + ", looked for as " + vrmlPath +
                   " (vrmlPath \"" + demoConfig.getString("vrmlPath") + "\") and " + cachePath + " (objectPath \"" +
                   demoConfig.getString("objectPath") + "\")" + (requester.isEmpty() ? String() : String(" by ") + requester));
        return SmartPtr<MeshContainer>();
    }

    const bool fromCache = cacheExists && !demoConfig.getBool("vrmlEveryTime");
    if (fromCache) {
        // A texture the scene lacks is reported with the scene's file.
        FileRequester requester(String("the scene ") + resolveFilePath(cachePath));
        SmartPtr<MeshContainer> scene = new MeshContainer(renderer);
        bool read = false;
        {
            wFile file(cachePath, false);
            read = scene->importUnreported(&file);
            file.close();
        }
        if (read || !vrmlExists) {
            // Without its VRML file the run cannot make it anew, and the report says so on every
            // run until the user acts.
            if (!read)
                fatalError(String("MeshContainer::import - damaged scene cache: ") + resolveFilePath(cachePath) +
                           ", and no " + vrmlPath + " to read the scene from instead: restore that VRML file (or the "
                           "cache from a copy), or delete the cache");
            scene->link();
            return scene;
        }
        // Of no use, and it would be read again on every run: the VRML file takes its place.
        std::remove(cachePath.getCString());
        const bool writes = demoConfig.getBool("generateQVN");
        userFileWarning("MeshContainer::import",
                        String("damaged scene cache ") + resolveFilePath(cachePath) +
                            (writes ? " replaced" : " deleted") + ": the scene is read from " +
                            resolveFilePath(vrmlPath) + (writes ? " and cached anew" : ""));
    }
    if (!vrmlExists)
        return SmartPtr<MeshContainer>();
    return importVrml(name, vrmlPath, cachePath);
}

SmartPtr<MeshContainer> RM_Object::importVrml(const String& name, const String& vrmlPath, const String& cachePath)
{
    FileRequester requester(String("the scene ") + resolveFilePath(vrmlPath));
    const int fatalErrorsBefore = fatalErrorCount();
    SmartPtr<VrmlImport> reader = new VrmlImport(renderer);
    reader->loadVrml(name);
    SmartPtr<MeshContainer> scene = reader->createMeshContainer();
    scene->link();
    // A cache is read instead of its VRML file from then on: one of a file read only in part,
    // or one that failed or drew a warning anywhere on the way (a texture it lacks included),
    // would outlive the file's repair and silence the report. Nor is a scene with nothing to
    // draw cached: a file being saved reads so for a moment, and that cache would hide it.
    const bool whole =
        reader->isFaultless() && fatalErrorCount() == fatalErrorsBefore && scene->hasSomethingToDraw();
    bool unsaved = false;
    if (whole && demoConfig.getBool("generateQVN")) {
        wFile file(cachePath, true);
        if (demoConfig.getBool("ConvQVNWithShadowInformation"))
            scene->prepareShadowInformation();
        scene->serialize(&file);
        file.close();
        unsaved = !file.wasSaved();
        if (unsaved)
            reportUnsavedCache(cachePath, file.getSaveFailure());
    }
    // The scene becomes what was just written, so a fault of the cache shows at once (a cache
    // that could not be saved is not there to read).
    if (whole && demoConfig.getBool("checkQVN") && !unsaved) {
        wFile file(cachePath, false);
        scene->import(&file);
        file.close();
    }
    scene->link();
    reader.release();
    return scene;
}

void RM_Object::reportUnsavedCache(const String& cachePath, const String& cause)
{
    const String folder = resolveFilePath(cachePath).getPath();
    if (!unsavedCacheCauses.insert(std::string(folder.getCString()) + "\n" + cause.getCString()).second)
        return;
    userWarning(String("RM_Object::loadObjectIntern - scene caches cannot be saved in ") + folder + " (objectPath \"" +
                demoConfig.getString("objectPath") + "\"): " + cause + "; the scenes are read from their VRML files");
}

void setResourceContext(Renderer* renderer)
{
    RM_Texture::global().setContext(renderer);
    RM_Object::global().setRenderer(renderer);
}
