/*
 * Flies a camera along a fixed path through the "flag" scene and hangs one cloth flag between each
 * pair of its marker spheres. init must run first: it gathers the markers and makes one flag per
 * two markers. update advances time, each flag's simulation and the camera. render draws the scene
 * with that camera, then gives flag i the camera-space positions of its two i + 1 markers as
 * anchors and draws it.
 */
#include "effects/Effect26Object.h"

#include "core/MathHelpers.h"
#include "render/Renderer.h"
#include "scene/RM_Object.h"

Effect26Object::Effect26Object(Renderer* renderer) : Effect(renderer) {}

Effect26Object::~Effect26Object() = default;

void Effect26Object::init()
{
    time = 0.0;
    scene = RM_Object::global().getObject("flag");
    prefix = String("flag").toLower();
    markers.clear();
    flags.clear();
    if (!scene)
        return;
    for (int i = 0; i < scene->getOneMeshCount(); ++i) {
        SmartPtr<OneMesh> node = scene->getOneMesh(i);
        // Only spheres count, so other meshes carrying the prefix do not add to the flag count.
        if (node && node->isSphere() && node->getName().toLower().find(prefix) == 0)
            markers.add(node);
    }
    // A leftover odd marker is dropped: 5 markers make 2 flags.
    const int count = markers.getSize() / 2;
    for (int i = 0; i < count; ++i) {
        SmartPtr<Effect26> flag = new Effect26(renderer);
        flag->init("bflag", 5, 40, 6.0f, 25.0f, 0.9f, 5.0f, 0.0f, 0.25f);
        flag->setRunning(true);
        flags.add(flag);
    }
}

SmartPtr<OneMesh> Effect26Object::findMarker(const String& markerPrefix, int n, int k) const
{
    // Names are compared lower-cased. For example, prefix "flag" with n 2 and k 1 looks for
    // "flag2point1".
    const String wanted = (markerPrefix + n + "Point" + k).toLower();
    for (const SmartPtr<OneMesh>& marker : markers)
        if (marker->getName().toLower() == wanted)
            return marker;
    return SmartPtr<OneMesh>();
}

Vector Effect26Object::pathAt(float t)
{
    return Vector(800.0f * mathSin(mathSin(1.31f * t / 5.0f) + 1.11f * t / 5.0f),
                  800.0f * mathSin(mathSin(1.71f * t / 5.0f) + 1.31f * t / 5.0f), 700.0f * mathSin(1.71f * t * 0.5f));
}

void Effect26Object::update(double dt)
{
    if (!running)
        return;
    time += dt;
    for (SmartPtr<Effect26>& flag : flags)
        flag->update(dt);
    const Vector point = pathAt(float(time));
    if (!hasPreviousPoint) {
        previousPoint = point;
        hasPreviousPoint = true;
    }
    // The camera looks along the direction of travel, from the previous update's point to this
    // one.
    camera.lookAt(previousPoint, point, Vector(0.0f, 1.0f, 0.0f));
    previousPoint = point;
}

void Effect26Object::render(EngineObject* requester, int pass)
{
    if (!running || !(pass == PASS_FRAME || pass == PASS_LAYER) || !scene)
        return;
    renderer->setRenderState(RS_LIGHTING, 1);
    // The scene is advanced to the effect's time here, at draw time, rather than in update.
    scene->update(time);
    scene->render(camera);
    for (int i = 0; i < flags.getSize(); ++i) {
        SmartPtr<OneMesh> a = findMarker(prefix, i + 1, 0);
        SmartPtr<OneMesh> b = findMarker(prefix, i + 1, 1);
        // A flag without both markers has no place to hang.
        if (!a || !b)
            continue;
        Vector anchorA = a->getWorldMatrix().getTranslation();
        Vector anchorB = b->getWorldMatrix().getTranslation();
        // The flags draw under an identity object transform, so their anchors are taken into the
        // camera's space here.
        anchorA.transformPoint(camera);
        anchorB.transformPoint(camera);
        flags[i]->setAnchors(anchorA, anchorB);
        flags[i]->render(requester, pass);
    }
}
