/*
 * Loads short remix scripts through the fixture and checks what the loader words leave in the
 * Remix: scene and image-layer slots, the lists of loaded numbers, image name pairs, music
 * markers, the shared random generator and the look values that each load resets. Each test first
 * writes its scenes or pictures, then calls load, which writes the script and runs loadScript
 * once. Reported lines and message boxes are read back through capture. The last test walks the
 * loader's word table, so every word in that table needs an example here.
 */
#include "core/MathHelpers.h"
#include "remix/RemixLoaderWords.h"
#include "scene/MeshContainer.h"
#include "tests/remix/RemixFixture.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

class Loader : public RemixFixture {
protected:
    // The script must be written before loadScript reads it; calling loadScript again without a
    // new script reloads the same text, which the reset test relies on.
    void load(const std::string& text)
    {
        remixWithScript(text);
        remix->loadScript();
    }
    // Copied into a std::vector so EXPECT_EQ can compare it with a literal list.
    std::vector<int> sceneNumbers() const
    {
        return std::vector<int>(remix->sceneNumbers.begin(), remix->sceneNumbers.end());
    }
    // False both for a number with no scene container and for a scene without the node, so a
    // missing slot fails the check instead of dereferencing null.
    bool sceneHolds(int number, const char* node) const
    {
        MeshContainer* scene = remix->getSceneContainer(number);
        return scene && scene->getOneMeshByName(node);
    }
};

} // namespace

