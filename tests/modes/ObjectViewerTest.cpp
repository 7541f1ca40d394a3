#include "tests/modes/ExporterScene.h"
#include "tests/modes/ModeFixture.h"
#include "tests/support/MatrixCompare.h"

#include "core/Image.h"
#include "effects/Effect20.h"
#include "modes/ObjectViewer.h"
#include "modes/TimeKeys.h"
#include "render/EngineContext.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneCamera.h"
#include "tests/support/FaderFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

// The viewer's fog colour in levels: (0.735, 0.661, 0.093).

class ObjectViewerTest : public ModeFixture {
protected:
    void SetUp() override
    {
        ModeFixture::SetUp();
        TimeKeys::forgetBookmark();
    }
    void TearDown() override
    {
        TimeKeys::forgetBookmark();
        ModeFixture::TearDown();
    }

    ObjectViewer* viewer(const std::string& keys, bool glow = false)
    {
        configure(keys);
        return start<ObjectViewer>(glow);
    }

    // Three corners (the top left one holds the overlay), 6 x 6 pixels each.
    static std::vector<pixels::Rect> corners()
    {
        return {pixels::Rect{kWidth - 6, 0, kWidth, 6}, pixels::Rect{0, kHeight - 6, 6, kHeight},
                pixels::Rect{kWidth - 6, kHeight - 6, kWidth, kHeight}};
    }

    // The last camera handed to the renderer in [from, now).
    Matrix lastView(int from) const
    {
        const std::vector<RendererSpy::Call> views = spy->find(RendererRequest::VIEW_TRANSFORM, from);
        EXPECT_FALSE(views.empty());
        return views.empty() ? Matrix() : views.back().matrix;
    }
};


// A flat plate of one grey (ambient light only: its level is the diffuse grey under the
// bundled ObjectBright 1.0) filling the middle of the view, seen from a viewpoint 4 file
// units (0.4 engine units) in front of it.
std::string greyPlateScene(float grey)
{
    const std::string g = std::to_string(grey);
    return "#VRML V2.0 utf8\n"
           "DEF Camera01 Viewpoint { position 0 0 4 orientation 0 1 0 0 fieldOfView 0.8 }\n"
           "DEF Plate01 Transform { children [ Shape {\n"
           "  appearance Appearance { material Material { diffuseColor " + g + " " + g + " " + g +
           " ambientIntensity 1 specularColor 0 0 0 } }\n"
           "  geometry IndexedFaceSet { coord Coordinate { point [ -1.2 -1.2 0, 1.2 -1.2 0, 1.2 1.2 0,"
           " -1.2 1.2 0 ] } coordIndex [ 0 1 2 -1, 2 3 0 -1 ] }\n"
           "} ] }\n";
}

} // namespace

