/*
 * Tests the scene record: writing through recordOf, reading through readRecord and importChecked,
 * and the packed cache files of writeCache and readCache. A read that fails for any reason leaves
 * the target scene empty and raises exactly one message box naming the file. Equal key stores are
 * written once and named by every index that uses them. Morph key stores are written with
 * quantised keys, each decoded within one step of its value. TinyScene writes a small record field
 * by field, and richScene builds and links a scene holding every kind of node.
 */
#include "core/FileIO.h"
#include "scene/nodes/KeyQuantiser.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneDirectional.h"
#include "scene/nodes/OneOmni.h"
#include "scene/nodes/OneSpot.h"
#include "tests/scene/MeshShapes.h"
#include "tests/scene/RecordBytes.h"
#include "tests/support/SceneFixture.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The hand-written record of a small scene: one timer, one morph with two positions in one
// key, one mesh without geometry, one omni light, one route; each field that the reader must
// check can be set to a wrong value.
struct TinyScene {
    // Each count below is written into the record where the reader must check it; the defaults
    // give a valid record.
    int timerCount = 1;
    int meshCount = 1;
    int lightType = 3;
    // This value repeats the store's key count and must agree with the earlier 1.
    int keyCountAgain = 1;
    int meshParentCount = 1;
    int lightParentCount = 1;
    int indexCount = 1;
    int indexValue = 0;
    int flagCount = 1;

    std::string bytes() const
    {
        RecordBytes r;
        r.str("tiny");
        r.i32(timerCount).str("clock").flag(true).f32(2.0f);
        r.i32(0).i32(0);               // position and rotation interpolators
        r.i32(1).str("wobble");        // morphs
        // Fields: node name, source name, coord name, and an identity matrix, followed by the
        // node's transform values.
        r.i32(meshCount).str("body").str("noSource").str("noCoord").identity();
        r.quat(1, 0, 0, 0).vec(1, 2, 3).vec(1, 1, 1).quat(1, 0, 0, 0);
        r.i32(0).flag(false).f32(0.0f).flag(false).flag(false); // no geometry
        // The first integer is the light count, followed by the light type.
        r.i32(1).i32(lightType).str("lamp").i32(3).flag(true);  // omni
        r.vec(0, 5, 0).vec(1, 0, 0).f32(1.0f).color(1, 1, 1, 1).f32(10.0f);
        r.i32(0);                                               // cameras
        r.i32(1).str("clock").str("fraction_changed").str("wobble").str("set_fraction");
        // The store list holds one store, not merged (false): one key at 0, its count repeated,
        // two values per key, then the values.
        r.i32(1).flag(false).i32(1).f32(0.0f).i32(keyCountAgain).i32(2).vec(1, 2, 3).vec(4, 5, 6);
        r.i32(meshParentCount);
        for (int i = 0; i < meshParentCount; ++i)
            r.str("none");
        r.i32(lightParentCount);
        for (int i = 0; i < lightParentCount; ++i)
            r.str("body");
        // Holds one store index per morph, each naming an existing store.
        r.i32(indexCount);
        for (int i = 0; i < indexCount; ++i)
            r.i32(indexValue);
        r.vec(0, 0, 0).f32(0.0f).vec(0, 0, 0).vec(0, 0, 0); // box
        // Holds one draw flag per mesh.
        r.i32(flagCount);
        for (int i = 0; i < flagCount; ++i)
            r.flag(true);
        return r.data;
    }
};

class MeshContainerRecordTest : public SceneFixture {
protected:
    // Reads bytes into the scene; the reader's answer.
    bool read(MeshContainer& scene, const std::string& bytes)
    {
        // The bytes go through a real file in the fixture's directory, so the failure message can
        // name its path.
        dir.write("in.bin", bytes);
        wFile in((dir.path() + "in.bin").c_str(), false);
        return scene.importChecked(&in);
    }
    // This is the state a refused read must leave: the default name and every list cleared.
    static bool isEmpty(MeshContainer& scene)
    {
        return scene.getName() == "none" && scene.getOneMeshCount() == 0 && scene.getOneLightCount() == 0 &&
               scene.getOneTimerCount() == 0 && scene.getCoordInterPolatorCount() == 0 &&
               scene.getOneRouteCount() == 0 && scene.getKeyValueSourceCount() == 0;
    }

