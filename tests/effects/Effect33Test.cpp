/*
 * Tests an effect that builds forty spiralling tubes, draws them blended additively with a cube
 * texture and a sphere texture, and turns and lowers each tube over time. Before each test the
 * fixture writes a cube of face colours and a small picture. makeTubes constructs the effect and
 * initialises it, and draw wraps one render in a scene. The tests cover the per-tube parameters
 * set by init, the curve formula and ring layout of each mesh, the placement matrix, the renderer
 * calls of one frame, pass gating, the report given when a spline group is unset, and the rendered
 * pixels compared with the cube's colours.
 */
#include "effects/Effect33.h"
#include "tests/effects/CubeMapEffectFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using States = std::vector<std::pair<int, uint32_t>>;

class Effect33Test : public CubeMapEffectFixture {
protected:
    void SetUp() override
    {
        CubeMapEffectFixture::SetUp();
        // faceColors gives the cube's face colours, which TheTubesReflectTheColorsOfTheirCube
        // later counts in the rendered picture.
        writeCube("spirals_cube", faceColors());
        writeJpeg("spirals_envi", 32, 32, 0xFF808080u);
    }
    SmartPtr<Effect33> makeTubes()
    {
        // init runs here, so a test that must see the state before init builds the effect itself,
        // as the first test does.
        SmartPtr<Effect33> tubes = new Effect33(renderer);
        tubes->init();
        return tubes;
    }
    void draw(Effect33& tubes, int pass = PASS_FRAME)
    {
        renderer->beginScene();
        tubes.render(nullptr, pass);
        renderer->endScene();
    }
    static float distance(const Vector& a, const Vector& b) { return (a - b).length(); }
};

} // namespace

TEST_F(Effect33Test, InitBuildsFortyTubesOfTheirParameters)
{
    // Built without init so the test can see running already set by the constructor and time reset
    // from 5.0 to 0 by init.
    SmartPtr<Effect33> tubes = new Effect33(renderer);
    EXPECT_TRUE(tubes->running);
    tubes->time = 5.0;
    tubes->init();
    EXPECT_EQ(tubes->time, 0.0);
    ASSERT_TRUE(tubes->environment && tubes->sphereMap);
    ASSERT_EQ(tubes->splines.getSize(), 40);
    EXPECT_TRUE(capture.boxes().empty());
    const struct {
        int i;
        float spin;
    } spins[] = {{0, 1.0f / 3}, {2, 1.0f / 3}, {3, 2.0f / 3}, {20, 7.0f / 3}, {38, 13.0f / 3}, {39, 14.0f / 3}};
    for (const auto& s : spins)
        EXPECT_FLOAT_EQ(tubes->splines[s.i]->spinSpeed, s.spin) << s.i;
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        const Effect33MainSpline& spline = *tubes->splines[i];
        // The spiral radius shrinks by 25 per tube, from 1200 for tube 0 to 225 for tube 39, and
        // every frequency shifts by i / 10, so tube 39 adds 3.9.
        EXPECT_EQ(spline.spiralRadius, 1200.0f - 25.0f * float(i));
        EXPECT_EQ(spline.tubeRadius, 30.0f);
        EXPECT_EQ(spline.length, 20000.0f);
        EXPECT_FLOAT_EQ(spline.frequencies[0], 15.079646f + float(i) / 10.0f);
        EXPECT_FLOAT_EQ(spline.frequencies[7], 35.185837f + float(i) / 10.0f);
        Mesh& mesh = *spline.mesh;
        // The counts are 201 rings of 8 vertices, giving 1608, and 200 gaps of 8 quads, each quad
        // two triangles, giving 3200.
        EXPECT_EQ(mesh.getVertexCount(), 1608);
        EXPECT_EQ(mesh.getNormalCount(), 1608);
        EXPECT_EQ(mesh.getTriangleCount(), 3200);
        EXPECT_EQ(mesh.getTextureSetCount(), 0);
        ASSERT_EQ(mesh.getColorCount(), 1);
        EXPECT_EQ(mesh.colors[0].getARGB(), 0xFFFFFFFFu);
        const Material& material = mesh.getMaterial(0);
        EXPECT_FALSE(material.twoSided);
        EXPECT_FALSE(material.clearTextureStage);
        EXPECT_FALSE(material.lighting);
        EXPECT_EQ(material.textureNames.getSize(), 0);
        EXPECT_NE(mesh.getMeshDisplay(), nullptr);
    }
    // The last quad of the tube joins side 7 of ring 199 to side 0 of ring 200.
    const Triangle& last = tubes->splines[0]->mesh->triangles[3198];
    // Vertex indices are ring * 8 + side; triangle 3198 is the first triangle of the last quad.
    EXPECT_EQ(last.vertices[0], 199 * 8 + 7);
    EXPECT_EQ(last.vertices[1], 199 * 8 + 0);
    EXPECT_EQ(last.vertices[2], 200 * 8 + 0);
}