// The stand-in scene seen from the orbit camera at one bounding radius: fog colour where
// nothing is drawn in the frame's pass, black in the glow pass, the box sliding, the white
// overlay on top, and the glow adding light around the box.
TEST_F(ObjectViewerTest, StandInScenePictures)
{
    ObjectViewer* v = viewer("useFirstFileCam false\nRGBDirLights false\n");
    ASSERT_NE(v->getScene(), nullptr);
    const float radius = v->getScene()->getBoundingBox()->radius;
    EXPECT_GT(radius, 2.0f);
    EXPECT_LT(radius, 3.0f);

    v->update(0.04);
    const std::vector<std::uint32_t> first = frame();
    for (const pixels::Rect& corner : corners())
        EXPECT_TRUE(pixels::meanNear(first, kWidth, corner, kFogR, kFogG, kFogB, 4.0));
    // The overlay's light letters over the yellow fog (whose blue is 24); the lines are only
    // 3.6 pixels high here, so their strokes blend with the ground.
    const pixels::Rect band = pixels::fromFractions(0.0f, 0.0f, 0.5f, 0.06f, kWidth, kHeight);
    int lightInBand = 0;
    for (int y = band.y0; y < band.y1; ++y)
        for (int x = band.x0; x < band.x1; ++x)
            lightInBand += blue(first[size_t(y * kWidth + x)]) > 100;
    EXPECT_GT(lightInBand, 20);

    const std::vector<std::uint32_t> glowPass = frame(PASS_GLOW, 0xFF808080u);
    for (const pixels::Rect& corner : corners())
        EXPECT_TRUE(pixels::meanNear(glowPass, kWidth, corner, 0.0, 0.0, 0.0, 1.0));

    for (int i = 1; i < 50; ++i)
        v->update(0.04);
    const std::vector<std::uint32_t> fiftieth = frame();
    EXPECT_GT(differing(first, fiftieth, belowOverlay(2), 24), 200);

    v->setGlow(true);
    const std::vector<std::uint32_t> glowing = frame();
    // The glow only adds: the box and a rim around it grow brighter, nothing darker.
    int brighter = 0, darker = 0;
    const pixels::Rect below = belowOverlay(2);
    for (int y = below.y0; y < below.y1; ++y)
        for (int x = below.x0; x < below.x1; ++x) {
            const std::uint32_t p = fiftieth[size_t(y * kWidth + x)], q = glowing[size_t(y * kWidth + x)];
            const int change = red(q) + green(q) + blue(q) - red(p) - green(p) - blue(p);
            brighter += change > 12;
            darker += change < -6;
        }
    EXPECT_GT(brighter, 150);
    EXPECT_EQ(darker, 0);
}

// With useFirstFileCam the scene's first camera replaces the orbit view in every pass; a
// scene without one keeps the orbit view.
TEST_F(ObjectViewerTest, FirstFileCameraInEveryPass)
{
    ObjectViewer* v = viewer("useFirstFileCam true\n");
    ASSERT_NE(v->getScene(), nullptr);
    ASSERT_NE(v->getScene()->getOneCamera(0), nullptr);
    for (int pass : {PASS_FRAME, PASS_GLOW, PASS_MIRROR}) {
        SCOPED_TRACE(pass);
        const int from = spy->mark();
        frame(pass);
        EXPECT_TRUE(sameMatrix(lastView(from), v->getScene()->getOneCamera(0)->getMatrix()));
    }

    v = viewer("useFirstFileCam true\n" + sceneFolderWith("noCamera", exporterSceneText(false)));
    ASSERT_NE(v->getScene(), nullptr);
    ASSERT_EQ(v->getScene()->getOneCamera(0), nullptr);
    const int from = spy->mark();
    frame();
    const BoundingBox& box = *v->getScene()->getBoundingBox();
    EXPECT_TRUE(sameMatrix(lastView(from), v->getCamera().view(box.radius, box.center)));
}

// Passes other than the frame's clear to (0, 0, 0, 0) and move neither the camera nor the
// scene's clock.
TEST_F(ObjectViewerTest, OtherPassesClearBlackAndLeaveTheCamera)
{
    ObjectViewer* v = viewer("useFirstFileCam false\n");
    v->onMouseMove(0.3f, 0.6f);
    for (int pass : {PASS_WATER, PASS_GLOW, PASS_MIRROR, PASS_LAYER}) {
        SCOPED_TRACE(pass);
        const int from = spy->mark();
        frame(pass);
        EXPECT_EQ(spy->count(RendererRequest::VIEW_TRANSFORM, from), 0);
        const std::vector<RendererSpy::Call> clears = spy->find(RendererRequest::CLEAR, from);
        ASSERT_EQ(clears.size(), 2u); // the fixture's, then the viewer's
        EXPECT_EQ(clears[1].color.r, 0.0f);
        EXPECT_EQ(clears[1].color.a, 0.0f);
    }
    EXPECT_EQ(v->getCamera().orbitAngleY, 0.0f);
    const int from = spy->mark();
    frame();
    EXPECT_FLOAT_EQ(v->getCamera().orbitAngleY, 0.3f);
    const std::vector<RendererSpy::Call> clears = spy->find(RendererRequest::CLEAR, from);
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_FLOAT_EQ(clears[1].color.g, v->getFog()->getColor().g);
}

