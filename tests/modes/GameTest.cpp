#include "tests/modes/ModeFixture.h"

#include "effects/Effect13.h"
#include "effects/common/Particles.h"
#include "modes/Game.h"
#include "modes/GameMotion.h"
#include "core/MathHelpers.h"
#include "modes/OverlayLines.h"
#include "render/RenderState.h"
#include "scene/mesh/Material.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneMesh.h"
#include "scene/passes/Shadow.h"
#include "tests/support/ScreenProjection.h"
#include "tools/datagen/ViewerAssets.h"

#include <cmath>
#include <cstdlib>

namespace {

::testing::AssertionResult nearVector(const Vector& a, const Vector& b, float tolerance)
{
    if (std::fabs(a.x - b.x) > tolerance || std::fabs(a.y - b.y) > tolerance || std::fabs(a.z - b.z) > tolerance)
        return ::testing::AssertionFailure()
               << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
    return ::testing::AssertionSuccess();
}

// Takes the casters a scene hands over, with the light and extrusion they came with.
class CasterLog : public ShadowCasterRecorder {
public:
    void addCaster(const SmartPtr<Mesh>& mesh, const Vector& lightPosition, float extrusionLength) override
    {
        meshes.push_back(mesh.get());
        light = lightPosition;
        extrusion = extrusionLength;
    }
    std::vector<const Mesh*> meshes;
    Vector light;
    float extrusion = 0.0f;
};

class GameTest : public ModeFixture {
protected:
    void TearDown() override
    {
        setGlobalShadow(SmartPtr<ShadowCasterRecorder>());
        ModeFixture::TearDown();
    }

    Game* game(const std::string& keys, bool glow = false)
    {
        configure(keys);
        std::srand(7);
        return start<Game>(glow);
    }

    static int meshesWithTriangles(MeshContainer& scene)
    {
        int count = 0;
        for (int i = 0; i < scene.getOneMeshCount(); ++i) {
            SmartPtr<Mesh> mesh = scene.getOneMesh(i)->getMesh();
            count += mesh && mesh->getTriangleCount() > 0;
        }
        return count;
    }
};

} // namespace

TEST(GameMotion, TheLightCirclesAtRadius200Level)
{
    EXPECT_TRUE(nearVector(GameMotion::lightPosition(0.0f), Vector(-200.0f, 0.0f, 0.0f), 1e-3f));
    for (float t : {1.0f, 3.33f, 7.0f, 20.0f, 100.0f}) {
        const Vector p = GameMotion::lightPosition(t);
        EXPECT_NEAR(p.y, 0.0f, 1e-3f) << t;
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 200.0f, 1e-2f) << t;
        // Turned by t / 5 about y.
        EXPECT_NEAR(std::atan2(std::fabs(p.z), -p.x), std::fabs(std::atan2(std::sin(t / 5.0f), std::cos(t / 5.0f))), 2e-3f)
            << t;
    }
}

TEST(GameMotion, CopiesCircleTheZAxis)
{
    for (int i = 0; i < GameMotion::kCopies; ++i) {
        const float f = float(i);
        EXPECT_TRUE(nearVector(GameMotion::copyPosition(0.0f, i),
                         Vector(100.0f * std::sin(f), 100.0f * std::cos(f), 100.0f * std::sin(1.4f * f)), 0.05f))
            << i;
        const float t = 6.0f;
        EXPECT_TRUE(nearVector(GameMotion::copyPosition(t, i),
                         Vector(100.0f * std::sin(t / 3.0f + f), 100.0f * std::cos(t / 3.0f + f),
                                100.0f * std::sin(t / 2.34f + 1.4f * f)),
                         0.05f))
            << i;
    }
}

