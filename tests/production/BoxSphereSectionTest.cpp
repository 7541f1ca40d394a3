#include "tests/production/SectionFixture.h"

#include "production/Part7.h"
#include "production/Part8.h"
#include "production/Part9.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

class BoxSphereSectionTest : public SectionFixture {};

} // namespace

// Both sections scatter 600 boxes with two draws each, every centre 1400 from the origin
// (Part8's after the draws of its object's trails).
TEST_F(BoxSphereSectionTest, InitScattersTheBoxesOnTheSphere)
{
    SmartPtr<Part7> part7;
    EXPECT_TRUE(takesDraws([&] { part7 = make<Part7>(); }, 1200));
    SmartPtr<Part8> part8;
    SmartPtr<Effect35> object;
    EXPECT_TRUE(sameDraws([&] { part8 = make<Part8>(); },
                          [&] {
                              object = new Effect35(renderer);
                              object->init(Part8::OBJECT_SCENE);
                              for (int k = 0; k < 1200; ++k)
                                  engineRand();
                          }));
    for (Effect34* boxes : {part7->getBoxes(), part8->getBoxes()}) {
        ASSERT_EQ(boxes->getCubeCount(), 600);
        for (int n = 0; n < 600; ++n)
            EXPECT_NEAR(boxCentre(*boxes, n).length(), 1400.0f, 1e-3f * 1400.0f) << n;
    }
    // a is drawn before b: the first box from the first two numbers of the sequence.
    engineSrand(99);
    const float a = randomUnit() * kMathTwoPi;
    const float b = randomUnit() * kMathTwoPi;
    engineSrand(99);
    SmartPtr<Part7> again = make<Part7>();
    EXPECT_TRUE(sameVector(boxCentre(*again->getBoxes(), 0), BoxSphereSection::boxCentre(a, b), 0.05f));
    EXPECT_TRUE(sameVector(BoxSphereSection::boxCentre(kMathPi / 2.0f, 0.0f), Vector(1400.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(sameVector(BoxSphereSection::boxCentre(0.0f, kMathPi / 2.0f), Vector(0.0f, 0.0f, 1400.0f)));
}

// Part7 blends its boxes ONE / INVSRCCOLOR, immediately, without depth writes, and puts depth
// writes, blending and deferring back before the rings draw.
TEST_F(BoxSphereSectionTest, Part7BlendsItsBoxesAndRestoresBeforeTheRings)
{
    SmartPtr<Part7> part = make<Part7>();
    for (int pass : {PASS_FRAME, PASS_LAYER}) {
        const int from = spy->mark();
        draw(*part, pass);
        const Seq seq = spy->sequence(from, -1, {RendererRequest::RENDER_STATE, RendererRequest::DEFER_MODE,
                                                 RendererRequest::DRAW_TRIANGLES});
        const auto start = std::find(seq.begin(), seq.end(), "renderState ALPHABLENDENABLE=1");
        ASSERT_NE(start, seq.end()) << pass;
        const Seq states(start, std::min(seq.end(), start + 5));
        EXPECT_EQ(states, (Seq{"renderState ALPHABLENDENABLE=1", "renderState SRCBLEND=1", "renderState DESTBLEND=3",
                               "deferMode 0", "renderState ZWRITEENABLE=0"}));
        // The box draws, immediate, with no blend, depth-write or defer change among them.
        const auto restore = std::find(start + 5, seq.end(), "renderState ZWRITEENABLE=1");
        ASSERT_NE(restore, seq.end());
        EXPECT_GT(std::count(start + 5, restore, "draw"), 0) << "the boxes draw at once";
        EXPECT_EQ(std::count(start + 5, restore, "draw deferred"), 0);
        for (auto it = start + 5; it != restore; ++it)
            EXPECT_TRUE(*it == "draw" || it->find("CULLMODE") != std::string::npos) << *it;
        const Seq back(restore, std::min(seq.end(), restore + 3));
        EXPECT_EQ(back, (Seq{"renderState ZWRITEENABLE=1", "renderState ALPHABLENDENABLE=0", "deferMode 1"}));
        EXPECT_GT(std::count_if(restore + 3, seq.end(), [](const std::string& s) { return s.rfind("draw", 0) == 0; }), 0)
            << "the rings draw after the restore";
    }
}

// Every pass clears with the section's colour; only odd passes and 16 move the camera.
TEST_F(BoxSphereSectionTest, EveryPassClearsOnlyCameraPassesMoveTheCamera)
{
    SmartPtr<Part7> part7 = make<Part7>();
    SmartPtr<Part8> part8 = make<Part8>();
    struct Case {
        BoxSphereSection* part;
        Color color;
    };
    for (const Case& c : {Case{part7.get(), Color(0.04f, 0.08f, 0.2f, 1.0f)}, Case{part8.get(), Color(0.15f, 0.16f, 0.17f, 1.0f)}}) {
        for (int pass : {1, 2, 3, 4, 8, 16, 32}) {
            const int from = spy->mark();
            draw(*c.part, pass);
            const std::vector<RendererSpy::Call> clears = spy->find(RendererRequest::CLEAR, from);
            ASSERT_FALSE(clears.empty()) << pass;
            EXPECT_EQ(clears.front().value, 7u) << pass;
            EXPECT_EQ(clears.front().color.r, c.color.r);
            EXPECT_EQ(clears.front().color.g, c.color.g);
            EXPECT_EQ(clears.front().color.b, c.color.b);
            const bool camera = (pass & 1) != 0 || pass == 16;
            EXPECT_EQ(spy->count(RendererRequest::VIEW_TRANSFORM, from), camera ? 1 : 0) << pass;
        }
    }
}

// Presses of note 12 step the four shots (holding steps once; the fourth press is back at 0);
// Part8's third shot is fixed, the others circle.
TEST_F(BoxSphereSectionTest, PressesStepTheShotsPart8FixesTheThird)
{
    SmartPtr<Part7> part7 = make<Part7>();
    SmartPtr<Part8> part8 = make<Part8>();
    part7->update(0.8);
    part8->update(0.8);
    const float t = 0.8f;
    for (int shot = 0; shot < 4; ++shot) {
        for (BoxSphereSection* part : {static_cast<BoxSphereSection*>(part7.get()), static_cast<BoxSphereSection*>(part8.get())}) {
            EXPECT_EQ(part->getShot(), shot);
            const int from = spy->mark();
            draw(*part);
            const std::vector<Vector> eyes = eyesSet(from);
            ASSERT_EQ(eyes.size(), 1u);
            EXPECT_TRUE(sameVector(eyes[0], part->eye(shot, t)));
        }
        hold(12);
        for (int frames = 0; frames < 3; ++frames) {
            draw(*part7);
            draw(*part8, PASS_LAYER);
        }
        release(12);
        draw(*part7);
        draw(*part8);
    }
    EXPECT_EQ(part7->getShot(), 0);
    EXPECT_EQ(part8->getShot(), 0);

    const float s = 600.0f * mathSin(1.5f * t), c = 600.0f * mathCos(1.5f * t), bob = 250.0f * mathSin(t);
    const Vector circling[4] = {Vector(-s, 750.0f + bob, -c), Vector(-s, -750.0f - bob, -c), Vector(-s, 750.0f - bob, c),
                                Vector(s, -750.0f - bob, -c)};
    for (int shot = 0; shot < 4; ++shot) {
        EXPECT_TRUE(sameVector(part7->eye(shot, t), circling[shot])) << shot;
        EXPECT_TRUE(sameVector(part8->eye(shot, t), shot == 2 ? Vector(-200.0f, -500.0f, -1000.0f) : circling[shot])) << shot;
    }
    EXPECT_TRUE(sameVector(part8->eye(2, 5.0f), Vector(-200.0f, -500.0f, -1000.0f)));
}

// The tumble at time 0 is scale 5, half a turn about y and 100 up; later it turns and drifts.
TEST_F(BoxSphereSectionTest, Part8TumblesItsObject)
{
    Matrix scale;
    scale.scaleGlobal(5.0f);
    Matrix turn;
    turn.rotationY(kMathPi);
    Matrix up;
    up.setTranslation(0.0f, 100.0f, 0.0f);
    EXPECT_TRUE(sameMatrix(Part8::tumble(0.0f), scale * turn * up, 1e-4f));

    const Matrix later = Part8::tumble(2.0f);
    const float half = kMathPi * 2.0f;
    EXPECT_TRUE(sameVector(later.getTranslation(), Vector(100.0f * mathSin(mathSin(0.5f * half) + half / 14.0f),
                                                    100.0f * mathCos(half / 13.7f), 100.0f * mathSin(half / 12.3f))));
    // Rotations keep lengths: each axis row is 5 long.
    for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(Vector(later.m[row][0], later.m[row][1], later.m[row][2]).length(), 5.0f, 1e-4f) << row;
}

// The two sections share the update: the clock, then the first and the second effect.
TEST_F(BoxSphereSectionTest, UpdateMovesTheClockAndBothEffects)
{
    SmartPtr<Part7> part7 = make<Part7>();
    SmartPtr<Part8> part8 = make<Part8>();
    part7->update(0.25);
    part7->update(0.5);
    part8->update(0.75);
    EXPECT_EQ(part7->getTime(), 0.75);
    EXPECT_EQ(part8->getTime(), 0.75);
    EXPECT_EQ(part7->getRings()->time, 0.75);
    EXPECT_EQ(part7->getBoxes()->time, 0.75);
    EXPECT_EQ(part8->getBoxes()->time, 0.75);
    EXPECT_EQ(part8->getObject()->time, 0.75);
}

// The Cube's Part7 and Part9's inner one keep separate clocks and shots.
TEST_F(BoxSphereSectionTest, TwoPart7sKeepTheirOwnClocksAndShots)
{
    SmartPtr<Part7> outer = make<Part7>();
    SmartPtr<Part9> room = make<Part9>();
    Part7* inner = room->getInnerPart();
    outer->update(0.1);
    room->update(0.1);
    EXPECT_EQ(outer->getTime(), 0.1);
    EXPECT_DOUBLE_EQ(inner->getTime(), 0.05);
    pressAndRelease(*outer);
    EXPECT_EQ(outer->getShot(), 1);
    EXPECT_EQ(inner->getShot(), 0);
    pressAndRelease(*inner);
    EXPECT_EQ(outer->getShot(), 1);
    EXPECT_EQ(inner->getShot(), 1);
}

// A glow handed in is laid over the picture in the camera passes only (it asks for the
// production's pass 4 then); taken away with null, nothing is.
TEST_F(BoxSphereSectionTest, TheGlowComesInTheCameraPassesWhileHeld)
{
    SmartPtr<Part7> part7 = make<Part7>();
    SmartPtr<Part8> part8 = make<Part8>();
    SmartPtr<Glow> glow = makeGlow();
    for (BoxSphereSection* part : {static_cast<BoxSphereSection*>(part7.get()), static_cast<BoxSphereSection*>(part8.get())}) {
        part->setGlow(glow);
        EXPECT_TRUE(part->hasGlow());
        for (int pass : {1, 2, 3, 4, 8, 32}) {
            owner->forget();
            draw(*part, pass);
            const bool glowed = !owner->received().empty();
            EXPECT_EQ(glowed, (pass & 1) != 0) << pass;
        }
        part->setGlow(nullptr);
        EXPECT_FALSE(part->hasGlow());
        EXPECT_EQ(part->getGlow(), nullptr);
        owner->forget();
        draw(*part);
        EXPECT_TRUE(owner->received().empty());
    }
}