// Exporter-style files open and animate; the nodes outside the engine's subset are passed
// over without a fatal report.
TEST_F(ObjectViewerTest, ExporterStyleSceneOpensAndAnimates)
{
    for (bool withViewpoint : {true, false}) {
        SCOPED_TRACE(withViewpoint ? "seen from its viewpoint" : "seen from the orbit");
        capture.clear();
        const std::string keys = sceneFolderWith("exported", exporterSceneText(withViewpoint));
        ObjectViewer* v = viewer("useFirstFileCam true\n" + keys);
        ASSERT_NE(v->getScene(), nullptr);
        EXPECT_EQ(v->getScene()->getOneMeshCount() > 0, true);
        EXPECT_EQ(v->getScene()->getOneCameraCount(), withViewpoint ? 1 : 0);
        const std::vector<std::uint32_t> first = frame();
        const pixels::Rect below = belowOverlay(2);
        int notFog = 0;
        for (int y = below.y0; y < below.y1; ++y)
            for (int x = below.x0; x < below.x1; ++x) {
                const std::uint32_t p = first[size_t(y * kWidth + x)];
                notFog += std::abs(red(p) - 187) + std::abs(green(p) - 169) + std::abs(blue(p) - 24) > 40;
            }
        EXPECT_GT(notFog, 200);
        v->update(0.5);
        EXPECT_GT(differing(first, frame(), below, 24), 100);
        for (const DebugCapture::Box& box : capture.boxes())
            ADD_FAILURE() << box.text;
    }
}

// A scene that cannot be loaded is reported by the loader; the viewer then draws its fogged
// frame without touching the missing scene.
TEST_F(ObjectViewerTest, MissingSceneDrawsTheEmptyFrame)
{
    ObjectViewer* v = viewer("loadedObject \"noSuchScene\"\n");
    EXPECT_EQ(v->getScene(), nullptr);
    EXPECT_FALSE(capture.boxes().empty());
    v->update(0.04);
    v->onKey('A', false);
    v->onKey('C', false);
    const std::vector<std::uint32_t> picture = frame();
    EXPECT_TRUE(pixels::meanNear(picture, kWidth, belowOverlay(2), kFogR, kFogG, kFogB, 4.0));
}

TEST_F(ObjectViewerTest, ColoredLightsOnlyWithRGBDirLights)
{
    EXPECT_EQ(viewer("RGBDirLights true\n")->getLightCount(), 3);
    EXPECT_EQ(viewer("RGBDirLights false\n")->getLightCount(), 0);
}

// Notes start at 0 and keep what MIDI sets (other indices ignored); the faders are the
// program's; the float value is 0.
TEST_F(ObjectViewerTest, QuerySlots)
{
    FaderFixture faders;
    ObjectViewer* v = viewer("");
    EXPECT_EQ(v->getCurrentNote(), 0);
    for (int i = 0; i < ObjectViewer::NOTE_COUNT; ++i)
        EXPECT_EQ(v->getNote(i), 0);
    v->setNote(7, 99);
    v->setNote(50, 5);
    v->setNote(-1, 5);
    v->setCurrentNote(12);
    EXPECT_EQ(v->getNote(7), 99);
    EXPECT_EQ(v->getNote(50), 0);
    EXPECT_EQ(v->getCurrentNote(), 12);
    v->setFader(3, 0.5f);
    EXPECT_FLOAT_EQ(v->getFader(3), 0.5f);
    EXPECT_FLOAT_EQ(engineContext.getFader(3), 0.5f);
    EXPECT_EQ(v->getFader(200), 0.0f);
    EXPECT_EQ(v->getFloatValue(), 0.0f);
    EXPECT_EQ(v->getRenderer(), renderer);
    EXPECT_EQ(MainPart::getCurrent(), v);
}