    // A scene with some of everything, built as the scene reader does and linked.
    SmartPtr<MeshContainer> richScene()
    {
        SmartPtr<MeshContainer> scene = new MeshContainer(renderer, "rich");
        SmartPtr<Mesh> cube = new Mesh();
        meshShapes::cube(*cube, true, true);
        cube->setName("cubeShape");
        const int body = scene->addOneMesh(cube, "body", "none");
        scene->getOneMesh(body)->setScale(Vector(1, 1, 1));
        const int copy = scene->addOneMesh(SmartPtr<Mesh>(), "copy", "body");
        scene->getOneMesh(copy)->setSourceName("cubeShape");
        scene->getOneMesh(copy)->setTranslation(Vector(3, 0, 0));
        scene->getOneMesh(copy)->setScale(Vector(1, 1, 1));
        // The copy is not drawn, so a reread scene must keep a false flag.
        scene->setOneMeshDrawFlag(copy, false);
        scene->addLight(new OneOmni("omni", renderer), "body");
        scene->addLight(new OneDirectional("sun", renderer), "none");
        scene->addLight(new OneSpot("spot", renderer), "copy");
        SmartPtr<OneCamera> eye = new OneCamera("eye");
        eye->setFieldOfView(0.8f);
        scene->addCamera(eye);
        SmartPtr<OneTimer> clock = new OneTimer("clock");
        clock->setCycleInterval(4.0f);
        scene->addTimer(clock);
        SmartPtr<OnePositionInterPolator> move = new OnePositionInterPolator("move");
        move->addKey(0.0f), move->addKey(1.0f);
        move->addKeyValue(Vector(0, 0, 0)), move->addKeyValue(Vector(0, 4, 0));
        scene->addPositionInterPolator(move);
        SmartPtr<OneRotationInterPolator> turn = new OneRotationInterPolator("turn");
        turn->addKey(0.5f);
        turn->addKeyValue(Quaternion(0, 1, 0, 1.5f));
        scene->addRotationInterPolator(turn);
        // Two morphs with equal keys (one key each: stored whole; the cube as it is) and one
        // of its own.
        for (const char* name : {"m1", "m2", "m3"}) {
            SmartPtr<OneCoordInterPolator> morph = new OneCoordInterPolator(name);
            morph->addKey(0.0f);
            for (int i = 0; i < 8; ++i)
                morph->addKeyValue(name[1] == '3' ? Vector(float(i), 1, 0) : cube->vertices[i]);
            scene->addCoordInterPolator(morph);
        }
        scene->addRoute("clock", "fraction_changed", "move", "set_fraction");
        scene->addRoute("move", "value_changed", "body", "translation");
        scene->addRoute("m1", "value_changed", "body", "point");
        // The scene is linked here, so equal stores are merged before any test writes it.
        scene->link();
        return scene;
    }
};

TEST_F(MeshContainerRecordTest, EmptySceneIsItsNameNineZeroCountsThreeEmptyArraysTheBoxAndNoFlags)
{
    MeshContainer scene(renderer, "empty");
    RecordBytes expected;
    expected.str("empty");
    // The nine node and route counts, then the three empty arrays of parent names and store
    // indices, are all zero.
    for (int i = 0; i < 9 + 3; ++i)
        expected.i32(0);
    // The box follows, then a draw-flag count of zero.
    expected.vec(0, 0, 0).f32(0.0f).vec(0, 0, 0).vec(0, 0, 0).i32(0);
    EXPECT_EQ(recordOf(scene, dir), expected.data);

    MeshContainer copy(renderer);
    // Shadow casting set beforehand does not survive reading the record.
    copy.setShadowCasting(Vector(1, 1, 1), 10.0f, true);
    ASSERT_TRUE(readRecord(copy, expected.data, dir));
    EXPECT_EQ(copy.getName(), "empty");
    EXPECT_EQ(copy.getOneMeshCount(), 0);
    EXPECT_FALSE(copy.isShadowCasting());
}