TEST(GameMotion, ParticlesDriftAndReEnterOnTheOtherSide)
{
    const struct {
        float x;
        float speed;
        float after;
    } cases[] = {
        {0.0f, 3.0f, -3.0f}, {-490.0f, 5.0f, -495.0f}, {-490.0f, 10.0f, -500.0f}, // exactly -500 stays
        {-495.0f, 10.0f, 500.0f}, {-500.0f, 0.5f, 500.0f},                          // below: re-enters
        {500.0f, 33.0f, 467.0f},
    };
    for (const auto& c : cases) {
        Vector p(c.x, 12.0f, -34.0f);
        GameMotion::drift(p, c.speed);
        EXPECT_EQ(p.x, c.after) << c.x << " - " << c.speed;
        EXPECT_EQ(p.y, 12.0f);
        EXPECT_EQ(p.z, -34.0f);
    }
}

// Two thousand particles of BumpGlow in a cube of side 1,000, drifting 3 to 33 a call; half
// brighten (ADD), half darken (REVSUBTRACT) what lies behind them.
TEST_F(GameTest, InitMakesTheParticleField)
{
    Game* g = game("");
    ASSERT_NE(g->getScene(), nullptr);
    Particles* particles = g->getParticles();
    ASSERT_EQ(particles->getCount(), 2000);
    ASSERT_EQ(g->getParticlePositions().getSize(), 2000);
    ASSERT_EQ(g->getParticleSpeeds().getSize(), 2000);
    ASSERT_EQ(g->getParticleMaterials().getSize(), 2000);
    int ofMaterial[2] = {0, 0};
    for (int i = 0; i < 2000; ++i) {
        const Vector& p = g->getParticlePositions()[i];
        for (float v : {p.x, p.y, p.z}) {
            EXPECT_GE(v, -500.0f);
            EXPECT_LE(v, 500.0f);
        }
        EXPECT_GE(g->getParticleSpeeds()[i], 3.0f);
        EXPECT_LE(g->getParticleSpeeds()[i], 33.0f);
        const int m = g->getParticleMaterials()[i];
        ASSERT_TRUE(m == 0 || m == 1);
        ++ofMaterial[m];
    }
    EXPECT_GT(ofMaterial[0], 800);
    EXPECT_GT(ofMaterial[1], 800);
    const int ops[2] = {BLENDOP_ADD, BLENDOP_REVSUBTRACT};
    for (int m = 0; m < 2; ++m) {
        const Material& material = particles->getMesh()->getMaterial(m);
        ASSERT_EQ(material.textureNames.getSize(), 1);
        EXPECT_EQ(material.textureNames[0], "BumpGlow");
        EXPECT_EQ(material.srcBlend, BLEND_ONE);
        EXPECT_EQ(material.destBlend, BLEND_ONE);
        EXPECT_EQ(material.blendOp, ops[m]);
        EXPECT_FALSE(material.lighting);
        EXPECT_FALSE(material.twoSided);
    }
    EXPECT_TRUE(capture.boxes().empty());
}

// One render call draws the scene ten times: at the origin (its meshes handed over as shadow
// casters, with the light and the extrusion), at the light, and at the eight copies' places.
TEST_F(GameTest, TenSceneDrawsAndOnlyTheFirstCastsShadows)
{
    SmartPtr<CasterLog> log = new CasterLog();
    setGlobalShadow(SmartPtr<ShadowCasterRecorder>(log.get()));
    Game* g = game("useFirstFileCam true\n");
    ASSERT_NE(g->getScene(), nullptr);
    const int from = spy->mark();
    frame();
    EXPECT_EQ(int(log->meshes.size()), meshesWithTriangles(*g->getScene()));
    EXPECT_TRUE(nearVector(log->light, Vector(-200.0f, 0.0f, 0.0f), 1e-3f));
    EXPECT_EQ(log->extrusion, 4000.0f);

    // Box01's draws follow the ten placements in order.
    const Vector box = g->getScene()->getOneMeshByName("Box01")->getWorldMatrix().getTranslation();
    std::vector<Vector> places = {Vector(0.0f, 0.0f, 0.0f), GameMotion::lightPosition(0.0f)};
    for (int i = 0; i < GameMotion::kCopies; ++i)
        places.push_back(GameMotion::copyPosition(0.0f, i));
    const std::vector<RendererSpy::Call> transforms = spy->find(RendererRequest::OBJECT_TRANSFORM, from);
    size_t at = 0;
    for (const Vector& place : places) {
        const Vector expected(box.x + place.x, box.y + place.y, box.z + place.z);
        while (at < transforms.size() && !(transforms[at].index == 0 &&
                                           nearVector(transforms[at].matrix.getTranslation(), expected, 1e-3f)))
            ++at;
        EXPECT_LT(at, transforms.size()) << place.x << ", " << place.y << ", " << place.z;
    }

    // The casting is switched on again in every call.
    log->meshes.clear();
    frame(PASS_GLOW);
    EXPECT_EQ(int(log->meshes.size()), meshesWithTriangles(*g->getScene()));
}

