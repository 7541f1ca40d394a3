/*
 * Builds a stack of textured squares once in init, drifts it in update and draws it three times
 * per pass with additive blending. init sets the sizes that buildPlanes reads, so it has to run
 * before update or render use the mesh. update advances the clock, takes a new direction from
 * directionAt and subtracts a drift from position. render reduces that position with
 * wrappedPosition and places each of the three draws with drawMatrix.
 */
#include "effects/Effect1.h"

#include "core/MathHelpers.h"
#include "effects/common/EffectStates.h"
#include "effects/common/OneColorMesh.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"
#include "scene/mesh/RM_Texture.h"

namespace {
// A quarter turn, pi / 2 radians.
constexpr float kQuarterTurn = 1.5707964f;
constexpr float kDriftSpeed = 300.0f;
constexpr int kDraws = 3;
} // namespace

Effect1::Effect1(Renderer* owner) : Effect(owner), position(0.0f, 0.0f, 0.0f), direction(1.0f, 0.0f, 0.0f, 0.0f) {}

Effect1::~Effect1() = default;

void Effect1::init()
{
    planeCount = 10;
    spacing = 100.0f;
    textureDensity = 0.5f;
    time = 0.0;
    // buildPlanes reads planeCount, spacing and textureDensity, so these are set first.
    buildPlanes();
    texture = RM_Texture::global().getTexture("pattern_alpha");
    position.set(0.0f, 0.0f, 0.0f);
    direction.set(0.0f, 0.0f, 0.0f, 0.0f);
}

void Effect1::buildPlanes()
{
    mesh = OneColorMesh::create(0.08f, 0.08f, 0.08f);
    mesh->setTextureSetCount(1);
    mesh->addVertices(4 * planeCount, false);
    mesh->addTriangles(2 * planeCount, false);
    TextureVertexSet& uv = *mesh->getTextureVertexSet(0);
    TextureTriangleSet& uvTriangles = *mesh->getTextureTriangleSet(0);
    uv.addVertices(4 * planeCount, false, 2);
    uvTriangles.addTriangles(2 * planeCount, false);

    // h is the half-width: 10 x 100 = 1000, so each square spans 2000. t is the texture coordinate
    // at the far corner: 0.5 x 100 = 50 repeats across.
    const float h = float(planeCount) * spacing;
    const float t = textureDensity * spacing;
    const float corners[4][2] = {{-h, h}, {h, h}, {h, -h}, {-h, -h}};
    const float uvs[4][2] = {{0.0f, 0.0f}, {t, 0.0f}, {t, t}, {0.0f, t}};
    for (int k = 0; k < planeCount; ++k) {
        const int v = 4 * k;
        for (int c = 0; c < 4; ++c) {
            // Plane k lies at z = k x spacing, so the ten planes sit at 0, 100, ... 900.
            mesh->getVertex(v + c).set(corners[c][0], corners[c][1], float(k) * spacing);
            uv.getVertex(v + c).set(uvs[c][0], uvs[c][1]);
        }
        // The two triangles of a square share the diagonal from v to v + 2.
        mesh->getTriangle(2 * k).setVertices(v, v + 1, v + 2).setMaterial(0).setColors(0, 0, 0);
        mesh->getTriangle(2 * k + 1).setVertices(v + 2, v + 3, v).setMaterial(0).setColors(0, 0, 0);
        uvTriangles.getTriangle(2 * k).set(v, v + 1, v + 2);
        uvTriangles.getTriangle(2 * k + 1).set(v + 2, v + 3, v);
    }
    mesh->createMeshDisplay(renderer, false);
}

Quaternion Effect1::directionAt(float t)
{
    // The axis components follow sines and cosines at rates 1, 10/13 and 10/17 of t.
    Vector axis(mathSin(t), mathCos(10.0f * t / 13.0f), mathSin(10.0f * t / 17.0f));
    axis.normalize();
    return Quaternion(axis.x, axis.y, axis.z, mathFmod(10.0f * t / 23.0f, 6.2831855f));
}

void Effect1::update(double dt)
{
    if (!running)
        return;
    time += dt;
    direction = directionAt(float(time));
    // Drift is 300 units a second along the axis: with dt 0.02, the position moves 6 units.
    const Vector drift = direction.getAxis().getNormalized() * (kDriftSpeed * float(dt));
    position.sub(drift);
}

Vector Effect1::wrappedPosition() const
{
    // m = 100 / 0.5 = 200. That is two plane spacings and five texture periods (2000 / 50 = 40
    // units each), so a shift by 200 on any axis draws the same picture.
    const float m = spacing / textureDensity;
    return Vector(mathFmod(position.x, m), mathFmod(position.y, m), mathFmod(position.z, m));
}

Matrix Effect1::drawMatrix(int draw, const Vector& p)
{
    Matrix m;
    if (draw == 1)
        m.rotationX(kQuarterTurn);
    else if (draw == 2)
        m.rotationY(kQuarterTurn);
    m.setTranslation(p);
    return m;
}

void Effect1::render(EngineObject*, int pass)
{
    // This compares pass by equality, so a combined pass mask draws nothing.
    if (!running || !mesh || (pass != PASS_FRAME && pass != PASS_GLOW && pass != PASS_LAYER))
        return;
    const Vector p = wrappedPosition();
    // Wrap addressing lets texture coordinates up to 50 repeat the pattern.
    renderer->setTexture(0, texture.get());
    renderer->setTextureState(0, TSS_ADDRESSU, TADDRESS_WRAP);
    renderer->setTextureState(0, TSS_ADDRESSV, TADDRESS_WRAP);
    renderer->setRenderState(RS_LIGHTING, 0);
    // Additive states go on here and are taken back by putBack after the three draws.
    EffectStates::additive(renderer);
    for (int i = 0; i < kDraws; ++i) {
        // Draw 0 keeps the planes across z, draw 1 turns them across y and draw 2 across x. All
        // three share the same wrapped position.
        renderer->setObjectTransform(drawMatrix(i, p), 0);
        mesh->renderMeshDisplay();
    }
    EffectStates::putBack(renderer, false);
}