TEST_F(MeshContainerRecordTest, HandWrittenSceneReadsWholeAndWritesTheSameBytes)
{
    const std::string bytes = TinyScene().bytes();
    MeshContainer scene(renderer);
    ASSERT_TRUE(readRecord(scene, bytes, dir));
    EXPECT_EQ(scene.getName(), "tiny");
    ASSERT_EQ(scene.getOneLightCount(), 1);
    EXPECT_EQ(scene.getOneLight(0)->getType(), OneLight::TYPE_OMNI);
    EXPECT_EQ(scene.getOneLight(0)->getRenderer(), renderer);
    EXPECT_EQ(scene.getOneLightParentName(0), "body");
    EXPECT_EQ(scene.getKeyValueSource(0)->keyValues.getSize(), 2);

    // The morph takes its store when the scene is written or linked, not before.
    EXPECT_NE(scene.getCoordInterPolator(0)->getSource(), scene.getKeyValueSource(0));
    // Writing the scene back gives exactly the bytes that were read.
    EXPECT_EQ(recordOf(scene, dir), bytes);
    scene.link();
    EXPECT_EQ(scene.getCoordInterPolator(0)->getSource(), scene.getKeyValueSource(0));
    EXPECT_EQ(scene.getOneLight(0)->getParent(), scene.getOneMesh(0).get());
    // A successful read raises no message box.
    EXPECT_TRUE(capture.boxes().empty());
}

TEST_F(MeshContainerRecordTest, DamagedOrForeignFilesAreRejectedWhole)
{
    struct Case {
        const char* what;
        TinyScene scene;
    };
    std::vector<Case> cases;
    // Each case starts from the valid TinyScene and spoils one field.
    auto add = [&](const char* what, auto change) {
        TinyScene s;
        change(s);
        cases.push_back({what, s});
    };
    // Counts too large for the data and negative counts must both be refused.
    add("huge timer count", [](TinyScene& s) { s.timerCount = 0x7FFFFFFF; });
    add("negative timer count", [](TinyScene& s) { s.timerCount = -1; });
    add("more meshes than the data", [](TinyScene& s) { s.meshCount = 2; });
    add("light type 0", [](TinyScene& s) { s.lightType = 0; });
    add("light type 5", [](TinyScene& s) { s.lightType = 5; });
    add("key count disagrees", [](TinyScene& s) { s.keyCountAgain = 2; });
    add("a parent name too many", [](TinyScene& s) { s.meshParentCount = 2; });
    add("no light parent name", [](TinyScene& s) { s.lightParentCount = 0; });
    add("store index beyond the stores", [](TinyScene& s) { s.indexValue = 1; });
    add("negative store index", [](TinyScene& s) { s.indexValue = -1; });
    add("store index too many", [](TinyScene& s) { s.indexCount = 2; });
    add("draw flag too few", [](TinyScene& s) { s.flagCount = 0; });

    std::vector<std::pair<std::string, std::string>> files;
    for (const Case& c : cases)
        files.emplace_back(c.what, c.scene.bytes());
    const std::string whole = TinyScene().bytes();
    // Prefixes are cut every third byte, from the empty file up.
    for (size_t n = 0; n < whole.size(); n += 3)
        files.emplace_back("truncated to " + std::to_string(n), whole.substr(0, n));
    files.emplace_back("text", "solid cube\nfacet normal 0 0 1\n");
    // A fixed seed makes the noise file the same on every run.
    std::mt19937 random(7);
    std::string noise(300, '\0');
    for (char& c : noise)
        c = char(random());
    files.emplace_back("noise", noise);

    for (const auto& file : files) {
        capture.clear();
        SmartPtr<MeshContainer> scene = richScene(); // a scene that was there is replaced
        EXPECT_FALSE(read(*scene, file.second)) << file.first;
        EXPECT_TRUE(isEmpty(*scene)) << file.first;
        ASSERT_EQ(capture.boxes().size(), 1u) << file.first;
        // Exactly one box per failure, naming the file read.
        EXPECT_EQ(capture.boxes()[0].text, "MeshContainer::import - damaged scene cache:[" + dir.path() + "in.bin]")
            << file.first;
        // A scene emptied by a failed read must still link and render a frame.
        scene->link();
        startFrame();
        scene->render(Matrix());
        endFrame();
    }
}

