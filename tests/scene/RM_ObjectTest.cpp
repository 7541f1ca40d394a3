#include "core/FileIO.h"
#include "core/SafeFile.h"
#include "platform/gfx/Device.h"
#include "platform/win/MessageQueue.h"
#include "scene/MeshContainer.h"
#include "scene/RM_Object.h"
#include "scene/mesh/RM_Texture.h"
#include "scene/vrml/VrmlImport.h"
#include "tests/support/LockedFolder.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempDirectory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

// A textured box (2 x 2 x 2 file units) carried from x = -5 to x = 5 in the file's space by a
// position interpolator that a looping two-second time sensor drives. Its material glows
// white, so what shows is the texture.
const char* const kMovingBox = R"(#VRML V2.0 utf8
# A box moved by a timer.
DEF Camera01 Viewpoint { position 0 0 50 description "Camera01" }
DEF Box01 Transform {
  translation -5 0 -100
  children [
    Shape {
      appearance Appearance {
        material DEF BoxPaint Material { diffuseColor 1 1 1 emissiveColor 1 1 1 ambientIntensity 1 }
        texture ImageTexture { url "maps/BoxRed.jpg" }
      }
      geometry DEF Box01-FACES IndexedFaceSet {
        ccw TRUE
        solid FALSE
        coord DEF Box01-COORD Coordinate {
          point [ -2 -2 2, 2 -2 2, 2 2 2, -2 2 2, -2 -2 -2, 2 -2 -2, 2 2 -2, -2 2 -2 ]
        }
        texCoord DEF Box01-TEXCOORD TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] }
        coordIndex [ 0, 1, 2, -1, 2, 3, 0, -1, 5, 4, 7, -1, 7, 6, 5, -1, 1, 5, 6, -1, 6, 2, 1, -1,
                     4, 0, 3, -1, 3, 7, 4, -1, 3, 2, 6, -1, 6, 7, 3, -1, 4, 5, 1, -1, 1, 0, 4, -1 ]
        texCoordIndex [ 0, 1, 2, -1, 2, 3, 0, -1, 0, 1, 2, -1, 2, 3, 0, -1, 0, 1, 2, -1, 2, 3, 0, -1,
                        0, 1, 2, -1, 2, 3, 0, -1, 0, 1, 2, -1, 2, 3, 0, -1, 0, 1, 2, -1, 2, 3, 0, -1 ]
      }
    }
  ]
}
DEF Box01-TIMER TimeSensor { loop TRUE cycleInterval 2 }
DEF Box01-POS-INTERP PositionInterpolator {
  key [ 0, 1, ]
  keyValue [ -5 0 -100, 5 0 -100, ]
}
ROUTE Box01-TIMER.fraction_changed TO Box01-POS-INTERP.set_fraction
ROUTE Box01-POS-INTERP.value_changed TO Box01.set_translation
)";

constexpr std::uint32_t kRed = 0xFFE02010u;

// A scene of one triangle in a transform of that name.
std::string triangleScene(const std::string& name)
{
    return "#VRML V2.0 utf8\nDEF " + name + " Transform { children [ Shape { geometry IndexedFaceSet {\n"
           "  coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 -1 ] } } ] }\n";
}

class RM_ObjectTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        previousObjects = RM_Object::setGlobal(&objects);
        objects.setRenderer(renderer);
    }
    void TearDown() override
    {
        RM_Object::setGlobal(previousObjects);
        platform::resetMessageQueue();
        SceneFixture::TearDown();
    }

    // The data folders and switches of a run: scenes, caches and textures in the test's folder.
    static void settings(const std::string& switches)
    {
        config("texturePath \"\"\nvrmlPath \"\"\nobjectPath \"\"\n" + switches);
    }

    void writeText(const std::string& name, const std::string& text)
    {
        std::FILE* f = std::fopen((dir.path() + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    bool exists(const std::string& name) const { return std::filesystem::exists(dir.path() + name); }

    // The scene at t seconds after its timers started, drawn on a black screen.
    std::vector<std::uint32_t> picture(MeshContainer& scene, double t)
    {
        scene.startTimers(0.0);
        scene.update(t);
        startFrame();
        scene.render(Matrix());
        return endFrame();
    }

    // The user's lines of one request for the moving box, which must load whole, without a
    // fatal error.
    std::vector<std::string> linesOfLoadingTheBox()
    {
        capture.clear();
        platform::resetMessageQueue();
        SmartPtr<MeshContainer> scene = RM_Object::global().getObject("movingbox");
        EXPECT_TRUE(scene && scene->getOneMeshCount() == 1);
        EXPECT_TRUE(capture.boxes().empty());
        return capture.userLines();
    }

    // Whether the box covers the screen point of an engine position (x, 0).
    bool boxAt(const std::vector<std::uint32_t>& pixels, float x) const
    {
        return near(pixel(pixels, screenX(x), screenY(0.0f)), kRed, 24);
    }

    RM_Object objects;
    RM_Object* previousObjects = nullptr;
};

} // namespace

// After half the cycle the interpolator puts the box half-way: file x 0, engine x 0.
TEST_F(RM_ObjectTest, AnAnimatedSceneLoadsFromVrmlAndMovesWithItsTimer)
{
    settings("");
    writeJpeg("boxred", 8, 8, kRed);
    writeText("movingbox.wrl", kMovingBox);

    SmartPtr<MeshContainer> scene = RM_Object::global().getObject("MovingBox");
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->getName(), "movingbox");
    EXPECT_TRUE(capture.boxes().empty());
    ASSERT_EQ(scene->getOneMeshCount(), 1);
    EXPECT_EQ(scene->getMesh(0)->getTriangleCount(), 12);

    const std::vector<std::uint32_t> start = picture(*scene, 0.0);
    EXPECT_TRUE(boxAt(start, -0.5f)) << std::hex << pixel(start, screenX(-0.5f), screenY(0.0f));
    EXPECT_FALSE(boxAt(start, 0.0f));

    const std::vector<std::uint32_t> half = picture(*scene, 1.0);
    EXPECT_TRUE(boxAt(half, 0.0f)) << std::hex << pixel(half, screenX(0.0f), screenY(0.0f));
    EXPECT_FALSE(boxAt(half, -0.5f));
    EXPECT_FALSE(boxAt(half, 0.5f));
    // The box is 0.4 engine units wide: its edges by the pixels.
    EXPECT_TRUE(boxAt(half, 0.17f));
    EXPECT_FALSE(boxAt(half, 0.23f));

    const std::vector<std::uint32_t> later = picture(*scene, 1.5);
    EXPECT_TRUE(boxAt(later, 0.25f));
}

