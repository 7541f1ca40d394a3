/*
 * Builds one tunnel of randomly placed boxes in init and, on every render, draws three copies of
 * it along z at an offset that repeats every 7 s of part time, with spheres and jittered branches
 * added while their notes are held. init creates and starts the three effects and must run before
 * update or render, which use them without checking. update only advances the clock and the
 * effects. render chooses the camera shot through SectionCamera, sets depth and cull states,
 * clears to black, then draws the tunnel copies and the optional effects.
 */
#include "production/Part10.h"

#include "core/MathHelpers.h"
#include "production/SectionCamera.h"
#include "production/SectionFrame.h"
#include "render/RenderState.h"
#include "render/Renderer.h"

namespace {

constexpr int kShotNote = 12;
constexpr int kSpheresNote = 14;
constexpr int kBranchesNote = 16;

// 100 r - 50 for a fresh random r.
float jitter()
{
    return 100.0f * randomUnit() - 50.0f;
}

} // namespace

Part10::Part10(MainPart* owner) : Part(owner) {}

Part10::~Part10()
{
    effect34.release();
    effect32.release();
    effect18.release();
}

Vector Part10::tunnelPoint(float r, float d, int side, int segment)
{
    // Cubing d packs boxes towards the start of their segment when d is between 0 and 1: d = 0.5
    // adds only 0.125 to z.
    const float z = float(segment) + d * d * d;
    switch (side) {
    case 1:
        // Each side is one edge of the diamond. Here r = 0 gives (0, 0.5) and r = 1 gives (0.5,
        // 0).
        return Vector(0.5f * r, 0.5f - 0.5f * r, z);
    case 2:
        return Vector(0.5f * r - 0.5f, -0.5f * r, z);
    case 3:
        return Vector(0.5f - 0.5f * r, -0.5f * r, z);
    // Side 0 and any out-of-range side share this edge.
    default:
        return Vector(0.5f * r - 0.5f, 0.5f * r, z);
    }
}

float Part10::tunnelBase(float t) const
{
    // The value repeats every 7 s of part time. With 4 segments at scale 400 it moves through a
    // span of 1600, which equals the length of one copy, so the copies one length apart line up
    // again when it wraps.
    return float(tunnelSegments) * tunnelScale * mathFmod(-t / 7.0f, 1.0f) - 300.0f;
}

Vector Part10::eye(int shot)
{
    static const Vector eyes[SHOT_COUNT] = {
        Vector(0.0f, -100.0f, -300.0f), Vector(-100.0f, 0.0f, -150.0f), Vector(0.0f, 100.0f, -200.0f),
        Vector(0.0f, 100.0f, -150.0f)};
    // Any shot outside 0..3 falls back to eye 0.
    return eyes[shot >= 0 && shot < SHOT_COUNT ? shot : 0];
}

void Part10::init()
{
    partTime = 0.0;
    Renderer* renderer = getRenderer();
    effect18 = new Effect18(renderer);
    effect18->init();
    effect18->setRunning(true);
    effect32 = new Effect32(renderer);
    effect32->init();
    effect32->setRunning(true);
    effect34 = new Effect34(renderer);
    effect34->init("tronic3");
    effect34->setRunning(true);
    // Scale and segment count are set before the box loop because the placement depends on them,
    // and render later rebuilds the copy length from the same two values.
    tunnelScale = 400.0f;
    tunnelSegments = 4;
    for (int i = 0; i < BOX_COUNT; ++i) {
        // Drawn in this order: r, d, side, segment.
        const float r = randomUnit();
        const float d = randomUnit();
        const int side = randomBelow(SIDES);
        const int segment = randomBelow(tunnelSegments);
        // Scaled, z stays below segments x scale: segment at most 3 plus a d cubed below 1 gives
        // under 4, so under 1600.
        effect34->setup(tunnelPoint(r, d, side, segment) * tunnelScale, kBoxSize);
    }
    // Resets the counter so that the section starts at shot 0.
    shots = ShotCounter();
}

void Part10::precache()
{
    // A zero step gives the effects a first update before the spheres and the whole section are
    // drawn once in the frame pass with no requester.
    update(0.0);
    effect32->render(nullptr, PASS_FRAME);
    render(nullptr, PASS_FRAME);
}

void Part10::update(double dt)
{
    partTime += dt;
    effect18->update(dt);
    effect32->update(dt);
    effect34->update(dt);
}

void Part10::render(EngineObject* requester, int pass)
{
    Renderer* renderer = getRenderer();
    // The shot steps when note 12 is released, and the camera then looks from eye(shot).
    SectionCamera::begin(*this, pass, shots, {kShotNote, ShotEdge::Release, SHOT_COUNT},
                         [](int shot) { return SectionCamera::lookingAt(eye(shot)); });

    // These states are set on every call, so the boxes are culled and depth-tested whatever state
    // was left before.
    renderer->setRenderState(RS_CULLMODE, CULL_CCW);
    renderer->setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    // Lighting off with the clear.
    SectionFrame::clear(renderer, Color(0.0f, 0.0f, 0.0f, 1.0f));

    // Three copies of the one tunnel, 1600 apart, streaming towards the camera.
    const float base = tunnelBase(float(partTime));
    const float length = float(tunnelSegments) * tunnelScale;
    // The copies sit at base - length, base and base + length. For example, base = -300 puts them
    // at -1900, -300 and 1300.
    for (int c = -1; c <= 1; ++c) {
        effect34->setTransform(Matrix(Vector(0.0f, 0.0f, base + float(c) * length)));
        effect34->render(requester, pass);
    }

    // The spheres are drawn only in a pass that SectionCamera::ownPass accepts, while the tunnel
    // and the branches are drawn in every pass.
    if (SectionCamera::ownPass(pass) && getNote(kSpheresNote) != 0)
        effect32->render(requester, pass);

    if (getNote(kBranchesNote) != 0) {
        // Drawn in this order: z, y, x.
        const float z = jitter();
        const float y = jitter();
        const float x = jitter();
        effect18->setMatrix(Matrix(Vector(x, y, z)));
        effect18->render(requester, pass);
    }
}
