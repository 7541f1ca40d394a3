/*
 * Applies the viewers' time keys to a caller's clock and bookmark. The default bookmark is one
 * static shared by every call that passes none.
 */
#include "modes/TimeKeys.h"

#include "scene/MeshContainer.h"

TimeKeys::Bookmark TimeKeys::shared;

bool TimeKeys::onKey(int virtualKey, bool released, double& sceneTime, MeshContainer* scene, Bookmark& bookmark)
{
    bool jumped = false;
    // 'A' is handled before the bookmark's first setting, so a first press of 'A' bookmarks time
    // 0.
    if (!released && virtualKey == 'A') {
        sceneTime = 0.0;
        if (scene)
            scene->startTimers(0.0);
        jumped = true;
    }
    if (!bookmark.set) {
        bookmark.set = true;
        bookmark.time = sceneTime;
    }
    if (released)
        return jumped;
    if (virtualKey == 'B') {
        bookmark.time = sceneTime;
    } else if (virtualKey == 'C') {
        sceneTime = bookmark.time;
        if (scene)
            scene->startTimers(0.0);
        jumped = true;
    }
    return jumped;
}
