#include "core/MathHelpers.h"
#include "effects/Effect18.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <vector>

namespace {

class Effect18Test : public EffectFixture {
protected:
    SmartPtr<Effect18> makeBolts()
    {
        SmartPtr<Effect18> bolts = new Effect18(renderer);
        bolts->init();
        return bolts;
    }
};

// Mean of ring vertices first .. first + 2 (their offsets cancel) and their distance from it.
struct Ring {
    Vector centre;
    float radius;
};
Ring ringAt(const Mesh& mesh, int first)
{
    Vector centre(0.0f, 0.0f, 0.0f);
    for (int j = 0; j < 3; ++j)
        centre.add(mesh.vertices[first + j]);
    centre.scale(1.0f / 3.0f);
    return Ring{centre, (mesh.vertices[first] - centre).length()};
}

} // namespace

// Ten branches of five segments: 180 vertices and 300 triangles, and 18 and 30 more for
// each fork, whatever the random numbers.
TEST_F(Effect18Test, TheShapeIsTenBranchesPlusWholeForks)
{
    SmartPtr<Effect18> bolts = makeBolts();
    bool forked = false;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        engineSrand(seed);
        bolts->buildMesh();
        const int v = bolts->mesh->getVertexCount(), t = bolts->mesh->getTriangleCount();
        ASSERT_EQ(5 * v, 3 * t) << "seed " << seed;
        ASSERT_GE(v, 180);
        ASSERT_EQ((v - 180) % 18, 0) << "seed " << seed;
        forked = forked || v > 180;
        EXPECT_EQ(bolts->mesh->getNormalCount(), 0);
        EXPECT_EQ(bolts->mesh->getColorCount(), 1);
        for (const Triangle& tri : bolts->mesh->triangles)
            for (int k = 0; k < 3; ++k)
                ASSERT_TRUE(tri.vertices[k] >= 0 && tri.vertices[k] < v);
    }
    EXPECT_TRUE(forked);
}

// Without forks each branch is six rings along its spine, of radii 2.0, 1.6, 1.2, 0.8, 0.4
// and the tip's 0.4, joined end to end; every branch starts at the origin.
TEST_F(Effect18Test, RingsNarrowAlongABranchWithoutForks)
{
    SmartPtr<Effect18> bolts = makeBolts();
    unsigned seed = 1;
    for (;; ++seed) {
        ASSERT_LT(seed, 20000u) << "no seed without forks";
        engineSrand(seed);
        bolts->buildMesh();
        if (bolts->mesh->getVertexCount() == 180)
            break;
    }
    const Mesh& mesh = *bolts->mesh;
    const float radii[] = {2.0f, 1.6f, 1.2f, 0.8f, 0.4f, 0.4f};
    for (int branch = 0; branch < 10; ++branch) {
        SCOPED_TRACE(branch);
        for (int ring = 0; ring < 6; ++ring) {
            const Ring r = ringAt(mesh, 18 * branch + 3 * ring);
            EXPECT_NEAR(r.radius, radii[ring], 1e-4f) << ring;
            if (ring == 0)
                EXPECT_LT(r.centre.length(), 1e-5f);
            else
                EXPECT_LE((r.centre - ringAt(mesh, 18 * branch + 3 * (ring - 1)).centre).length(), 10.0f + 1e-4f);
        }
    }
}

// A new shape at every render; afterwards the states every effect puts back, and BLENDOP ADD.
TEST_F(Effect18Test, EveryRenderGrowsANewShape)
{
    SmartPtr<Effect18> bolts = makeBolts();
    renderer->beginScene();
    bolts->render(nullptr, PASS_FRAME);
    std::vector<Vector> first(bolts->mesh->vertices.begin(), bolts->mesh->vertices.end());
    bolts->render(nullptr, PASS_LAYER);
    EXPECT_TRUE(effectChecks::restored(renderer));
    EXPECT_EQ(spy->pendingRenderState(RS_BLENDOP), uint32_t(BLENDOP_ADD));
    renderer->endScene();
    bool same = int(first.size()) == bolts->mesh->getVertexCount();
    for (size_t i = 0; same && i < first.size(); ++i)
        same = (first[i] - bolts->mesh->vertices[int(i)]).lengthSquared() == 0.0f;
    EXPECT_FALSE(same);
}

TEST_F(Effect18Test, DrawsInTheFrameAndLayerPassesWhileRunning)
{
    SmartPtr<Effect18> bolts = makeBolts();
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *bolts, {PASS_FRAME | PASS_LAYER}));
    bolts->update(0.5);
    EXPECT_EQ(bolts->time, 0.5);
    bolts->setRunning(false);
    bolts->update(0.5);
    EXPECT_EQ(bolts->time, 0.5);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *bolts, {0, false}));
}

// On black the branches add dim cyan: red stays 0, green and blue alike and lit somewhere.
TEST_F(Effect18Test, TheBranchesAddDimCyan)
{
    SmartPtr<Effect18> bolts = makeBolts();
    Matrix m;
    m.scaleLocal(0.03f);
    m.setTranslation(0.0f, 0.0f, 50.0f);
    bolts->setMatrix(m);
    startFrame();
    bolts->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> picture = endFrame();
    int lit = 0;
    for (uint32_t p : picture) {
        const int r = int((p >> 16) & 255), g = int((p >> 8) & 255), b = int(p & 255);
        ASSERT_EQ(r, 0);
        ASSERT_EQ(g, b);
        lit += g > 0;
    }
    EXPECT_GT(lit, 10);
}
