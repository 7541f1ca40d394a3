#include "tests/modes/ModeFixture.h"

#include "core/MathHelpers.h"
#include "effects/common/Effect.h"
#include "effects/Effect13.h"
#include "effects/Effect19.h"
#include "effects/Effect24.h"
#include "modes/TestMode.h"
#include "scene/passes/SkyBox.h"
#include "tests/support/ScreenProjection.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <typeinfo>

namespace {

class TestModeTest : public ModeFixture {
protected:
    TestMode* bench()
    {
        configure("mouseScaleX 1.0\nmouseScaleY 1.0\nmouseScaleZ 1.0\nRGBDirLights false\n");
        return start<TestMode>();
    }

    // What the bench shows with every effect stopped: the sky box alone under its camera.
    std::vector<std::uint32_t> skyOnly(const Matrix& camera)
    {
        SmartPtr<SkyBox> sky = new SkyBox(renderer);
        sky->create(demoConfig.getString("skyBoxFileName"));
        renderer->beginScene();
        renderer->setViewTransform(camera);
        sky->render(nullptr, PASS_FRAME);
        renderer->endScene();
        return readBack();
    }

    // The camera's turn about y and x, its distance (in units of 10), and how long the key
    // is held before the picture is taken (in steps of 0.04 s).
    struct View {
        float turnY = 0.0f;
        float turnX = 0.0f;
        float distance = 1.0f;
        int steps = 1;
    };
    static void look(TestMode& mode, const View& view)
    {
        OrbitCamera& camera = mode.getCamera();
        camera.orbitBaseY = view.turnY;
        camera.orbitBaseX = view.turnX;
        camera.orbitRefX = camera.mouseX;
        camera.orbitRefY = camera.mouseY;
        camera.distance = view.distance;
    }

    // Pixels of the rectangle that the held picture changed to black (no channel above 24).
    static int blackAmongChanged(const std::vector<std::uint32_t>& baseline, const std::vector<std::uint32_t>& held,
                                 const pixels::Rect& rect)
    {
        int count = 0;
        for (int y = rect.y0; y < rect.y1; ++y)
            for (int x = rect.x0; x < rect.x1; ++x) {
                const std::uint32_t p = baseline[size_t(y * kWidth + x)], q = held[size_t(y * kWidth + x)];
                const bool changed = std::abs(red(p) - red(q)) > 8 || std::abs(green(p) - green(q)) > 8 ||
                                     std::abs(blue(p) - blue(q)) > 8;
                if (changed && red(q) <= 24 && green(q) <= 24 && blue(q) <= 24)
                    ++count;
            }
        return count;
    }

    static std::string rowName(int key, BenchKeyTable::Bank bank)
    {
        return std::string(bank == BenchKeyTable::SHIFT ? "Shift+" : "") + char(key);
    }

    // Presses or releases a key as the window does, Shift around it for the Shift bank.
    static void key(TestMode& mode, int letter, BenchKeyTable::Bank bank, bool down)
    {
        if (bank == BenchKeyTable::SHIFT)
            mode.onKey(TestMode::kShiftKey, false);
        mode.onKey(letter, !down);
        if (bank == BenchKeyTable::SHIFT)
            mode.onKey(TestMode::kShiftKey, true);
    }
};

} // namespace

// Right after init every effect is built and stopped but the overlay text, and the picture
// is the sky alone outside the overlay's band.
TEST_F(TestModeTest, StartsWithEveryEffectStoppedOverTheSky)
{
    TestMode* mode = bench();
    ASSERT_GE(mode->getEffects().size(), 40u);
    for (Effect* effect : mode->getEffects())
        EXPECT_EQ(effect->running, effect == mode->getText());
    EXPECT_TRUE(mode->isSkyOn());

    const std::vector<std::uint32_t> picture = frame();
    const std::vector<std::uint32_t> sky = skyOnly(renderer->getViewTransform());
    EXPECT_EQ(differing(picture, sky, belowOverlay(4), 4), 0);

    // A point at the origin lies 10 units straight ahead of the camera.
    Matrix toEye = renderer->getViewTransform();
    toEye.invert();
    Vector origin(0.0f, 0.0f, 0.0f);
    origin.transformPoint(toEye);
    EXPECT_NEAR(origin.x, 0.0f, 1e-5f);
    EXPECT_NEAR(origin.y, 0.0f, 1e-5f);
    EXPECT_NEAR(origin.z, 10.0f, 1e-5f);
}