// The particles move once per render call: twice in a frame with the glow (passes 1 and 4).
TEST_F(GameTest, ParticlesDriftPerRenderCall)
{
    for (bool glow : {false, true}) {
        SCOPED_TRACE(glow);
        Game* g = game("", glow);
        std::vector<Vector> before;
        for (int i = 0; i < 2000; ++i)
            before.push_back(g->getParticlePositions()[i]);
        frame();
        const int calls = glow ? 2 : 1;
        for (int i = 0; i < 2000; ++i) {
            Vector expected = before[size_t(i)];
            for (int k = 0; k < calls; ++k)
                GameMotion::drift(expected, g->getParticleSpeeds()[i]);
            ASSERT_TRUE(nearVector(g->getParticlePositions()[i], expected, 1e-3f)) << i;
        }
    }
}

// The sky box covers the background (the mode clears nothing itself), no fog is switched on,
// and four overlay lines stand at the top, the last the shadow count (0 without shadows).
TEST_F(GameTest, SkyBoxBackgroundNoFogAndFourOverlayLines)
{
    Game* g = game("");
    // Both frames with the particles at the same places.
    const Array<Vector> places = g->getParticlePositions();
    const int from = spy->mark();
    const std::vector<std::uint32_t> withText = frame(PASS_FRAME, 0xFFFF00FFu);
    for (const RendererSpy::Call& c : spy->find(RendererRequest::RENDER_STATE, from))
        if (c.index == RS_FOGENABLE) {
            EXPECT_EQ(c.value, 0u);
        }
    int magenta = 0;
    for (std::uint32_t p : withText)
        magenta += red(p) > 240 && green(p) < 20 && blue(p) > 240;
    EXPECT_EQ(magenta, 0);

    g->getText()->setRunning(false);
    g->getParticlePositions() = places;
    const std::vector<std::uint32_t> without = frame(PASS_FRAME, 0xFFFF00FFu);
    g->getText()->setRunning(true);
    for (int line = 0; line < 4; ++line) {
        const pixels::Rect band{0, int(kHeight * 0.03f * float(line)) + 1, kWidth / 2, int(kHeight * 0.03f * float(line + 1))};
        EXPECT_GT(differing(withText, without, band, 8), 0) << "line " << line;
    }
    const pixels::Rect fifth{0, int(kHeight * 0.03f * 4.0f) + 2, kWidth, int(kHeight * 0.03f * 5.0f) + 2};
    EXPECT_EQ(differing(withText, without, fifth, 8), 0);
    EXPECT_STREQ(OverlayLines::shadowTriangleCount().getCString(), "ShadowTriangleCount:0");
}

namespace {

class GameShadowTest : public GameTest {
protected:
    bool withStencil() const override { return true; }
};

} // namespace

// With the stencil shadows on, the scene at the origin fills the shadow volumes of a frame,
// and the overlay's last line counts their triangles.
TEST_F(GameShadowTest, TheOriginSceneFillsTheShadowVolumes)
{
    configure("stencilShadows true\n");
    SmartPtr<Shadow> shadow = new Shadow(renderer);
    setGlobalShadow(SmartPtr<ShadowCasterRecorder>(shadow.get()));
    std::srand(7);
    Game* g = start<Game>();
    ASSERT_NE(g->getScene(), nullptr);
    renderer->beginScene();
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0.0f, 0.0f, 0.0f, 1.0f), 0, 1.0f);
    g->render(nullptr, PASS_FRAME);
    EXPECT_EQ(shadow->getCasterCount(), meshesWithTriangles(*g->getScene()));
    shadow->render();
    renderer->endScene();
    EXPECT_GT(shadow->getVolumeFaces(), 0);
    EXPECT_EQ(OverlayLines::shadowTriangleCount(), String("ShadowTriangleCount:") + shadow->getVolumeFaces());
    EXPECT_TRUE(capture.boxes().empty());
}

