/*
 * Lays out a spiked tunnel along a deterministic flight path and then flies the viewer along that
 * same path. flightStep is the single source of motion. buildMeshes runs it 200 times per ring to
 * find each ring's frame and builds spikes between consecutive frames; update runs it once per
 * whole millisecond of effect time on the flight matrix. Both uses share angleX, angleY and
 * angleZ, which buildMeshes zeroes around its own use. render draws the static mesh through the
 * inverse of the flight matrix, lit by a point light sliding along z.
 */
#include "effects/Effect23.h"

#include "core/Color.h"
#include "core/MathHelpers.h"
#include "core/Vector.h"
#include "render/PointLight.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/mesh/Mesh.h"

namespace {
// Flight clock advance of one step, seconds.
constexpr double kStep = 0.001;
} // namespace

Effect23::Effect23(Renderer* owner) : Effect(owner) {}

Effect23::~Effect23() = default;

void Effect23::init()
{
    time = 0.0;
    stepTime = 0.0;
    flight.setIdentity();
    rings = 100;
    sides = 15;
    radius = 450.0f;
    stepsPerRing = 200;
    pointsPerEdge = 5;
    levels = 3;
    spikeLength = 350.0f;

    light = new PointLight(renderer);
    light->setDiffuse(Color(1.0f, 1.0f, 1.0f, 1.0f));
    light->setAttenuation(0.0f, 0.005f, 0.0f);
    light->setIntensity(4.0f);

    buildMeshes();
}

void Effect23::setRunning(bool value)
{
    running = value;
}

void Effect23::turnRates(float t, float rates[3])
{
    // At t = 0 every sine here is 0, so the flight starts straight along z. Each x and y rate
    // comes from two slow, unsynchronised sines and stays within 0.0008 rad per step; z stays
    // within 0.0004.
    rates[0] = 0.0004f * (mathSin(mathSin(0.22f * t) + 0.25f * t) + mathSin(mathSin(0.23f * t) + 0.17f * t));
    rates[1] = 0.0004f * (mathSin(mathSin(0.31f * t) + 0.27f * t) + mathSin(mathSin(0.25f * t) + 0.29f * t));
    rates[2] = 0.0004f * mathSin(mathSin(0.52f * t) + 0.34f * t);
}

void Effect23::flightStep(double t, Matrix& frame)
{
    float rates[3];
    turnRates(float(t), rates);
    angleX += rates[0];
    angleY += rates[1];
    angleZ += rates[2];
    Matrix rz, ry, rx;
    rz.rotationZ(angleZ);
    ry.rotationY(angleY);
    rx.rotationX(angleX);
    // The frame's rotation is replaced by the accumulated angles each step; only its position
    // carries over from the previous frame.
    const Matrix turn = rz * ry * rx;
    // 2 units per 1 ms step gives 400 units per ring of 200 steps and 40,000 per 20 s loop.
    Vector forward(0.0f, 0.0f, 2.0f);
    forward.transformDirection(turn);
    Vector position = frame.getTranslation();
    position.add(forward);
    frame = turn;
    frame.setTranslation(position);

    // The end is checked after moving, so the step that crosses 20 s moves the frame once and is
    // then discarded with it.
    if (t > loopSeconds()) {
        time = 0.0;
        stepTime = 0.0;
        angleX = angleY = angleZ = 0.0f;
        frame.setIdentity();
    }
}

void Effect23::update(double dt)
{
    if (!running)
        return;
    time += dt;
    // Whole steps only: the flight's path must not depend on the frame rate.
    const int steps = int((time - stepTime) * 1000.0);
    for (int i = 0; i < steps; ++i) {
        flightStep(stepTime, flight);
        stepTime += kStep;
    }
}