// Every row of the key table: held, its effect runs and changes the picture outside the
// overlay's band, in colour: most pixels it changes are not black (an unlit effect drawn with
// lighting on and every light off was a black silhouette); released, the picture is the sky
// again. The cleared background ('Z') and the subtractive spots ('P') darken by design, and
// the terrain ('N') is mostly dark: its colour ramp runs from black on its low ground.
TEST_F(TestModeTest, EveryKeyShowsItsEffectWhileHeld)
{
    // Rows whose effect lies outside the starting view (below, beside, or behind the camera
    // until its first steps are taken), or may not have shown yet after one step, with the
    // view and the time that show it.
    const std::map<std::string, View> views = {
        {"Shift+B", {0.0f, 1.4f, 1.0f}}, // the flag hangs below its anchors at the origin
        {"Shift+C", {0.0f, 0.0f, 40.0f, 5}}, // the flags' pole, once its flight has begun
        {"Shift+E", {0.0f, 0.8f, 1.0f}},  // the effect rises above the starting view
        {"Shift+D", {1.57f, 0.0f, 1.0f}}, // the cubes meet on the x axis
        {"H", {0.0f, 1.4f, 1.0f}},        // the first homing plane comes from below
        {"J", {-1.57f, 0.0f, 1.0f}},      // the camera stands inside the metaballs' surface
        {"Shift+N", {1.57f, 0.0f, 1.0f}}, // the shadow light's marker, 250 units along -x
        {"O", {0.0f, -0.6f, 1.0f}},       // the chrome surface at y = 0, seen from above
        {"Shift+O", {0.0f, -0.6f, 1.0f}}, // the water plane at y = 0, seen from above
        {"W", {0.0f, 0.0f, 1.0f, 25}},     // a bubble leaves one step in five, at random
        // Effects around the starting camera, seen from outside.
        {"E", {0.0f, 0.0f, 100.0f, 25}},     // the torus ring
        {"F", {0.0f, 0.0f, 10.0f, 25}},      // the pointers, a second after leaving the origin
        {"G", {0.0f, 0.0f, 40.0f, 25}},      // the relief
        {"M", {0.0f, 0.8f, 100.0f}},         // the kaleidoscope's one figure, from above
        {"S", {0.0f, 0.0f, 40.0f, 25}},      // the fountain's first burst
        {"Shift+G", {0.0f, 0.0f, 10.0f}},    // the furred ball and box
        {"Shift+I", {0.0f, -0.6f, 10.0f, 25}}, // the sphere through a hole in its box
    };
    TestMode* mode = bench();
    for (const BenchKeyTable::Binding& row : mode->getKeys().bindings()) {
        const std::string name = rowName(row.key, row.bank);
        SCOPED_TRACE(name);
        const auto view = views.find(name);
        look(*mode, view == views.end() ? View() : view->second);
        const std::vector<std::uint32_t> baseline = frame();

        key(*mode, row.key, row.bank, true);
        for (int step = 0; step < (view == views.end() ? 1 : view->second.steps); ++step)
            mode->update(0.04);
        const std::vector<std::uint32_t> held = frame();
        const int changed = differing(baseline, held, belowOverlay(4));
        if (name == "A") {
            EXPECT_EQ(changed, 0) << "'A' without Shift changes nothing";
        } else if (name == "V") {
            EXPECT_EQ(changed, 0);
            EXPECT_GT(differing(baseline, held, pixels::Rect{0, 0, kWidth, kHeight}), 20) << "the overlay hides";
        } else if (name == "Shift+P") {
            EXPECT_TRUE(mode->isGlowOn());
        } else {
            EXPECT_GT(changed, 20);
            if (name != "Z" && name != "P" && name != "N") {
                EXPECT_LT(blackAmongChanged(baseline, held, belowOverlay(4)), changed / 2) << "of " << changed;
            }
        }

        key(*mode, row.key, row.bank, false);
        mode->update(0.04);
        EXPECT_EQ(differing(baseline, frame(), pixels::Rect{0, 0, kWidth, kHeight}, 4), 0) << "released";
        EXPECT_FALSE(mode->isGlowOn());
    }
}