TEST_F(Loader, ASecondSceneUnderTheSameNumberReplacesTheFirst)
{
    writeScene("sceneA", "NodeA");
    writeScene("sceneB", "NodeB");
    // Scene 2 is loaded twice: the second load replaces the slot's scene but does not add 2 to
    // sceneNumbers again, so the first-load order {2, 1} stays.
    load("= loadScene ( 2 , &sceneA )\n= loadScene ( 1 , &sceneA )\n= loadScene ( 2 , &sceneB )");
    // Slots run from 0 to the highest number, so there are 3; slot 0 was never named and stays
    // null.
    ASSERT_EQ(remix->scenes.getSize(), 3);
    EXPECT_EQ(remix->scenes[0], nullptr);
    EXPECT_TRUE(sceneHolds(1, "NodeA"));
    EXPECT_TRUE(sceneHolds(2, "NodeB"));
    EXPECT_EQ(sceneNumbers(), (std::vector<int>{2, 1}));
    // The defaults of a freshly loaded scene.
    const RemixScene& scene = *remix->scenes[2];
    EXPECT_FALSE(scene.visible);
    EXPECT_FALSE(scene.running);
    EXPECT_EQ(scene.timeScale, 1.0);
    EXPECT_EQ(scene.camera, -1);
    EXPECT_EQ(scene.fogFar, 10000.0f);
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(Loader, AFirstSceneNumberFiveGivesSixSlots)
{
    writeScene("sceneA", "NodeA");
    // 4.6 + 0.5 = 5.1 truncates to 5, so slots 0 to 5 exist and only slot 5 is filled.
    load("= loadScene ( 4.6 , &sceneA )");
    ASSERT_EQ(remix->scenes.getSize(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(remix->scenes[i], nullptr) << i;
    EXPECT_TRUE(sceneHolds(5, "NodeA"));
    EXPECT_EQ(sceneNumbers(), (std::vector<int>{5}));
}

TEST_F(Loader, AMissingSceneKeepsItsSlotWithoutAScene)
{
    load("= loadScene ( 0 , &nowhere )");
    ASSERT_EQ(remix->scenes.getSize(), 1);
    // The slot is made even though the file is missing; only its scene pointer stays null.
    ASSERT_NE(remix->scenes[0], nullptr);
    EXPECT_EQ(remix->scenes[0]->scene, nullptr);
    EXPECT_TRUE(capture.contains("Remix::loadScript - scene not loaded: nowhere"));
}

TEST_F(Loader, ImageNamesFollowTheLanguagePairsWhereverTheyStand)
{
    for (const char* name : {"a", "b", "c", "x", "y"})
        writeJpeg(name, 8, 8, 0xFF808080u);
    // The deutsch lines come after loadImages yet still rename a, and of the pairs a to x and a to
    // y only the first counts.
    load("= loadImages ( 2 , &a , &b , &c )\n= deutsch ( &a &x )\n= deutsch ( &a &y )\n= loadImages ( 0 , &b )");
    ASSERT_EQ(remix->imageContainers.getSize(), 3);
    // Layers 2 and 0 are loaded, so slot 1 is the only gap.
    EXPECT_EQ(remix->imageContainers[1], nullptr);
    const RemixImageContainer& layer = *remix->imageContainers[2];
    ASSERT_EQ(layer.images.getSize(), 3);
    // The first pair whose name matches wins.
    EXPECT_EQ(layer.images[0], textures.getTexture("x"));
    EXPECT_EQ(layer.images[1], textures.getTexture("b"));
    EXPECT_EQ(layer.images[2], textures.getTexture("c"));
    for (const SmartPtr<Texture>& image : layer.images)
        EXPECT_FALSE(image->hasMipmaps());
    // The layers load without mipmaps, and afterwards the cache's no-mipmap switch is off again.
    EXPECT_FALSE(textures.getNoMipmap());
    EXPECT_EQ(std::vector<int>(remix->imageNumbers.begin(), remix->imageNumbers.end()), (std::vector<int>{2, 0}));
    ASSERT_EQ(remix->imageNamePairs.getSize(), 2);
    EXPECT_STREQ(remix->imageNamePairs[0]->fromName.getCString(), "a");
    EXPECT_STREQ(remix->imageNamePairs[0]->toName.getCString(), "x");
    // A layer's defaults.
    EXPECT_EQ(layer.imageNr, 0);
    EXPECT_FALSE(layer.enabled);
    EXPECT_EQ(layer.alpha, 1.0f);
    EXPECT_EQ(layer.width, 1.0f);
}

TEST_F(Loader, MarkersInMusicFrames)
{
    // Seconds become frames at 44100 per second: 1.5 gives 66150 in slot 0, 2 gives 88200 in slot
    // 1, and setMarker ( 3 , 10 ) writes slot 3, which 0.5 s then overwrites with 22050.
    load("= setNextMarker ( 1.5 )\n= setNextMarker ( 2 )\n= setMarker ( 3 , 10 )\n= setNextMarker ( 0.5 )");
    EXPECT_EQ(remix->markers[0], 66150);
    EXPECT_EQ(remix->markers[1], 88200);
    // setMarker sets the count to its index, so the next setNextMarker writes the same slot.
    EXPECT_EQ(remix->markers[3], 22050);
    // Slot 2 was jumped over and keeps the unset value.
    EXPECT_EQ(remix->markers[2], Remix::kUnsetMarker);
    EXPECT_EQ(remix->markerCount, 4);
    EXPECT_EQ(remix->lastMarker, 4);
}

TEST_F(Loader, SeedSetsTheSharedGenerator)
{
    // The generator by its definition: state * 214013 + 2531011, bits 10 to 24.
    // The seed word rounds as every script number does: v + 0.5 truncated toward zero.
    const struct {
        const char* written;
        std::int32_t seed;
    } seeds[] = {{"0", 0}, {"1", 1}, {"1234", 1234}, {"2.6", 3}, {"-7", -6}};
    for (const auto& s : seeds) {
        const std::int32_t seed = s.seed;
        // For seed 1: 1 * 214013 + 2531011 = 2745024, and 2745024 >> 10 = 2680, the expected first
        // draw.
        std::uint32_t state = std::uint32_t(seed) * 214013u + 2531011u;
        const int first = int((state >> 10) & 0x7FFFu);
        state = state * 214013u + 2531011u;
        const int second = int((state >> 10) & 0x7FFFu);
        // The state is moved to 99 first, so a seed word that changed nothing would fail.
        setLcgRandomState(99);
        load(std::string("= seed ( ") + s.written + " )");
        EXPECT_EQ(lcgRandom(), first) << seed;
        EXPECT_EQ(lcgRandom(), second) << seed;
    }
}

// A written negative number is refused, although the scripts' rounding (v + 0.5 truncated)
// would take -1 as 0; a small negative fraction is still slot 0.
TEST_F(Loader, NumbersOutOfRangeAreRefusedAndTheRestGoesOn)
{
    writeScene("sceneA", "NodeA");
    writeJpeg("a", 8, 8, 0xFF808080u);
    load("= setMarker ( 1000 , 5 )\n= setMarker ( -1 , 5 )\n= loadScene ( -1 , &sceneA )\n"
         "= loadScene ( 1e9 , &sceneA )\n= loadScene ( 99999999999999999999 , &sceneA )\n"
         "= loadImages ( -1 , &a )\n= setNextMarker ( 1 )\n"
         "= loadScene ( -0.4 , &sceneA )");
    // Each refused line is reported once with its script line; 1e20 appears as 2147483647, the
    // largest int.
    const char* refused[] = {"remix.txt line 1: marker index out of range: setMarker 1000",
                             "remix.txt line 2: marker index out of range: setMarker -1",
                             "remix.txt line 3: scene number out of range: loadScene -1",
                             "remix.txt line 4: scene number out of range: loadScene 1000000000",
                             "remix.txt line 5: scene number out of range: loadScene 2147483647",
                             "remix.txt line 6: layer number out of range: loadImages -1"};
    for (const char* line : refused)
        EXPECT_EQ(capture.userCount(line), 1) << line;
    // Layer -1 is refused, so no image slot is made.
    EXPECT_EQ(remix->imageContainers.getSize(), 0);
    ASSERT_EQ(remix->scenes.getSize(), 1);
    // -0.4 + 0.5 = 0.1 truncates to 0, so the last loadScene fills slot 0.
    EXPECT_TRUE(sceneHolds(0, "NodeA"));
    // Both refused setMarker lines leave the count at 0, so setNextMarker ( 1 ) writes 44100 into
    // slot 0.
    EXPECT_EQ(remix->markers[0], 44100);
    for (int i = 1; i < Remix::MARKER_COUNT; ++i)
        ASSERT_EQ(remix->markers[i], Remix::kUnsetMarker) << i;
    EXPECT_EQ(remix->markerCount, 1);
}

TEST_F(Loader, TheThousandthNextMarkerIsRefused)
{
    // setMarker at index 999 sets the count to 999; the next setNextMarker writes slot 999 and
    // makes the count 1000, and the one after finds no slot left.
    load("= setMarker ( 999 , 1 )\n= setNextMarker ( 2 )\n= setNextMarker ( 3 )");
    EXPECT_EQ(remix->markers[999], 88200);
    EXPECT_EQ(remix->markerCount, 1000);
    EXPECT_TRUE(capture.contains("remix.txt line 3: marker index out of range: setNextMarker 1000"));
}

TEST_F(Loader, ScriptWithoutLoaderWordsLeavesTheListsEmptyAndResetsTheLook)
{
    // Only a timed setKey line, so no loader word runs.
    load("0 1 setKey ( 0 )");
    remix->fov = 90.0f;
    remix->zNear = 3.0f;
    remix->overBlend = true;
    remix->glowType = 4;
    remix->effectCamera = 2;
    // The second loadScript reads the same script and must put the look values just changed back
    // to their defaults.
    remix->loadScript();
    EXPECT_EQ(remix->scenes.getSize(), 0);
    EXPECT_EQ(remix->imageContainers.getSize(), 0);
    EXPECT_EQ(remix->fov, 45.0f);
    EXPECT_EQ(remix->zNear, 0.25f);
    EXPECT_EQ(remix->zFar, 5500.0f);
    EXPECT_FALSE(remix->overBlend);
    EXPECT_EQ(remix->overBlendMode, -1);
    EXPECT_EQ(remix->glowType, 0);
    EXPECT_EQ(remix->glowAlpha, 0.2f);
    EXPECT_EQ(remix->effectCamera, -1);
    EXPECT_EQ(remix->objectBlenderScene, -1);
    EXPECT_EQ(remix->lastMarker, 0);
}

// Each word of the loader's one list is run when the script is loaded, and binding knows it:
// none is said to be a name no command bears. A word given to the list alone is both.
TEST_F(Loader, EveryLoaderWordIsRunAndNoneIsReportedAsNoSuchCommand)
{
    writeScene("stage", "Box01");
    writeJpeg("a", 8, 8, 0xFF808080u);
    struct Example {
        const char* word;
        const char* parameters;
        std::function<bool(Remix&)> ran;
    };
    const Example examples[] = {
        {"deutsch", "( &a &b )", [](Remix& r) { return r.imageNamePairs.getSize() == 1; }},
        {"loadScene", "( 1 , &stage )", [](Remix& r) { return r.sceneNumbers.getSize() == 1; }},
        {"loadImages", "( 2 , &a )", [](Remix& r) { return r.imageNumbers.getSize() == 1; }},
        {"setNextMarker", "( 1.5 )", [](Remix& r) { return r.markerCount == 1 && r.markers[0] == 66150; }},
        {"setMarker", "( 3 , 0.5 )", [](Remix& r) { return r.markerCount == 3 && r.markers[3] == 22050; }},
        {"seed", "( 7 )", [](Remix&) {
             // seed ( 7 ) must leave the generator as setLcgRandomState(7) does, so this draw must
             // equal the draw made after resetting to 7.
             const int drawn = lcgRandom();
             setLcgRandomState(7);
             return drawn == lcgRandom();
         }},
    };
    // Walks the word table itself, so a word added to the table without an example fails the
    // assertion below.
    for (const RemixLoaderWord& word : remixLoaderWords) {
        SCOPED_TRACE(word.name);
        const Example* example = nullptr;
        for (const Example& e : examples)
            example = std::strcmp(e.word, word.name) == 0 ? &e : example;
        ASSERT_NE(example, nullptr) << "no example of the word";
        capture.clear();
        // Moves the generator away from any seed before each load, so the seed example sees the
        // word's own effect.
        setLcgRandomState(99);
        load(std::string("= ") + word.name + " " + example->parameters);
        EXPECT_TRUE(example->ran(*remix));
        // No user line at all: a name no command bears would be reported here.
        EXPECT_TRUE(capture.userLines().empty()) << capture.userLines().front();
        EXPECT_TRUE(capture.boxes().empty());
    }
    // Lookup compares names case-sensitively, so the lowercase spelling finds nothing.
    EXPECT_EQ(findRemixLoaderWord("loadscene"), nullptr) << "names are exact";
}