// The second run finds the cache and no longer needs the VRML file.
TEST_F(RM_ObjectTest, AWrittenCacheGivesTheSamePictureWithoutTheVrmlFile)
{
    settings("generateQVN true\nConvQVNWithShadowInformation true\n");
    writeJpeg("boxred", 8, 8, kRed);
    writeText("movingbox.wrl", kMovingBox);

    std::vector<std::uint32_t> fromVrml;
    {
        SmartPtr<MeshContainer> scene = RM_Object::global().getObject("movingbox");
        ASSERT_TRUE(scene);
        fromVrml = picture(*scene, 1.0);
    }
    ASSERT_TRUE(exists("movingbox.qvn"));
    ASSERT_TRUE(std::filesystem::remove(dir.path() + "movingbox.wrl"));

    settings("");
    SmartPtr<MeshContainer> cached = RM_Object::global().getObject("MovingBox");
    ASSERT_TRUE(cached);
    EXPECT_TRUE(capture.boxes().empty());
    const std::vector<std::uint32_t> fromCache = picture(*cached, 1.0);
    EXPECT_TRUE(boxAt(fromCache, 0.0f));
    EXPECT_EQ(fromCache, fromVrml);
}

// Loading a scene lights nothing: its lights reach the device when its owner switches them,
// whether the scene was converted from its VRML file or read from the cache that wrote. Lit at
// the conversion, the first run's frame drew with lights that no later run had.
TEST_F(RM_ObjectTest, SceneLightsAreSwitchedByTheirOwnerWhetherConvertedOrCached)
{
    settings("generateQVN true\n");
    writeText("lit.wrl", triangleScene("Lit") + "DEF Sun DirectionalLight { direction 0 0 -1 on TRUE }\n"
                                                "DEF Lamp PointLight { location 0 0 5 on TRUE }\n"
                                                "DEF Beam SpotLight { location 0 5 0 direction 0 -1 0 on TRUE }\n");
    platform::Device* device = RendererTestAccess::device(renderer);
    const auto deviceLightsOn = [device]() {
        int on = 0;
        for (uint32_t slot = 0; slot < 8; ++slot) {
            bool enabled = false;
            device->getLightEnable(slot, &enabled);
            on += enabled ? 1 : 0;
        }
        return on;
    };
    for (const char* loaded : {"converted", "cached"}) {
        SmartPtr<MeshContainer> scene = RM_Object::global().getObject("lit");
        ASSERT_TRUE(scene) << loaded;
        EXPECT_TRUE(exists("lit.qvn")) << loaded;
        ASSERT_EQ(scene->getOneLightCount(), 3) << loaded;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(scene->getOneLight(i)->isOn()) << loaded << " " << i;
        EXPECT_EQ(deviceLightsOn(), 0) << loaded;
        scene->setLights(true);
        EXPECT_EQ(deviceLightsOn(), 3) << loaded;
        scene->setLights(false);
    }
    EXPECT_TRUE(capture.boxes().empty());
}

// With checkQVN the scene handed out is the one read back from the cache just written.
TEST_F(RM_ObjectTest, CheckingTheCacheHandsOutWhatWasWritten)
{
    settings("generateQVN true\ncheckQVN true\n");
    writeJpeg("boxred", 8, 8, kRed);
    writeText("movingbox.wrl", kMovingBox);
    SmartPtr<MeshContainer> scene = RM_Object::global().getObject("movingbox");
    ASSERT_TRUE(scene);
    EXPECT_TRUE(exists("movingbox.qvn"));
    EXPECT_EQ(scene->getOneMeshCount(), 1);
    EXPECT_EQ(scene->getOneRouteCount(), 2);
    EXPECT_TRUE(boxAt(picture(*scene, 1.0), 0.0f));
}

// A folder the caches cannot be saved in (read-only) is one line for the folder and its
// cause, however many scenes and writes: not one line a write. The scenes are the VRML
// files' (with checkQVN too: no cache is there to read back).
TEST_F(RM_ObjectTest, CachesThatCannotBeSavedAreOneLineForTheFolderAndTheCause)
{
    settings("generateQVN true\ncheckQVN true\n");
    writeJpeg("boxred", 8, 8, kRed);
    writeText("movingbox.wrl", kMovingBox);
    writeText("secondbox.wrl", kMovingBox);
    const SafeFile::StepHook previous = SafeFile::setStepHook(
        [](SafeFile::Step step, const char*) { return step == SafeFile::Step::Create ? EROFS : 0; });
    SmartPtr<MeshContainer> first = RM_Object::global().getObject("movingbox");
    SmartPtr<MeshContainer> second = RM_Object::global().getObject("secondbox");
    SafeFile::setStepHook(previous);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(capture.boxes().empty());
    EXPECT_EQ(first->getOneMeshCount(), 1);
    EXPECT_TRUE(boxAt(picture(*second, 1.0), 0.0f));
    EXPECT_EQ(capture.userLines(), std::vector<std::string>{"RM_Object::loadObjectIntern - scene caches cannot be saved "
                                                            "in " + dir.path() + " (objectPath \"\"): creating the "
                                                            "temporary file failed: Read-only file system; the scenes "
                                                            "are read from their VRML files"});
    EXPECT_FALSE(exists("movingbox.qvn"));
    // In the log: one line for each scene's writes, not one for each write.
    EXPECT_EQ(capture.countStarting("wFile::write - error"), 2);
}