// The fountain's sparks over the sky, one or two at a time as 'S' draws them with the data
// set's picture: each is a point of light. Its middle carries the spark (an orange one lights
// it up, a white subtractive one takes the sky away), while the ring from half its half side
// outwards keeps the sky; a disc-shaped picture made every white spark a black disc, and the
// orange sparks over it its yellow middle.
TEST_F(TestModeTest, SparksAreGlowingPointsOverTheSky)
{
    struct Spark {
        int material;
        float size;
        float r, g, b;
        float z; // smaller is nearer the camera: drawn later
    };
    const Spark orange = {0, 10.0f, 1.0f, 0.5f, 0.0f, -5.0f};
    const Spark white = {1, 20.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    const struct {
        const char* name;
        std::vector<Spark> sparks;
    } cases[] = {{"orange", {orange}}, {"white", {white}}, {"orange on white", {white, orange}}};

    TestMode* mode = bench();
    look(*mode, View{0.0f, 0.0f, 8.0f});
    Effect19* fountain = dynamic_cast<Effect19*>(mode->getKeys().effectsOf('S', BenchKeyTable::FIRST).at(0));
    ASSERT_NE(fountain, nullptr);
    const std::vector<std::uint32_t> sky = frame();
    key(*mode, 'S', BenchKeyTable::FIRST, true);
    mode->update(0.04);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (Effect19Particle& spark : fountain->records)
            spark.size = 0.0f;
        fountain->emitter = Matrix();
        for (size_t i = 0; i < c.sparks.size(); ++i) {
            Effect19Particle& record = fountain->records[int(i)];
            record.material = c.sparks[i].material;
            record.size = c.sparks[i].size;
            record.color.set(c.sparks[i].r, c.sparks[i].g, c.sparks[i].b, 1.0f);
            record.position.set(0.0f, -10.0f, c.sparks[i].z);
        }
        // A spark's material is read when the set's display is made anew, as at a restart.
        fountain->particles->forceRebuild();
        const std::vector<std::uint32_t> held = frame();

        // The largest square's middle and its ring, in pixels, as the camera shows it.
        float half = 0.0f;
        for (const Spark& spark : c.sparks)
            half = std::max(half, spark.size);
        const screen::Point mid = screen::project(*renderer, Vector(0.0f, -10.0f, 0.0f), kWidth, kHeight);
        const screen::Point edge = screen::project(*renderer, Vector(half, -10.0f - half, 0.0f), kWidth, kHeight);
        const float hx = std::fabs(edge.x - mid.x), hy = std::fabs(edge.y - mid.y);
        ASSERT_GT(hx, 12.0f);
        ASSERT_GT(hy, 12.0f);
        auto box = [&](float fx0, float fy0, float fx1, float fy1) {
            return pixels::Rect{int(mid.x + fx0 * hx), int(mid.y + fy0 * hy), int(mid.x + fx1 * hx),
                                int(mid.y + fy1 * hy)};
        };
        const pixels::Rect middle = box(-0.06f, -0.06f, 0.07f, 0.07f);
        const pixels::Rect ring[] = {box(-0.9f, -0.3f, -0.5f, 0.3f), box(0.5f, -0.3f, 0.9f, 0.3f),
                                     box(-0.3f, -0.9f, 0.3f, -0.5f), box(-0.3f, 0.5f, 0.3f, 0.9f)};
        for (const pixels::Rect& side : ring) {
            const pixels::Means around = pixels::mean(sky, kWidth, side);
            EXPECT_TRUE(pixels::meanNear(held, kWidth, side, around.r, around.g, around.b, 12))
                << "the sky around the spark, at " << side.x0 << ", " << side.y0;
        }
        // The middle: the nearest spark at half strength or more over what lay behind it
        // (the sky, or the black the white spark left).
        const Spark& top = c.sparks.back();
        if (top.material == 1) {
            EXPECT_TRUE(pixels::meanNear(held, kWidth, middle, 0.0, 0.0, 0.0, 24));
        } else {
            const pixels::Means behind =
                c.sparks.size() > 1 ? pixels::Means{0.0, 0.0, 0.0, 0.0} : pixels::mean(sky, kWidth, middle);
            const pixels::Means got = pixels::mean(held, kWidth, middle);
            EXPECT_GE(got.r, std::min(255.0, behind.r + 128.0 * top.r) - 8.0);
            EXPECT_GE(got.g, std::min(255.0, behind.g + 128.0 * top.g) - 8.0);
            EXPECT_LE(got.b, behind.b + 12.0);
        }
    }
    key(*mode, 'S', BenchKeyTable::FIRST, false);
}

