#include "effects/Effect6.h"

#include "core/Debug.h"
#include "render/MainPart.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/RM_Texture.h"

Effect6::Effect6(Renderer* owner) : Effect(owner) {}

Effect6::~Effect6() = default;

void Effect6::init(Vector p1, Vector p2, Vector p3, Matrix squareTransform)
{
    frontPlane.setPlane(p3, p2, p1);
    backPlane.setPlane(p1, p2, p3);
    transform = squareTransform;
    reflection.setReflection(frontPlane);
    halfSize = 500.0f;

    mesh = new Mesh();
    mesh->setMaterialCount(1);
    mesh->setTextureSetCount(1);
    mesh->addTriangles(2, false);
    mesh->addVertices(4, false);
    mesh->addColors(1, false);
    TextureTriangleSet& uvTriangles = *mesh->getTextureTriangleSet(0);
    TextureVertexSet& uv = *mesh->getTextureVertexSet(0);
    uvTriangles.addTriangles(2, false);
    uv.addVertices(4, false, 2);

    const float s = halfSize;
    mesh->getVertex(0).set(-s, 0.0f, s);
    mesh->getVertex(1).set(s, 0.0f, s);
    mesh->getVertex(2).set(s, 0.0f, -s);
    mesh->getVertex(3).set(-s, 0.0f, -s);
    mesh->getTriangle(0).setVertices(0, 1, 2).setMaterial(0).setColors(0, 0, 0);
    mesh->getTriangle(1).setVertices(2, 3, 0).setMaterial(0).setColors(0, 0, 0);
    uv.getVertex(0).set(0.0f, 0.0f);
    uv.getVertex(1).set(1.0f, 0.0f);
    uv.getVertex(2).set(1.0f, 1.0f);
    uv.getVertex(3).set(0.0f, 1.0f);
    uvTriangles.getTriangle(0).set(0, 1, 2);
    uvTriangles.getTriangle(1).set(2, 3, 0);
    mesh->getColor(0).set(0.6f, 0.6f, 1.0f, 1.0f);

    mesh->createMeshDisplay(renderer, false);
    texture = RM_Texture::global().getTexture("mirror_gloss_white1");
}

void Effect6::setClipPlane(Object*, int pass)
{
    if (!running)
        return;
    if (seesReflection(pass)) {
        renderer->setClipPlane(0, frontPlane);
        renderer->setRenderState(RS_CLIPPLANEENABLE, renderer->getRenderState(RS_CLIPPLANEENABLE) | CLIP_PLANE_BIT);
    }
    if (pass & PASS_MIRROR) {
        renderer->setClipPlane(0, backPlane);
        renderer->setRenderState(RS_CLIPPLANEENABLE, renderer->getRenderState(RS_CLIPPLANEENABLE) | CLIP_PLANE_BIT);
    }
}

void Effect6::renderMirror(Object*, int pass)
{
    if (!running)
        return;
    if (seesReflection(pass)) {
        const Matrix keptGlobal = renderer->getGlobalObjectTransform();
        renderer->setGlobalObjectTransform(reflection);
        const bool keptMirror = renderer->isMirror();
        renderer->setMirror(!keptMirror);
        // The renderer turns this into counter-clockwise while mirrored.
        renderer->setRenderState(RS_CULLMODE, CULL_CW);
        if (MainPart* main = MainPart::getCurrent())
            main->render(this, PASS_MIRROR);
        renderer->setMirror(keptMirror);
        renderer->setGlobalObjectTransform(keptGlobal);
    }
    if (pass != PASS_FRAME && pass != PASS_GLOW && pass != PASS_LAYER)
        return;
    renderer->setRenderState(RS_CLIPPLANEENABLE,
                             renderer->getRenderState(RS_CLIPPLANEENABLE) & ~uint32_t(CLIP_PLANE_BIT));
    renderer->setTexture(0, texture.get());
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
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