// x = R/2 (sin(a0 + sin a2) + sin(a1 + sin a3)), z = R/2 (cos(a5 + sin a7) + cos(a4 + sin a6)),
// with a_k = f_k (t + 1).
TEST_F(Effect33Test, TheCurveFollowsItsFormula)
{
    SmartPtr<Effect33> tubes = makeTubes();
    const Effect33MainSpline& s = *tubes->splines[0];
    const double f[8] = {15.079646, 23.876104, 31.415928, 33.929203, 18.849556, 22.619467, 21.362831, 35.185837};
    for (double t : {0.0, 0.25, 200.0 / 201.0}) {
        SCOPED_TRACE(t);
        double a[8];
        for (int k = 0; k < 8; ++k)
            a[k] = f[k] * t + f[k];
        const Vector p = s.getPoint(float(t));
        // R / 2 is 600 for tube 0's spiral radius of 1200; the tolerance allows for float
        // evaluation inside getPoint.
        EXPECT_NEAR(p.x, 600.0 * (std::sin(a[0] + std::sin(a[2])) + std::sin(a[1] + std::sin(a[3]))), 0.05);
        // Height rises linearly with t over the tube's length of 20000.
        EXPECT_NEAR(p.y, 20000.0 * t, 0.01);
        EXPECT_NEAR(p.z, 600.0 * (std::cos(a[5] + std::sin(a[7])) + std::cos(a[4] + std::sin(a[6]))), 0.05);
    }
}

// Ring k sits at t = k / 201; the first and the last ring collapse onto the curve.
TEST_F(Effect33Test, TheEndRingsCollapseOntoTheCurveAndTheOthersAre30Round)
{
    SmartPtr<Effect33> tubes = makeTubes();
    for (int i : {0, 39}) {
        const Effect33MainSpline& s = *tubes->splines[i];
        const Mesh& mesh = *s.mesh;
        for (int k : {0, 200}) {
            // At both end rings, all eight vertices sit within 1e-3 of the curve point, which
            // closes the tube.
            const Vector p = s.getPoint(float(k) / 201.0f);
            for (int j = 0; j < 8; ++j)
                EXPECT_LT(distance(mesh.vertices[k * 8 + j], p), 1e-3f) << i << " ring " << k << " side " << j;
        }
        for (int k : {1, 100, 199}) {
            const Vector p = s.getPoint(float(k) / 201.0f);
            for (int j = 0; j < 8; ++j) {
                const Vector& v = mesh.vertices[k * 8 + j];
                // Middle rings lie flat at the curve point's height, each vertex 30 away from it.
                EXPECT_FLOAT_EQ(v.y, p.y);
                EXPECT_NEAR(distance(v, p), 30.0f, 1e-3f);
            }
            // Side 0 lies towards +z, side 2 towards +x.
            EXPECT_NEAR(mesh.vertices[k * 8].z - p.z, 30.0f, 1e-3f);
            EXPECT_NEAR(mesh.vertices[k * 8 + 2].x - p.x, 30.0f, 1e-3f);
        }
        // The last ring sits at t = 200/201, about 19900.5, so the mesh stops short of the full
        // length of 20000.
        EXPECT_NEAR(mesh.vertices[200 * 8].y, 20000.0f * 200.0f / 201.0f, 0.01f);
    }
}