// The rows' walk makes, updates and binds each effect once: every effect the bench updates
// is run by exactly one key bank (the overlay and the spike star answer theirs through
// actions of their own), and no effect is updated twice.
TEST_F(TestModeTest, EveryEffectIsUpdatedOnceAndRunByOneKeyBank)
{
    TestMode* mode = bench();
    std::map<Effect*, int> banks;
    for (const BenchKeyTable::Binding& row : mode->getKeys().bindings())
        for (Effect* effect : mode->getKeys().effectsOf(row.key, row.bank))
            ++banks[effect];
    std::set<Effect*> updated;
    for (Effect* effect : mode->getEffects()) {
        EXPECT_TRUE(updated.insert(effect).second) << "updated twice";
        if (effect != mode->getText() && effect != mode->getSpikeStar()) {
            EXPECT_EQ(banks[effect], 1);
        }
    }
    EXPECT_EQ(banks.size() + 2, updated.size());
    EXPECT_TRUE(updated.count(mode->getText()) && updated.count(mode->getSpikeStar()));
}

namespace {

// The class of an effect, as its type names it.
std::string benchClassName(const Effect& effect)
{
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(effect).name(), nullptr, nullptr, &status);
    const std::string text = status == 0 && name ? name : typeid(effect).name();
    std::free(name);
    return text;
}

} // namespace

// The order a frame hands the bench's effects to render, as the rows and their stages
// produce it: the fog first (its states hold for all that follows); the plane lattice and the
// warped overlay over the background; the torus ring and the four pointer trails under the key
// light; the relief, the homing planes, the bulging spheres, the metaballs and the ten tunnels
// with every light; the fade-in, then the rest in number order with the flying scenes' line
// trails between the cube set and the sphere's; the fur after the transparent triangles; the
// overlay text last. (The mirror and the shadow map draw through steps of their own.)
TEST_F(TestModeTest, AFrameDrawsTheEffectsInTheBenchOrder)
{
    TestMode* mode = bench();
    frame();
    std::vector<std::string> expected = {"Effect20", "Effect1", "Effect2", "Effect3"};
    expected.insert(expected.end(), TestMode::kPointerCount, "Effect4");
    for (const char* name : {"Effect5", "Effect7", "Effect8", "Effect9"})
        expected.push_back(name);
    expected.insert(expected.end(), TestMode::kTunnelCount, "Effect10");
    for (const char* name : {"Effect11", "Effect12", "Effect14", "Effect15", "Effect16", "Effect17", "Effect18",
                             "Effect19", "Effect21", "Effect22", "Effect23", "Effect24", "Effect25", "Effect26",
                             "Effect26Object", "Effect27", "Effect28", "Effect29", "Effect31", "Effect32", "Effect33",
                             "Effect34", "Effect35", "Effect36", "Effect38", "Effect30", "Effect13"})
        expected.push_back(name);
    std::vector<std::string> drawn;
    for (const Effect* effect : mode->getDrawingOrder())
        drawn.push_back(benchClassName(*effect));
    EXPECT_EQ(drawn, expected);
    // A second frame draws them alike.
    frame();
    EXPECT_EQ(mode->getDrawingOrder().size(), expected.size());
}