// The decision between the two files, by what exists and the vrmlEveryTime switch.
TEST_F(RM_ObjectTest, TheCacheIsPreferredUnlessVrmlIsForced)
{
    writeText("pick.wrl", triangleScene("FromVrml"));
    settings("generateQVN true\n");
    ASSERT_TRUE(RM_Object::global().getObject("pick"));
    ASSERT_TRUE(exists("pick.qvn"));
    // A newer VRML file does not replace the cache...
    writeText("pick.wrl", triangleScene("Changed"));
    settings("");
    SmartPtr<MeshContainer> cached = RM_Object::global().getObject("pick");
    ASSERT_TRUE(cached);
    ASSERT_EQ(cached->getOneMeshCount(), 1);
    EXPECT_EQ(cached->getOneMesh(0)->getName(), "FromVrml");
    // ...unless the import is forced.
    settings("vrmlEveryTime true\n");
    SmartPtr<MeshContainer> imported = RM_Object::global().getObject("pick");
    ASSERT_TRUE(imported);
    ASSERT_EQ(imported->getOneMeshCount(), 1);
    EXPECT_EQ(imported->getOneMesh(0)->getName(), "Changed");
    EXPECT_TRUE(capture.boxes().empty());
}

// A name with dots is a scene and a cache of its own, never the cache of the name's first part.
TEST_F(RM_ObjectTest, ANameWithDotsHasItsOwnCacheBesideTheCacheOfItsFirstPart)
{
    settings("generateQVN true\n");
    writeText("room.wrl", triangleScene("Room"));
    ASSERT_TRUE(RM_Object::global().getObject("room"));
    ASSERT_TRUE(std::filesystem::remove(dir.path() + "room.wrl"));
    ASSERT_TRUE(exists("room.qvn"));

    writeText("room.v2.wrl", triangleScene("RoomTwo"));
    for (const char* from : {"its file", "its cache"}) {
        SCOPED_TRACE(from);
        SmartPtr<MeshContainer> scene = RM_Object::global().getObject("Room.v2");
        ASSERT_TRUE(scene);
        ASSERT_EQ(scene->getOneMeshCount(), 1);
        EXPECT_EQ(scene->getOneMesh(0)->getName(), "RoomTwo");
        ASSERT_TRUE(exists("room.v2.qvn"));
        std::filesystem::remove(dir.path() + "room.v2.wrl");
    }
    SmartPtr<MeshContainer> first = RM_Object::global().getObject("room");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getOneMesh(0)->getName(), "Room");
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(RM_ObjectTest, NamesAreLowerCasedAndEveryRequestLoadsItsOwnScene)
{
    settings("");
    writeText("ship.wrl", "#VRML V2.0 utf8\nDEF Hull Transform { children [ ] }");
    SmartPtr<MeshContainer> upper = RM_Object::global().getObject("SHIP");
    SmartPtr<MeshContainer> mixed = RM_Object::global().getObject("Ship");
    ASSERT_TRUE(upper);
    ASSERT_TRUE(mixed);
    EXPECT_EQ(upper->getName(), "ship");
    EXPECT_EQ(mixed->getName(), "ship");
    EXPECT_NE(upper.get(), mixed.get());
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(RM_ObjectTest, MissingFilesGiveNoScene)
{
    settings("vrmlEveryTime true\n");
    writeText("onlycache.qvn", "any bytes");
    EXPECT_FALSE(RM_Object::global().getObject("OnlyCache"));
    EXPECT_TRUE(capture.boxes().empty());
    EXPECT_TRUE(capture.lines().empty());

    EXPECT_FALSE(RM_Object::global().getObject("Nothing"));
    ASSERT_EQ(capture.boxes().size(), 1u);
    // Where it was looked for, and the keys those folders come from.
    EXPECT_EQ(capture.boxes()[0].text, "RM_Object::loadObjectIntern - Object not found:nothing, looked for as " +
                                           dir.path() + "nothing.wrl (vrmlPath \"\") and " + dir.path() +
                                           "nothing.qvn (objectPath \"\")");
    EXPECT_EQ(capture.boxes()[0].caption, capture.boxes()[0].text);
}

TEST_F(RM_ObjectTest, TheResourceContextReachesBothManagers)
{
    setResourceContext(nullptr);
    EXPECT_EQ(RM_Texture::global().getContext(), nullptr);
    EXPECT_EQ(RM_Object::global().getRenderer(), nullptr);
    setResourceContext(renderer);
    EXPECT_EQ(RM_Texture::global().getContext(), renderer);
    EXPECT_EQ(RM_Object::global().getRenderer(), renderer);
}

TEST_F(RM_ObjectTest, AMissingVrmlFileIsFatalAndReadsAsNothing)
{
    settings("");
    VrmlImport reader(renderer);
    reader.loadVrml("Absent");
    ASSERT_FALSE(capture.boxes().empty());
    EXPECT_EQ(capture.boxes()[0].text, "VrmlImport::loadVrml - file not found:Absent, looked for as " + dir.path() +
                                           "Absent.wrl (vrmlPath \"\")");
    ASSERT_TRUE(reader.getRoot());
    EXPECT_EQ(reader.getRoot()->getCount(), 0);
    EXPECT_EQ(reader.getFileName(), "Absent");
}

// A scene file cut in the middle (still being copied, say) gives what was read with one line
// naming the file, and no cache: once the whole file is back, the whole scene loads and is
// cached. An empty file says so the same way.
TEST_F(RM_ObjectTest, AFileCutShortIsReportedAndNeverCached)
{
    settings("generateQVN true\ncheckQVN true\n");
    writeJpeg("boxred", 8, 8, kRed);
    const std::string whole = kMovingBox;
    const struct {
        std::string text;
        const char* line;
    } cases[] = {
        {whole.substr(0, whole.find("texCoordIndex")), "scene cut short: the text ends inside a node in "},
        {"", "no node to read (only blanks and comments) in "},
        {"#VRML V2.0 utf8\n", "no node to read (only blanks and comments) in "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        capture.clear();
        writeText("movingbox.wrl", c.text);
        SmartPtr<MeshContainer> partial = RM_Object::global().getObject("movingbox");
        ASSERT_TRUE(partial);
        EXPECT_TRUE(capture.boxes().empty());
        const std::string expected = std::string("VrmlImport::loadVrml - ") + c.line + dir.path() + "movingbox.wrl";
        EXPECT_EQ(capture.count(expected), 1) << expected;
        // A fault of the user's scene: on stderr as well.
        EXPECT_EQ(capture.userCount(expected), 1) << expected;
        EXPECT_FALSE(exists("movingbox.qvn"));
    }

    writeText("movingbox.wrl", whole);
    SmartPtr<MeshContainer> scene = RM_Object::global().getObject("movingbox");
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->getOneMeshCount(), 1);
    EXPECT_EQ(scene->getMesh(0)->getTriangleCount(), 12);
    EXPECT_TRUE(exists("movingbox.qvn"));
}

// A fault inside a scene is reported with the scene's file, where the reader knows it.
TEST_F(RM_ObjectTest, AFaultInsideASceneNamesTheScene)
{
    settings("generateQVN false\n");
    writeJpeg("boxred", 8, 8, kRed);
    std::string text = kMovingBox;
    // A face of two corners in front, in both index lists.
    for (const std::string list : {"texCoordIndex [ ", "  coordIndex [ "})
        text.insert(text.find(list) + list.size(), "0, 1, -1, ");
    writeText("MovingBox.wrl", text);
    capture.clear();
    ASSERT_TRUE(RM_Object::global().getObject("movingbox"));
    // The file as it is on disk (the scene was asked for as "movingbox") and the node's line.
    EXPECT_EQ(capture.userLines(), std::vector<std::string>{"VrmlImport::buildIndexedFaceSet - faces with fewer than "
                                                            "three corners left out:(1) Box01-FACES, line 12 of " +
                                                            dir.path() + "MovingBox.wrl"});
    EXPECT_TRUE(capture.boxes().empty());
}

namespace {

// One point written without its brackets: legal VRML 97 for a single value, which the reader
// does not take (it wants a bracketed list). Read on as if the bracket were there, the rest
// of this file still reads to its end, which once let the scene be cached.
const char* const kOnePoint = "#VRML V2.0 utf8\n"
                              "DEF Dot Transform { children [ Shape { geometry IndexedFaceSet {\n"
                              "  coord Coordinate { point 1.4 1.4 6.8 }\n"
                              "  coordIndex [ 0, 0, 0, -1 ]\n"
                              "  texCoord TextureCoordinate { point [ 0 0 ] } } } ] }\n";

} // namespace

// A scene whose reading failed is never cached, so the second run reports it as the first
// did; the fatal text names the file and the line.
TEST_F(RM_ObjectTest, AFailedReadIsReportedOnEveryRunAndNeverCached)
{
    settings("generateQVN true\n");
    writeText("onepoint.wrl", kOnePoint);
    const std::string text = "VrmlImport::readArrayPoint - couldn't read array, line 3 of " + dir.path() + "onepoint.wrl";
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        capture.clear();
        platform::resetMessageQueue();
        RM_Object::global().getObject("onepoint");
        ASSERT_EQ(capture.boxes().size(), 1u);
        EXPECT_EQ(capture.boxes()[0].text, text);
        EXPECT_EQ(capture.userLines(), std::vector<std::string>{text});
        EXPECT_FALSE(exists("onepoint.qvn"));
    }
}

