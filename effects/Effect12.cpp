/*
 * Loads a scene and a picture cube map in init. Each update recomputes a common turn and the
 * scene's placement from the clock. render draws the scene eight times, once per combination of
 * reflections across the three coordinate planes. For each copy it sets the mirror flag for the
 * winding and three clip planes for the octant's walls. Around the copies it locks lighting, the
 * texture and, in the mirror pass, culling against the scene's materials; afterwards it releases
 * the locks and restores the mirror flag, the clip planes and the scene's lights.
 */
#include "effects/Effect12.h"

#include "core/MathHelpers.h"
#include "effects/common/ClipPlanes.h"
#include "effects/common/PictureCubeMap.h"
#include "render/CubeTexture.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/MeshContainer.h"
#include "scene/RM_Object.h"

namespace {

// One copy per value of the three reflection bits tested in mirroredPlacement. The plane mask
// below is 2 + 4 + 8, the enable bits of planes 1 to 3.
constexpr int kCopies = 8;
// Clip planes 1, 2 and 3 (plane 0 belongs to a mirror that may be drawing us).
constexpr std::uint32_t kPlaneBits = 14u;
// How far each copy reaches past its octant's walls.
constexpr float kOverlap = 0.03f;

} // namespace

Effect12::Effect12(Renderer* owner) : Effect(owner) {}

Effect12::~Effect12() = default;

void Effect12::init(const String& name)
{
    time = 0.0;
    scene = RM_Object::global().getObject(name);
    turn.setIdentity();

    cubeTexture = PictureCubeMap::make(renderer, "TRONIC");

    // Lower-casing makes the isKaleidoscope comparison ignore case.
    sceneName = name.toLower();
    // A missing scene was reported by the manager; there is nothing to light or draw.
    if (scene)
        scene->setLights(false);
}

Matrix Effect12::turnAt(float t)
{
    Matrix scale, x, y;
    scale.scaleGlobal(2.0f);
    // The rotation rates are 77/155 and 99/155 radians per unit of t, negated.
    x.rotationX(-t * 77.0f / 155.0f);
    y.rotationY(-t * 99.0f / 155.0f);
    Matrix result = scale * x * y;
    // The zeroed translation keeps the turn about the origin, where the octant walls meet.
    result.setTranslation(0.0f, 0.0f, 0.0f);
    return result;
}

Matrix Effect12::placementAt(float t, bool kaleidoscope)
{
    Matrix x, y, z;
    x.rotationX(-t * 56.0f / 155.0f);
    y.rotationY(-t * 78.0f / 155.0f);
    z.rotationZ(-t * 91.0f / 155.0f);
    Matrix result = x * y * z;
    // Each coordinate is 0.5 x (80 + 80 x a sine or cosine), so it stays within 0..80: the scene
    // remains in the first octant before the copies reflect it.
    result.setTranslation(0.5f * (80.0f + 80.0f * mathSin(t / 3.0f * 3.0f)),
                          0.5f * (80.0f + 80.0f * mathCos(t * 0.25f * 3.0f)),
                          0.5f * (80.0f + 80.0f * mathCos(t / 5.0f * 3.0f)));
    if (kaleidoscope) {
        Matrix scale;
        scale.scaleLocal(3.0f);
        result = scale * result;
    }
    return result;
}

Matrix Effect12::mirroredPlacement(const Matrix& placement, int copy)
{
    Matrix result = placement;
    // Copy 5 has bits 0 and 2 set, so columns 0 and 2 are negated in all four rows.
    for (int column = 0; column < 3; ++column)
        if (copy & (1 << column))
            for (int row = 0; row < 4; ++row)
                result.m[row][column] = -result.m[row][column];
    return result;
}

bool Effect12::reversesWinding(int copy)
{
    // Counts the set bits: copy 5 has two (false), copy 7 has three (true).
    return ((copy & 1) + ((copy >> 1) & 1) + ((copy >> 2) & 1)) % 2 == 1;
}

Quaternion Effect12::copyClipPlane(int axis, int copy, int pass, const Matrix& planeSpace)
{
    // A set bit puts the copy on the negative side of that axis, so the kept side's sign is -1.
    float s = (copy & (1 << axis)) ? -1.0f : 1.0f;
    if (pass == PASS_MIRROR)
        s = -s;
    // e places the wall 0.03 past the coordinate plane, on the side away from the copy.
    const float e = -kOverlap * s;
    if (axis == 0)
        return ClipPlanes::through(Vector(e, 0.0f, 0.0f), Vector(e, 1.0f, 0.0f), Vector(e, 0.0f, s), planeSpace);
    if (axis == 1)
        return ClipPlanes::through(Vector(0.0f, e, 0.0f), Vector(1.0f, e, 0.0f), Vector(0.0f, e, -s), planeSpace);
    return ClipPlanes::through(Vector(0.0f, 0.0f, e), Vector(1.0f, 0.0f, e), Vector(0.0f, s, e), planeSpace);
}

void Effect12::update(double dt)
{
    if (!running)
        return;
    time += dt;
    const float t = float(time);
    turn = turnAt(t);
    placement = placementAt(t, isKaleidoscope());
}

void Effect12::render(EngineObject*, int pass)
{
    if (!running || !scene || !cubeTexture)
        return;
    if (pass != PASS_FRAME && pass != PASS_GLOW && pass != PASS_MIRROR && pass != PASS_LAYER)
        return;
    // The incoming mirror state is kept so each copy can flip relative to it and the state can be
    // restored at the end.
    const bool wasMirror = renderer->isMirror();
    scene->setLights(true);
    ClipPlanes::enable(renderer, kPlaneBits);
    // Only the "kaleidoscope" scene is drawn lit.
    renderer->setRenderState(RS_LIGHTING, isKaleidoscope() ? 1 : 0);
    scene->update(time);
    renderer->setRenderState(RS_CULLMODE, CULL_NONE);
    // The scene's materials may neither switch lighting nor take the cube map off stage 0; in
    // the mirror pass they may not switch culling back on either.
    renderer->setStateChangeable(RS_LIGHTING, false);
    if (pass == PASS_MIRROR)
        renderer->setStateChangeable(RS_CULLMODE, false);
    renderer->setTexture(0, cubeTexture.get());
    renderer->setStateChangeable(CHANGEABLE_TEXTURE, false);

    // Clip planes are built in the turned space of the arrangement, carried to world space by the
    // current global transform.
    const Matrix planeSpace = turn * renderer->getGlobalObjectTransform();
    for (int i = 0; i < kCopies; ++i) {
        // Every copy shares the same turn, applied after its reflection.
        const Matrix world = mirroredPlacement(placement, i) * turn;
        // An odd number of reflections reverses triangle winding, so the mirror flag is inverted
        // for those copies.
        renderer->setMirror(reversesWinding(i) ? !wasMirror : wasMirror);
        for (int axis = 0; axis < 3; ++axis)
            renderer->setClipPlane(axis + 1, copyClipPlane(axis, i, pass, planeSpace));
        scene->render(world);
    }

    // Undoes the locks, the mirror flag, the clip planes and the scene's lights set before the
    // loop.
    renderer->setStateChangeable(RS_LIGHTING, true);
    renderer->setStateChangeable(RS_CULLMODE, true);
    renderer->setStateChangeable(CHANGEABLE_TEXTURE, true);
    renderer->setMirror(wasMirror);
    ClipPlanes::disable(renderer, kPlaneBits);
    scene->setLights(false);
}