// The screenshot: the frame scaled to 512 x 512 in "screenShot.jpg" of the current directory.
TEST_F(ObjectViewerTest, ScreenShotWritesTheFrameAt512)
{
    ObjectViewer* v = viewer("useFirstFileCam false\n");
    frame();
    char* kept = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    v->screenShot();
    ASSERT_EQ(chdir(kept), 0);
    free(kept);
    ASSERT_TRUE(dir.exists("screenShot.jpg"));
    Image shot;
    baseDirectory = dir.path().c_str();
    configure("texturePath \"\"\n");
    shot.loadJPG("screenShot");
    EXPECT_EQ(shot.getWidth(), 512);
    EXPECT_EQ(shot.getHeight(), 512);
}

// A viewpoint written with a capital exponent, as exporters write numbers, draws the frame
// the plain number draws (read as its digits alone, 60E-1 was 60: a camera far above).
TEST_F(ObjectViewerTest, ACapitalExponentInTheViewpointDrawsTheFrameOfThePlainNumber)
{
    std::vector<std::vector<std::uint32_t>> frames;
    for (const char* y : {"6", "60E-1", "60"}) {
        SCOPED_TRACE(y);
        std::string text = exporterSceneText(true);
        const std::string position = "position 15 10 60";
        text.replace(text.find(position), position.size(), std::string("position 15 ") + y + " 60");
        ObjectViewer* v = viewer("useFirstFileCam true\n" + sceneFolderWith("exported", text));
        ASSERT_NE(v->getScene(), nullptr);
        frames.push_back(frame());
        EXPECT_TRUE(capture.userLines().empty());
    }
    const pixels::Rect below = belowOverlay(2);
    EXPECT_EQ(differing(frames[0], frames[1], below, 0), 0);
    EXPECT_GT(differing(frames[0], frames[2], below, 24), 100);
}

// The glow adds to a surface 2.56 times its level in the glow's source picture: the
// horizontal draw sums four samples at alpha 0.2 (0.8 of the level), each of the four
// vertical draws sums four of those at 0.2 (0.64), the four add up to 2.56, and the
// composite adds that once, all capped at white. The source is the scene fogged to black
// instead of yellow: a plate 0.4 units away keeps f = 1 - 0.4 / 6.1 of its level there, and
// mixes (1 - f) of the fog colour into the frame. So a grey of level v shows as
// f v + (1 - f) fog without the glow and that plus 2.56 f v with it: white from v = 0.3 up,
// the mid-grey 0.5 included. The tolerance covers the targets' 8-bit steps.
TEST_F(ObjectViewerTest, GlowAddsTwoPointFiveSixTimesAGreyPlatesOwnLevel)
{
    const double f = 1.0 - 0.4 / 6.1;
    const pixels::Rect middle = pixels::fromFractions(0.4f, 0.4f, 0.6f, 0.6f, kWidth, kHeight);
    for (float grey : {0.1f, 0.2f, 0.5f}) {
        SCOPED_TRACE(grey);
        const std::string keys = "useFirstFileCam true\n" + sceneFolderWith("greyPlate", greyPlateScene(grey));
        const double level = f * grey * 255.0;
        const double plain[3] = {level + (1.0 - f) * kFogR, level + (1.0 - f) * kFogG, level + (1.0 - f) * kFogB};
        for (bool glow : {false, true}) {
            SCOPED_TRACE(glow ? "glow" : "no glow");
            viewer(keys, glow);
            const double added = glow ? 2.56 * level : 0.0;
            EXPECT_TRUE(pixels::meanNear(frame(), kWidth, middle, std::min(255.0, plain[0] + added),
                                         std::min(255.0, plain[1] + added), std::min(255.0, plain[2] + added),
                                         4.0));
        }
    }
}