void Effect23::render(EngineObject*, int pass)
{
    // This runs before the early return, so the lights are also switched off in passes where
    // nothing is drawn.
    renderer->disableLights();
    if (!running || (pass != PASS_FRAME && pass != PASS_LAYER) || !spikes)
        return;
    renderer->setRenderState(RS_LIGHTING, 0);
    // The tunnel moves around the viewer.
    Matrix world = flight;
    // The inverse brings the flight's current position and turn to the origin.
    world.invert();
    renderer->setObjectTransform(world, 0);
    renderer->setRenderState(RS_LIGHTING, 1);

    // The light's z swings between 0 and 2000 with a period of about 12.6 s of effect time.
    light->setPosition(Vector(0.0f, 0.0f, 1000.0f + 1000.0f * mathSin(0.5f * float(time))));
    light->setEnabled(true);
    light->update();
    spikes->renderMeshDisplay();

    renderer->setRenderState(RS_LIGHTING, 0);
    // After the draw, lighting and the point light go off again, and deferred mode 1 stays set.
    renderer->setDeferMode(1);
    light->setEnabled(false);
}

void Effect23::buildMeshes()
{
    angleX = angleY = angleZ = 0.0f;
    spikes = new Mesh();
    spikes->setMaterialCount(1);
    Material& material = spikes->getMaterial(0);
    material.textureNames.setSize(1);
    material.textureNames[0] = "!senvi-spikes";
    material.lighting = true;
    material.diffuse.set(1.0f, 1.0f, 1.0f, 1.0f);
    material.ambient.set(1.0f, 1.0f, 1.0f, 1.0f);
    material.specular.set(0.0f, 0.0f, 0.0f, 1.0f);
    material.emissive.set(0.0f, 0.0f, 0.0f, 1.0f);
    material.power = 20.0f;
    material.twoSided = false;

    // With the defaults this is 1500 spikes, each with 3 levels of a 20-point outline. That makes
    // 90,000 vertices and normals and 1500 x 2 x 20 x 2 = 120,000 triangles, and one white colour
    // serves every triangle.
    const int spikeCount = rings * sides;
    spikes->addTriangles(spikeCount * (levels - 1) * pointsPerRound() * 2, false);
    spikes->addVertices(spikeCount * levels * pointsPerRound(), false);
    spikes->addNormals(spikeCount * levels * pointsPerRound(), false);
    spikes->addColors(1, false);
    spikes->getColor(0).set(1.0f, 1.0f, 1.0f, 1.0f);

    // Ring r sits where the flight is after r x stepsPerRing steps.
    Matrix frame;
    double localTime = 0.0;
    for (int r = 0; r < rings; ++r) {
        // ringFrame is the frame before this ring's 200 steps and frame the one after them, so
        // each spike spans from one ring to the next.
        const Matrix ringFrame = frame;
        for (int i = 0; i < stepsPerRing; ++i) {
            flightStep(localTime, frame);
            localTime += kStep;
        }
        for (int s = 0; s < sides; ++s)
            buildSpike(r, s, ringFrame, frame);
    }

    // buildSpike writes every normal as (0, 1, 0); generateNormals then runs over the finished
    // triangles.
    spikes->generateNormals();
    spikes->createMeshDisplay(renderer, false);
    // The run-time flight starts from the same state as the build's.
    angleX = angleY = angleZ = 0.0f;
}

