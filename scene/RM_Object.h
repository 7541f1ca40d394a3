#pragma once

#include "core/Array.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "scene/ObjectContainer.h"

#include <set>
#include <string>

class MeshContainer;
class Renderer;

// The scene resource manager: every scene is requested from it by name (lower-cased) and read
// from its cache file (name.qvn, category "qvn") or imported from its VRML file (name.wrl,
// category "vrml"), then linked. The configuration decides:
//   vrmlEveryTime                 import the VRML file even when a cache exists (no VRML
//                                 file then: no scene, no message)
//   generateQVN                   after an import, write the cache (one that cannot be
//                                 saved is said once for its folder and cause)
//   ConvQVNWithShadowInformation  with the shadow information of every mesh
//   checkQVN                      read the cache just written back into the scene
// A VRML file read only in part (cut short, empty, nested too deep), one that is no VRML 97
// text, one whose reading failed or was warned about in any way, and a scene with nothing to
// draw are neither cached nor checked: a report comes again on every run until the file is
// mended. Nor is a scene whose cache would pass the packed file's limit
// (MAX_DECOMPRESSED_FILE): it is shown from its VRML file, with one line.
// A damaged cache is deleted and its VRML file read in its place, with one line saying what
// was done (kept when its folder cannot be written); without the VRML file the damage is
// fatal, with what to do. A file under the cache's name that is something else (a picture,
// text) is named as what it is, and never deleted or written over.
// One of the two files missing is not fatal. Every request loads anew, so each caller owns its
// scene with its own timers and animation state.
//
// The program has one, reached through global(); tests install their own with setGlobal.
class RM_Object {
public:
    RM_Object();
    virtual ~RM_Object();
    RM_Object(const RM_Object&) = delete;
    RM_Object& operator=(const RM_Object&) = delete;

    // The installed manager, or the program's built-in one when none is installed.
    static RM_Object& global();
    // Installs a manager (null goes back to the built-in one); returns the previous setting.
    static RM_Object* setGlobal(RM_Object* manager);

    // Given to every scene made here.
    void setRenderer(Renderer* newRenderer) { renderer = newRenderer; }
    Renderer* getRenderer() const { return renderer; }

    // The scene of that name (any case), loaded on a miss, which then waits a moment as
    // loading always has. Null when no scene was loaded.
    SmartPtr<MeshContainer> getObject(const String& name);

protected:
    // Cache or VRML file of a lower-cased name, by the decision above. asWritten: the name as
    // the caller spelled it, for a report of a file that is not there (empty: name).
    SmartPtr<MeshContainer> loadObjectIntern(const String& name, const String& asWritten = String());

private:
    // One line for each folder and cause a scene cache could not be saved for (a read-only
    // folder is one line, not one a scene).
    void reportUnsavedCache(const String& cachePath, const String& cause);
    // One line naming a scene whose cache of size bytes would pass the packed file's limit.
    static void reportCacheTooLarge(const String& vrmlPath, unsigned size);
    // What became of a file under a scene cache's name that did not read as one, said once the
    // scene is read (only then is it known whether a new cache took its place): detail is
    // what the file is (NotACache) or why it was kept; vrmlFile the file the scene was read
    // from, empty when it was read from there anyway (vrmlEveryTime).
    enum class CacheFate { Untouched, Deleted, Kept, NotACache };
    static void reportCacheFate(CacheFate fate, const String& detail, const String& cacheFile, const String& vrmlFile,
                                bool cached);
    // The VRML file read and linked, and cached when the decision above allows and mayCache
    // (false: the file under the cache's name is to stay); cached says whether it was.
    SmartPtr<MeshContainer> importVrml(const String& name, const String& vrmlPath, const String& cachePath,
                                       bool mayCache, bool* cached);

    Array<ObjectContainer> objects;
    Renderer* renderer = nullptr;
    std::set<std::string> unsavedCacheCauses;
};

// Hands one renderer to both resource managers (textures and scenes); every main part calls
// it before it loads anything.
void setResourceContext(Renderer* renderer);