// Every way a read can fail or be warned about keeps the scene out of the cache: the
// reader's fatal errors and the warnings about the scene's content.
TEST_F(RM_ObjectTest, NoSceneWithAReportIsCached)
{
    settings("generateQVN true\n");
    std::string twoCorners = kMovingBox;
    for (const std::string list : {"texCoordIndex [ ", "  coordIndex [ "})
        twoCorners.insert(twoCorners.find(list) + list.size(), "0, 1, -1, ");
    const struct {
        const char* what;
        std::string text;
        const char* report;
    } cases[] = {
        {"a list without its bracket", kOnePoint, "VrmlImport::readArrayPoint - couldn't read array, line 3 of "},
        {"a ROUTE without TO", std::string(kMovingBox) + "ROUTE A.b C.d\n", "VrmlImport::readRoute - buggin"},
        {"faces left out", twoCorners, "VrmlImport::buildIndexedFaceSet - faces with fewer than three corners"},
        {"nothing to draw", "#VRML V2.0 utf8\nShape { geometry Box { } }\n",
         "VrmlImport::createMeshContainer - nothing to draw in /"},
    };
    writeJpeg("boxred", 8, 8, kRed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeText("movingbox.wrl", c.text);
        for (int run = 1; run <= 2; ++run) {
            capture.clear();
            platform::resetMessageQueue();
            RM_Object::global().getObject("movingbox");
            ASSERT_FALSE(capture.userLines().empty()) << run;
            EXPECT_EQ(capture.userLines()[0].rfind(c.report, 0), 0u) << capture.userLines()[0];
            EXPECT_FALSE(exists("movingbox.qvn")) << run;
        }
    }
}