void Effect23::buildSpike(int r, int s, const Matrix& ringFrame, const Matrix& nextFrame)
{
    // With 15 sides each spike covers 24 degrees of the wall; am is the middle of that span.
    const float a0 = float(s) / float(sides) * kMathTwoPi;
    const float a1 = float(s + 1) / float(sides) * kMathTwoPi;
    const float am = (float(s) + 0.5f) / float(sides) * kMathTwoPi;
    const auto wallPoint = [&](float a, const Matrix& frame) {
        Vector p(mathSin(a) * radius, mathCos(a) * radius, 0.0f);
        return p.transformPoint(frame);
    };
    // c0 and c1 on this ring and c2 and c3 on the next are the corners, in order, of the wall quad
    // the spike stands on.
    const Vector c0 = wallPoint(a0, ringFrame);
    const Vector c1 = wallPoint(a1, ringFrame);
    const Vector c2 = wallPoint(a1, nextFrame);
    const Vector c3 = wallPoint(a0, nextFrame);
    Vector inwardHere(-mathSin(am), -mathCos(am), 0.0f);
    Vector inwardNext = inwardHere;
    inwardHere.transformDirection(ringFrame);
    inwardNext.transformDirection(nextFrame);
    // This is the mean of two unit directions without renormalising, so it is shorter than 1
    // wherever the two directions differ.
    const Vector inward = (inwardHere + inwardNext) * 0.5f;
    // One height per spike: 0.1 .. 1.2 of the full length.
    const float height = randomUnit() * 1.1f + 0.1f;

    const int points = pointsPerRound();
    // Level q moves the outline q / levels of the way towards a circle and shrinks it to width 1 -
    // q / (levels - 1). With 3 levels, q = 0 is the full square base on the wall, q = 1 a
    // half-size rounded outline and q = 2 a single point, the tip.
    for (int q = 0; q < levels; ++q) {
        const float towardsCircle = float(q) / float(levels);
        const float width = 1.0f - float(q) / float(levels - 1);
        for (int e = 0; e < points; ++e) {
            // The square outline of the base, side by side, and the circle it turns into.
            const float u = float(e % pointsPerEdge) / float(pointsPerEdge);
            float px = 0.0f, py = 0.0f;
            // u steps 0, 0.2 .. 0.8 along one edge, and e / pointsPerEdge picks which of the four
            // edges, going round the unit square.
            switch (e / pointsPerEdge) {
            case 0:
                px = u, py = 0.0f;
                break;
            case 1:
                px = 1.0f, py = u;
                break;
            case 2:
                px = 1.0f - u, py = 1.0f;
                break;
            default:
                px = 0.0f, py = 1.0f - u;
                break;
            }
            // th starts at -45 degrees and goes once round as e runs, so outline point e is
            // blended towards circle point e.
            const float th = float(e) / float(points) * kMathTwoPi - kMathPi / 4.0f;
            const float cx = 0.5f + 0.5f * mathCos(th);
            const float cy = 0.5f + 0.5f * mathSin(th);
            px += (cx - px) * towardsCircle;
            py += (cy - py) * towardsCircle;
            const float x = (px - 0.5f) * width + 0.5f;
            const float y = (py - 0.5f) * width + 0.5f;
            const Vector a = c0 + (c1 - c0) * x;
            const Vector b = c3 + (c2 - c3) * x;
            const Vector p = a + (b - a) * y;
            const int v = spikeVertex(r, s, q, e);
            // Each level sits spikeLength x q / levels x height in from the wall along inward. The
            // tip (q = 2) stands 233 x height, so at most about 280 units.
            spikes->getVertex(v) = p + inward * (spikeLength * float(q) / float(levels) * height);
            spikes->getNormal(v).set(0.0f, 1.0f, 0.0f);
        }
    }
    for (int q = 0; q + 1 < levels; ++q) {
        for (int e = 0; e < points; ++e) {
            const int en = (e + 1) % points;
            // k numbers outline edge e of band q of spike (r, s). Its two triangles sit at 2k and
            // 2k + 1, which exactly fills the count reserved in buildMeshes.
            const int k = ((r * sides + s) * (levels - 1) + q) * points + e;
            // The pair joins outline points e and e + 1 (wrapping to 0) between level q and level
            // q + 1.
            spikes->getTriangle(2 * k)
                .setVertices(spikeVertex(r, s, q, e), spikeVertex(r, s, q, en), spikeVertex(r, s, q + 1, en))
                .normalsFromVertices()
                .setColors(0, 0, 0)
                .setMaterial(0);
            spikes->getTriangle(2 * k + 1)
                .setVertices(spikeVertex(r, s, q + 1, en), spikeVertex(r, s, q + 1, e), spikeVertex(r, s, q, e))
                .normalsFromVertices()
                .setColors(0, 0, 0)
                .setMaterial(0);
        }
    }
}
