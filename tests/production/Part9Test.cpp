#include "tests/production/SectionFixture.h"

#include "core/Frustum.h"
#include "production/Part9.h"
#include "production/SectionRunState.h"
#include "render/RenderTarget.h"
#include "tests/support/PixelRegion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

class Part9Test : public SectionFixture {
protected:
    // The world matrices of the frame and the picture drawn since `from`, with the camera
    // taken off again: what the quad's corners are multiplied by on the screen.
    std::vector<Matrix> pictureOnScreen(int from) const
    {
        std::vector<Matrix> out;
        const std::vector<RendererSpy::Call> views = spy->find(RendererRequest::VIEW_TRANSFORM, 0);
        Matrix inverse = views.back().matrix;
        inverse.invert();
        for (const RendererSpy::Call& c : spy->find(RendererRequest::OBJECT_TRANSFORM, from))
            out.push_back(c.matrix * inverse);
        return out;
    }
};

} // namespace

// Passes that are even and not 16 only switch the lights off and run the shot counter.
TEST_F(Part9Test, EvenPassesOtherThan16DrawNothing)
{
    SmartPtr<Part9> part = make<Part9>();
    hold(14);
    hold(16);
    draw(*part);
    for (int pass : {2, 4, 8, 32}) {
        const int from = spy->mark();
        draw(*part, pass);
        EXPECT_EQ(spy->count(RendererRequest::CLEAR, from), 0) << pass;
        EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 0) << pass;
        EXPECT_EQ(spy->count(RendererRequest::VIEW_TRANSFORM, from), 0) << pass;
        EXPECT_EQ(spy->count(RendererRequest::SET_TARGET, from), 0) << pass;
        EXPECT_EQ(spy->count(RendererRequest::LIGHTS, from), 1) << pass;
    }
    hold(12);
    draw(*part, PASS_GLOW);
    EXPECT_EQ(part->getShot(), 1) << "the shot counter runs in every pass";
    for (int pass : {1, 3, 16}) {
        const int from = spy->mark();
        draw(*part, pass);
        EXPECT_EQ(spy->count(RendererRequest::CLEAR, from), 2) << "the room's and the inner part's";
        EXPECT_GT(spy->count(RendererRequest::DRAW_TRIANGLES, from), 0) << pass;
    }
}

// Half time: the clock, the wall, the ball and the inner part all move by half the step.
TEST_F(Part9Test, RunsOnHalfTime)
{
    SmartPtr<Part9> part = make<Part9>();
    part->update(0.04);
    part->update(0.06);
    EXPECT_DOUBLE_EQ(part->getTime(), 0.05);
    EXPECT_DOUBLE_EQ(part->getWall()->time, 0.05);
    EXPECT_DOUBLE_EQ(part->getBall()->time, 0.05);
    EXPECT_DOUBLE_EQ(part->getInnerPart()->getTime(), 0.05);
}

// The inner part is drawn only while note 14 is held, so only then do presses move its shot.
TEST_F(Part9Test, TheInnerShotMovesOnlyWhileThePictureShows)
{
    SmartPtr<Part9> part = make<Part9>();
    pressAndRelease(*part);
    EXPECT_EQ(part->getShot(), 1);
    EXPECT_EQ(part->getInnerPart()->getShot(), 0);
    hold(14);
    pressAndRelease(*part);
    EXPECT_EQ(part->getShot(), 2);
    EXPECT_EQ(part->getInnerPart()->getShot(), 1);
    // Four presses in all bring the room back to shot 0.
    pressAndRelease(*part);
    pressAndRelease(*part);
    EXPECT_EQ(part->getShot(), 0);
}