// A file that yields nothing to draw says what it held that the reader passes over, with
// the counts; a geometry USE of a name no face set bears is named. A scene of markers alone
// (spheres, a camera) passes nothing over and says nothing.
TEST_F(RM_ObjectTest, NothingToDrawAndAnUnknownGeometryAreNamed)
{
    settings("");
    const char* const groupOfShapes = R"(#VRML V2.0 utf8
WorldInfo { title "shapes" }
Group { children [
  Shape { appearance Appearance { material Material { } } geometry Box { size 1 1 1 } }
  Shape { geometry Cone { } }
  DEF Holder Transform { children [ Shape { geometry Cylinder { } } ] }
] }
)";
    const char* const useOfNothing = R"(#VRML V2.0 utf8
DEF Real Transform { children [ Shape { geometry DEF Tri IndexedFaceSet {
  coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 -1 ] } } ] }
DEF Copy Transform { children [ Shape { geometry USE Nowhere } ] }
DEF Copy2 Transform { children [ Shape { geometry USE Tri } ] }
)";
    const char* const markers = R"(#VRML V2.0 utf8
DEF Camera01 Viewpoint { position 0 0 10 }
DEF Point0 Transform { translation 1 2 3 children [ Shape { geometry Sphere { radius 0.5 } } ] }
)";
    const struct {
        const char* name;
        const char* text;
        std::vector<std::string> warnings;
    } cases[] = {
        {"shapes", groupOfShapes,
         {"VrmlImport::createMeshContainer - nothing to draw in " + dir.path() +
          "shapes.wrl; passed over: 2 Shape, 1 Appearance, 1 Box, "
          "1 Cone, 1 Cylinder, 1 Group, 1 Material, 1 WorldInfo (shapes are read inside a Transform's children, with "
          "IndexedFaceSet or Sphere geometry)"}},
        {"useofnothing", useOfNothing,
         {"VrmlImport::buildShape - geometry USE of a name no face set bears:Nowhere, line 4 of " + dir.path() +
          "useofnothing.wrl"}},
        {"markers", markers, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        capture.clear();
        writeText(std::string(c.name) + ".wrl", c.text);
        VrmlImport reader(renderer);
        reader.loadVrml(c.name);
        SmartPtr<MeshContainer> scene(reader.createMeshContainer());
        EXPECT_EQ(capture.userLines(), c.warnings);
        EXPECT_TRUE(capture.boxes().empty());
        EXPECT_EQ(reader.isFaultless(), c.warnings.empty());
    }
}

namespace {

std::string utf16(const std::string& text)
{
    std::string wide = "\xFF\xFE";
    for (char c : text) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

} // namespace

// A file that is no VRML 97 text, under a scene's name, is named with what it is, reads as no
// scene and is never cached: once the real scene is saved under that name, it loads.
TEST_F(RM_ObjectTest, AFileThatIsNoVrmlTextIsNamedAndNeverCached)
{
    settings("generateQVN true\n");
    writeJpeg("boxred", 8, 8, kRed);
    std::string cache;
    writeText("made.wrl", kMovingBox);
    ASSERT_TRUE(RM_Object::global().getObject("made"));
    cache = readWholeFile(dir.path() + "made.qvn");
    ASSERT_FALSE(cache.empty());
    const struct {
        std::string bytes;
        const char* what;
    } cases[] = {
        {readWholeFile(dir.path() + "boxred.jpg"), "is a JPEG picture, not a VRML 97 scene"},
        {std::string("\x89PNG\r\n\x1A\n", 8) + std::string(40, '\0'), "is a PNG picture, not a VRML 97 scene"},
        {utf16(kMovingBox), "is UTF-16 text, not a VRML 97 scene, which is UTF-8: save it as UTF-8"},
        {cache, "is zlib-packed data (as a scene cache .qvn is), not a VRML 97 scene"},
        {std::string("\x01\x02\x03\x04 scene", 10), "is binary data, not a VRML 97 scene"},
        {"#VRML V1.0 ascii\nSeparator { Cube { } }\n",
         "is VRML 1.0, which the program does not read: it reads VRML 97 (\"#VRML V2.0 utf8\")"},
        {"solid cube\n  facet normal 0 0 1\n", "is not a VRML 97 scene: its first line is \"solid cube\", not "
                                               "\"#VRML V2.0 utf8\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        capture.clear();
        platform::resetMessageQueue();
        writeText("pic.wrl", c.bytes);
        SmartPtr<MeshContainer> scene = RM_Object::global().getObject("pic");
        const std::string text = "VrmlImport::loadVrml - " + dir.path() + "pic.wrl " + c.what;
        ASSERT_EQ(capture.boxes().size(), 1u);
        EXPECT_EQ(capture.boxes()[0].text, text);
        EXPECT_EQ(capture.userLines(), std::vector<std::string>{text});
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->getOneMeshCount(), 0);
        EXPECT_FALSE(exists("pic.qvn"));
    }
    capture.clear();
    writeText("pic.wrl", kMovingBox);
    SmartPtr<MeshContainer> saved = RM_Object::global().getObject("pic");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->getOneMeshCount(), 1);
    EXPECT_TRUE(capture.userLines().empty());
    EXPECT_TRUE(exists("pic.qvn"));
}

// A scene with nothing to draw is not cached (a file being saved can read so for a moment);
// one that holds no node at all says so, one of markers or a camera alone is no slip.
TEST_F(RM_ObjectTest, ASceneWithNothingToDrawIsNeverCached)
{
    settings("generateQVN true\n");
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"#VRML V2.0 utf8\nhello world\n",
         {"VrmlImport::createMeshContainer - nothing to draw in " + dir.path() +
          "empty.wrl: it holds no node the reader takes (Transform, Viewpoint, a light, a TimeSensor, an "
          "interpolator)"}},
        {"#VRML V2.0 utf8\nDEF Camera01 Viewpoint { position 0 0 10 }\n", {}},
        {"#VRML V2.0 utf8\nDEF Mark1 Transform { translation 1 2 3 }\nDEF Mark2 Transform { }\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        capture.clear();
        writeText("empty.wrl", c.text);
        ASSERT_TRUE(RM_Object::global().getObject("empty"));
        EXPECT_EQ(capture.userLines(), c.lines);
        EXPECT_TRUE(capture.boxes().empty());
        EXPECT_FALSE(exists("empty.qvn"));
    }
}