// Turned by spin x time about y, moved down by 250 x time modulo 20000.
TEST_F(Effect33Test, PlacementTurnsAndFallsAndWrapsAfter80Seconds)
{
    const struct {
        float spin, time, drop;
    } cases[] = {{1.0f / 3, 0.0f, 0.0f}, {1.0f / 3, 10.0f, 2500.0f}, {14.0f / 3, 79.5f, 19875.0f},
                 {2.0f, 80.0f, 0.0f},    {1.0f, 81.0f, 250.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        const Matrix m = Effect33MainSpline::placement(c.spin, 20000.0f, c.time);
        Matrix turn;
        turn.rotationY(c.spin * c.time);
        EXPECT_NEAR(m.m[3][1], -c.drop, 0.01f);
        // Apart from the y offset, the matrix must be exactly a rotation about y by spin × time.
        turn.setTranslation(0.0f, m.m[3][1], 0.0f);
        EXPECT_TRUE(m.equals(turn));
    }
    // At time 0 the result is the identity whatever the spin.
    EXPECT_TRUE(Effect33MainSpline::placement(3.0f, 20000.0f, 0.0f).equals(Matrix()));
}

TEST_F(Effect33Test, EachTubeIsDrawnWithItsPlacementUnderTheCube)
{
    SmartPtr<Effect33> tubes = makeTubes();
    // The names let the spy's sequences read "cube" and "sphere" instead of object pointers.
    spy->name(tubes->environment.get(), "cube");
    spy->name(tubes->sphereMap.get(), "sphere");
    renderer->beginScene();
    int from = spy->mark();
    tubes->render(nullptr, PASS_FRAME);
    std::vector<RendererSpy::Call> worlds = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
    // There is one world transform per tube, and all forty are the identity at time 0.
    ASSERT_EQ(worlds.size(), 40u);
    for (const RendererSpy::Call& w : worlds)
        EXPECT_TRUE(w.matrix.equals(Matrix())) << "no turn and no offset at time 0";
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 40);
    // The cube is bound before the sphere on stage 0, and the defer mode is set to 0 and then back
    // to 1.
    EXPECT_EQ(spy->sequence(from, -1, {RendererRequest::SET_TEXTURE, RendererRequest::DEFER_MODE}),
              (std::vector<std::string>{"setTexture 0 cube", "setTexture 0 sphere", "deferMode 0", "deferMode 1"}));
    States states;
    for (const auto& s : spy->renderStates(from))
        if (s.first != RS_CULLMODE)
            states.push_back(s);
    // The blending is additive, ONE plus ONE, with a less-or-equal depth test; blending is
    // switched off again at the end.
    EXPECT_EQ(states, (States{{RS_ALPHABLENDENABLE, 1},
                              {RS_SRCBLEND, BLEND_ONE},
                              {RS_DESTBLEND, BLEND_ONE},
                              {RS_ZFUNC, CMP_LESSEQUAL},
                              {RS_ALPHABLENDENABLE, 0}}));
    // The blend factors stay ONE for whatever comes next.
    EXPECT_EQ(spy->pendingRenderState(RS_SRCBLEND), uint32_t(BLEND_ONE));
    EXPECT_EQ(spy->pendingRenderState(RS_DESTBLEND), uint32_t(BLEND_ONE));
    EXPECT_TRUE(effectChecks::restored(renderer));
    renderer->endScene();

    // An update of 80 s wraps every drop to 0, so each world matrix is a pure turn: tube 0 turns
    // by 80/3.
    tubes->update(80.0);
    renderer->beginScene();
    from = spy->mark();
    tubes->render(nullptr, PASS_FRAME);
    worlds = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
    ASSERT_EQ(worlds.size(), 40u);
    for (int i : {0, 39}) {
        Matrix turn;
        turn.rotationY(tubes->splines[i]->spinSpeed * 80.0f);
        EXPECT_TRUE(worlds[size_t(i)].matrix.equals(turn)) << i << ": the offset wrapped to 0";
    }
    renderer->endScene();
}

