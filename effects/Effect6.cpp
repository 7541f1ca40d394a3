/*
 * Draws a planar mirror around its owner's scene draw. init fixes two opposite-facing planes
 * through three points, the reflection in the front one, and a textured square. setClipPlane then
 * clips the owner's objects to the proper side of the plane, and renderMirror first redraws the
 * scene through the reflection and then multiplies the square onto the frame.
 */
#include "effects/Effect6.h"

#include "core/Debug.h"
#include "effects/common/ClipPlanes.h"
#include "effects/common/MeshQuad.h"
#include "render/MainPart.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/mesh/RM_Texture.h"

Effect6::Effect6(Renderer* owner) : Effect(owner) {}

Effect6::~Effect6() = default;

void Effect6::init(Vector p1, Vector p2, Vector p3, Matrix squareTransform)
{
    // The same points in reversed order give the plane facing the other way, so each of the two
    // clip planes keeps the opposite side.
    frontPlane.setPlane(p3, p2, p1);
    backPlane.setPlane(p1, p2, p3);
    transform = squareTransform;
    reflection.setReflection(frontPlane);
    halfSize = 500.0f;

    mesh = new Mesh();
    mesh->setMaterialCount(1);
    mesh->setTextureSetCount(1);
    // The square in the local x-z plane, the whole picture once over it.
    MeshQuad square;
    const float s = halfSize;
    square.corners[0].set(-s, 0.0f, s);
    square.corners[1].set(s, 0.0f, s);
    square.corners[2].set(s, 0.0f, -s);
    square.corners[3].set(-s, 0.0f, -s);
    square.color.set(0.6f, 0.6f, 1.0f, 1.0f);
    square.appendTo(*mesh);
    mesh->resetBases();
    mesh->createMeshDisplay(renderer, false);
    texture = RM_Texture::global().getTexture("mirror_gloss_white1");
}

void Effect6::setClipPlane(Object*, int pass)
{
    if (!running)
        return;
    if (seesReflection(pass)) {
        renderer->setClipPlane(0, frontPlane);
        ClipPlanes::enable(renderer, CLIP_PLANE_BIT);
    }
    if (pass & PASS_MIRROR) {
        renderer->setClipPlane(0, backPlane);
        ClipPlanes::enable(renderer, CLIP_PLANE_BIT);
    }
}

void Effect6::renderMirror(Object*, int pass)
{
    if (!running)
        return;
    if (seesReflection(pass)) {
        // The transform and the mirror flag are restored afterwards, so the owner's own draw
        // continues unchanged.
        const Matrix keptGlobal = renderer->getGlobalObjectTransform();
        renderer->setGlobalObjectTransform(reflection);
        const bool keptMirror = renderer->isMirror();
        renderer->setMirror(!keptMirror);
        // The renderer turns this into counter-clockwise while mirrored.
        renderer->setRenderState(RS_CULLMODE, CULL_CW);
        // With no running main part no reflection is drawn, but the square still is.
        if (MainPart* main = MainPart::getCurrent())
            main->render(this, PASS_MIRROR);
        renderer->setMirror(keptMirror);
        renderer->setGlobalObjectTransform(keptGlobal);
    }
    if (pass != PASS_FRAME && pass != PASS_GLOW && pass != PASS_LAYER)
        return;
    // The square lies in the mirror plane, so clip plane 0 is turned off before drawing it.
    ClipPlanes::disable(renderer, CLIP_PLANE_BIT);
    renderer->setTexture(0, texture.get());
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    // Zero times the source plus the frame times the source colour: each frame pixel is multiplied
    // by the texture and tint.
    renderer->setRenderState(RS_SRCBLEND, BLEND_ZERO);
    // In the glow pass the square covers what lies behind it with black.
    renderer->setRenderState(RS_DESTBLEND, pass == PASS_GLOW ? BLEND_ZERO : BLEND_SRCCOLOR);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setDeferMode(0);
    renderer->setObjectTransform(transform, 0);
    mesh->renderMeshDisplay();
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
}

void Effect6::render(EngineObject*, int)
{
    if (running)
        fatalError("Effect6::render - function called but not implemented");
}