// A word where a number belongs is named with its field and line, on stderr once a file, and
// the scene is not cached.
TEST_F(RM_ObjectTest, AWordWhereANumberBelongsIsNamedWithItsFieldAndLine)
{
    settings("generateQVN true\n");
    const std::string box = "DEF Box Transform { children [ Shape { geometry IndexedFaceSet {\n"
                            "  coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] } coordIndex [ 0 1 2 -1 ] } } ] }\n";
    const struct {
        std::string text;
        const char* line;
    } cases[] = {
        {"#VRML V2.0 utf8\nViewpoint {\n  position 0 six 60\n}\n" + box,
         "VrmlImport::readFloat - position: six is not a number; taken as 0, line 3 of "},
        {"#VRML V2.0 utf8\nDEF A Transform { translation 1 2 3 children [ ] }\nDEF B Transform { scale 1 1 }\n" + box,
         "VrmlImport::readFloat - scale: a number is missing before \"}\"; taken as 0, line 3 of "},
        {"#VRML V2.0 utf8\nSwitch {\n whichChoice 1.5 }\n" + box,
         "VrmlImport::readInt - whichChoice: 1.5 is not a whole number; taken as 1, line 3 of "},
        {"#VRML V2.0 utf8\nDEF A Transform { children [ Shape { geometry IndexedFaceSet {\n"
         " coord Coordinate { point [ 0 0 0, 1 O 0, 0 1 0 ] }\n coordIndex [ 0 1 2 -1 ] } } ] }\n",
         "VrmlImport::readFloat - point: O is not a number; taken as 0, line 3 of "},
        // Numbers no float holds: drawn at the largest float, as if the file meant it.
        {"#VRML V2.0 utf8\nDEF A Transform { children [ Shape { geometry IndexedFaceSet {\n"
         " coord Coordinate { point [ 0 0 0, 1E+400 0 0, 0 1 0 ] }\n coordIndex [ 0 1 2 -1 ] } } ] }\n",
         "VrmlImport::readFloat - point: 1E+400 is above 3.40282e+38; taken as 3.40282e+38, line 3 of "},
        {"#VRML V2.0 utf8\nDEF A Transform {\n translation 0 -2e39 0 children [ ] }\n" + box,
         "VrmlImport::readFloat - translation: -2e39 is below -3.40282e+38; taken as -3.40282e+38, line 3 of "},
        // A decimal comma: VRML reads 0,5 as two numbers, and the number it pushes out stands
        // where the next field name belongs. Named once a file (the scale's slip is not).
        {"#VRML V2.0 utf8\nDEF A Transform {\n translation 0,5 1 2\n scale 1,5 1,5 1,5 children [ ] }\n" + box,
         "VrmlImport::parse - translation: 2 stands where a field name belongs, after the field's value (0,5 is read "
         "as the two numbers 0 and 5: a decimal point is written \".\"); passed over, line 3 of "},
        {"#VRML V2.0 utf8\nDEF A Transform {\n rotation 0, 1, 0, 1,57 children [ ] }\n" + box,
         "VrmlImport::parse - rotation: 57 stands where a field name belongs, after the field's value (1,57 is read "
         "as the two numbers 1 and 57: a decimal point is written \".\"); passed over, line 3 of "},
        // Commas between a list's numbers are its own: no hint of a decimal comma in them.
        {"#VRML V2.0 utf8\nDEF A Transform { children [ Shape { geometry IndexedFaceSet {\n"
         " coord Coordinate { point [ 0,0,0, 1,0,0, 0,1,0 ] } coordIndex [ 0,1,2,-1 ] } } ] }\n"
         "DEF B Transform { scale 1 1 1\n 1 children [ ] }\n",
         "VrmlImport::parse - scale: 1 stands where a field name belongs, after the field's value (a number too many, "
         "or a decimal comma: 0,5 is read as the two numbers 0 and 5); passed over, line 5 of "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        capture.clear();
        writeText("slip.wrl", c.text);
        ASSERT_TRUE(RM_Object::global().getObject("slip"));
        EXPECT_EQ(capture.userLines(), std::vector<std::string>{c.line + dir.path() + "slip.wrl"});
        EXPECT_TRUE(capture.boxes().empty());
        EXPECT_FALSE(exists("slip.qvn"));
    }
}

// Numbers the reader passes over with their field (one it does not read), commas between
// values and list elements, and the largest float are no slip: nothing is said and the
// scene is cached.
TEST_F(RM_ObjectTest, NumbersOfFieldsPassedOverAndCommasBetweenValuesSayNothing)
{
    settings("generateQVN true\n");
    writeText("legal.wrl", R"(#VRML V2.0 utf8
DEF Camera01 Viewpoint { position 0, 0, 60 fieldOfView 0.8 jump TRUE }
DEF Timer TimeSensor { cycleInterval 2 startTime 0 stopTime 0 loop TRUE }
DEF Box Transform {
  center 0 0 0 bboxSize 2 2 2 translation 1, 2, 3 rotation 0 1 0 1.5 bboxCenter 0 0 0
  children [ Shape { appearance Appearance { material Material { shininess 0.2 } }
    geometry IndexedFaceSet { creaseAngle 0.5 convex TRUE
      coord Coordinate { point [ 0,0,0, 3.4e38,0,0, 0,1,0 ] } coordIndex [0,1,2,-1] } } ]
}
)");
    ASSERT_TRUE(RM_Object::global().getObject("legal"));
    EXPECT_TRUE(capture.userLines().empty()) << capture.userLines()[0];
    EXPECT_TRUE(capture.boxes().empty());
    EXPECT_TRUE(exists("legal.qvn"));
}

// A scene whose cache would pass the packed file's limit is shown from its VRML file with one
// line giving both sizes, never a fatal end, and leaves no file behind; one whose cache fits
// the limit exactly is cached. The size is measured from a cache written under the full limit.
TEST_F(RM_ObjectTest, ASceneWhoseCacheWouldPassTheLimitIsShownFromItsFileUncached)
{
    settings("generateQVN true\ncheckQVN true\n");
    writeJpeg("boxred", 8, 8, kRed);
    writeText("movingbox.wrl", kMovingBox);
    ASSERT_TRUE(RM_Object::global().getObject("movingbox"));
    unsigned size = 0;
    {
        wFile cache((dir.path() + "movingbox.qvn").c_str(), false);
        ASSERT_TRUE(cache.isOpen());
        size = cache.size();
    }
    ASSERT_GT(size, 1000u);
    const struct {
        unsigned limit;
        bool cached;
    } cases[] = {{size, true}, {size - 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        ASSERT_TRUE(std::filesystem::remove(dir.path() + "movingbox.qvn"));
        capture.clear();
        const unsigned previous = wFile::setPackedWriteLimit(c.limit);
        SmartPtr<MeshContainer> scene = RM_Object::global().getObject("movingbox");
        wFile::setPackedWriteLimit(previous);
        ASSERT_TRUE(scene);
        ASSERT_EQ(scene->getOneMeshCount(), 1);
        EXPECT_EQ(scene->getMesh(0)->getTriangleCount(), 12);
        EXPECT_TRUE(boxAt(picture(*scene, 1.0), 0.0f));
        EXPECT_TRUE(capture.boxes().empty());
        EXPECT_FALSE(platform::isQuitPending());
        EXPECT_EQ(exists("movingbox.qvn"), c.cached);
        if (c.cached) {
            EXPECT_TRUE(capture.userLines().empty());
        } else {
            EXPECT_EQ(capture.userLines(),
                      std::vector<std::string>{"RM_Object::loadObjectIntern - " + dir.path() +
                                               "movingbox.wrl is not cached: its scene cache would hold " +
                                               std::to_string(size) + " bytes, more than the " +
                                               std::to_string(size - 1) + " a scene cache may hold "
                                               "(MAX_DECOMPRESSED_FILE); the scene is read from this file on every "
                                               "run"});
            // Nothing half-saved: the folder holds what it held.
            EXPECT_EQ(folderEntries(dir.path()), (std::set<std::string>{"boxred.jpg", "movingbox.wrl"}));
        }
    }
}

namespace {

// Ways a cache file gets damaged: cut, a byte flipped, zeroed.
std::string damaged(const std::string& bytes, int how)
{
    std::string out = bytes;
    if (how == 0)
        out.resize(out.size() / 2);
    else if (how == 1)
        out[out.size() / 2] = char(out[out.size() / 2] ^ 0x10);
    else
        out.assign(out.size(), '\0');
    return out;
}

} // namespace

// A damaged cache beside its VRML file gives way to it with one line, and a new cache is
// written, which the next run reads without a word. Without the VRML file the damage is
// fatal and the line says which files to restore or delete.
TEST_F(RM_ObjectTest, ADamagedCacheGivesWayToItsVrmlFile)
{
    settings("generateQVN true\n");
    writeJpeg("boxred", 8, 8, kRed);
    writeText("movingbox.wrl", kMovingBox);
    ASSERT_TRUE(RM_Object::global().getObject("movingbox"));
    const std::string whole = readWholeFile(dir.path() + "movingbox.qvn");
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        writeText("movingbox.qvn", damaged(whole, how));
        capture.clear();
        SmartPtr<MeshContainer> scene = RM_Object::global().getObject("movingbox");
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->getOneMeshCount(), 1);
        EXPECT_TRUE(capture.boxes().empty());
        EXPECT_EQ(capture.userLines(),
                  std::vector<std::string>{"MeshContainer::import - damaged scene cache " + dir.path() +
                                           "movingbox.qvn replaced: the scene is read from " + dir.path() +
                                           "movingbox.wrl and cached anew"});
        EXPECT_EQ(readWholeFile(dir.path() + "movingbox.qvn"), whole);
        capture.clear();
        ASSERT_TRUE(RM_Object::global().getObject("movingbox"));
        EXPECT_TRUE(capture.userLines().empty());
    }

    // Without writing caches it is deleted, so that it is not read again.
    settings("generateQVN false\n");
    writeText("movingbox.qvn", damaged(whole, 0));
    capture.clear();
    ASSERT_TRUE(RM_Object::global().getObject("movingbox"));
    EXPECT_EQ(capture.userLines(), std::vector<std::string>{"MeshContainer::import - damaged scene cache " +
                                                            dir.path() + "movingbox.qvn deleted: the scene is read "
                                                                         "from " + dir.path() + "movingbox.wrl"});
    EXPECT_FALSE(exists("movingbox.qvn"));

    // The VRML file to restore is named as the scene was asked for: the file it was saved as
    // is gone, and its lower-cased name may not be it.
    ASSERT_TRUE(std::filesystem::remove(dir.path() + "movingbox.wrl"));
    writeText("movingbox.qvn", damaged(whole, 2));
    for (const char* asked : {"movingbox", "MovingBox"}) {
        SCOPED_TRACE(asked);
        capture.clear();
        platform::resetMessageQueue();
        SmartPtr<MeshContainer> scene = RM_Object::global().getObject(asked);
        const std::string text = "MeshContainer::import - damaged scene cache: " + dir.path() +
                                 "movingbox.qvn, and no " + dir.path() + asked + ".wrl to read the scene from "
                                 "instead: restore that VRML file (or the cache from a copy), or delete the cache";
        ASSERT_EQ(capture.boxes().size(), 1u);
        EXPECT_EQ(capture.boxes()[0].text, text);
        EXPECT_EQ(capture.userLines(), std::vector<std::string>{text});
        EXPECT_TRUE(exists("movingbox.qvn"));
    }
}