// 'G' shows the picture "TUNNEL" as a relief of boxes whose heights come from the letter U,
// lit thirteen times white and added up: with the glow the bundled configuration chooses, it
// is no white wall at the first view, and seen from above and further off, over the cleared
// background ('Z'), the U's two stems stand bright over the dark ground between them.
TEST_F(TestModeTest, TheReliefIsNoWhiteWallAndItsLetterReads)
{
    configure("mouseScaleX 1.0\nmouseScaleY 1.0\nmouseScaleZ 1.0\nRGBDirLights false\n");
    TestMode* mode = start<TestMode>(true);
    mode->onKey('G', false);
    mode->update(0.04);
    EXPECT_LE(pixels::clippedShare(frame()), 0.05) << "the first view";

    look(*mode, {0.0f, -0.9f, 60.0f});
    mode->onKey('Z', false);
    const std::vector<std::uint32_t> above = frame();
    EXPECT_LE(pixels::clippedShare(above), 0.05) << "from above";
    // The relief's pixel (i, j) stands at x = 11 i - 176, z = 11 j - 176 (its middle), barely
    // turned yet. The U's stems are its columns 6 to 9 and 22 to 25, rows 2 to 25; between
    // them lies flat ground.
    const auto lumaAt = [&](int i, int j) {
        const Vector at(11.0f * float(i) + 5.5f - 176.0f, 0.0f, 11.0f * float(j) + 5.5f - 176.0f);
        const screen::Point p = screen::project(*renderer, at, kWidth, kHeight);
        const pixels::Rect around{p.px() - 1, p.py() - 1, p.px() + 2, p.py() + 2};
        const pixels::Means m = pixels::mean(above, kWidth, around);
        return 0.299 * m.r + 0.587 * m.g + 0.114 * m.b;
    };
    for (int j : {8, 12, 16, 20}) {
        SCOPED_TRACE(j);
        const double inside = lumaAt(15, j);
        EXPECT_GT(lumaAt(7, j), inside + 20.0);
        EXPECT_GT(lumaAt(24, j), inside + 20.0);
    }
}

// The keys whose pictures ran into white under the glow the bundled configuration chooses
// (it adds what glows again some two and a half times) and over the bench's light sky: held
// at the views docs/modes.md names for them (and at the first view), no frame has more than a
// tenth of its pixels washed out (red, green and blue all at 250 or more), while each key is
// held for three seconds, one key after another (a key's effect goes on from where its last
// row left it). The spark fountain's first burst, seen from distance 20, is a spray of sparks
// in the middle of the sky: little of the frame is black in its first 0.3 s.
TEST_F(TestModeTest, HeldKeysStayClearOfWhiteWhereTheReadmeSendsYou)
{
    const struct {
        const char* where;
        int key;
        View view;
        bool cleared; // 'Z' held as well
    } rows[] = {
        {"M, first view", 'M', {}, false},
        {"M, distance 100 tilted 0.8 up", 'M', {0.0f, 0.8f, 100.0f}, false},
        {"H, first view", 'H', {}, false},
        {"H, distance 40", 'H', {0.0f, 0.0f, 40.0f}, false},
        {"I, first view", 'I', {}, false},
        {"I, tilted 0.8 up", 'I', {0.0f, 0.8f, 1.0f}, false},
        {"U, first view", 'U', {}, false},
        {"C, first view", 'C', {}, false},
        {"L, first view", 'L', {}, false},
        {"G, distance 40", 'G', {0.0f, 0.0f, 40.0f}, false},
        {"G, from above", 'G', {0.0f, -0.9f, 60.0f}, false},
        {"G, from above over the cleared background", 'G', {0.0f, -0.9f, 60.0f}, true},
        {"S, distance 20", 'S', {0.0f, 0.0f, 20.0f}, false},
        {"S, tilted 0.8 down", 'S', {0.0f, -0.8f, 1.0f}, false},
    };
    configure("mouseScaleX 1.0\nmouseScaleY 1.0\nmouseScaleZ 1.0\nRGBDirLights false\n");
    // The sparks' scatter and the planes' pictures drawn the same way every run.
    engineSrand(59);
    TestMode* mode = start<TestMode>(true);
    bool burstSeen = false;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.where);
        look(*mode, row.view);
        if (row.cleared)
            mode->onKey('Z', false);
        mode->onKey(row.key, false);
        const bool burst = row.key == 'S' && !burstSeen;
        burstSeen = burstSeen || burst;
        double most = 0.0, mostAt = 0.0, mostBlack = 0.0;
        for (int step = 1; step <= 75; ++step) {
            mode->update(0.04);
            if (step % 3 != 0 && !(burst && step <= 8))
                continue;
            const std::vector<std::uint32_t> held = frame();
            const double clipped = pixels::clippedShare(held);
            if (clipped > most)
                most = clipped, mostAt = 0.04 * step;
            if (burst && step <= 8) {
                int black = 0;
                for (std::uint32_t p : held)
                    black += red(p) <= 24 && green(p) <= 24 && blue(p) <= 24;
                mostBlack = std::max(mostBlack, double(black) / double(held.size()));
            }
        }
        EXPECT_LE(most, 0.10) << "at " << mostAt << " s";
        EXPECT_LE(mostBlack, 0.05);
        mode->onKey(row.key, true);
        if (row.cleared)
            mode->onKey('Z', true);
    }
}

