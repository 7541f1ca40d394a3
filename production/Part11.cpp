/*
 * Draws a fogged room whose six walls are one rippling grid of boxes, shown six times under
 * different transforms, with the camera on one of five eyes that move with part time. init creates
 * the effects, and update advances the clock and every effect except the fog. render picks the
 * shot and clears to the fog colour. It then moves the wall boxes to the current time and draws
 * the fog, the six walls and one of the two Effect12 instances, plus the trails while note 14 is
 * up. Last, it renders the fog again with running off. The box set is appended only while
 * sectionRunState.buildWall is set; afterwards it is moved in place.
 */
#include "production/Part11.h"

#include "core/MathHelpers.h"
#include "production/Part8.h"
#include "production/SectionCamera.h"
#include "production/SectionFrame.h"
#include "production/SectionRunState.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"

namespace {

constexpr int kShotNote = 12;
constexpr int kTrailsOffNote = 14;
constexpr int kKaleidoscopeNote = 16;
constexpr float kSpacing = 160.0f;

} // namespace

Part11::Part11(MainPart* owner) : Part(owner) {}

Part11::~Part11()
{
    fog.release();
    effect36.release();
    effect34.release();
    kaleidoEffect.release();
    objectEffect.release();
}

Vector Part11::eye(int shot, float t)
{
    // Every eye circles on the angle 1.5 t and bobs by 200 sin t. At t = 0 the default eye is (0,
    // 0, -1000).
    const float s = mathSin(1.5f * t);
    const float c = mathCos(1.5f * t);
    const float bob = 200.0f * mathSin(t);
    switch (shot) {
    case 1:
        return Vector(-1500.0f * s, bob, -1000.0f * c);
    case 2:
        return Vector(400.0f * s, -1000.0f, -1000.0f * c);
    case 3:
        return Vector(1500.0f * s, -bob, -1000.0f * c);
    case 4:
        return Vector(-1500.0f * s, -bob, -1500.0f * c);
    default:
        return Vector(-1000.0f * s, bob, -1000.0f * c);
    }
}

Vector Part11::wallBox(int i, int j, float t)
{
    // The indices 0..23 map to 0..about 9.6, so the ripple phase changes smoothly across the grid,
    // and its depth reaches at most 240 either way.
    const float a = 10.0f * float(j) / 24.0f;
    const float b = 10.0f * float(i) / 24.0f;
    const float z = 240.0f * mathSin(mathSin(1.3f * b + 2.1f * a + 3.1f * t) + a + b + t);
    // Columns and rows run from (0 - 12) x 160 = -1920 to (23 - 12) x 160 = 1760.
    return Vector(float(i - WALL_SIDE / 2) * kSpacing, float(j - WALL_SIDE / 2) * kSpacing, z);
}

Matrix Part11::wobble(float t)
{
    Matrix r1;
    r1.rotationX(0.2f * mathSin(1.3f * t));
    Matrix r2;
    r2.rotationY(0.2f * mathCos(1.4f * t));
    return r1 * r2;
}

Matrix Part11::roomWall(const Matrix& wobbled, int wall)
{
    Matrix side;
    // Walls 0..3 turn by 0, 90, 180 and 270 degrees about y. Wall 4 turns +90 degrees about x, and
    // wall 5 or any higher value turns -90 degrees.
    if (wall < 4)
        side.rotationY(float(wall) * kMathPi / 2.0f);
    else
        side.rotationX(wall == 4 ? kMathPi / 2.0f : -kMathPi / 2.0f);
    // The same wall is moved kRoomHalf out along z before it is turned, so the six copies close
    // the room.
    return wobbled * Matrix(Vector(0.0f, 0.0f, kRoomHalf)) * side;
}

void Part11::init()
{
    partTime = 0.0;
    Renderer* renderer = getRenderer();
    objectEffect = new Effect12(renderer);
    objectEffect->init(Part8::OBJECT_SCENE);
    objectEffect->setRunning(true);
    kaleidoEffect = new Effect12(renderer);
    kaleidoEffect->init("kaleidoscope");
    kaleidoEffect->setRunning(true);
    // Its running flag is the section's switch: on around the room, off after it.
    fog = new Effect20(renderer);
    fog->init();
    effect34 = new Effect34(renderer);
    effect34->init("tronic");
    effect34->setRunning(true);
    effect36 = new Effect36(renderer);
    effect36->init();
    effect36->setRunning(true);
    shots = ShotCounter();
}

void Part11::precache()
{
    update(0.0);
    kaleidoEffect->render(nullptr, PASS_FRAME);
    objectEffect->render(nullptr, PASS_FRAME);
    effect36->render(nullptr, PASS_FRAME);
    render(nullptr, PASS_FRAME);
}

void Part11::update(double dt)
{
    partTime += dt;
    objectEffect->update(dt);
    kaleidoEffect->update(dt);
    effect34->update(dt);
    effect36->update(dt);
}

void Part11::placeWall(float t)
{
    // A reference, so clearing the flag at the end holds for every later call in the run.
    bool& append = sectionRunState.buildWall;
    for (int j = 0; j < WALL_SIDE; ++j)
        for (int i = 0; i < WALL_SIDE; ++i) {
            const Vector at = wallBox(i, j, t);
            if (append)
                effect34->setup(at, kBoxSize);
            else
                effect34->setCube(WALL_SIDE * j + i, at, kBoxSize);
        }
    append = false;
}

void Part11::render(EngineObject* requester, int pass)
{
    Renderer* renderer = getRenderer();
    const float t = float(partTime);
    SectionCamera::begin(*this, pass, shots, {kShotNote, ShotEdge::Release, SHOT_COUNT},
                         [&](int shot) { return SectionCamera::lookingAt(eye(shot, t)); });
    SectionFrame::clear(renderer, fog->getColor());

    const Matrix wobbled = wobble(t);
    // The wall is moved on every render call, even when one frame draws several passes.
    placeWall(t);

    fog->setRunning(true);
    // Near and far are set on every call, before the fog is drawn with running on.
    fog->setNearFar(kFogNear, kFogFar);
    fog->render(requester, pass);
    for (int wall = 0; wall < ROOM_WALLS; ++wall) {
        effect34->setTransform(roomWall(wobbled, wall));
        effect34->render(requester, pass);
    }
    (getNote(kKaleidoscopeNote) != 0 ? kaleidoEffect : objectEffect)->render(requester, pass);
    if (getNote(kTrailsOffNote) == 0)
        effect36->render(requester, pass);
    // A fog that is not running switches the device's fog off.
    fog->setRunning(false);
    fog->render(requester, pass);
}