TEST_F(Effect33Test, DrawsInPasses1And16AndAnyGlowPassOnlyWhileRunning)
{
    SmartPtr<Effect33> tubes = makeTubes();
    // The effect draws only in passes that carry the frame, glow or layer bits.
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *tubes, {PASS_FRAME | PASS_GLOW | PASS_LAYER}));
    const int from = spy->mark();
    // A glow pass combined with the mirror bit still draws all forty tubes.
    draw(*tubes, PASS_GLOW | PASS_MIRROR);
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 40);
    tubes->setRunning(false);
    // Once stopped, update leaves time at 0 and no pass draws anything.
    tubes->update(1.0);
    EXPECT_EQ(tubes->time, 0.0);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *tubes, {0, false}));
}

// Each group left unset reports the fatal text once; the build goes on with what it has.
TEST_F(Effect33Test, ASplineWithAGroupUnsetReportsTheFatalText)
{
    // missing runs over each group index and finally GROUP_COUNT, which leaves every group set.
    for (int missing = 0; missing <= Effect33MainSpline::GROUP_COUNT; ++missing) {
        SCOPED_TRACE(missing);
        capture.clear();
        SmartPtr<Effect33MainSpline> spline = new Effect33MainSpline();
        // Each setter fills one group; the group equal to missing is skipped.
        if (missing != Effect33MainSpline::RESOLUTION)
            spline->setResolution(4, 3);
        if (missing != Effect33MainSpline::SHAPE)
            spline->setShape(100.0f, 5.0f, 1000.0f);
        if (missing != Effect33MainSpline::X_FREQUENCIES)
            spline->setXFrequencies(1.0f, 2.0f, 3.0f, 4.0f);
        if (missing != Effect33MainSpline::Z_FREQUENCIES)
            spline->setZFrequencies(1.0f, 2.0f, 3.0f, 4.0f);
        // build goes on even with a group unset and always leaves a mesh.
        spline->build(renderer);
        ASSERT_TRUE(spline->mesh);
        const bool complete = missing == Effect33MainSpline::GROUP_COUNT;
        EXPECT_EQ(capture.count("some params haven't been set"), complete ? 0 : 1);
        // Without the resolution group the mesh has no vertices and creating its display reports
        // it; otherwise 4 and 3 give 15 vertices, five rings of three, in the same way 201 rings
        // of 8 give 1608.
        if (missing == Effect33MainSpline::RESOLUTION)
            EXPECT_TRUE(capture.contains("Mesh::createMeshDisplay - no vertices"));
        else
            EXPECT_EQ(spline->mesh->getVertexCount(), 15);
        if (!complete) {
            // The fatal text also appears as the first message box.
            ASSERT_FALSE(capture.boxes().empty());
            EXPECT_EQ(capture.boxes()[0].text, "some params haven't been set");
        }
    }
}

// A cube of six colours: every drawn pixel of the tubes is one of them, and several show.
TEST_F(Effect33Test, TheTubesReflectTheColorsOfTheirCube)
{
    // The frame is a small 160 by 120, which keeps the pixel count cheap.
    useFrame(160, 120);
    SmartPtr<Effect33> tubes = makeTubes();
    // The camera sits at height 1500 and 3000 units back, looking towards the spiral's axis.
    startPerspectiveFrame(Vector(0.0f, 1500.0f, -3000.0f), Vector(0.0f, 1500.0f, 0.0f), 100.0f, 10000.0f);
    tubes->render(nullptr, PASS_FRAME);
    const FaceCount count = countFaces(endFrame(), faceColors());
    EXPECT_GT(count.drawn, 2000);
    // At least 90% of the drawn pixels must match one of the cube's face colours.
    EXPECT_GE(count.matched, count.drawn * 9 / 10) << count.matched << " of " << count.drawn;
    EXPECT_GE(count.facesSeen(20), 3);
}