// The game's own scene ("gameScene"): its plate lies 100 units below the light's circle, so
// the column at its middle throws a shadow onto the plate, away from the light, and the
// shadow turns with the light: a quarter turn (5 pi / 2 s) later it lies elsewhere.
TEST_F(GameShadowTest, TheColumnsShadowFallsOnThePlateAndTurnsWithTheLight)
{
    configure("loadedObject \"gameScene\"\nstencilShadows true\nuseFirstFileCam true\n");
    SmartPtr<Shadow> shadow = new Shadow(renderer);
    std::srand(7);
    Game* g = start<Game>();
    ASSERT_NE(g->getScene(), nullptr);
    ASSERT_TRUE(g->getScene()->getOneMeshByName("Column01"));
    // The particles far above, out of the way.
    for (int i = 0; i < g->getParticlePositions().getSize(); ++i)
        g->getParticlePositions()[i] = Vector(0.0f, 5000.0f, 0.0f);

    // The same frame with and without the shadows.
    auto picture = [&](bool shadows) {
        setGlobalShadow(shadows ? SmartPtr<ShadowCasterRecorder>(shadow.get()) : SmartPtr<ShadowCasterRecorder>());
        renderer->beginScene();
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0.0f, 0.0f, 0.0f, 1.0f), 0, 1.0f);
        g->render(nullptr, PASS_FRAME);
        if (shadows)
            shadow->render();
        renderer->endScene();
        return readBack();
    };
    // Where a plate point lands, and how much of its light the shadows leave there.
    auto shade = [&](const std::vector<std::uint32_t>& lit, const std::vector<std::uint32_t>& shadowed, const Vector& at) {
        const screen::Point p = screen::project(*renderer, at, kWidth, kHeight);
        const pixels::Rect spot{p.px() - 1, p.py() - 1, p.px() + 2, p.py() + 2};
        EXPECT_TRUE(belowOverlay(4).contains(p.px(), p.py())) << p.x << ", " << p.y;
        const pixels::Means a = pixels::mean(lit, kWidth, spot), b = pixels::mean(shadowed, kWidth, spot);
        EXPECT_GT(a.r + a.g + a.b, 150.0) << "the plate is lit there";
        return (b.r + b.g + b.b) / (a.r + a.g + a.b + 1e-9);
    };
    // 15 units from the column's middle on the plate, away from the light.
    auto behindTheColumn = [](float t) {
        const Vector light = GameMotion::lightPosition(t);
        const float d = std::sqrt(light.x * light.x + light.z * light.z);
        return Vector(-light.x / d * 15.0f, GameSceneLayout::kGroundY, -light.z / d * 15.0f);
    };

    const std::vector<std::uint32_t> lit0 = picture(false), shadowed0 = picture(true);
    const Vector first = behindTheColumn(0.0f);
    EXPECT_NEAR(shade(lit0, shadowed0, first), 0.4, 0.1);
    // And not on the light's side of it.
    EXPECT_NEAR(shade(lit0, shadowed0, Vector(-first.x, first.y, -first.z)), 1.0, 0.05);

    const float quarter = 5.0f * kMathPi / 2.0f;
    g->update(quarter);
    const std::vector<std::uint32_t> lit1 = picture(false), shadowed1 = picture(true);
    EXPECT_NEAR(shade(lit1, shadowed1, behindTheColumn(quarter)), 0.4, 0.1);
    EXPECT_NEAR(shade(lit1, shadowed1, first), 1.0, 0.05);
    EXPECT_TRUE(capture.boxes().empty());
}