namespace {

// The bench at half the program's 640 x 480: the line trails, the fur's specks and the strands
// are a pixel or two wide there as in the program, and the share of white the frames show
// matches the program's (at 160 x 120 the same lines and specks covered three times as much).
class TestModeHalfSizeTest : public TestModeTest {
protected:
    FrameSize frameSize() const override { return {320, 240}; }
};

} // namespace

// The Shift keys whose pictures ran into white at docs/modes.md's views under the glow the
// bundled configuration chooses: the line trails' object at distance 10 (a flat white
// silhouette, a fifth of the frame), the fur at the first view (white speckled ball and box),
// the fuzzy ball at the first view (for half a second a white screen as its strands pass the
// camera) and at distance 40 (a white blob), the flag tilted 1.4 up (a white flag) and the
// plant there. Each held for three seconds from its effect's start, no frame has more than
// three hundredths of its pixels washed out.
TEST_F(TestModeHalfSizeTest, ShiftKeysStayClearOfWhiteWhereTheReadmeSendsYou)
{
    const struct {
        const char* where;
        int key;
        View view;
    } rows[] = {
        {"Shift+L, distance 10", 'L', {0.0f, 0.0f, 10.0f}},
        {"Shift+G, first view", 'G', {}},
        {"Shift+A, first view", 'A', {}},
        {"Shift+A, distance 40", 'A', {0.0f, 0.0f, 40.0f}},
        {"Shift+B, tilted 1.4 up", 'B', {0.0f, 1.4f, 1.0f}},
        {"Shift+F, tilted 1.4 up", 'F', {0.0f, 1.4f, 1.0f}},
    };
    configure("mouseScaleX 1.0\nmouseScaleY 1.0\nmouseScaleZ 1.0\nRGBDirLights false\n");
    TestMode* mode = start<TestMode>(true);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.where);
        look(*mode, row.view);
        key(*mode, row.key, BenchKeyTable::SHIFT, true);
        double most = 0.0, mostAt = 0.0;
        for (int step = 1; step <= 75; ++step) {
            mode->update(0.04);
            const double clipped = pixels::clippedShare(frame());
            if (clipped > most)
                most = clipped, mostAt = 0.04 * step;
        }
        EXPECT_LE(most, 0.03) << "at " << mostAt << " s";
        key(*mode, row.key, BenchKeyTable::SHIFT, false);
    }
}

// Shift+G's furred ball and box stand whole in the first view (the sky shows all round the
// frame's edge; the scene was once ten times larger, and the camera stood inside the ball), and
// the ball reads lit under the bench's white key light: its middle a warm brown, neither dark
// nor washed out (a brighter paint was white to its edge).
TEST_F(TestModeHalfSizeTest, TheFurSceneStandsWholeInTheFirstViewLitBrown)
{
    configure("mouseScaleX 1.0\nmouseScaleY 1.0\nmouseScaleZ 1.0\nRGBDirLights false\n");
    TestMode* mode = start<TestMode>(true);
    const std::vector<std::uint32_t> sky = frame();
    key(*mode, 'G', BenchKeyTable::SHIFT, true);
    for (int step = 0; step < 25; ++step) {
        mode->update(0.04);
        frame();
    }
    const std::vector<std::uint32_t> held = frame();
    const FrameSize size = frameSize();
    const int w = size.width, h = size.height, edge = w / 20;
    int edgeChanged = 0, changed = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = sky[size_t(y * w + x)], q = held[size_t(y * w + x)];
            const bool differs = std::abs(red(p) - red(q)) > 8 || std::abs(green(p) - green(q)) > 8 ||
                                 std::abs(blue(p) - blue(q)) > 8;
            changed += differs;
            if (x < edge || x >= w - edge || y >= h - edge)
                edgeChanged += differs;
        }
    EXPECT_EQ(edgeChanged, 0);
    EXPECT_GT(changed, w * h / 10);
    // The ball's middle: 2 units left of the origin, which lies 10 units ahead.
    const screen::Point middle = screen::project(*renderer, Vector(-2.0f, 0.0f, 0.0f), w, h);
    const pixels::Means ball = pixels::mean(held, w, pixels::Rect{middle.px() - 4, middle.py() - 4, middle.px() + 5, middle.py() + 5});
    EXPECT_GT(ball.r, ball.g + 20.0);
    EXPECT_GT(ball.g, ball.b);
    EXPECT_GT(ball.r, 100.0);
    EXPECT_LT(ball.r, 235.0);
    EXPECT_LE(pixels::clippedShare(held), 0.01);
    key(*mode, 'G', BenchKeyTable::SHIFT, false);
}