// The picture slides right by a third per part second; a second render at the same time adds
// nothing; every new press puts it somewhere in [-0.4, 0], at 0.2 sin(angle) up.
TEST_F(Part9Test, ThePictureSlidesAndNewPressesReplaceIt)
{
    SmartPtr<Part9> part = make<Part9>();
    const PictureSlide& slide = sectionRunState.slide;
    EXPECT_DOUBLE_EQ(slide.slideLastTime, 0.0) << "init's draw fixed the first step time";
    part->update(3.0);
    hold(14);
    draw(*part);
    const float placed = 0.2f * mathSin(1234.5678f) - 0.2f;
    EXPECT_FLOAT_EQ(slide.slideX, placed) << "the long pause before the press does not count";
    EXPECT_TRUE(slide.slideArmed);
    part->update(1.2); // 0.6 s of part time
    draw(*part);
    EXPECT_NEAR(slide.slideX, placed + 0.2f, 1e-5f);
    draw(*part, PASS_LAYER);
    EXPECT_NEAR(slide.slideX, placed + 0.2f, 1e-5f) << "same part time, no slide";
    for (int press = 2; press <= 5; ++press) {
        release(14);
        draw(*part);
        EXPECT_FALSE(slide.slideArmed);
        part->update(0.5);
        hold(14);
        draw(*part);
        EXPECT_FLOAT_EQ(slide.slideAngle, float(press) * 1234.5678f) << press;
        EXPECT_GE(slide.slideX, -0.4f) << press;
        EXPECT_LE(slide.slideX, 0.0f) << press;
        EXPECT_TRUE(sameVector(slide.offset(), Vector(slide.slideX, 0.2f * mathSin(slide.slideAngle), 0.0f)));
    }
}

// The inner part goes into the picture's target, the frustum comes back, and frame and picture
// stand where the slide says on the screen whatever the camera does.
TEST_F(Part9Test, ThePictureKeepsItsScreenPlaceAndTheFrustum)
{
    SmartPtr<Part9> part = make<Part9>();
    spy->name(part->getScreenTarget(), "picture");
    spy->name(part->getFrameTexture(), "frame");
    hold(14);
    const Frustum before = renderer->getFrustum();
    for (int shot = 0; shot < 4; ++shot) {
        const int from = spy->mark();
        draw(*part, shot % 2 ? PASS_LAYER : PASS_FRAME);
        const Frustum after = renderer->getFrustum();
        EXPECT_EQ(after.getLeft(), before.getLeft());
        EXPECT_EQ(after.getTop(), before.getTop());
        EXPECT_EQ(after.getNear(), before.getNear());
        EXPECT_EQ(after.getFar(), before.getFar());
        EXPECT_EQ(after.isOrthographic(), before.isOrthographic());
        const std::vector<RendererSpy::Call> frusta = spy->find(RendererRequest::FRUSTUM, from);
        ASSERT_EQ(frusta.size(), 2u);
        EXPECT_TRUE(frusta[0].frustum.isOrthographic());
        EXPECT_EQ(frusta[0].frustum.getLeft(), -1.0f);
        EXPECT_EQ(frusta[0].frustum.getTop(), 1.0f);
        EXPECT_FALSE(frusta[0].frustum.getUseAspect());

        const std::vector<std::string> targets = spy->sequence(from, -1, {RendererRequest::SET_TARGET, RendererRequest::SET_TEXTURE});
        const auto into = std::find(targets.begin(), targets.end(), "setTarget picture");
        ASSERT_NE(into, targets.end());
        EXPECT_NE(std::find(into, targets.end(), "setTexture 0 frame"), targets.end());
        EXPECT_EQ(targets.back(), "setTexture 0 picture");

        const std::vector<Matrix> placed = pictureOnScreen(from);
        ASSERT_GE(placed.size(), 2u);
        Matrix frame;
        frame.scaleLocal(Part9::kFrameScale);
        frame *= Matrix(sectionRunState.slide.offset());
        EXPECT_TRUE(sameMatrix(placed[placed.size() - 2], frame, 1e-3f)) << shot;
        EXPECT_TRUE(sameMatrix(placed.back(), Matrix(sectionRunState.slide.offset()), 1e-3f)) << shot;
        hold(12);
        draw(*part, PASS_GLOW);
        release(12);
        draw(*part, PASS_GLOW);
        EXPECT_EQ(part->getShot(), (shot + 1) % 4);
    }
}

