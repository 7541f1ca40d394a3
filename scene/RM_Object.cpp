#include "scene/RM_Object.h"

#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/FileKind.h"
#include "core/FileRequester.h"
#include "core/IniFile.h"
#include "core/wFile.h"
#include "platform/os/Clock.h"
#include "scene/MeshContainer.h"
#include "scene/mesh/RM_Texture.h"
#include "scene/vrml/VrmlImport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

RM_Object* installed = nullptr;

// Loading a scene has always been followed by this pause.
constexpr unsigned kMissDelayMs = 5;

// What a file under a scene cache's name is when it is plainly no cache, in words ("a JPEG
// picture", "text", "a VRML 97 scene"); empty for bytes that may be a cache's, damaged or not
// (packed data, unknown binary bytes, nothing), and for a file not on disk.
String notACache(const String& cachePath)
{
    std::FILE* file = openFileStream(cachePath, "rb");
    if (!file)
        return String();
    char head[512];
    const int size = int(std::fread(head, 1, sizeof head, file));
    std::fclose(file);
    if (size <= 0)
        return String();
    // Unknown bytes may be a cache damaged on disk, and so may zeroed ones, which FileKind
    // takes for UTF-16 text.
    const String kind = FileKind::of(head, size);
    if (kind == FileKind::kBinaryData || kind == "UTF-16 text" || std::strncmp(kind.getCString(), "zlib-packed", 11) == 0)
        return String();
    if (!kind.isEmpty())
        return kind;
    return VrmlImport::whyNotVrml(head, size).isEmpty() ? "a VRML 97 scene" : "text";
}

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
    SmartPtr<MeshContainer> scene = loadObjectIntern(lower, name);
    platform::sleepMs(kMissDelayMs);
    return scene;
}

SmartPtr<MeshContainer> RM_Object::loadObjectIntern(const String& name, const String& asWritten)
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

    const bool vrmlEveryTime = demoConfig.getBool("vrmlEveryTime");
    const String cacheFile = resolveFilePath(cachePath);
    CacheFate fate = CacheFate::Untouched;
    // What the file is (NotACache), or why it was kept.
    String detail;
    if (cacheExists && !vrmlEveryTime) {
        // A texture the scene lacks is reported with the scene's file.
        FileRequester requester(String("the scene ") + cacheFile);
        SmartPtr<MeshContainer> scene = new MeshContainer(renderer);
        bool read = false;
        {
            wFile file(cachePath, false);
            read = scene->importUnreported(&file);
            file.close();
        }
        if (read) {
            scene->link();
            return scene;
        }
        const String notCache = notACache(cachePath);
        if (!vrmlExists) {
            // Without its VRML file the run cannot make it anew, and the report says so on every
            // run until the user acts; the file is named as the user spelled the scene.
            const String missing = makePath(asWritten.isEmpty() ? name : asWritten, "wrl", "vrml");
            if (notCache.isEmpty())
                fatalError(String("MeshContainer::import - damaged scene cache: ") + cacheFile + ", and no " + missing +
                           " to read the scene from instead: restore that VRML file (or the cache from a copy), or "
                           "delete the cache");
            else
                fatalError(String("MeshContainer::import - ") + cacheFile + " is " + notCache +
                           ", not a scene cache, and there is no " + missing + " to read the scene from");
            scene->link();
            return scene;
        }
        if (!notCache.isEmpty()) {
            fate = CacheFate::NotACache;
            detail = notCache;
        } else if (std::remove(cacheFile.getCString()) == 0) {
            // Of no use, and it would be read again on every run: the VRML file takes its place.
            fate = CacheFate::Deleted;
        } else {
            const int error = errno;
            fate = CacheFate::Kept;
            detail = String(error == EACCES || error == EPERM || error == EROFS ? "its folder cannot be written ("
                                                                                : "it cannot be deleted (") +
                     std::strerror(error) + ")";
        }
    } else if (cacheExists && vrmlExists && demoConfig.getBool("generateQVN")) {
        // Read or not, the file would be written over.
        detail = notACache(cachePath);
        if (!detail.isEmpty())
            fate = CacheFate::NotACache;
    }
    if (!vrmlExists)
        return SmartPtr<MeshContainer>();

    bool cached = false;
    SmartPtr<MeshContainer> scene =
        importVrml(name, vrmlPath, cachePath, fate == CacheFate::Untouched || fate == CacheFate::Deleted, &cached);
    reportCacheFate(fate, detail, cacheFile, vrmlEveryTime ? String() : resolveFilePath(vrmlPath), cached);
    return scene;
}

void RM_Object::reportCacheFate(CacheFate fate, const String& detail, const String& cacheFile, const String& vrmlFile,
                                bool cached)
{
    const char* const where = "MeshContainer::import";
    const String readFrom = String("the scene is read from ") + vrmlFile;
    switch (fate) {
    case CacheFate::Untouched:
        break;
    case CacheFate::Deleted:
        userFileWarning(where, String("damaged scene cache ") + cacheFile +
                                   (cached ? String(" replaced: ") + readFrom + " and cached anew"
                                           : String(" deleted: ") + readFrom));
        break;
    case CacheFate::Kept:
        userFileWarning(where, String("damaged scene cache ") + cacheFile + " kept, as " + detail + ": " + readFrom);
        break;
    case CacheFate::NotACache:
        userFileWarning(where, cacheFile + " is " + detail + ", not a scene cache: " +
                                   (vrmlFile.isEmpty() ? String() : readFrom + ", and ") +
                                   "no cache is written in its place");
        break;
    }
}

SmartPtr<MeshContainer> RM_Object::importVrml(const String& name, const String& vrmlPath, const String& cachePath,
                                              bool mayCache, bool* cached)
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
    bool written = false;
    bool notWritten = false;
    if (whole && mayCache && demoConfig.getBool("generateQVN")) {
        // The whole cache is made in memory before anything reaches the disk: one that would
        // pass the packed file's limit is not saved, and the scene is shown from its file.
        wFile file;
        file.open(cachePath, true, true);
        if (demoConfig.getBool("ConvQVNWithShadowInformation"))
            scene->prepareShadowInformation();
        scene->serialize(&file);
        const bool tooLarge = file.isTooLarge();
        const unsigned size = file.getPosition();
        file.close();
        written = file.wasSaved();
        notWritten = !written;
        if (tooLarge)
            reportCacheTooLarge(vrmlPath, size);
        else if (!written)
            reportUnsavedCache(cachePath, file.getSaveFailure());
    }
    // The scene becomes what was just written, so a fault of the cache shows at once (a cache
    // that was not saved is not there to read).
    if (whole && mayCache && demoConfig.getBool("checkQVN") && !notWritten) {
        wFile file(cachePath, false);
        scene->import(&file);
        file.close();
    }
    scene->link();
    reader.release();
    if (cached)
        *cached = written;
    return scene;
}

void RM_Object::reportCacheTooLarge(const String& vrmlPath, unsigned size)
{
    const unsigned limit = wFile::getPackedWriteLimit();
    const unsigned megabyte = 1u << 20;
    const String megabytes =
        limit % megabyte == 0 ? String(", ") + std::to_string(limit / megabyte).c_str() + " MB" : String();
    userFileWarning("RM_Object::loadObjectIntern",
                    resolveFilePath(vrmlPath) + " is not cached: its scene cache would hold " +
                        std::to_string(size).c_str() + " bytes, more than the " + std::to_string(limit).c_str() +
                        " a scene cache may hold (MAX_DECOMPRESSED_FILE" + megabytes +
                        "); the scene is read from this file on every run");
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
