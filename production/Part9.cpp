/*
 * Draws a room of six walls placed from one Effect15, a central ball, six optional extra balls and
 * a framed picture of a nested Part7 rendered into an offscreen target. Update moves everything on
 * by half the step. Render steps the shot in every pass but clears and draws only in the camera's
 * own passes, room before picture. The picture's slide state lives in sectionRunState, so it
 * outlasts any one Part9.
 */
#include "production/Part9.h"

#include "core/Frustum.h"
#include "core/MathHelpers.h"
#include "effects/common/MeshQuad.h"
#include "production/SectionCamera.h"
#include "production/SectionFrame.h"
#include "production/SectionRunState.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"
#include "scene/mesh/RM_Texture.h"

namespace {

constexpr int kShotNote = 12;
constexpr int kPictureNote = 14;
constexpr int kBallsNote = 16;

// Builds a turn by the Matrix member function given as turn (rotationX or rotationZ), then
// multiplies it by a translation to (x, y, z).
Matrix turnedThenMoved(void (Matrix::*turn)(float), float angle, float x, float y, float z)
{
    Matrix m;
    (m.*turn)(angle);
    m *= Matrix(Vector(x, y, z));
    return m;
}

} // namespace

const Color Part9::CLEAR_COLOR(0.15f, 0.16f, 0.17f, 1.0f);

Part9::Part9(MainPart* owner) : Part(owner) {}

Part9::~Part9()
{
    screenQuad.release();
    frameTexture.release();
    screenTarget.release();
    innerPart.release();
    effect25.release();
    effect15.release();
}

Vector Part9::eye(int shot, float t)
{
    // The eye circles at radius 400 and angular speed 1.5 and bobs by up to 250. At t = 0, around
    // is 0, along is 400 and bob is 0, so shots 0, 1 and 3 all stand at (0, 0, -400).
    const float around = 400.0f * mathSin(1.5f * t);
    const float along = 400.0f * mathCos(1.5f * t);
    const float bob = 250.0f * mathSin(t);
    switch (shot) {
    case 1:
        return Vector(-around, -bob, -along);
    case 2:
        return Vector(-200.0f, -250.0f, -400.0f);
    case 3:
        return Vector(around, -bob, -along);
    // Covers shot 0 and any shot outside 1..3.
    default:
        return Vector(-around, bob, -along);
    }
}

// Each wall sits 500 from the origin: by default the floor at y = -500; 1 the ceiling, turned pi
// about x; 2 and 3 at x = -500 and +500; 4 and 5 at z = -500 and +500. Any other index gives the
// floor.
Matrix Part9::wallMatrix(int wall)
{
    switch (wall) {
    case 1:
        return turnedThenMoved(&Matrix::rotationX, kMathPi, 0.0f, 500.0f, 0.0f);
    case 2:
        return turnedThenMoved(&Matrix::rotationZ, kMathPi / 2.0f, -500.0f, 0.0f, 0.0f);
    case 3:
        return turnedThenMoved(&Matrix::rotationZ, 3.0f * kMathPi / 2.0f, 500.0f, 0.0f, 0.0f);
    case 4:
        return turnedThenMoved(&Matrix::rotationX, kMathPi / 2.0f, 0.0f, 0.0f, -500.0f);
    case 5:
        return turnedThenMoved(&Matrix::rotationX, 3.0f * kMathPi / 2.0f, 0.0f, 0.0f, 500.0f);
    default:
        return Matrix(Vector(0.0f, -500.0f, 0.0f));
    }
}

Matrix Part9::ballScale()
{
    Matrix s;
    s.scaleGlobal(1.5f);
    return s;
}

Matrix Part9::ballMatrix(int ball)
{
    const float i = float(ball);
    // Each coordinate is 300 sin(k i) / 1.5, so it stays within 200 before the scale; ball 0 lands
    // at the origin, on the central ball.
    const Vector p(300.0f * mathSin(1.23456f * i) / 1.5f, 300.0f * mathSin(2.34567f * i) / 1.5f,
                   300.0f * mathSin(3.45678f * i) / 1.5f);
    return Matrix(p) * ballScale();
}

Matrix Part9::pictureWorld(const Vector& offset, const Matrix& camera, bool frame)
{
    // The scale comes first, so the frame is 1.02 times the picture before the offset and camera
    // move both.
    Matrix world;
    if (frame)
        world.scaleLocal(kFrameScale);
    world *= Matrix(offset);
    world *= camera;
    return world;
}

void Part9::buildScreenQuad()
{
    // One two-sided quad of 0.6 by 0.48 serves both the frame and the picture; only the texture
    // differs between the two draws.
    screenQuad = new Mesh();
    screenQuad->setMaterialCount(1);
    screenQuad->getMaterial(0).twoSided = true;
    screenQuad->setTextureSetCount(1);
    MeshQuad quad;
    quad.corners[0] = Vector(-kPictureHalfX, kPictureHalfY, 0.0f);
    quad.corners[1] = Vector(kPictureHalfX, kPictureHalfY, 0.0f);
    quad.corners[2] = Vector(kPictureHalfX, -kPictureHalfY, 0.0f);
    quad.corners[3] = Vector(-kPictureHalfX, -kPictureHalfY, 0.0f);
    quad.appendTo(*screenQuad);
    screenQuad->createMeshDisplay(getRenderer(), false);
}

