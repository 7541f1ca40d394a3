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
    // A texture the scene lacks is reported with the scene's file.
    FileRequester requester(String("the scene ") + resolveFilePath(fromCache ? cachePath : vrmlPath));
    if (fromCache) {
        SmartPtr<MeshContainer> scene = new MeshContainer(renderer);
        {
            wFile file(cachePath, false);
            scene->import(&file);
            file.close();
        }
        scene->link();
        return scene;
    }
    if (!vrmlExists)
        return SmartPtr<MeshContainer>();

    const int fatalErrorsBefore = fatalErrorCount();
    SmartPtr<VrmlImport> reader = new VrmlImport(renderer);
    reader->loadVrml(name);
    SmartPtr<MeshContainer> scene = reader->createMeshContainer();
    scene->link();
    // A cache is read instead of its VRML file from then on: one of a file read only in part,
    // or one that failed or drew a warning anywhere on the way (a texture it lacks included),
    // would outlive the file's repair and silence the report.
    const bool whole = reader->isFaultless() && fatalErrorCount() == fatalErrorsBefore;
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