// Holding 'K' runs all ten tunnels; releasing it stops them all.
TEST_F(TestModeTest, KRunsAllTenTunnels)
{
    TestMode* mode = bench();
    const std::vector<Effect*> tunnels = mode->getKeys().effectsOf('K', BenchKeyTable::FIRST);
    ASSERT_EQ(tunnels.size(), size_t(TestMode::kTunnelCount));
    mode->onKey('K', false);
    for (Effect* tunnel : tunnels)
        EXPECT_TRUE(tunnel->running);
    mode->onKey('K', true);
    for (Effect* tunnel : tunnels)
        EXPECT_FALSE(tunnel->running);
}

// A release reaches the bank Shift selects at the moment of the release.
TEST_F(TestModeTest, ReleaseActsOnTheBankOfItsMoment)
{
    TestMode* mode = bench();
    Effect* flag = mode->getKeys().effectsOf('B', BenchKeyTable::SHIFT).at(0);
    Effect* mirror = mode->getKeys().effectsOf('B', BenchKeyTable::FIRST).at(0);
    mode->onKey(TestMode::kShiftKey, false);
    mode->onKey('B', false);
    mode->onKey(TestMode::kShiftKey, true);
    mode->onKey('B', true);
    EXPECT_TRUE(flag->running);
    EXPECT_FALSE(mirror->running);
    mode->onKey(TestMode::kShiftKey, false);
    mode->onKey('B', false);
    mode->onKey('B', true);
    EXPECT_FALSE(flag->running);

    // A row without a Shift entry acts the same with Shift held.
    Effect* fog = mode->getKeys().effectsOf('T', BenchKeyTable::FIRST).at(0);
    mode->onKey('T', false);
    EXPECT_TRUE(fog->running);
    mode->onKey(TestMode::kShiftKey, true);
    mode->onKey('T', true);
    EXPECT_FALSE(fog->running);
}

// 'Y' sets the spike star's second pass from Ctrl on the press and on the release.
TEST_F(TestModeTest, YTakesTheSecondPassFromCtrl)
{
    TestMode* mode = bench();
    Effect24* star = mode->getSpikeStar();
    mode->onKey(TestMode::kCtrlKey, false);
    mode->onKey('Y', false);
    EXPECT_TRUE(star->running);
    EXPECT_TRUE(star->secondPass);
    mode->onKey('Y', true);
    EXPECT_FALSE(star->running);
    EXPECT_TRUE(star->secondPass);
    mode->onKey(TestMode::kCtrlKey, true);
    mode->onKey('Y', false);
    EXPECT_FALSE(star->secondPass);
    mode->onKey('Y', true);
}

// 'Z' clears to (0, 0, 0, 0) instead of the sky while held; Shift+'P' holds the glow on
// whatever the setup chose, and the glow draws only in the frame's pass.
TEST_F(TestModeTest, ZClearsAndShiftPGlows)
{
    TestMode* mode = bench();
    mode->onKey('Z', false);
    EXPECT_FALSE(mode->isSkyOn());
    const std::vector<std::uint32_t> cleared = frame(PASS_FRAME, 0xFF808080u);
    EXPECT_TRUE(pixels::meanNear(cleared, kWidth, belowOverlay(4), 0.0, 0.0, 0.0, 0.5));
    mode->onKey('Z', true);
    EXPECT_TRUE(mode->isSkyOn());

    mode->setGlow(false);
    mode->onKey(TestMode::kShiftKey, false);
    mode->onKey('P', false);
    EXPECT_TRUE(mode->isGlowOn());
    int from = spy->mark();
    frame();
    const int glowFrame = spy->count(RendererRequest::SET_TARGET, from);
    EXPECT_GT(glowFrame, 0);
    from = spy->mark();
    frame(PASS_GLOW);
    EXPECT_EQ(spy->count(RendererRequest::SET_TARGET, from), 0);
    mode->onKey('P', true);
    EXPECT_FALSE(mode->isGlowOn());
    mode->onKey(TestMode::kShiftKey, true);
}