void Part9::init()
{
    // The inner Part7, the target and the quad all have to exist before the draw at the end of
    // init.
    partTime = 0.0;
    Renderer* renderer = getRenderer();
    effect15 = new Effect15(renderer);
    effect15->init(Vector(0.0f, 0.0f, 0.0f));
    effect15->setRunning(true);
    effect25 = new Effect25(renderer);
    effect25->init();
    effect25->setRunning(true);
    innerPart = new Part7(owner);
    innerPart->init();
    screenTarget = renderer->createRenderTarget();
    // A square offscreen target of 256 by 256.
    screenTarget->create(PICTURE_SIZE, PICTURE_SIZE);
    frameTexture = RM_Texture::global().getTexture("tunnel2");
    buildScreenQuad();
    // The shot goes back to 0 and the latch is cleared.
    shots = ShotCounter();
    // A whole draw while loading (it also fixes the picture's first step time).
    render(nullptr, PASS_FRAME);
}

void Part9::precache()
{
    // A zero step sets up every effect without moving the clock.
    update(0.0);
    innerPart->render(nullptr, PASS_FRAME);
    render(nullptr, PASS_FRAME);
}

void Part9::update(double dt)
{
    // A step of 0.02 moves the clock, the wall, the ball and the inner Part7 each by 0.01, so the
    // inner section's time also runs at half speed.
    const double half = dt * 0.5;
    partTime += half;
    effect15->update(half);
    effect25->update(half);
    innerPart->update(half);
}

void Part9::render(EngineObject* requester, int pass)
{
    SectionCamera::begin(*this, pass, shots, {kShotNote, ShotEdge::Press, SHOT_COUNT},
                         [&](int shot) { return SectionCamera::lookingAt(eye(shot, float(partTime))); });
    // Lights off and the shot step happen in every pass; the clear and the drawing happen only in
    // odd passes and 16.
    if (!SectionCamera::ownPass(pass))
        return;
    SectionFrame::clear(getRenderer(), CLEAR_COLOR);
    drawRoom(requester, pass);
    drawPicture(requester, pass);
}

void Part9::drawRoom(EngineObject* requester, int pass)
{
    for (int wall = 0; wall < WALL_COUNT; ++wall) {
        effect15->setMatrix(wallMatrix(wall));
        effect15->render(requester, pass);
    }
    // The extra balls show only while note 16 is held; the central ball is drawn after them in
    // every case.
    if (getNote(kBallsNote) != 0)
        for (int ball = 0; ball < EXTRA_BALLS; ++ball) {
            effect25->setTransform(ballMatrix(ball));
            effect25->render(requester, pass);
        }
    effect25->setTransform(ballScale());
    effect25->render(requester, pass);
}

void Part9::drawPicture(EngineObject* requester, int pass)
{
    PictureSlide& slide = sectionRunState.slide;
    // With note 14 not held, the inner Part7 is neither rendered nor shown, so its own shot
    // counter does not step either.
    if (!slide.step(partTime, getNote(kPictureNote) != 0))
        return;
    Renderer* renderer = getRenderer();
    const Vector offset = slide.offset();

    // The inner part clears the picture's target and draws itself with its own camera.
    SmartPtr<RenderTarget> kept = renderer->getTarget();
    // The current target is kept and put back, so the room drawn before goes on in the same
    // target.
    renderer->setTarget(screenTarget.get());
    innerPart->render(requester, pass);
    renderer->setTarget(kept.get());

    // Whatever view transform the renderer holds once the target is restored goes into the
    // picture's world matrix.
    const Matrix camera = renderer->getViewTransform();
    const Frustum keptFrustum = renderer->getFrustum();
    // A fixed frustum from -1 to 1 on both axes, near 1 and far 1000, with the aspect ignored, so
    // the quad's size on screen does not depend on the window's shape; the kept frustum comes back
    // at the end.
    Frustum flat(-1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1000.0f, true);
    flat.setUseAspect(false);
    renderer->setFrustum(flat);

    // The frame first, the picture over it.
    renderer->setObjectTransform(pictureWorld(offset, camera, true), 0);
    // The frame goes first with the "tunnel2" texture at 1.02 times the size, then the same quad
    // with the inner picture over it.
    renderer->setTexture(0, frameTexture.get());
    screenQuad->renderMeshDisplay();
    renderer->setObjectTransform(pictureWorld(offset, camera, false), 0);
    renderer->setTexture(0, screenTarget.get());
    screenQuad->renderMeshDisplay();

    renderer->setFrustum(keptFrustum);
    // The kept target pointer is released only after the picture has been drawn.
    kept.release();
}