TEST_F(MeshContainerRecordTest, CacheFileIsPackedAndReadsBackToTheSameRecord)
{
    SmartPtr<MeshContainer> scene = richScene();
    const std::string path = dir.path() + "rich.qvn";
    ASSERT_TRUE(scene->writeCache(path.c_str()));
    const std::string packed = readWholeFile(path);
    ASSERT_GE(packed.size(), 2u);
    // Only the first byte of the packed file is checked.
    EXPECT_EQ(std::uint8_t(packed[0]), 0x78); // one zlib stream

    SmartPtr<MeshContainer> copy = MeshContainer::readCache(renderer, path.c_str());
    ASSERT_TRUE(copy);
    ASSERT_EQ(copy->getOneLightCount(), 3);
    EXPECT_EQ(copy->getOneLight(0)->getType(), OneLight::TYPE_OMNI);
    EXPECT_EQ(copy->getOneLight(1)->getType(), OneLight::TYPE_DIRECTIONAL);
    EXPECT_EQ(copy->getOneLight(2)->getType(), OneLight::TYPE_SPOT);
    EXPECT_FALSE(copy->getOneMeshDrawFlag(1));
    EXPECT_EQ(copy->getOneMeshParentName(1), "body");
    // Equal key stores were written once; both morphs name the one kept.
    EXPECT_TRUE(copy->getKeyValueSource(0));
    EXPECT_FALSE(copy->getKeyValueSource(1));
    EXPECT_TRUE(copy->getKeyValueSource(2));
    EXPECT_EQ(copy->getKeyValueSourceIndex(1), 0);

    // Linked (as every read scene is before use), it is the same scene, byte for byte.
    copy->link();
    // After link the copy writes the same record as the original.
    EXPECT_EQ(recordOf(*copy, dir), recordOf(*scene, dir));
    EXPECT_EQ(copy->getMesh(1), copy->getMesh(0));
    EXPECT_EQ(copy->getOneMesh(1)->getParent(), copy->getOneMesh(0).get());
    EXPECT_EQ(copy->getBoundingBox()->max.x, scene->getBoundingBox()->max.x);
    EXPECT_EQ(copy->getCoordInterPolator(1)->getSource(), copy->getKeyValueSource(0));

    // A missing file: fatal, no scene.
    capture.clear();
    // A missing file gives no scene and at least one message box.
    EXPECT_FALSE(MeshContainer::readCache(renderer, (dir.path() + "missing.qvn").c_str()));
    EXPECT_FALSE(capture.boxes().empty());
}

// Default-made nodes with empty names, three of each kind, must read back to identical bytes.
TEST_F(MeshContainerRecordTest, SmallestNodesOfEveryKindReadBackWhole)
{
    MeshContainer scene(renderer, "");
    for (int i = 0; i < 3; ++i) {
        scene.appendOneMesh(new OneMesh(), "");
        scene.addTimer(new OneTimer());
        scene.addPositionInterPolator(new OnePositionInterPolator());
        scene.addRotationInterPolator(new OneRotationInterPolator());
        scene.addCoordInterPolator(new OneCoordInterPolator(""));
        scene.addCamera(new OneCamera());
        scene.appendRoute(new OneRoute());
        scene.addLight(OneLight::create(OneLight::TYPE_DIRECTIONAL, "", renderer), "");
    }
    const std::string bytes = recordOf(scene, dir);
    MeshContainer copy(renderer);
    ASSERT_TRUE(readRecord(copy, bytes, dir));
    EXPECT_EQ(copy.getOneMeshCount(), 3);
    EXPECT_EQ(recordOf(copy, dir), bytes);
}