// On the screen: the pixels the picture changes (the same frame drawn with and without note 14)
// fill the framed quad at the slide's place, before and after a shot change.
TEST_F(Part9Test, ThePictureStaysOnTheScreenAcrossAShotChange)
{
    SmartPtr<Part9> part = make<Part9>();
    part->update(1.0);
    // The bounding box of the pixels that differ by more than 24 levels.
    auto changed = [&](const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
        pixels::Rect box{width, height, 0, 0};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = pixel(a, x, y), q = pixel(b, x, y);
                int d = 0;
                for (int shift : {16, 8, 0})
                    d = std::max(d, std::abs(int((p >> shift) & 255u) - int((q >> shift) & 255u)));
                if (d > 24)
                    box = pixels::Rect{std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1)};
            }
        return box;
    };
    // Shot 0 without, then with the picture; a press of note 12 with it (shot 1), then
    // without it at the same time.
    draw(*part);
    const std::vector<std::uint32_t> plain0 = readBack();
    hold(14);
    draw(*part);
    const std::vector<std::uint32_t> shown0 = readBack();
    hold(12);
    draw(*part);
    const std::vector<std::uint32_t> shown1 = readBack();
    release(14);
    draw(*part);
    const std::vector<std::uint32_t> plain1 = readBack();
    EXPECT_EQ(part->getShot(), 1);
    EXPECT_FALSE(pixels::same(plain0, plain1, width, 24)) << "the camera moved";

    // Where the framed quad lands under the picture's orthographic projection (y up).
    Frustum flat(-1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1000.0f, true);
    flat.setUseAspect(false);
    Matrix projection;
    projection.setProjection(flat, 1.0f);
    const Vector at = sectionRunState.slide.offset();
    const float halfX = Part9::kPictureHalfX * Part9::kFrameScale, halfY = Part9::kPictureHalfY * Part9::kFrameScale;
    auto across = [&](float x) { return (x * projection.m[0][0] + projection.m[3][0] + 1.0f) / 2.0f; };
    auto down = [&](float y) { return (1.0f - (y * projection.m[1][1] + projection.m[3][1])) / 2.0f; };
    const pixels::Rect expected =
        pixels::fromFractions(across(at.x - halfX), down(at.y + halfY), across(at.x + halfX), down(at.y - halfY), width, height);
    for (const pixels::Rect& box : {changed(plain0, shown0), changed(plain1, shown1)}) {
        EXPECT_NEAR(box.x0, expected.x0, 2);
        EXPECT_NEAR(box.x1, expected.x1, 2);
        EXPECT_NEAR(box.y0, expected.y0, 2);
        EXPECT_NEAR(box.y1, expected.y1, 2);
    }
}

// precache draws the inner part into the current target, then the section (without the
// picture); init's draw outside a scene is accepted without complaint.
TEST_F(Part9Test, PrecacheAndInitDrawOutsideThePicture)
{
    const int made = spy->mark();
    SmartPtr<Part9> part = make<Part9>();
    EXPECT_EQ(spy->count(RendererRequest::BEGIN_SCENE, made), 0);
    EXPECT_GT(spy->count(RendererRequest::DRAW_TRIANGLES, made), 0) << "init's draw";
    EXPECT_TRUE(capture.boxes().empty());
    const int from = spy->mark();
    renderer->beginScene();
    part->precache();
    renderer->endScene();
    EXPECT_EQ(spy->count(RendererRequest::SET_TARGET, from), 0);
    const std::vector<RendererSpy::Call> clears = spy->find(RendererRequest::CLEAR, from);
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_EQ(clears[0].color.b, 0.2f) << "the inner Part7 first";
    EXPECT_EQ(clears[1].color.b, Part9::CLEAR_COLOR.b);
    EXPECT_TRUE(capture.boxes().empty());
}

// The room: wall 0 at the floor, the others turned and moved 500 out; the extra balls at the
// table's places, ball 0 at the centre; shot 2 fixed.
TEST_F(Part9Test, TheRoomsPlacements)
{
    const Vector moved[Part9::WALL_COUNT] = {Vector(0, -500, 0), Vector(0, 500, 0), Vector(-500, 0, 0),
                                             Vector(500, 0, 0),  Vector(0, 0, -500), Vector(0, 0, 500)};
    for (int wall = 0; wall < Part9::WALL_COUNT; ++wall)
        EXPECT_TRUE(sameVector(Part9::wallMatrix(wall).getTranslation(), moved[wall])) << wall;
    EXPECT_TRUE(sameMatrix(Part9::ballMatrix(0), Part9::ballScale(), 1e-4f));
    const Matrix third = Part9::ballMatrix(3);
    EXPECT_TRUE(sameVector(third.getTranslation(), Vector(300.0f * mathSin(1.23456f * 3.0f), 300.0f * mathSin(2.34567f * 3.0f),
                                                    300.0f * mathSin(3.45678f * 3.0f))));
    EXPECT_TRUE(sameVector(Part9::eye(2, 7.0f), Vector(-200.0f, -250.0f, -400.0f)));
}
