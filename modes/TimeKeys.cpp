#include "modes/TimeKeys.h"

#include "scene/MeshContainer.h"

double TimeKeys::bookmark = 0.0;
bool TimeKeys::bookmarkSet = false;

void TimeKeys::onKey(int virtualKey, bool released, double& sceneTime, MeshContainer* scene)
{
    if (!released && virtualKey == 'A') {
        sceneTime = 0.0;
        if (scene)
            scene->startTimers(0.0);
    }
    if (!bookmarkSet) {
        bookmarkSet = true;
        bookmark = sceneTime;
    }
    if (released)
        return;
    if (virtualKey == 'B') {
        bookmark = sceneTime;
    } else if (virtualKey == 'C') {
        sceneTime = bookmark;
        if (scene)
            scene->startTimers(0.0);
    }
}

void TimeKeys::forgetBookmark()
{
    bookmark = 0.0;
    bookmarkSet = false;
}