TEST_F(MeshContainerRecordTest, EqualStoresAreWrittenOnceWithBothIndicesNamingIt)
{
    MeshContainer scene(renderer, "s");
    for (const char* name : {"a", "b"}) {
        SmartPtr<OneCoordInterPolator> morph = new OneCoordInterPolator(name);
        morph->addKey(0.0f);
        morph->addKeyValue(Vector(1, 2, 3));
        scene.addCoordInterPolator(morph);
    }
    RecordBytes expected;
    // The name, then timer, position and rotation counts, then the two morph names.
    expected.str("s").i32(0).i32(0).i32(0).i32(2).str("a").str("b");
    expected.i32(0).i32(0).i32(0).i32(0);                                // meshes, lights, cameras, routes
    // The store count, then the kept store: not merged, one key at 0, one value per key.
    expected.i32(2).flag(false).i32(1).f32(0.0f).i32(1).i32(1).vec(1, 2, 3); // kept store
    // The second store is written only as a merged flag.
    expected.flag(true);                                                 // merged away
    // Two empty name lists, then two store indices, both 0.
    expected.i32(0).i32(0).i32(2).i32(0).i32(0);                         // names, indices 0 and 0
    expected.vec(0, 0, 0).f32(0.0f).vec(0, 0, 0).vec(0, 0, 0).i32(0);
    EXPECT_EQ(recordOf(scene, dir), expected.data);
}

TEST_F(MeshContainerRecordTest, KeyStoreWithoutKeysOrWithOneKeyIsStoredWhole)
{
    OneCoordInterPolatorKeyValueSource none;
    // A store without keys writes only two zero counts, whatever values it holds.
    none.keyValues.add(Vector(9, 9, 9)); // no key: never stored
    EXPECT_EQ(recordOf(none, dir), RecordBytes().i32(0).i32(0).data);

    OneCoordInterPolatorKeyValueSource one;
    one.keys.add(0.25f);
    one.keyValues.add(Vector(1, 2, 3));
    one.keyValues.add(Vector(-4, 5.5f, 6));
    const std::string bytes = RecordBytes().i32(1).f32(0.25f).i32(1).i32(2).vec(1, 2, 3).vec(-4, 5.5f, 6).data;
    EXPECT_EQ(recordOf(one, dir), bytes);
    OneCoordInterPolatorKeyValueSource copy;
    ASSERT_TRUE(readRecord(copy, bytes, dir));
    EXPECT_TRUE(copy.equals(one));
}

// A long track of a mesh that wanders, swells and shrinks: each key decodes within one step
// of the position written, on every axis, however long the track.
TEST_F(MeshContainerRecordTest, QuantisedKeysStayWithinOneStepWithoutDrift)
{
    // 600 keys of 40 vertices each. Movement alternates every 50 keys between tiny (0.001) and
    // large (3), and the offset of 1000 in x makes float rounding coarse.
    const int keys = 600, perKey = 40;
    OneCoordInterPolatorKeyValueSource source;
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Vector> walk(perKey);
    for (int k = 0; k < keys; ++k) {
        source.keys.add(float(k) / float(keys));
        const float amplitude = k % 100 < 50 ? 0.001f : 3.0f;
        for (int j = 0; j < perKey; ++j) {
            walk[size_t(j)].add(Vector(unit(random), unit(random), unit(random)) * amplitude);
            source.keyValues.add(walk[size_t(j)] + Vector(1000.0f, 0.0f, -0.01f));
        }
    }
    // A key equal to key 0, which is stored as it is: a zero step, decoded exactly.
    for (int j = 0; j < perKey; ++j)
        source.keyValues[perKey + j] = source.keyValues[j];

    const std::string bytes = recordOf(source, dir);
    // Each record holds a key count, the keys, the count again, a per-key value count, and the
    // first key whole (12 bytes per vertex). Every later key takes 24 bytes plus one byte per axis
    // per vertex, so 2892 + 599 × 144 gives 89148 bytes.
    ASSERT_EQ(bytes.size(), size_t(4 + 4 * keys + 4 + 4 + 12 * perKey + (keys - 1) * (24 + 3 * perKey)));
    OneCoordInterPolatorKeyValueSource copy;
    ASSERT_TRUE(readRecord(copy, bytes, dir));
    ASSERT_EQ(copy.keyValues.getSize(), keys * perKey);

    // Here 4 + 2400 + 8 + 480 puts the first quantised key at byte 2892.
    const size_t firstQuantised = 4 + 4 * size_t(keys) + 8 + 12 * size_t(perKey);
    for (int k = 0; k < keys; ++k) {
        float step[3] = {0, 0, 0};
        if (k > 0)
            std::memcpy(step, bytes.data() + firstQuantised + size_t(k - 1) * (24 + 3 * perKey), 12);
        for (int j = 0; j < perKey; ++j) {
            const Vector& written = source.keyValues[k * perKey + j];
            const Vector& read = copy.keyValues[k * perKey + j];
            // One step, and the rounding of the positions' own size.
            const float slack = 1e-6f * 1000.0f;
            ASSERT_LE(std::fabs(read.x - written.x), step[0] + slack) << "key " << k << " vertex " << j;
            ASSERT_LE(std::fabs(read.y - written.y), step[1] + slack) << "key " << k << " vertex " << j;
            ASSERT_LE(std::fabs(read.z - written.z), step[2] + slack) << "key " << k << " vertex " << j;
        }
    }
    // Key 1 equals key 0, so it must decode bit for bit.
    for (int j = 0; j < perKey; ++j)
        EXPECT_EQ(std::memcmp(&copy.keyValues[perKey + j].x, &source.keyValues[j].x, 12), 0) << j;
}

