/*
 * Pairs the "ufonew" box sphere with a tumbling object asset. Init builds both and starts
 * BoxSphereSection with them. The eye override fixes shot 2 in place, tumble turns part time into
 * the object's world matrix, and drawEffects draws the boxes, then places and draws the object in
 * every pass.
 */
#include "production/Part8.h"

#include "core/MathHelpers.h"
#include "render/Renderer.h"

const char* const Part8::OBJECT_SCENE = "objectAsset2";

const Color Part8::CLEAR_COLOR(0.15f, 0.16f, 0.17f, 1.0f);

Part8::Part8(MainPart* owner) : BoxSphereSection(owner, CLEAR_COLOR) {}

Part8::~Part8() = default;

void Part8::init()
{
    Renderer* renderer = getRenderer();
    effect35 = new Effect35(renderer);
    effect35->init(OBJECT_SCENE);
    effect35->setRunning(true);
    effect34 = new Effect34(renderer);
    effect34->init("ufonew");
    effect34->setRunning(true);
    scatterBoxes(*effect34);
    start(effect34.get(), effect35.get());
}

Vector Part8::eye(int shot, float t) const
{
    // Only shot 2 is a fixed point; every other shot takes BoxSphereSection's circling eye.
    return shot == 2 ? Vector(-200.0f, -500.0f, -1000.0f) : circlingEye(shot, t);
}

Matrix Part8::tumble(float t)
{
    // half is pi times t. At t = 0 the x and z turns are 0, the y turn is pi and the move is (0,
    // 100, 0).
    const float half = kMathTwoPi * 0.5f * t;
    Matrix w;
    w.scaleGlobal(5.0f);
    Matrix r;
    r.rotationX(kMathPi * mathSin(half / 7.5f));
    w *= r;
    r.rotationY(kMathPi * mathCos(kMathTwoPi * (t / 3.21f) / 7.5f));
    w *= r;
    r.rotationZ(kMathTwoPi * (t / 5.67f) / 4.5f);
    w *= r;
    Matrix move;
    move.setTranslation(100.0f * mathSin(mathSin(0.5f * half) + half / 14.0f), 100.0f * mathCos(half / 13.7f),
                        100.0f * mathSin(half / 12.3f));
    w *= move;
    return w;
}

void Part8::drawEffects(EngineObject* requester, int pass)
{
    effect34->render(requester, pass);
    // The matrix is rebuilt from partTime in every pass, so each pass of a frame shows the object
    // at the same pose.
    effect35->setTransform(tumble(float(partTime)));
    effect35->render(requester, pass);
}