// A damaged cache in a folder the program may not write stays, and the line says so, with
// why, on every run; the scene is its VRML file's, and no save is tried (nor a check read of
// the damaged file).
TEST_F(RM_ObjectTest, ADamagedCacheThatCannotBeDeletedIsNamedAsKept)
{
    settings("generateQVN true\ncheckQVN true\n");
    writeJpeg("boxred", 8, 8, kRed);
    writeText("movingbox.wrl", kMovingBox);
    writeText("movingbox.qvn", std::string(300, '\0'));
    const std::string before = readWholeFile(dir.path() + "movingbox.qvn");
    LockedFolder locked(dir.path());
    if (locked.cause.empty())
        GTEST_SKIP() << "no folder here that the program may not write";
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(linesOfLoadingTheBox(), std::vector<std::string>{"MeshContainer::import - damaged scene cache " +
                                                                dir.path() + "movingbox.qvn kept, as its folder "
                                                                "cannot be written (" + locked.cause + "): the scene "
                                                                "is read from " + dir.path() + "movingbox.wrl"});
        EXPECT_EQ(readWholeFile(dir.path() + "movingbox.qvn"), before);
    }
}

// The line after a damaged cache says what became of it: replaced only when the new cache was
// written (a scene with a warning is not cached: deleted). A cache whose name differs in case
// from the request is the one deleted.
TEST_F(RM_ObjectTest, ADamagedCacheIsReplacedOnlyWhenTheNewCacheIsWritten)
{
    settings("generateQVN true\n");
    writeJpeg("boxred", 8, 8, kRed);
    std::string stray = kMovingBox;
    stray.insert(stray.find("  children ["), "  scale 1 1 1 1\n");
    const std::string strayLine = "VrmlImport::parse - scale: 1 stands where a field name belongs, after the field's "
                                  "value (a number too many, or a decimal comma: 0,5 is read as the two numbers 0 and "
                                  "5); passed over, line 6 of " + dir.path() + "movingbox.wrl";
    const auto deleted = [this](const char* cacheName) {
        return "MeshContainer::import - damaged scene cache " + dir.path() + cacheName +
               " deleted: the scene is read from " + dir.path() + "movingbox.wrl";
    };
    const struct {
        const char* what;
        std::string scene;
        const char* cacheName;
        std::vector<std::string> lines;
    } cases[] = {
        {"whole", kMovingBox, "movingbox.qvn",
         {"MeshContainer::import - damaged scene cache " + dir.path() + "movingbox.qvn replaced: the scene is read "
          "from " + dir.path() + "movingbox.wrl and cached anew"}},
        {"warned about", stray, "movingbox.qvn", {strayLine, deleted("movingbox.qvn")}},
        {"named in another case", stray, "MovingBox.qvn", {strayLine, deleted("MovingBox.qvn")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeText("movingbox.wrl", c.scene);
        writeText(c.cacheName, std::string(300, '\0'));
        EXPECT_EQ(linesOfLoadingTheBox(), c.lines);
        EXPECT_FALSE(exists("MovingBox.qvn"));
        const bool cached = exists("movingbox.qvn");
        EXPECT_EQ(cached, c.lines.size() == 1);
        if (cached) {
            ASSERT_TRUE(std::filesystem::remove(dir.path() + "movingbox.qvn"));
        }
    }
}

// A file under a cache's name that is plainly something else (a picture, a VRML text, a note)
// is named as what it is and never deleted or written over: beside its VRML file the scene is
// read from that; without it the run ends, with no advice to delete the user's file. With
// vrmlEveryTime the file is not read, but it would be written over: it is named all the same.
TEST_F(RM_ObjectTest, AFileThatIsNoSceneCacheIsNamedAndLeftAsItIs)
{
    writeJpeg("boxred", 8, 8, kRed);
    const struct {
        std::string bytes;
        const char* what;
    } cases[] = {
        {readWholeFile(dir.path() + "boxred.jpg"), "a JPEG picture"},
        {kMovingBox, "a VRML 97 scene"},
        {"remember to export the box again\n", "text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cache = dir.path() + "movingbox.qvn";
        const std::string wrl = dir.path() + "movingbox.wrl";
        writeText("movingbox.qvn", c.bytes);

        writeText("movingbox.wrl", kMovingBox);
        for (const char* forced : {"", "vrmlEveryTime true\n"}) {
            settings(std::string("generateQVN true\ncheckQVN true\n") + forced);
            EXPECT_EQ(linesOfLoadingTheBox(),
                      std::vector<std::string>{"MeshContainer::import - " + cache + " is " + c.what +
                                               ", not a scene cache: " +
                                               (*forced ? "" : "the scene is read from " + wrl + ", and ") +
                                               "no cache is written in its place"});
            EXPECT_EQ(readWholeFile(cache), c.bytes);
        }

        settings("generateQVN true\n");
        ASSERT_TRUE(std::filesystem::remove(wrl));
        capture.clear();
        platform::resetMessageQueue();
        RM_Object::global().getObject("MovingBox");
        const std::string text = "MeshContainer::import - " + cache + " is " + c.what +
                                 ", not a scene cache, and there is no " + dir.path() +
                                 "MovingBox.wrl to read the scene from";
        ASSERT_EQ(capture.boxes().size(), 1u);
        EXPECT_EQ(capture.boxes()[0].text, text);
        EXPECT_EQ(capture.userLines(), std::vector<std::string>{text});
        EXPECT_EQ(readWholeFile(cache), c.bytes);
    }
}
