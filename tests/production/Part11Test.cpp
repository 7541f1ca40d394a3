#include "tests/production/SectionFixture.h"

#include "effects/Effect12.h"
#include "production/Part11.h"
#include "production/Part8.h"
#include "production/SectionRunState.h"
#include "render/RenderState.h"
#include "tests/support/ScreenProjection.h"

#include <algorithm>
#include <cmath>

namespace {

class Part11Test : public SectionFixture {
protected:
    std::vector<Vector> corners(Effect34& wall) const
    {
        std::vector<Vector> out;
        // getVertex counts from the mesh's build mark.
        for (int i = 0; i < wall.mesh->getVertexCount(); ++i)
            out.push_back(wall.mesh->getVertex(i - wall.mesh->getVertexBase()));
        return out;
    }
};

// The largest group of marked pixels that touch (sides or corners).
int largestPatch(const std::vector<bool>& marked, int width, int height)
{
    std::vector<bool> seen(marked.size(), false);
    std::vector<int> open;
    int largest = 0;
    for (int start = 0; start < width * height; ++start) {
        if (!marked[size_t(start)] || seen[size_t(start)])
            continue;
        int size = 0;
        seen[size_t(start)] = true;
        open.push_back(start);
        while (!open.empty()) {
            const int p = open.back();
            open.pop_back();
            ++size;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = p % width + dx, y = p / width + dy;
                    const size_t q = size_t(y * width + x);
                    if (x >= 0 && y >= 0 && x < width && y < height && marked[q] && !seen[q]) {
                        seen[q] = true;
                        open.push_back(int(q));
                    }
                }
        }
        largest = std::max(largest, size);
    }
    return largest;
}

} // namespace