// A stopped effect keeps its own time: it advances only while its key is held.
TEST_F(TestModeTest, EffectsAdvanceOnlyWhileHeld)
{
    TestMode* mode = bench();
    Effect* overlay = mode->getKeys().effectsOf('D', BenchKeyTable::FIRST).at(0);
    mode->update(0.5);
    EXPECT_EQ(overlay->time, 0.0);
    mode->onKey('D', false);
    mode->update(0.25);
    mode->onKey('D', true);
    mode->update(0.5);
    EXPECT_DOUBLE_EQ(overlay->time, 0.25);
    EXPECT_DOUBLE_EQ(mode->getSceneTime(), 1.25);
}

TEST(TestModeMotion, TunnelsScaleTurnAndScroll)
{
    struct Row {
        int i;
        float t;
        float scale, angle, scroll;
    };
    const Row rows[] = {
        {0, 0.0f, 0.5f, 0.0f, 0.4f},
        {0, 3.0f, 0.5f, 1.0f, 0.4f},
        {5, 3.0f, 0.95f, 1.5f, 0.8f},
        {9, 6.0f, 1.31f, 3.8f, 1.12f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.i);
        const Matrix m = TestMode::tunnelMatrix(row.i, 10, row.t);
        Matrix turn;
        turn.rotationZ(row.angle);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                EXPECT_NEAR(m.m[r][c], row.scale * turn.m[r][c], 1e-5f);
        EXPECT_FLOAT_EQ(m.m[2][2], 1.0f);
        EXPECT_FLOAT_EQ(m.m[3][0], 0.0f);
        EXPECT_NEAR(TestMode::tunnelScroll(row.i), row.scroll, 1e-6f);
    }
}

TEST(TestModeMotion, CubesLieOnTheSphereOf500)
{
    const float angles[][2] = {{0.0f, 0.0f}, {1.0f, 0.5f}, {4.0f, -1.2f}, {6.2f, 3.0f}};
    for (const auto& a : angles) {
        const Vector p = TestMode::cubePosition(a[0], a[1]);
        EXPECT_NEAR(p.length(), 500.0f, 1e-2f);
        EXPECT_NEAR(p.z, 500.0f * std::sin(a[1]), 1e-2f);
        EXPECT_NEAR(p.x, 500.0f * std::sin(a[0]) * std::cos(a[1]), 1e-2f);
    }
}

// The flying object's path: the turns first, the translation last (so it is the matrix's
// translation row); at t = 0 it is turned half round about y and stands 100 up.
TEST(TestModeMotion, FlyingObjectTurnsThenMoves)
{
    const float pi = kMathPi;
    for (float t : {0.0f, 3.5f, 7.0f, 20.0f}) {
        SCOPED_TRACE(t);
        const Matrix m = TestMode::flyingObjectTransform(t);
        EXPECT_NEAR(m.m[3][0], 100.0f * std::sin(pi * t / 14.0f), 1e-3f);
        EXPECT_NEAR(m.m[3][1], 100.0f * std::cos(pi * t / 13.7f), 1e-3f);
        EXPECT_NEAR(m.m[3][2], 100.0f * std::sin(pi * t / 12.3f), 1e-3f);
        for (int r = 0; r < 3; ++r) {
            const Vector row(m.m[r][0], m.m[r][1], m.m[r][2]);
            EXPECT_NEAR(row.length(), 1.0f, 1e-5f);
        }
    }
    const Matrix start = TestMode::flyingObjectTransform(0.0f);
    Matrix halfRound;
    halfRound.rotationY(pi);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(start.m[r][c], halfRound.m[r][c], 1e-5f);
}