// The writer's working copy is, bit for bit, what the reader rebuilds, whatever the values.
TEST(KeyQuantiserTest, EncoderWorkingCopyIsTheDecodedKey)
{
    // The scales run from 1e-6 to 1e7, so rounding is exercised far from unit size.
    std::mt19937 random(11);
    const float scales[] = {1e-6f, 1.0f, 3e3f, 7e4f, 1e7f};
    for (float scale : scales) {
        std::uniform_real_distribution<float> value(-scale, scale);
        const int n = 64;
        std::vector<Vector> previous(n), target(n), decoded(n);
        for (int j = 0; j < n; ++j) {
            previous[size_t(j)] = Vector(value(random), value(random), value(random));
            target[size_t(j)] = Vector(value(random), value(random), value(random));
        }
        const std::vector<Vector> before = previous;
        std::vector<std::int8_t> bytes(3 * n);
        keyQuantiser::Key key{Vector(), Vector(), bytes.data()};
        // encodeKey updates previous in place to the values the reader will rebuild.
        keyQuantiser::encodeKey(target.data(), previous.data(), n, key);
        // Decoding starts from the untouched copy, just as a reader would.
        keyQuantiser::decodeKey(before.data(), decoded.data(), n, key);
        for (int j = 0; j < n; ++j) {
            EXPECT_EQ(std::memcmp(&decoded[size_t(j)].x, &previous[size_t(j)].x, 4), 0) << scale;
            EXPECT_EQ(std::memcmp(&decoded[size_t(j)].y, &previous[size_t(j)].y, 4), 0) << scale;
            EXPECT_EQ(std::memcmp(&decoded[size_t(j)].z, &previous[size_t(j)].z, 4), 0) << scale;
        }
    }
}

TEST(KeyQuantiserTest, ValuesThatAreNoNumbersGiveZeroBytes)
{
    // NaN and infinity give zero bytes rather than undefined conversions.
    const float nan = std::nanf("");
    const float inf = INFINITY;
    Vector previous[2] = {Vector(0, 0, 0), Vector(0, 0, 0)};
    const Vector target[2] = {Vector(nan, inf, 1), Vector(2, -inf, 1)};
    std::int8_t bytes[6];
    keyQuantiser::Key key{Vector(), Vector(), bytes};
    keyQuantiser::encodeKey(target, previous, 2, key);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 0); // equal differences: a zero step, the base carries it
    // Both z differences are 1, so the step is zero and previous takes exactly 1.
    EXPECT_EQ(previous[0].z, 1.0f);
}

} // namespace
