/*
 * Drives the metaball surface. init sizes the lattice arrays for a 30-cell grid, places the balls,
 * builds the environment and dot-3 textures from one picture and makes the first build. update
 * moves the balls and the light as fixed functions of time and marks the surface for rebuilding.
 * render rebuilds when marked, then draws the mesh twice, the bump-mapped draw blended onto the
 * environment draw.
 */
#include "effects/Effect9.h"

#include "core/Debug.h"
#include "core/Image.h"
#include "core/MathHelpers.h"
#include "core/MetaballTables.h"
#include "effects/common/EffectStates.h"
#include "render/Dot3Texture.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/SphereTexture.h"
#include "render/TextureFormat.h"
#include "scene/mesh/Mesh.h"
#include "scene/mesh/RM_Texture.h"

#include <initializer_list>

namespace {
const char* const kBumpPicture = "metaballs_bump";
} // namespace

Effect9::Effect9(Renderer* owner) : Effect(owner)
{
    initCubeFaceTable();
}

Effect9::~Effect9() = default;

void Effect9::init()
{
    for (int axis = 0; axis < 3; ++axis) {
        latticeExtent[axis] = 800.0f;
        cellCount[axis] = 30;
        fieldExtent[axis] = 4.0f;
    }
    // 200 / 21 as a float.
    threshold = 9.5238094f;
    vertexStamp = 0;
    addMetaBalls(BALL_COUNT);

    // 30^3 = 27000 cubes and 31^3 = 29791 lattice points.
    const int cubes = cellCount[0] * cellCount[1] * cellCount[2];
    const int points = (cellCount[0] + 1) * (cellCount[1] + 1) * (cellCount[2] + 1);
    cubeState.setSize(cubeState.getSize() + cubes);
    fieldValue.setSize(fieldValue.getSize() + points);
    fieldColor.setSize(fieldColor.getSize() + points);
    sampled.setSize(sampled.getSize() + points);
    // -1 marks an edge that has no vertex yet.
    for (Array<int>* cache : {&edgeCacheX, &edgeCacheY, &edgeCacheZ}) {
        cache->setSize(cache->getSize() + points);
        for (int& entry : *cache)
            entry = -1;
    }
    initVoxelOffsetTable(cellCount[0] + 1, cellCount[1] + 1);
    time = 0.0;

    mesh = new Mesh();
    mesh->setMaterialCount(1);
    // Culled counter-clockwise: the surface's outward winding faces the camera.
    mesh->getMaterial(0).twoSided = false;

    environmentMap = RM_Texture::global().getSphereTexture(kBumpPicture);
    bumpMap = renderer->createDot3Texture();
    SmartPtr<Image> picture = loadImage(kBumpPicture, nullptr);
    bumpMap->create(picture->getWidth(), picture->getHeight(), true, defaultTextureFormat, true);
    // The picture fills the top level, from which the smaller mip levels are then made.
    if (SmartPtr<Image> top = bumpMap->getImage(0))
        top->blit(*picture, 0, 0);
    bumpMap->generateMipLevelsFromTop();
    bumpMap->generateLevels();

    buildSurface();
    // Marked after the build as well, so the first render builds again before drawing.
    surfaceDirty = true;
}

void Effect9::addMetaBalls(int count)
{
    if (count != BALL_COUNT)
        fatalError("Effect9::addMetaBalls - not ten metaballs");
    if (count < 0)
        count = 0;
    ballColors.setSize(ballColors.getSize() + count);
    // Only the entries the table has: a short count leaves fewer than ten.
    for (int i = 0; i < BALL_COUNT && i < ballColors.getSize(); ++i)
        ballColors[i].set(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
        SmartPtr<Effect9MetaBall> ball = new Effect9MetaBall();
        float centre[3];
        for (int axis = 0; axis < 3; ++axis) {
            const float extent = latticeExtent[axis];
            const float r = randomUnit();
            // For extent 800 this is 400 + 200 r on each axis, one random draw per axis.
            centre[axis] = 0.5f * extent + r * (0.5f * extent - 0.25f * extent);
        }
        ball->position.set(centre[0], centre[1], centre[2]);
        ball->strength = 1.0f;
        ball->fieldPosition = toField(ball->position);
        ball->color.set(ballColors[i].r, ballColors[i].g, ballColors[i].b, 1.0f);
        balls.add(ball);
    }
}

