/*
 * Tests for Effect23, a tunnel of 1500 spikes built once at init into one lit mesh, which a flight
 * matrix carries the viewer through in whole one-millisecond steps. The fixture writes a white
 * "spikes" image before each tunnel is made. stepsTaken turns the step clock into a count of
 * steps, and flyTo feeds tiny frames until a given count is reached. The cases check the mesh
 * layout and material, the step clock and its twenty-second loop, where each ring lies, the random
 * spike heights, the order of light and draw calls, and a rendered picture.
 */
#include "core/MathHelpers.h"
#include "effects/Effect23.h"
#include "render/PointLight.h"
#include "scene/mesh/Mesh.h"
#include "tests/support/EffectFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class Effect23Test : public EffectFixture {
protected:
    SmartPtr<Effect23> makeTunnel()
    {
        // The image is written before the tunnel is constructed and initialised, so it is on disk
        // whenever the effect looks for it.
        writeJpeg("spikes", 64, 64, 0xFFFFFFFFu);
        SmartPtr<Effect23> tunnel = new Effect23(renderer);
        tunnel->init();
        return tunnel;
    }

    // Whole flight steps taken so far (the step clock counts milliseconds).
    static long stepsTaken(const Effect23& tunnel) { return std::lround(tunnel.stepTime * 1000.0); }

    // Small frame steps until the flight has taken `steps` steps.
    static void flyTo(Effect23& tunnel, long steps)
    {
        // Each 0.0004 s frame is shorter than one step, so no frame adds more than one step and
        // the loop stops exactly on `steps`. For example, flyTo(200) ends with stepTime rounding
        // to 0.200.
        while (stepsTaken(tunnel) < steps)
            tunnel.update(0.0004);
    }

    // Compares component by component with an absolute tolerance. It returns an AssertionResult so
    // that a failure prints both vectors.
    static ::testing::AssertionResult near(const Vector& a, const Vector& b, float tolerance)
    {
        if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", "
                                             << b.y << ", " << b.z << ")";
    }
};

} // namespace