// Either object the section shows through its kaleidoscopes (the data set's scenes), seen from
// outside at times across a minute: the eight copies make one figure about the centre (they
// meet at the walls), and the walls cut them: drawn with the clip planes held off, the copies
// reach past the walls and the picture changes.
TEST_F(Part11Test, TheCopiesOfEitherObjectMeetInOneFigureCutAtTheWalls)
{
    const int side = 128;
    useFrame(side, side);
    RM_Object::global().setRenderer(renderer);
    // Each scene with the width of a view that holds its figure.
    const struct {
        const char* scene;
        float view;
    } objects[] = {{"kaleidoscope", 1400.0f}, {Part8::OBJECT_SCENE, 1000.0f}};
    for (const auto& object : objects) {
        const char* scene = object.scene;
        SCOPED_TRACE(scene);
        SmartPtr<Effect12> kaleidoscope = new Effect12(renderer);
        kaleidoscope->init(scene);
        ASSERT_TRUE(kaleidoscope->scene);
        auto draw = [&](bool clipped) {
            renderer->beginScene();
            renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(1.0f, 0.0f, 1.0f, 1.0f), 0, 1.0f);
            screen::orthoLookAt(*renderer, Vector(-600.0f, -450.0f, -1000.0f), Vector(0.0f, 1.0f, 0.0f), object.view);
            if (!clipped) {
                renderer->setRenderState(RS_CLIPPLANEENABLE, 0);
                renderer->setStateChangeable(RS_CLIPPLANEENABLE, false);
            }
            kaleidoscope->render(nullptr, PASS_FRAME);
            renderer->setStateChangeable(RS_CLIPPLANEENABLE, true);
            renderer->endScene();
            return readBack();
        };
        for (int step = 0; step < 24; ++step) {
            SCOPED_TRACE(testing::Message() << "t = " << 2.5 * step);
            kaleidoscope->update(step == 0 ? 0.0 : 2.5);
            const std::vector<std::uint32_t> picture = draw(true);
            std::vector<bool> figure(picture.size());
            int count = 0;
            double sumX = 0.0, sumY = 0.0;
            for (int i = 0; i < side * side; ++i) {
                const std::uint32_t p = picture[size_t(i)];
                figure[size_t(i)] = !(((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 50 && (p & 0xFF) > 200);
                if (figure[size_t(i)]) {
                    ++count;
                    sumX += i % side + 0.5;
                    sumY += i / side + 0.5;
                }
            }
            ASSERT_GT(count, side * side / 20);
            EXPECT_GE(largestPatch(figure, side, side), count * 99 / 100);
            // The copies mirror each other through the centre, so the figure's middle is there.
            const screen::Point centre = screen::project(*renderer, Vector(0.0f, 0.0f, 0.0f), side, side);
            EXPECT_NEAR(sumX / count, centre.x, 2.0);
            EXPECT_NEAR(sumY / count, centre.y, 2.0);
            const std::vector<std::uint32_t> uncut = draw(false);
            int changed = 0;
            for (int i = 0; i < side * side; ++i)
                changed += picture[size_t(i)] != uncut[size_t(i)];
            EXPECT_GT(changed, 40);
        }
    }
}

// The section draws its object unlit, without the glow, in the colours of the room's cube
// map. Seen from each of the five shots at times across a minute (the trails left out), the
// object's pixels, those that change when it is left out, have a median luma of at least 95
// (the data set gives 103 or more at 160 x 120 and at 640 x 480; its earlier dark cube map
// about 45, a navy silhouette against the fogged walls), with light and dark on it: a tenth of
// them at least 35 levels above another tenth, not a flat fill.
TEST_F(Part11Test, TheObjectReadsLitAgainstTheRoom)
{
    useSectionFrame(160, 120);
    SmartPtr<Part11> part = make<Part11>();
    Effect12& object = *part->getObjectEffect();
    hold(14);
    for (int step = 0; step < 8; ++step) {
        part->update(7.3);
        for (int shot = 0; shot < Part11::SHOT_COUNT; ++shot) {
            SCOPED_TRACE(testing::Message() << "t = " << part->getTime() << ", shot " << part->getShot());
            const std::vector<std::uint32_t> with = picture(*part);
            object.setRunning(false);
            const std::vector<std::uint32_t> without = picture(*part);
            object.setRunning(true);
            std::vector<double> lumas;
            for (std::size_t i = 0; i < with.size(); ++i)
                if (with[i] != without[i])
                    lumas.push_back(pixels::luma(with[i]));
            ASSERT_GE(lumas.size(), 400u);
            std::sort(lumas.begin(), lumas.end());
            EXPECT_GE(lumas[lumas.size() / 2], 95.0);
            EXPECT_GE(lumas[lumas.size() * 9 / 10], lumas[lumas.size() / 10] + 35.0);
            pressAndRelease(*part);
        }
    }
}

// The wall is appended by the run's first render and only moved afterwards; its rows and
// columns run from -1920 to 1760; two renders at the same time write the same corners.
TEST_F(Part11Test, TheWallIsAppendedOnceThenMoved)
{
    SmartPtr<Part11> part = make<Part11>();
    Effect34& wall = *part->getWall();
    EXPECT_EQ(wall.getCubeCount(), 0);
    EXPECT_TRUE(sectionRunState.buildWall);
    part->update(0.7);
    draw(*part);
    EXPECT_FALSE(sectionRunState.buildWall);
    ASSERT_EQ(wall.getCubeCount(), 576);
    const std::vector<Vector> first = corners(wall);
    draw(*part, PASS_LAYER);
    EXPECT_EQ(wall.getCubeCount(), 576);
    const std::vector<Vector> second = corners(wall);
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_TRUE(sameVector(first[i], second[i], 0.0f)) << i;

    float lowest = 1e9f, highest = -1e9f;
    for (int n = 0; n < 576; ++n) {
        const Vector c = boxCentre(wall, n);
        const Vector expected = Part11::wallBox(n % 24, n / 24, 0.7f);
        ASSERT_TRUE(sameVector(c, expected, 0.01f)) << n;
        lowest = std::min({lowest, c.x, c.y});
        highest = std::max({highest, c.x, c.y});
    }
    EXPECT_EQ(lowest, -1920.0f);
    EXPECT_EQ(highest, 1760.0f);
    EXPECT_TRUE(sameVector(Part11::wallBox(12, 12, 0.0f), Vector(0.0f, 0.0f, 240.0f * mathSin(mathSin(1.3f * 5.0f + 2.1f * 5.0f) + 10.0f))));

    // Later renders move the same 576 boxes; a second section of the run appends nothing.
    part->update(0.5);
    draw(*part);
    EXPECT_EQ(wall.getCubeCount(), 576);
    EXPECT_TRUE(sameVector(boxCentre(wall, 100), Part11::wallBox(100 % 24, 100 / 24, 1.2f), 0.01f));
    SmartPtr<Part11> another = make<Part11>();
    draw(*another);
    EXPECT_EQ(another->getWall()->getCubeCount(), 0);
}

// Every pass clears to the fog colour; the fog goes on around the room and off after it.
TEST_F(Part11Test, EveryPassClearsToTheFogColorWithTheFogAroundTheRoom)
{
    SmartPtr<Part11> part = make<Part11>();
    for (int pass : {1, 2, 3, 4, 8, 16, 32}) {
        const int from = spy->mark();
        draw(*part, pass);
        const std::vector<RendererSpy::Call> clears = spy->find(RendererRequest::CLEAR, from);
        ASSERT_EQ(clears.size(), 1u) << pass;
        EXPECT_EQ(clears[0].value, 7u);
        EXPECT_FLOAT_EQ(clears[0].color.r, 0.3f);
        EXPECT_FLOAT_EQ(clears[0].color.g, 0.5f);
        EXPECT_FLOAT_EQ(clears[0].color.b, 0.6f);
        EXPECT_EQ(spy->count(RendererRequest::VIEW_TRANSFORM, from), (pass & 1) != 0 || pass == 16 ? 1 : 0) << pass;
        EXPECT_EQ(spy->pendingRenderState(RS_FOGENABLE), 0u) << pass;
    }
    const int from = spy->mark();
    draw(*part);
    const std::vector<std::string> fog = spy->sequence(from, -1, {RendererRequest::RENDER_STATE});
    EXPECT_NE(std::find(fog.begin(), fog.end(), "renderState FOGENABLE=1"), fog.end());
    EXPECT_FALSE(part->getFog()->running);
}

// Note 16 shows the kaleidoscope instead of the object; note 14 leaves the trails out.
TEST_F(Part11Test, NotesChooseTheObjectAndHideTheTrails)
{
    SmartPtr<Part11> part = make<Part11>();
    draw(*part);
    auto buffersOf = [&](EngineObject& effect) {
        const int from = spy->mark();
        renderer->beginScene();
        effect.render(nullptr, PASS_FRAME);
        renderer->endScene();
        return buffersDrawn(from);
    };
    const std::set<const void*> object = buffersOf(*part->getObjectEffect());
    const std::set<const void*> kaleidoscope = buffersOf(*part->getKaleidoEffect());
    const std::set<const void*> trails = buffersOf(*part->getTrails());
    ASSERT_FALSE(object.empty());
    ASSERT_FALSE(kaleidoscope.empty());
    ASSERT_FALSE(trails.empty());
    auto drawsAny = [](const std::set<const void*>& drawn, const std::set<const void*>& of) {
        for (const void* b : of)
            if (drawn.count(b))
                return true;
        return false;
    };
    struct Case {
        std::vector<int> held;
        bool kaleido, trailsShown;
    };
    for (const Case& c : {Case{{}, false, true}, Case{{16}, true, true}, Case{{14}, false, false}, Case{{14, 16}, true, false}}) {
        release(14);
        release(16);
        for (int n : c.held)
            hold(n);
        const int from = spy->mark();
        draw(*part);
        const std::set<const void*> drawn = buffersDrawn(from);
        EXPECT_EQ(drawsAny(drawn, kaleidoscope), c.kaleido) << c.held.size();
        EXPECT_EQ(drawsAny(drawn, object), !c.kaleido) << c.held.size();
        EXPECT_EQ(drawsAny(drawn, trails), c.trailsShown) << c.held.size();
    }
}

// Presses change nothing; each release steps to the next of five shots; five return to 0.
TEST_F(Part11Test, ReleasesStepTheFiveShots)
{
    SmartPtr<Part11> part = make<Part11>();
    part->update(1.1);
    const float t = 1.1f;
    const float s = mathSin(1.5f * t), c = mathCos(1.5f * t), bob = 200.0f * mathSin(t);
    const Vector eyes[5] = {Vector(-1000 * s, bob, -1000 * c), Vector(-1500 * s, bob, -1000 * c), Vector(400 * s, -1000, -1000 * c),
                            Vector(1500 * s, -bob, -1000 * c), Vector(-1500 * s, -bob, -1500 * c)};
    for (int shot = 0; shot < 5; ++shot) {
        const int from = spy->mark();
        draw(*part);
        const std::vector<Vector> set = eyesSet(from);
        ASSERT_EQ(set.size(), 1u);
        EXPECT_TRUE(sameVector(set[0], eyes[shot])) << shot;
        hold(12);
        draw(*part);
        EXPECT_EQ(part->getShot(), shot);
        release(12);
        draw(*part, PASS_GLOW);
        EXPECT_EQ(part->getShot(), (shot + 1) % 5);
    }
}

// The room: each wall pushed out to 1920 and turned to its side under the wobble.
TEST_F(Part11Test, TheRoomsWallsAndWobble)
{
    const Matrix still = Part11::wobble(0.0f);
    Matrix upright;
    upright.rotationY(0.2f);
    EXPECT_TRUE(sameMatrix(still, upright, 1e-4f));
    const Vector outward[Part11::ROOM_WALLS] = {Vector(0, 0, 1920), Vector(1920, 0, 0), Vector(0, 0, -1920),
                                                Vector(-1920, 0, 0), Vector(0, -1920, 0), Vector(0, 1920, 0)};
    Matrix none;
    for (int wall = 0; wall < Part11::ROOM_WALLS; ++wall)
        EXPECT_TRUE(sameVector(Part11::roomWall(none, wall).getTranslation(), outward[wall], 0.01f)) << wall;
}
