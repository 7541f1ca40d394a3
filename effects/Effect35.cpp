/*
 * Loads a scene and gives each object that has triangles its own trail set. render turns the
 * scene's lights on, updates and draws the scene under transform, draws every trail set between
 * beginLines and endLines, then turns the lights off again.
 */
#include "effects/Effect35.h"

#include "render/Renderer.h"
#include "scene/mesh/Mesh.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneMesh.h"
#include "scene/RM_Object.h"

namespace {
constexpr int kLinks = 15;
} // namespace

Effect35::Effect35(Renderer* owner) : Effect(owner) {}

Effect35::~Effect35() = default;

void Effect35::init(const String& sceneName)
{
    initScene(RM_Object::global().getObject(sceneName));
}

void Effect35::initScene(const SmartPtr<MeshContainer>& loaded)
{
    time = 0.0;
    scene = loaded;
    objects.setSize(0);
    // A null scene leaves objects empty, and render then stops at its scene check.
    if (!scene)
        return;
    // The scene's lights shine only while the effect draws.
    scene->setLights(false);
    for (int i = 0; i < scene->getOneMeshCount(); ++i) {
        SmartPtr<OneMesh> node = scene->getOneMesh(i);
        // Nodes without a mesh or without triangles get no trails.
        if (node && node->getMesh() && node->getMesh()->getTriangleCount() > 0)
            objects.add(new Effect35Object(renderer, node, kLinks));
    }
}

void Effect35::render(EngineObject* requester, int pass)
{
    if (!running || !scene || !LineTrails::effectDrawsIn(pass))
        return;
    scene->setLights(true);
    scene->update(time);
    scene->render(transform);

    LineTrails::beginLines(renderer, transform);
    for (int i = 0; i < objects.getSize(); ++i)
        objects[i]->render(requester, pass);
    LineTrails::endLines(renderer);
    scene->setLights(false);
}