TEST_F(Effect23Test, InitBuildsFifteenHundredLitSpikes)
{
    SmartPtr<Effect23> tunnel = makeTunnel();
    Mesh& spikes = *tunnel->spikes;
    // 15 spikes per ring times 100 rings gives 1500 spikes. At 60 vertices each that is 90000
    // vertices, and at 80 triangles each it is 120000 triangles.
    EXPECT_EQ(spikes.getVertexCount(), 90000);
    EXPECT_EQ(spikes.getNormalCount(), 90000);
    EXPECT_EQ(spikes.getTriangleCount(), 120000);
    ASSERT_EQ(spikes.getColorCount(), 1);
    EXPECT_EQ(spikes.getColor(0).getARGB(), 0xFFFFFFFFu);
    ASSERT_EQ(spikes.getMaterialCount(), 1);
    const Material& m = spikes.getMaterial(0);
    ASSERT_EQ(m.textureNames.getSize(), 1);
    EXPECT_TRUE(m.textureNames[0] == "!senvi-spikes");
    EXPECT_TRUE(m.lighting);
    EXPECT_FALSE(m.twoSided);
    EXPECT_EQ(m.power, 20.0f);
    EXPECT_EQ(m.diffuse.getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(m.ambient.getARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(m.specular.getARGB(), 0xFF000000u);
    EXPECT_EQ(m.emissive.getARGB(), 0xFF000000u);
    // Every corner uses colour 0, the single white colour, and each normal index equals its vertex
    // index, so there is one normal per vertex.
    for (const Triangle& t : spikes.triangles) {
        ASSERT_EQ(t.colors[0] | t.colors[1] | t.colors[2], 0);
        ASSERT_EQ(t.normals[0], t.vertices[0]);
    }
    EXPECT_NE(spikes.getMeshDisplay(), nullptr);
    ASSERT_TRUE(tunnel->light);
    // The light exists from init but starts off. The pass test below shows it is switched on only
    // around the draw.
    EXPECT_FALSE(tunnel->light->isEnabled());
    EXPECT_TRUE(tunnel->flight.equals(Matrix()));
    EXPECT_EQ(tunnel->angleX, 0.0f);
    EXPECT_EQ(tunnel->angleY, 0.0f);
    EXPECT_EQ(tunnel->angleZ, 0.0f);
    EXPECT_EQ(tunnel->time, 0.0);
    EXPECT_EQ(tunnel->stepTime, 0.0);
    EXPECT_EQ(tunnel->loopSeconds(), 20.0);
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(Effect23Test, TheFlightTakesWholeMillisecondSteps)
{
    SmartPtr<Effect23> tunnel = makeTunnel();
    // The step clock never runs backwards. 0.0004 gives 0 steps, then 0.0011 gives 1 and 0.0116
    // gives 11. Stepping back to 0.0066 keeps 11, 0.0115 still keeps 11 because it is below
    // 0.0116, and 0.0127 reaches 12.
    const struct {
        double dt;
        long steps;
    } frames[] = {{0.0004, 0}, {0.0007, 1}, {0.0105, 11}, {-0.005, 11}, {0.0049, 11}, {0.0012, 12}};
    for (const auto& f : frames) {
        tunnel->update(f.dt);
        EXPECT_EQ(stepsTaken(*tunnel), f.steps) << "after " << tunnel->time;
        // The first step turns by nothing (every rate is 0 at t = 0): 2 units along z.
        if (f.steps == 1) {
            EXPECT_TRUE(near(tunnel->flight.getTranslation(), Vector(0.0f, 0.0f, 2.0f), 1e-6f));
        }
    }

    // When stopped, update leaves both the time and the step count alone.
    tunnel->setRunning(false);
    const double kept = tunnel->time;
    tunnel->update(0.5);
    EXPECT_EQ(tunnel->time, kept);
    EXPECT_EQ(stepsTaken(*tunnel), 12);
}

TEST_F(Effect23Test, AfterTwentySecondsTheFlightStartsOver)
{
    SmartPtr<Effect23> tunnel = makeTunnel();
    // One large frame takes almost the whole loop's worth of steps at once, leaving the flight far
    // from the identity.
    tunnel->update(19.9995);
    ASSERT_GT(tunnel->time, 19.0);
    EXPECT_FALSE(tunnel->flight.equals(Matrix()));
    // One step per frame until the loop ends.
    while (tunnel->time > 1.0)
        tunnel->update(0.0004);
    EXPECT_TRUE(tunnel->flight.equals(Matrix()));
    EXPECT_EQ(tunnel->angleX, 0.0f);
    EXPECT_EQ(tunnel->angleY, 0.0f);
    EXPECT_EQ(tunnel->angleZ, 0.0f);
    EXPECT_LT(tunnel->time, 0.001);

    // A step at a time past the loop's end resets whatever frame it is handed.
    Matrix frame(Vector(1.0f, 2.0f, 3.0f));
    // A step time of 20.0005 is past the 20 s loop, so the frame handed in is reset to identity
    // and both clocks go back to 0, whatever time held before.
    tunnel->time = 7.0;
    tunnel->flightStep(20.0005, frame);
    EXPECT_TRUE(frame.equals(Matrix()));
    EXPECT_EQ(tunnel->time, 0.0);
    EXPECT_EQ(tunnel->stepTime, 0.0);
}

// Corner c0 of spike (r, 0) is the wall point (0, 450, 0) of ring r, where the run-time flight
// is after r x 200 steps.
TEST_F(Effect23Test, EachRingLiesWhereTheFlightIsAfterItsSteps)
{
    SmartPtr<Effect23> tunnel = makeTunnel();
    // Ring 1 starts at vertex 900, so each ring holds 900 vertices and ring r starts at 900 r.
    EXPECT_EQ(tunnel->spikeVertex(1, 0, 0, 0), 900);
    for (int r : {0, 1, 37, 99}) {
        SCOPED_TRACE(r);
        // Ring r is reached after r x 200 steps. 100 rings at 200 one-millisecond steps each span
        // the 20 s loop.
        flyTo(*tunnel, long(r) * 200);
        ASSERT_EQ(stepsTaken(*tunnel), long(r) * 200);
        Vector expected(0.0f, 450.0f, 0.0f);
        expected.transformPoint(tunnel->flight);
        EXPECT_TRUE(near(tunnel->spikes->getVertex(900 * r), expected, 1e-3f));
    }
    EXPECT_GT(tunnel->flight.getTranslation().length(), 1000.0f) << "the tunnel leads away";
}

TEST_F(Effect23Test, SpikeTipsStandOneRandomHeightEachAndStayPut)
{
    // The heights are drawn here in the same way, unit x 1.1 + 0.1, giving 0.1 to 1.2. Reseeding
    // with the same value before makeTunnel makes spike r x 15 + s take draw number r x 15 + s.
    engineSrand(4711);
    std::vector<float> heights;
    for (int i = 0; i < 1500; ++i)
        heights.push_back(randomUnit() * 1.1f + 0.1f);
    engineSrand(4711);
    SmartPtr<Effect23> tunnel = makeTunnel();
    Mesh& mesh = *tunnel->spikes;

    // A height of 1 stands 350 x 2/3, about 233.3 units, above its base.
    const float full = 350.0f * 2.0f / 3.0f;
    float lowest = 2.0f, highest = 0.0f;
    for (int r = 0; r < 100; ++r)
        for (int s = 0; s < 15; ++s) {
            // Layer 2 is the tip, and all 20 of its outline points collapse to one point.
            const Vector tip = mesh.getVertex(tunnel->spikeVertex(r, s, 2, 0));
            for (int e = 1; e < 20; ++e)
                ASSERT_TRUE(near(mesh.getVertex(tunnel->spikeVertex(r, s, 2, e)), tip, 1e-3f)) << "one tip point";
            // The base's corners are outline points 0, 5, 10 and 15; the tip rises over their middle.
            Vector base(0.0f, 0.0f, 0.0f);
            for (int e : {0, 5, 10, 15})
                base.add(mesh.getVertex(tunnel->spikeVertex(r, s, 0, e)));
            base.scale(0.25f);
            const float h = (tip - base).length() / full;
            const float drawn = heights[size_t(r * 15 + s)];
            // The inward direction is the mean of two nearly equal unit vectors: just under 1.
            ASSERT_TRUE(h <= drawn * 1.0001f && h >= drawn * 0.98f) << r << " " << s << ": " << h << " vs " << drawn;
            // Towards the centre line: the tip is nearer to it than the base.
            lowest = std::fmin(lowest, h);
            highest = std::fmax(highest, h);
        }
    // The lower bound is 0.1 x 0.98, which allows for the inward direction being slightly shorter
    // than one unit.
    EXPECT_GE(lowest, 0.098f);
    EXPECT_LE(highest, 1.2f);
    EXPECT_LT(lowest, 0.2f);
    EXPECT_GT(highest, 1.1f);

    // The tolerance is zero because the mesh is never rewritten after init. Motion comes from the
    // world matrix alone.
    const Vector before = mesh.getVertex(tunnel->spikeVertex(42, 7, 2, 0));
    tunnel->update(3.0);
    renderer->beginScene();
    tunnel->render(nullptr, PASS_FRAME);
    renderer->endScene();
    EXPECT_TRUE(near(mesh.getVertex(tunnel->spikeVertex(42, 7, 2, 0)), before, 0.0f));
}

TEST_F(Effect23Test, LightsGoOffInEveryPassAndTheSpikesDrawLitInOneAndSixteen)
{
    SmartPtr<Effect23> tunnel = makeTunnel();
    tunnel->update(1.0);
    for (bool running : {true, false}) {
        tunnel->setRunning(running);
        for (int pass : kRenderPasses) {
            SCOPED_TRACE(testing::Message() << "pass " << pass << (running ? "" : " stopped"));
            renderer->beginScene();
            const int from = spy->mark();
            tunnel->render(nullptr, pass);
            const int to = spy->mark();
            renderer->endScene();
            const std::vector<std::string> calls = spy->sequence(from, to);
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.front(), "disableLights");
            // Stopped, or in any pass other than PASS_FRAME and PASS_LAYER, disableLights is the
            // only call.
            if (!running || (pass != PASS_FRAME && pass != PASS_LAYER)) {
                EXPECT_EQ(calls.size(), 1u);
                continue;
            }
            const std::vector<std::string> shape =
                spy->sequence(from, to, {RendererRequest::RENDER_STATE, RendererRequest::OBJECT_TRANSFORM,
                                         RendererRequest::LIGHT, RendererRequest::DRAW_TRIANGLES,
                                         RendererRequest::DEFER_MODE});
            const std::vector<std::string> expected = {"renderState LIGHTING=0", "world 0", "renderState LIGHTING=1",
                                                       "light 0 on",             "draw",    "renderState LIGHTING=0",
                                                       "deferMode 1",            "light 0 off"};
            // Walks the filtered calls looking for each expected prefix in order. Other calls may
            // lie between them, but the order must hold.
            size_t at = 0;
            for (const std::string& call : shape)
                if (at < expected.size() && call.rfind(expected[at], 0) == 0)
                    ++at;
            EXPECT_EQ(at, expected.size()) << "missing " << (at < expected.size() ? expected[at] : "");
            // Every draw lies between the light going on and off.
            bool lit = false;
            for (const std::string& call : shape) {
                if (call == "light 0 on")
                    lit = true;
                if (call == "light 0 off")
                    lit = false;
                if (call.rfind("draw", 0) == 0) {
                    EXPECT_TRUE(lit);
                }
            }
            EXPECT_FALSE(tunnel->light->isEnabled());
            EXPECT_TRUE(effectChecks::restored(renderer));
            // The tunnel moves around the viewer.
            const std::vector<RendererSpy::Call> world = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
            ASSERT_EQ(world.size(), 1u);
            // The world matrix times the flight is near the identity, so the tunnel is drawn with
            // the inverse of the flight.
            const Matrix back = world[0].matrix * tunnel->flight;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    EXPECT_NEAR(back.m[i][j], i == j ? 1.0f : 0.0f, 1e-3f) << i << j;
        }
    }
}

// From the tunnel's entrance, looking down it: lit spikes all round the centre of the picture.
TEST_F(Effect23Test, AtTheStartLitSpikesRingTheCentreOfThePicture)
{
    useFrame(64, 64);
    // The spike heights are random; the picture is checked for one fixed set of them.
    engineSrand(3);
    SmartPtr<Effect23> tunnel = makeTunnel();
    startFrame(0xFF000000u);
    renderer->setViewTransform(Matrix());
    // The view is an identity matrix, the frustum spans -1 to 1 at distance 1, and aspect
    // correction is off. This puts the tunnel's axis at the picture's centre.
    Frustum frustum(-1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 30000.0f, false);
    frustum.setUseAspect(false);
    renderer->setFrustum(frustum);
    tunnel->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> picture = endFrame();

    // Eight sectors of the ring between a tenth and two fifths of the picture from its centre.
    int brightest[8] = {}, lit[8] = {}, total[8] = {};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float dx = (x + 0.5f) / width - 0.5f, dy = (y + 0.5f) / height - 0.5f;
            const float d = std::hypot(dx, dy);
            if (d < 0.1f || d > 0.4f)
                continue;
            // atan2 plus pi gives 0 to 2 pi, which is scaled to 0 to 8. The & 7 folds the single
            // value 8 back into sector 0.
            const int sector = int((std::atan2(dy, dx) + 3.14159265f) / 6.2831853f * 8.0f) & 7;
            const uint32_t p = pixel(picture, x, y);
            // The brightness is the largest of the three colour channels.
            const int level = int(std::max({(p >> 16) & 255, (p >> 8) & 255, p & 255}));
            brightest[sector] = std::max(brightest[sector], level);
            lit[sector] += level > 60;
            ++total[sector];
        }
    for (int sector = 0; sector < 8; ++sector) {
        // Each sector needs at least one pixel brighter than 200, and more than an eighth of its
        // pixels brighter than 60.
        EXPECT_GT(brightest[sector], 200) << sector;
        EXPECT_GT(lit[sector], total[sector] / 8) << sector;
    }
}