void Effect9::setRunning(bool value)
{
    running = value;
}

void Effect9::update(double dt)
{
    if (!running)
        return;
    time += dt;
    moveMetaBalls();
    // Every running update marks a rebuild, so each frame drawn after motion builds the surface
    // again.
    surfaceDirty = true;
    transform.setIdentity();
    light = lightPosition(float(time));
}

Vector Effect9::ballPosition(int i, float a, const float extent[3])
{
    const float n = float(i);
    const float x = mathSin((mathSin(1.2f * n + a) + 2.0f * (2.3f * a + n + 5431.1235f) / 10.0f) / 1.2f);
    const float y =
        mathSin((mathCos(2.0f * (3.4f * n + a) / 3.0f) + 3.0f * (1.2f * a + n + 1234.4321f) / 10.0f) / 1.2f);
    const float z = mathCos((mathCos(4.0f * (2.4f * n + a) / 3.0f) + (3.4f * a + n + 5678.6787f) / 10.0f) / 1.2f);
    // Each coordinate is at most 0.5 e ± e/2.7: for 800, 103.7 to 696.3, inside the lattice.
    return Vector(0.5f * extent[0] + extent[0] / 2.7f * x, 0.5f * extent[1] + extent[1] / 2.7f * y,
                  0.5f * extent[2] + extent[2] / 2.7f * z);
}

void Effect9::moveMetaBalls()
{
    const float a = float(time);
    // Bounded by both the count and the list, so a count larger than the list reads no missing
    // ball.
    for (int i = 0; i < ballCount && i < balls.getSize(); ++i) {
        Effect9MetaBall& ball = *balls[i];
        ball.position = ballPosition(i, a, latticeExtent);
        ball.fieldPosition = toField(ball.position);
    }
}

Vector Effect9::lightPosition(float t)
{
    Matrix rx, ry;
    rx.rotationX(-t * 77.0f / 89.0f);
    ry.rotationY(-t * 99.0f / 77.0f);
    Vector position(0.0f, 0.0f, 100.0f);
    // The rotations keep the light 100 units from the origin.
    position.transformPoint(rx * ry);
    return position;
}

Vector Effect9::lightDirection(const Matrix& camera, const Vector& lightPoint, const Matrix& world, int pass)
{
    Matrix view = camera;
    view.invert();
    Vector l = lightPoint;
    l.transformPoint(view);
    Vector p = world.getTranslation();
    p.transformPoint(view);
    Vector d = pass == PASS_GLOW ? l - p : p - l;
    d.normalize();
    return d;
}

void Effect9::render(EngineObject*, int pass)
{
    // Nothing is drawn while the last build made no vertices.
    if (!running || vertexCount <= 0)
        return;
    if (pass != PASS_FRAME && pass != PASS_WATER && pass != PASS_GLOW && pass != PASS_MIRROR && pass != PASS_LAYER)
        return;
    // Set before any rebuild, from the light and transform of the last update.
    bumpMap->setLightDirection(lightDirection(renderer->getViewTransform(), light, transform, pass));
    renderer->setObjectTransform(transform, 0);
    if (surfaceDirty) {
        buildSurface();
        surfaceDirty = false;
        // An empty surface has no display to make or draw; render stops here from now on.
        if (vertexCount <= 0)
            return;
        mesh->createMeshDisplay(renderer, true);
    }
    renderer->setRenderState(RS_LIGHTING, 0);

    renderer->setTexture(0, environmentMap.get());
    // First draw: the sphere-mapped environment, unblended.
    mesh->renderMeshDisplay();

    // Twice the product of the two draws, drawn at once over the first.
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_DESTCOLOR);
    // For example, frame 0.4 and bump 0.5 give 2 x 0.5 x 0.4 = 0.4: a bump value of 0.5 leaves the
    // first draw unchanged, higher brightens it, lower darkens it.
    renderer->setRenderState(RS_DESTBLEND, BLEND_SRCCOLOR);
    // The first draw already wrote the surface's depth, and the second lies at the same depth.
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setDeferMode(0);
    renderer->setTexture(0, bumpMap.get());
    mesh->renderMeshDisplay();

    EffectStates::putBack(renderer, false);
}
