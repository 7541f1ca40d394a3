/*
 * Runs the scene-wide animation steps over the node lists. The per-frame update sets the timers'
 * time, marks the meshes dirty, then applies morphs and skins. The other functions start, loop and
 * switch timers and lights, re-place the lights under a scene matrix, merge and attach the morphs'
 * key stores, and prepare shadow data. Empty entries in the lists are skipped.
 */
#include "scene/nodes/SceneAnimation.h"

#include "core/Debug.h"
#include "core/Matrix.h"
#include "render/Renderer.h"
#include "scene/mesh/Mesh.h"
#include "scene/nodes/SceneLightMatrix.h"
#include "scene/nodes/SceneNodes.h"

namespace sceneAnimation {

void update(SceneNodes& nodes, double t)
{
    // Timers get the time first, so every fraction read below, whether by morphs here or by other
    // interpolators later, uses this frame's t.
    for (SmartPtr<OneTimer>& timer : nodes.timers)
        if (timer)
            timer->setNow(t);
    for (SmartPtr<OneMesh>& node : nodes.meshes)
        if (node)
            node->setDirty();
    for (SmartPtr<OneMesh>& node : nodes.meshes) {
        if (!node)
            continue;
        Mesh* mesh = node->getMesh().get();
        if (!mesh || mesh->getTriangleCount() == 0)
            continue;
        if (OneCoordInterPolator* morph = node->getCoordInterPolator()) {
            const float f = morph->getTimer() ? morph->getTimer()->getFraction() : 0.0f;
            // Before the first key the morph keeps the mesh as it is.
            if (morph->evaluate(f))
                mesh->applyCoordinateKeys(morph);
        }
        if (node->isSkinned())
            mesh->updateSkin();
    }
}

void startTimers(SceneNodes& nodes, double t)
{
    for (SmartPtr<OneTimer>& timer : nodes.timers)
        if (timer)
            timer->start(t);
}

void setTimersLoop(SceneNodes& nodes, bool loop)
{
    for (SmartPtr<OneTimer>& timer : nodes.timers)
        if (timer)
            timer->setLoop(loop);
}

void setLights(SceneNodes& nodes, bool on)
{
    for (SmartPtr<OneLight>& light : nodes.lights)
        if (light)
            light->setOn(on);
}

void reapplyLights(SceneNodes& nodes, const Matrix& m)
{
    // Without a renderer the default Matrix stands in for the global transform, so the lights use
    // m alone.
    const Matrix global = nodes.renderer ? nodes.renderer->getGlobalObjectTransform() : Matrix();
    setSceneLightMatrix(m * global);
    for (SmartPtr<OneLight>& light : nodes.lights)
        if (light)
            light->setAgain();
    // Reset afterwards, so lights re-applied elsewhere, such as through setLights, are placed
    // without this scene's transform.
    setSceneLightMatrix(Matrix());
}

namespace {

bool validSource(const SceneNodes& nodes, int index)
{
    // An index names a store only if it is in range and that entry has not been emptied by an
    // earlier merge.
    return index >= 0 && index < nodes.coordSources.getSize() && nodes.coordSources[index];
}

} // namespace

void shareCoordSources(SceneNodes& nodes)
{
    Array<int>& index = nodes.coordSourceIndex;
    // Only morphs that have both an interpolator slot and an index take part; the shorter of the
    // two lists bounds both loops.
    const int n = nodes.coordInterPolators.getSize() < index.getSize() ? nodes.coordInterPolators.getSize()
                                                                        : index.getSize();
    for (int i = 0; i < n; ++i) {
        const int a = index[i];
        if (!validSource(nodes, a))
            continue;
        // Each other morph whose store equals store a is pointed at a, and its own entry is
        // released, so validSource skips that entry from then on. Example: indices [0,1,2] with
        // stores 0 and 2 equal: at i=0, j=2 gets index 0 and store 0.
        for (int j = 0; j < n; ++j) {
            const int b = index[j];
            if (b == a || !validSource(nodes, b) || !nodes.coordSources[b]->equals(*nodes.coordSources[a]))
                continue;
            index[j] = a;
            if (nodes.coordInterPolators[j])
                nodes.coordInterPolators[j]->setSource(nodes.coordSources[a]);
            nodes.coordSources[b].release();
        }
    }
}

void attachCoordSources(SceneNodes& nodes)
{
    for (int i = 0; i < nodes.coordInterPolators.getSize(); ++i) {
        OneCoordInterPolator* morph = nodes.coordInterPolators[i].get();
        if (!morph)
            continue;
        // A morph beyond the end of the index list counts as index -1 and gets no store.
        const int a = i < nodes.coordSourceIndex.getSize() ? nodes.coordSourceIndex[i] : -1;
        if (a < 0 || a >= nodes.coordSources.getSize()) {
            debugLine("MeshContainer::attachCoordSources", String("no key store for:") + morph->getName());
            // An empty store is set explicitly, so a morph attached earlier does not keep its old
            // one.
            morph->setSource(SmartPtr<OneCoordInterPolatorKeyValueSource>());
            continue;
        }
        morph->setSource(nodes.coordSources[a]);
    }
}

void prepareShadowInformation(SceneNodes& nodes)
{
    for (SmartPtr<OneMesh>& node : nodes.meshes)
        if (node && node->getMesh() && node->getMesh()->getTriangleCount() > 0)
            node->getMesh()->generateShadowInformation();
}

} // namespace sceneAnimation
