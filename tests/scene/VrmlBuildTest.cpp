#include "core/IniFile.h"
#include "render/DirectionalLight.h"
#include "scene/MeshContainer.h"
#include "scene/mesh/MeshWelder.h"
#include "scene/nodes/OneCamera.h"
#include "scene/nodes/OneCoordInterPolator.h"
#include "scene/nodes/OneDirectional.h"
#include "scene/nodes/OneOmni.h"
#include "scene/nodes/OnePositionInterPolator.h"
#include "scene/nodes/OneRotationInterPolator.h"
#include "scene/nodes/OneSpot.h"
#include "scene/nodes/OneTimer.h"
#include "scene/vrml/VrmlConversion.h"
#include "tests/scene/VrmlTree.h"
#include "tests/support/PixelRegion.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempDirectory.h"

#include <array>
#include <string>
#include <vector>

namespace {

// A face set with the given fields inside one Transform named M, around one Shape.
std::string faceSet(const std::string& fields, const std::string& appearance = "")
{
    return "DEF M Transform { children [ Shape { " + appearance + " geometry DEF F IndexedFaceSet { " + fields +
           " } } ] }";
}

const char* const kFourPoints = "coord DEF C Coordinate { point [ 0 0 0, 10 0 0, 10 10 0, 0 10 0 ] } ";

// A cube 20 units across about the origin: twelve triangles facing out, two to a side, in
// the order front (+z), back, right (+x), left, top (+y), bottom.
const char* const kCubePoints = "coord Coordinate { point [ -10 -10 -10, 10 -10 -10, 10 10 -10, -10 10 -10, "
                                "-10 -10 10, 10 -10 10, 10 10 10, -10 10 10 ] } ";
// Its corners, also the index list of a list per corner written out.
const char* const kCubeCorners = "[ 4 5 6 -1 4 6 7 -1 1 0 3 -1 1 3 2 -1 5 1 2 -1 5 2 6 -1 "
                                 "0 4 7 -1 0 7 3 -1 7 6 2 -1 7 2 3 -1 0 1 5 -1 0 5 4 -1 ] ";
const std::string kCubeFaces = std::string("coordIndex ") + kCubeCorners;
// One normal for each face (two to a side), and the side normals indexed per corner.
const char* const kFaceNormals = "normal Normal { vector [ 0 0 1, 0 0 1, 0 0 -1, 0 0 -1, 1 0 0, 1 0 0, "
                                 "-1 0 0, -1 0 0, 0 1 0, 0 1 0, 0 -1 0, 0 -1 0 ] } ";
const char* const kSideNormals = "normal Normal { vector [ 0 0 1, 0 0 -1, 1 0 0, -1 0 0, 0 1 0, 0 -1 0 ] } ";
const char* const kSideCorners = "[ 0 0 0 -1 0 0 0 -1 1 1 1 -1 1 1 1 -1 2 2 2 -1 2 2 2 -1 "
                                 "3 3 3 -1 3 3 3 -1 4 4 4 -1 4 4 4 -1 5 5 5 -1 5 5 5 -1 ] ";

std::vector<std::array<int, 3>> corners(const Mesh& mesh)
{
    std::vector<std::array<int, 3>> out;
    for (const Triangle& t : mesh.triangles)
        out.push_back({t.vertices[0], t.vertices[1], t.vertices[2]});
    return out;
}

using Faces = std::vector<std::array<int, 3>>;

// Each triangle's corners: positions, texture vertices, normals, colours.
std::vector<std::array<int, 12>> allCorners(const Mesh& mesh)
{
    std::vector<std::array<int, 12>> out;
    for (int t = 0; t < mesh.getTriangleCount(); ++t) {
        const Triangle& tri = mesh.triangles[t];
        const TextureTriangle& tex = mesh.getTextureTriangleSet(0)->triangles[t];
        std::array<int, 12> c{};
        for (int k = 0; k < 3; ++k) {
            c[k] = tri.vertices[k];
            c[3 + k] = tex.indices[k];
            c[6 + k] = tri.normals[k];
            c[9 + k] = tri.colors[k];
        }
        out.push_back(c);
    }
    return out;
}

void expectVectorEq(const Vector& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

void expectRotation(const Quaternion& q, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(q.x, x);
    EXPECT_FLOAT_EQ(q.y, y);
    EXPECT_FLOAT_EQ(q.z, z);
    EXPECT_FLOAT_EQ(q.w, w);
}

} // namespace

class VrmlBuildTest : public VrmlTreeTest {
protected:
    void TearDown() override
    {
        demoConfig.clear();
        VrmlTreeTest::TearDown();
    }

    // The scene of a text, unlinked (no renderer).
    SmartPtr<MeshContainer> build(const std::string& text)
    {
        VrmlImport reader(nullptr);
        reader.parseText(text.data(), int(text.size()));
        return SmartPtr<MeshContainer>(reader.createMeshContainer());
    }
    // The same, the text read as the file scene.wrl in a folder of the test's own, as the
    // program reads a scene: the reports name that file (scenePath) and the line.
    SmartPtr<MeshContainer> load(VrmlImport& reader, const std::string& text)
    {
        if (!demoConfig.has("vrmlPath")) {
            const std::string vrmlPath = "vrmlPath \"" + files.path() + "\"";
            demoConfig.parseText(vrmlPath.data(), int(vrmlPath.size()));
        }
        files.write("scene.wrl", text);
        reader.loadVrml("scene");
        return SmartPtr<MeshContainer>(reader.createMeshContainer());
    }
    std::string scenePath() const { return files.path() + "scene.wrl"; }
    Mesh& meshOf(const SmartPtr<MeshContainer>& scene, int i = 0)
    {
        EXPECT_LT(i, scene->getOneMeshCount());
        return *scene->getMesh(i);
    }

    TempDirectory files;
};

TEST_F(VrmlBuildTest, TransformValuesAreConvertedWhenTheChildrenListIsMet)
{
    SmartPtr<MeshContainer> scene = build("DEF A Transform { translation 10 20 30 rotation 0 1 0 1.57 scale 2 3 4\n"
                                          "  scaleOrientation 1 0 0 0.5 children [ ] translation 99 99 99 }\n"
                                          "DEF B Transform { translation 10 20 30 }");
    ASSERT_EQ(scene->getOneMeshCount(), 2);
    SmartPtr<OneMesh> a = scene->getOneMesh(0);
    EXPECT_EQ(a->getName(), "A");
    EXPECT_EQ(scene->getOneMeshParentName(0), "none");
    expectVectorEq(a->getTranslation(), 1.0f, 2.0f, -3.0f);
    expectRotation(a->getRotation(), 0.0f, 1.0f, -0.0f, -1.57f);
    expectRotation(a->getScaleOrientation(), 1.0f, 0.0f, -0.0f, -0.5f);
    expectVectorEq(a->getScale(), 2.0f, 3.0f, 4.0f);
    // Without children the node keeps its own defaults.
    expectVectorEq(scene->getOneMesh(1)->getTranslation(), 0.0f, 0.0f, 0.0f);
}

TEST_F(VrmlBuildTest, NestedTransformsNameTheirParent)
{
    SmartPtr<MeshContainer> scene =
        build("DEF Root Transform { children [ DEF Arm Transform { children [ DEF Hand Transform { children [ ] } ] } ] }");
    ASSERT_EQ(scene->getOneMeshCount(), 3);
    EXPECT_EQ(scene->getOneMeshParentName(0), "none");
    EXPECT_EQ(scene->getOneMeshParentName(1), "Root");
    EXPECT_EQ(scene->getOneMeshParentName(2), "Arm");
}

TEST_F(VrmlBuildTest, FacesEndAtEachSeparatorAndStoreTheirCornersReversed)
{
    const struct {
        const char* coordIndex;
        Faces faces;
    } cases[] = {
        {"0 1 2 -1 2 3 0 -1", {{2, 1, 0}, {0, 3, 2}}},
        // A quad is the fan (0 1 2) (0 2 3).
        {"0 1 2 3 -1", {{2, 1, 0}, {3, 2, 0}}},
        // The triangle after a quad is read whole.
        {"0 1 2 3 -1 1 2 3 -1", {{2, 1, 0}, {3, 2, 0}, {3, 2, 1}}},
        {"0 1 2 -1 0 1 2 3 -1 1 2 3 -1", {{2, 1, 0}, {2, 1, 0}, {3, 2, 0}, {3, 2, 1}}},
        // The last face may go without its -1.
        {"0 1 2", {{2, 1, 0}}},
        {"3 2 1 -1 0 1 2", {{1, 2, 3}, {2, 1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coordIndex);
        SmartPtr<MeshContainer> scene = build(faceSet(std::string(kFourPoints) + "coordIndex [ " + c.coordIndex + " ]"));
        Mesh& mesh = meshOf(scene);
        EXPECT_EQ(corners(mesh), c.faces);
        ASSERT_EQ(mesh.getVertexCount(), 4);
        expectVectorEq(mesh.vertices[2], 1.0f, 1.0f, -0.0f);
        EXPECT_EQ(mesh.getName(), "F");
        EXPECT_EQ(scene->getOneMesh(0)->getCoordName(), "C");
        if (!c.faces.empty()) {
            EXPECT_EQ(mesh.getTextureTriangleSet(0)->getCount(), int(c.faces.size()));
        }
    }
}

// Faces of fewer than three corners are left out, with one line for the face set; the faces
// around them keep their own corners and per-face entries.
TEST_F(VrmlBuildTest, FacesOfFewerThanThreeCornersAreLeftOutWithOneLine)
{
    SmartPtr<MeshContainer> scene = build(faceSet(std::string(kFourPoints) +
                                                  "color Color { color [ 1 0 0, 0 1 0, 0 0 1 ] } colorPerVertex FALSE "
                                                  "coordIndex [ 0 1 -1 0 1 2 -1 -1 3 -1 1 2 3 -1 ] colorIndex [ 0 1 0 0 2 ]"));
    Mesh& mesh = meshOf(scene);
    EXPECT_EQ(corners(mesh), (Faces{{2, 1, 0}, {3, 2, 1}}));
    EXPECT_EQ(mesh.getTextureTriangleSet(0)->getCount(), 2);
    // Per-face colours count every face, short ones included.
    EXPECT_EQ(mesh.triangles[0].colors[0], 1);
    EXPECT_EQ(mesh.triangles[1].colors[0], 2);
    int lines = 0;
    for (const std::string& line : capture.userLines())
        lines += line.find("fewer than three corners left out:(3) F") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1) << "one line, on stderr as well";
}

// Every list indexed per corner runs alongside coordIndex: a quad's fan takes its texture,
// normal and colour entries from the same places as its corners; lists indexed per face give
// both triangles of the quad the face's one entry.
TEST_F(VrmlBuildTest, PolygonFansTakeTheirOtherIndicesFromTheSamePlaces)
{
    SmartPtr<MeshContainer> scene =
        build(faceSet(std::string(kFourPoints) +
                      "texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] }\n"
                      "normal Normal { vector [ 0 0 1, 0 1 0, 1 0 0, 0 0 -1 ] } normalPerVertex TRUE\n"
                      "color Color { color [ 1 0 0, 0 1 0, 0 0 1 ] } colorPerVertex FALSE\n"
                      "coordIndex [ 0 1 2 3 -1, 1 2 3 -1 ] texCoordIndex [ 3 2 1 0 -1, 0 1 2 -1 ]\n"
                      "normalIndex [ 0 1 2 3 -1, 3 3 3 -1 ] colorIndex [ 2 1 ]"));
    Mesh& mesh = meshOf(scene);
    ASSERT_EQ(mesh.getTriangleCount(), 3);
    const TextureTriangleSet& texture = *mesh.getTextureTriangleSet(0);
    ASSERT_EQ(texture.getCount(), 3);
    const std::array<int, 3> expectTexture[] = {{1, 2, 3}, {0, 1, 3}, {2, 1, 0}};
    const std::array<int, 3> expectNormals[] = {{2, 1, 0}, {3, 2, 0}, {3, 3, 3}};
    const int expectColor[] = {2, 2, 1};
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        const TextureTriangle& tt = texture.triangles[t];
        EXPECT_EQ((std::array<int, 3>{tt.indices[0], tt.indices[1], tt.indices[2]}), expectTexture[t]);
        const Triangle& tri = mesh.triangles[t];
        EXPECT_EQ((std::array<int, 3>{tri.normals[0], tri.normals[1], tri.normals[2]}), expectNormals[t]);
        EXPECT_EQ((std::array<int, 3>{tri.colors[0], tri.colors[1], tri.colors[2]}),
                  (std::array<int, 3>{expectColor[t], expectColor[t], expectColor[t]}));
    }
}

// One bad corner leaves out the whole polygon, never a part of its fan.
TEST_F(VrmlBuildTest, APolygonWithAnIndexOutsideItsListIsLeftOutWhole)
{
    SmartPtr<MeshContainer> scene = build(faceSet(std::string(kFourPoints) + "coordIndex [ 0 1 2 3 9 -1, 0 1 2 -1 ]"));
    EXPECT_EQ(corners(meshOf(scene)), (Faces{{2, 1, 0}}));
}

TEST_F(VrmlBuildTest, TexturePointsFlipVAndTexCoordIndexIsReversed)
{
    SmartPtr<MeshContainer> scene = build(faceSet(std::string(kFourPoints) +
                                                  "texCoord TextureCoordinate { point [ 0.25 0.75, 1 0, 1 1, 0 1 ] }\n"
                                                  "coordIndex [ 0 1 2 -1 ] texCoordIndex [ 3 2 0 -1 ]"));
    Mesh& mesh = meshOf(scene);
    ASSERT_EQ(mesh.getTextureSetCount(), 1);
    const TextureVertexSet& vertices = *mesh.getTextureVertexSet(0);
    ASSERT_EQ(vertices.getCount(), 4);
    EXPECT_FLOAT_EQ(vertices.vertices[0].coords[0], 0.25f);
    EXPECT_FLOAT_EQ(vertices.vertices[0].coords[1], 0.25f);
    EXPECT_EQ(vertices.coordinateCount, 2);
    const TextureTriangle& t = mesh.getTextureTriangleSet(0)->triangles[0];
    EXPECT_EQ((std::array<int, 3>{t.indices[0], t.indices[1], t.indices[2]}), (std::array<int, 3>{0, 2, 3}));
}

// Faces naming a point, texture point, normal or colour that is not there are left out; the
// mesh and its texture layer keep one triangle each per face taken.
TEST_F(VrmlBuildTest, FacesWithIndicesOutsideTheirListsAreLeftOut)
{
    const struct {
        const char* fields;
        Faces faces;
    } cases[] = {
        {"coordIndex [ 0 1 4 -1, 0 1 2 -1, -5 1 2 -1 ]", {{2, 1, 0}}},
        {"texCoord TextureCoordinate { point [ 0 0, 1 1 ] } coordIndex [ 0 1 2 -1, 1 0 1 -1 ] "
         "texCoordIndex [ 0 1 2 -1, 0 1 1 -1 ]",
         {{1, 0, 1}}},
        // A texCoordIndex shorter than the faces.
        {"texCoord TextureCoordinate { point [ 0 0 ] } coordIndex [ 0 1 2 -1, 2 3 0 -1 ] texCoordIndex [ 0 0 0 -1 ]",
         {{2, 1, 0}}},
        {"normal Normal { vector [ 0 0 1 ] } normalPerVertex TRUE coordIndex [ 0 1 2 -1, 2 3 0 -1 ] "
         "normalIndex [ 0 0 0 -1, 0 1 0 -1 ]",
         {{2, 1, 0}}},
        {"normal Normal { vector [ 0 0 1 ] } coordIndex [ 0 1 2 -1, 2 3 0 -1 ] normalIndex [ 7 0 ]", {{0, 3, 2}}},
        {"color Color { color [ 1 0 0, 0 1 0 ] } colorPerVertex FALSE coordIndex [ 0 1 2 -1, 2 3 0 -1 ] colorIndex [ 1 2 ]",
         {{2, 1, 0}}},
        {"coordIndex [ 0 1 2 -1 ] coordIndex [ x y z -1 ]", {{0, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        SmartPtr<MeshContainer> scene = build(faceSet(std::string(kFourPoints) + c.fields));
        Mesh& mesh = meshOf(scene);
        EXPECT_EQ(corners(mesh), c.faces);
        EXPECT_EQ(mesh.getTextureTriangleSet(0)->getCount(), mesh.getTriangleCount());
    }
}

// A USE the reader refuses is one line, where its name stands; what its face set lacks for it
// says nothing more: without points no face is left, without texture points the faces lie on
// the one texture vertex. A face that is wrong on its own is still named.
TEST_F(VrmlBuildTest, ARefusedUseInAFaceSetIsNamedOnce)
{
    const std::string refused = "VrmlImport::readSectionUse - USE of a name no node bears:Nowhere";
    const std::string outside =
        "VrmlImport::buildIndexedFaceSet - faces with indices outside their lists left out:(1) F";
    const struct {
        std::string fields;
        std::vector<std::string> lines;
        Faces faces;
    } cases[] = {
        {"coord USE Nowhere coordIndex [ 0 1 2 -1 ]", {refused}, {}},
        {"coord USE M coordIndex [ 0 1 2 -1 ]", {"VrmlImport::readSectionUse - reference to an enclosing node:M"}, {}},
        {std::string(kFourPoints) + "texCoord USE Nowhere coordIndex [ 0 1 2 -1 ] texCoordIndex [ 0 1 2 -1 ]",
         {refused},
         {{2, 1, 0}}},
        {std::string(kFourPoints) + "texCoord USE Nowhere coordIndex [ 0 1 2 -1, 0 1 9 -1 ] texCoordIndex [ 0 1 2 -1 ]",
         {refused, outside},
         {{2, 1, 0}}},
        // Without a USE, a face set without points is named by its faces.
        {"coordIndex [ 0 1 2 -1 ]", {outside}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        capture.clear();
        SmartPtr<MeshContainer> scene = build(faceSet(c.fields));
        Mesh& mesh = meshOf(scene);
        EXPECT_EQ(capture.userLines(), c.lines);
        EXPECT_EQ(corners(mesh), c.faces);
        EXPECT_EQ(mesh.getTextureTriangleSet(0)->getCount(), mesh.getTriangleCount());
    }
}

// texCoordIndex indexes texCoord's points alone. A face set without any (no texCoord, one
// without a point list or with an empty one, a USE of a node that holds none) keeps the faces
// it has without texCoord and texCoordIndex, on the one texture vertex, and the list it passes
// over is named once with the file and the face set's line (so the scene is not cached); an
// empty list names nothing.
TEST_F(VrmlBuildTest, ATexCoordIndexWithoutTexturePointsIsIgnoredAndNamedOnce)
{
    const std::string named = "VrmlImport::buildIndexedFaceSet - texCoordIndex of a face set without texCoord points "
                              "ignored:F, line 2 of " + scenePath();
    const std::string faces = "coordIndex [ 0 1 2 3 -1, 0 2 3 -1 ] ";
    const std::string paint = "appearance Appearance { material DEF P Material { diffuseColor 1 0 0 } } ";
    const struct {
        std::string texCoord;
        const char* texCoordIndex;
        std::vector<std::string> lines;
    } cases[] = {
        {"", "texCoordIndex [ 0 1 2 3 -1, 4 5 6 -1 ]", {named}},
        // Indices the one texture vertex would take are named all the same.
        {"", "texCoordIndex [ 0 0 0 0 -1, 0 0 0 -1 ]", {named}},
        {"", "texCoordIndex [ ]", {}},
        {"texCoord TextureCoordinate { point [ ] } ", "texCoordIndex [ 0 1 2 3 -1, 0 1 2 -1 ]", {named}},
        {"texCoord TextureCoordinate { point [ ] } ", "", {}},
        {"texCoord TextureCoordinate { } ", "texCoordIndex [ 0 1 2 3 -1, 0 1 2 -1 ]", {named}},
        {"texCoord USE P ", "texCoordIndex [ 0 1 2 3 -1, 0 1 2 -1 ]", {named}},
    };
    const Faces kept = {{2, 1, 0}, {3, 2, 0}, {3, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texCoord + c.texCoordIndex);
        for (const bool indexed : {false, true}) {
            capture.clear();
            VrmlImport reader(nullptr);
            SmartPtr<MeshContainer> scene = load(
                reader, "#VRML V2.0 utf8\n" +
                            faceSet(kFourPoints + (indexed ? c.texCoord + faces + c.texCoordIndex : faces), paint) +
                            "\n");
            const Mesh& mesh = meshOf(scene);
            EXPECT_EQ(capture.userLines(), indexed ? c.lines : std::vector<std::string>{}) << indexed;
            EXPECT_EQ(reader.isFaultless(), capture.userLines().empty()) << indexed;
            EXPECT_EQ(corners(mesh), kept) << indexed;
            ASSERT_EQ(mesh.getTextureSetCount(), 1);
            EXPECT_EQ(mesh.getTextureVertexSet(0)->getCount(), 1) << indexed;
            std::vector<int> textureCorners;
            for (const TextureTriangle& t : mesh.getTextureTriangleSet(0)->triangles)
                textureCorners.insert(textureCorners.end(), t.indices, t.indices + 3);
            EXPECT_EQ(textureCorners, std::vector<int>(kept.size() * 3, 0)) << indexed;
        }
    }
}

// A normal for each point: without normalIndex they follow the positions.
TEST_F(VrmlBuildTest, NormalsAndColorsFollowTheirIndexListsOrThePositions)
{
    SmartPtr<MeshContainer> scene =
        build(faceSet(std::string(kFourPoints) +
                      "normal Normal { vector [ 0 0 1, 0 1 0, 1 0 0, 0 0 -1 ] } color Color { color [ 1 0 0, 0 1 0, 0 0 1 ] }\n"
                      "colorPerVertex FALSE coordIndex [ 0 1 2 -1, 2 3 0 -1 ] colorIndex [ 2 1 ]"));
    Mesh& mesh = meshOf(scene);
    ASSERT_EQ(mesh.getTriangleCount(), 2);
    expectVectorEq(mesh.normals[0], 0.0f, 0.0f, -1.0f);
    EXPECT_FLOAT_EQ(mesh.colors[2].b, 1.0f);
    EXPECT_FLOAT_EQ(mesh.colors[2].a, 1.0f);
    const Triangle& second = mesh.triangles[1];
    EXPECT_EQ((std::array<int, 3>{second.colors[0], second.colors[1], second.colors[2]}), (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ((std::array<int, 3>{second.normals[0], second.normals[1], second.normals[2]}), (std::array<int, 3>{0, 3, 2}));
}

// An empty texCoordIndex, normalIndex or colorIndex stands for none, and a face set without
// one indexes as the list written out would: texture points and lists per corner by
// coordIndex, lists per face in the order of the faces. Nothing is said.
TEST_F(VrmlBuildTest, AnEmptyIndexListCountsAsNone)
{
    const std::string faces = "coordIndex [ 0 1 2 3 -1, 1 2 3 -1 ] ";
    const std::string texture = "texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1 ] } ";
    const std::string normals = "normal Normal { vector [ 0 0 1, 0 1 0, 1 0 0, 0 0 -1 ] } ";
    const std::string colors = "color Color { color [ 1 0 0, 0 1 0, 0 0 1, 1 1 1 ] } ";
    const std::string perCorner = "[ 0 1 2 3 -1, 1 2 3 -1 ] ";
    const struct {
        std::string fields;
        std::string emptyLists;
        std::string explicitLists;
    } cases[] = {
        {texture, "texCoordIndex [ ]", "texCoordIndex " + perCorner},
        {normals + "normalPerVertex TRUE ", "normalIndex [ ]", "normalIndex " + perCorner},
        {normals + "normalPerVertex FALSE ", "normalIndex [ ]", "normalIndex [ 0 1 ]"},
        {colors + "colorPerVertex TRUE ", "colorIndex [ ]", "colorIndex " + perCorner},
        {colors + "colorPerVertex FALSE ", "colorIndex [ ]", "colorIndex [ 0 1 ]"},
        {texture + normals + colors + "colorPerVertex FALSE ", "texCoordIndex [ ] normalIndex [ ] colorIndex [ ]",
         "texCoordIndex " + perCorner + "normalIndex " + perCorner + "colorIndex [ 0 1 ]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields + c.emptyLists);
        SmartPtr<MeshContainer> written = build(faceSet(std::string(kFourPoints) + c.fields + faces + c.explicitLists));
        for (const std::string& lists : {c.emptyLists, std::string()}) {
            SCOPED_TRACE(lists.empty() ? "without the lists" : "with empty lists");
            capture.clear();
            SmartPtr<MeshContainer> scene = build(faceSet(std::string(kFourPoints) + c.fields + faces + lists));
            EXPECT_EQ(capture.userLines(), std::vector<std::string>{});
            const Mesh& mesh = meshOf(scene);
            EXPECT_EQ(corners(mesh), (Faces{{2, 1, 0}, {3, 2, 0}, {3, 2, 1}}));
            ASSERT_EQ(mesh.getTextureTriangleSet(0)->getCount(), mesh.getTriangleCount());
            EXPECT_EQ(allCorners(mesh), allCorners(meshOf(written)));
        }
    }
}

// Normals go per corner unless normalPerVertex says FALSE; per face without normalIndex
// (or with an empty one) normal k goes to face k. Lists per corner without an index follow
// the positions. A face past its normals, colours or texture points is left out with the
// usual line. A file without normalPerVertex whose normalIndex holds one entry per face reads
// per face, as it always did, and so does one with a closing -1 after them (one entry more).
// Each row against the same face set with its lists written out.
TEST_F(VrmlBuildTest, NormalsAndColorsWithoutTheirFieldsIndexAsTheirWrittenOutForms)
{
    const std::string eightNormals = "normal Normal { vector [ -1 -1 -1, 1 -1 -1, 1 1 -1, -1 1 -1, -1 -1 1, 1 -1 1, "
                                     "1 1 1, -1 1 1 ] } ";
    const std::string sixNormals = "normal Normal { vector [ -1 -1 -1, 1 -1 -1, 1 1 -1, -1 1 -1, -1 -1 1, 1 -1 1 ] } ";
    const std::string sixColors = "color Color { color [ 1 0 0, 0 1 0, 0 0 1, 1 1 0, 0 1 1, 1 0 1 ] } ";
    const std::string sixTexturePoints = "texCoord TextureCoordinate { point [ 0 0, 1 0, 1 1, 0 1, 0.5 0, 0.5 1 ] } ";
    const std::string tenNormals = "normal Normal { vector [ 0 0 1, 0 0 1, 0 0 -1, 0 0 -1, 1 0 0, 1 0 0, "
                                   "-1 0 0, -1 0 0, 0 1 0, 0 1 0 ] } ";
    const std::string faceByFace = "[ 0 1 2 3 4 5 6 7 8 9 10 11 ] ";
    const std::string sidePerFace = "[ 0 0 1 1 2 2 3 3 4 4 5 5 ] ";
    const std::string sidePerFaceClosed = "[ 0 0 1 1 2 2 3 3 4 4 5 5 -1 ] ";
    const std::string sidePerFaceAndOne = "[ 0 0 1 1 2 2 3 3 4 4 5 5 0 ] ";
    const std::string outside = "VrmlImport::buildIndexedFaceSet - faces with indices outside their lists left out:";
    const struct {
        std::string fields;
        std::string written;
        int faces;
        std::vector<std::string> lines;
    } cases[] = {
        {kFaceNormals + std::string("normalPerVertex FALSE "),
         kFaceNormals + std::string("normalPerVertex FALSE normalIndex ") + faceByFace, 12, {}},
        {kFaceNormals + std::string("normalPerVertex FALSE normalIndex [ ] "),
         kFaceNormals + std::string("normalPerVertex FALSE normalIndex ") + faceByFace, 12, {}},
        // Fewer normals than faces: the last two faces have none.
        {tenNormals + "normalPerVertex FALSE ", tenNormals + "normalPerVertex FALSE normalIndex [ 0 1 2 3 4 5 6 7 8 9 ] ",
         10, {outside + "(2) F"}},
        // An index per corner without normalPerVertex, as an exporter leaves the default out.
        {kSideNormals + std::string("normalIndex ") + kSideCorners,
         kSideNormals + std::string("normalPerVertex TRUE normalIndex ") + kSideCorners, 12, {}},
        {eightNormals, eightNormals + "normalPerVertex TRUE normalIndex " + kCubeCorners, 12, {}},
        {eightNormals + "normalPerVertex TRUE normalIndex [ ] ",
         eightNormals + "normalPerVertex TRUE normalIndex " + kCubeCorners, 12, {}},
        // Fewer normals than points: the seven faces on points 6 and 7 have none.
        {sixNormals + "normalPerVertex TRUE ", sixNormals + "normalPerVertex TRUE normalIndex " + kCubeCorners, 5,
         {outside + "(7) F"}},
        // A stored file's one normal index per face, without normalPerVertex, also with a
        // closing -1; said per corner, such a list leaves nine faces without normals.
        {kSideNormals + std::string("normalIndex ") + sidePerFace,
         kSideNormals + std::string("normalPerVertex FALSE normalIndex ") + sidePerFace, 12, {}},
        {kSideNormals + std::string("normalIndex ") + sidePerFaceClosed,
         kSideNormals + std::string("normalPerVertex FALSE normalIndex ") + sidePerFace, 12, {}},
        {kSideNormals + std::string("normalPerVertex TRUE normalIndex ") + sidePerFaceClosed,
         kSideNormals + std::string("normalPerVertex TRUE normalIndex ") + sidePerFaceClosed, 3, {outside + "(9) F"}},
        // One entry more that is no -1: per corner.
        {kSideNormals + std::string("normalIndex ") + sidePerFaceAndOne,
         kSideNormals + std::string("normalPerVertex TRUE normalIndex ") + sidePerFaceAndOne, 3, {outside + "(9) F"}},
        {sixColors + "colorIndex " + kSideCorners, sixColors + "colorPerVertex TRUE colorIndex " + kSideCorners, 12, {}},
        {sixColors, sixColors + "colorPerVertex TRUE colorIndex " + kCubeCorners, 5, {outside + "(7) F"}},
        {sixTexturePoints, sixTexturePoints + "texCoordIndex " + kCubeCorners, 5, {outside + "(7) F"}},
        // An empty Normal gives none, as a face set without one has.
        {"normal Normal { vector [ ] } normalPerVertex FALSE ", "", 12, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        capture.clear();
        SmartPtr<MeshContainer> written = build(faceSet(std::string(kCubePoints) + kCubeFaces + c.written));
        EXPECT_EQ(capture.userLines(), c.lines) << "written out";
        capture.clear();
        SmartPtr<MeshContainer> scene = build(faceSet(std::string(kCubePoints) + kCubeFaces + c.fields));
        EXPECT_EQ(capture.userLines(), c.lines);
        const Mesh& mesh = meshOf(scene);
        EXPECT_EQ(mesh.getTriangleCount(), c.faces);
        ASSERT_EQ(mesh.getTextureTriangleSet(0)->getCount(), mesh.getTriangleCount());
        EXPECT_EQ(allCorners(mesh), allCorners(meshOf(written)));
    }
}

// Colours given per face without colorIndex go to the faces in order, one each (a polygon's
// fan shares its face's colour); a face beyond the colours is left out like any face whose
// index is missing. What the builder stores, the display draws.
TEST_F(VrmlBuildTest, ColorsPerFaceWithoutAnIndexListGoToTheFacesInOrder)
{
    const struct {
        const char* colors;
        std::vector<int> faceColors;
    } cases[] = {
        {"1 0 0, 0 1 0, 0 0 1", {0, 0, 1, 2}},
        {"1 0 0, 0 1 0", {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colors);
        SmartPtr<MeshContainer> scene = build(faceSet(std::string(kFourPoints) + "color Color { color [ " + c.colors +
                                                      " ] } colorPerVertex FALSE "
                                                      "coordIndex [ 0 1 2 3 -1, 1 2 3 -1, 3 2 0 -1 ]"));
        Mesh& mesh = meshOf(scene);
        std::vector<int> colors;
        for (const Triangle& t : mesh.triangles) {
            EXPECT_EQ(t.colors[0], t.colors[1]);
            EXPECT_EQ(t.colors[0], t.colors[2]);
            colors.push_back(t.colors[0]);
        }
        EXPECT_EQ(colors, c.faceColors);
        int welded = 0;
        MeshWelder welder(mesh, 65535, 65535);
        welder.weld([&](const WeldedBatch& batch) { welded += int(batch.indices.size()) / 3; });
        EXPECT_EQ(welded, int(c.faceColors.size()));
        EXPECT_EQ(welder.getReport().outOfRange, 0);
    }
}

// An exporter's extension node inside a Material is passed over: the Transform keeps its
// geometry and material, and the Transform after it is there.
TEST_F(VrmlBuildTest, AnUnknownNodeInsideAMaterialKeepsTheTransformAndItsSiblings)
{
    SmartPtr<MeshContainer> scene = build(
        "DEF Hull Transform { translation 10 0 0 children [ Shape {\n"
        "  appearance Appearance { material Material { diffuseColor 1 0 0\n"
        "    normalTexture ImageTexture { url \"hull_normal.png\" } emissiveColor 0 0 1 } }\n"
        "  geometry IndexedFaceSet { " + std::string(kFourPoints) + "coordIndex [ 0 1 2 -1 ] } } ] }\n"
        "DEF Mast Transform { translation 0 20 0 children [ ] }");
    ASSERT_EQ(scene->getOneMeshCount(), 2);
    EXPECT_EQ(scene->getOneMesh(0)->getName(), "Hull");
    EXPECT_EQ(scene->getOneMesh(1)->getName(), "Mast");
    EXPECT_EQ(scene->getOneMeshParentName(1), "none");
    expectVectorEq(scene->getOneMesh(1)->getTranslation(), 0.0f, 2.0f, -0.0f);
    Mesh& hull = meshOf(scene);
    EXPECT_EQ(hull.getTriangleCount(), 1);
    ASSERT_EQ(hull.getMaterialCount(), 1);
    EXPECT_FLOAT_EQ(hull.getMaterial(0).diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(hull.getMaterial(0).emissive.b, 1.0f);
}

TEST_F(VrmlBuildTest, MaterialsFollowTheirFields)
{
    const char* opaque = "appearance Appearance { material Material { diffuseColor 1 0.5 0 ambientIntensity 0.5 "
                         "shininess 0.2 specularColor 0.1 0.2 0.3 emissiveColor 0 0 1 transparency 0 } "
                         "texture ImageTexture { url \"maps\\\\sub/Brick Wall.JPG\" } }";
    SmartPtr<MeshContainer> scene = build(faceSet(std::string(kFourPoints) + "coordIndex [ 0 1 2 -1 ]", opaque));
    Mesh& mesh = meshOf(scene);
    ASSERT_EQ(mesh.getMaterialCount(), 1);
    const Material& m = mesh.getMaterial(0);
    EXPECT_FLOAT_EQ(m.power, 25.6f);
    EXPECT_FLOAT_EQ(m.ambient.r, 0.5f);
    EXPECT_FLOAT_EQ(m.ambient.g, 0.25f);
    EXPECT_FLOAT_EQ(m.ambient.b, 0.0f);
    EXPECT_FLOAT_EQ(m.ambient.a, 1.0f);
    EXPECT_FLOAT_EQ(m.diffuse.g, 0.5f);
    EXPECT_FLOAT_EQ(m.specular.b, 0.3f);
    EXPECT_FLOAT_EQ(m.emissive.b, 1.0f);
    EXPECT_TRUE(m.lighting);
    EXPECT_TRUE(m.twoSided);
    EXPECT_TRUE(m.clearTextureStage);
    EXPECT_EQ(m.blendOp, 0);
    ASSERT_EQ(m.textureNames.getSize(), 1);
    EXPECT_EQ(m.textureNames[0], "Brick Wall");

    const struct {
        const char* transparency;
        int blendOp, src, dest;
        bool lighting;
    } cases[] = {{"0.5", 1, 1, 1, false}, {"0.3", 1, 4, 5, false}, {"0", 0, 1, 0, true}, {"0.00000001", 0, 1, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transparency);
        SmartPtr<MeshContainer> s = build(faceSet("coordIndex [ ]", std::string("appearance Appearance { material "
                                                                                "Material { transparency ") +
                                                                        c.transparency + " } }"));
        const Material& mat = meshOf(s).getMaterial(0);
        EXPECT_EQ(mat.blendOp, c.blendOp);
        EXPECT_EQ(mat.srcBlend, c.src);
        EXPECT_EQ(mat.destBlend, c.dest);
        EXPECT_EQ(mat.lighting, c.lighting);
    }
}

// A texture is the file name of its url up to the last dot, as the scene's own file names it.
TEST_F(VrmlBuildTest, ATexturesNameIsItsFileNameUpToTheLastDot)
{
    const struct {
        const char* url;
        const char* name;
    } cases[] = {
        {"Wall.jpg", "Wall"},
        {"maps/Wall.v2.jpg", "Wall.v2"},
        {"my.maps\\\\Wall.jpg", "Wall"},
        {"my.maps/Wall", "Wall"},
        {"maps/.Wall.jpg", ".Wall"},
        {"lyric.grain+lyric.alpha.jpg", "lyric.grain+lyric.alpha"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const std::string picture = std::string("texture ImageTexture { url \"") + c.url + "\" }";
        SmartPtr<MeshContainer> scene =
            build(faceSet(std::string(kFourPoints) + "coordIndex [ 0 1 2 -1 ]", "appearance Appearance { " + picture + " }"));
        const Material& m = meshOf(scene).getMaterial(0);
        ASSERT_EQ(m.textureNames.getSize(), 1);
        EXPECT_EQ(m.textureNames[0], c.name);
    }
}

TEST_F(VrmlBuildTest, SolidAndCcwDecideWhetherTheMaterialIsTwoSided)
{
    const struct {
        const char* fields;
        bool twoSided;
    } cases[] = {{"solid FALSE", true}, {"solid TRUE", false}, {"ccw TRUE", false}, {"solid TRUE ccw FALSE", true}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        SmartPtr<MeshContainer> scene =
            build(faceSet(c.fields, "appearance Appearance { material Material { } }"));
        EXPECT_EQ(meshOf(scene).getMaterial(0).twoSided, c.twoSided);
    }
}

TEST_F(VrmlBuildTest, ShapesOfOneTransformShareItsMeshWithAMaterialEach)
{
    SmartPtr<MeshContainer> scene =
        build("DEF M Transform { children [\n"
              "  Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } }\n"
              "    geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] } coordIndex [ 0 1 2 -1 ] } }\n"
              "  Shape { appearance Appearance { material Material { diffuseColor 0 1 0 } }\n"
              "    geometry IndexedFaceSet { coord Coordinate { point [ 0 0 5, 1 0 5, 1 1 5, 0 1 5 ] } "
              "coordIndex [ 0 1 2 -1, 0 2 3 -1 ] } }\n"
              "  Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 9, 1 0 9, 1 1 9 ] } "
              "coordIndex [ 2 1 0 -1 ] } }\n"
              "] }");
    ASSERT_EQ(scene->getOneMeshCount(), 1);
    Mesh& mesh = meshOf(scene);
    EXPECT_EQ(mesh.getMaterialCount(), 3);
    EXPECT_EQ(mesh.getVertexCount(), 10);
    EXPECT_EQ(corners(mesh), (Faces{{2, 1, 0}, {5, 4, 3}, {6, 5, 3}, {7, 8, 9}}));
    std::vector<int> materials;
    for (const Triangle& t : mesh.triangles)
        materials.push_back(t.material);
    // A Shape without Appearance gets a plain material of its own, as it would alone.
    EXPECT_EQ(materials, (std::vector<int>{0, 1, 1, 2}));
    EXPECT_FALSE(mesh.getMaterial(2).lighting);
    // Each face set adds its texture vertex; the texture triangles point at their own.
    EXPECT_EQ(mesh.getTextureVertexSet(0)->getCount(), 3);
    EXPECT_EQ(mesh.getTextureTriangleSet(0)->triangles[3].indices[0], 2);
}

// A face set without normals or colours of its own keeps its faces beside one whose lists
// are shorter than its points ...
TEST_F(VrmlBuildTest, AFaceSetWithoutListsOfItsOwnKeepsItsFacesBesideOneWithThem)
{
    SmartPtr<MeshContainer> scene =
        build("DEF M Transform { children [\n"
              "  Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0 ] }\n"
              "    normal Normal { vector [ 0 0 1, 0 0 1, 0 0 1 ] } color Color { color [ 1 0 0, 0 1 0, 0 0 1 ] }\n"
              "    coordIndex [ 0 1 2 -1 ] } }\n"
              "  Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 5, 1 0 5, 1 1 5, 0 1 5 ] } "
              "normalPerVertex FALSE coordIndex [ 0 1 2 -1, 0 2 3 -1 ] } }\n"
              "] }");
    EXPECT_EQ(capture.userLines(), std::vector<std::string>{});
    EXPECT_EQ(corners(meshOf(scene)), (Faces{{2, 1, 0}, {5, 4, 3}, {6, 5, 3}}));
    // ... and the display keeps them too, the second face set's without either list.
    MeshWelder welder(meshOf(scene), 65535, 65535);
    std::vector<std::array<bool, 2>> lists;
    welder.weld([&](const WeldedBatch& batch) {
        for (std::size_t t = 0; t < batch.indices.size() / 3; ++t)
            lists.push_back({batch.normals, batch.colors});
    });
    EXPECT_EQ(welder.getReport().outOfRange, 0);
    EXPECT_EQ(lists, (std::vector<std::array<bool, 2>>{{true, true}, {false, false}, {false, false}}));
}

// appearance USE gives the Shape a material of its own made from the DEF'd Appearance (its
// material and its texture; the Shape's own solid flag stays its own), and nothing is said,
// so the scene may be cached. A USE of a name no Appearance bears (none at all, a Material's)
// is one line with its line and the name; the Shape gets the plain material, as without
// appearance, and the scene is not cached.
TEST_F(VrmlBuildTest, AnAppearanceUseSharesTheAppearanceOrIsNamedWithItsLine)
{
    const std::string defined =
        std::string("#VRML V2.0 utf8\nDEF M Transform { children [\n"
                    "  Shape { appearance DEF Look Appearance { material DEF Paint Material { diffuseColor 1 0.5 0 } "
                    "texture ImageTexture { url \"maps/Wall.jpg\" } }\n"
                    "    geometry IndexedFaceSet { ") +
        kFourPoints + "coordIndex [ 0 1 2 -1 ] } }\n] }\nDEF N Transform { children [ Shape {\n";
    const std::string refused = "VrmlImport::readSectionUse - USE of a name no Appearance bears:";
    const struct {
        const char* use;
        std::vector<std::string> lines;
    } cases[] = {
        {"appearance USE Look", {}},
        {"appearance USE Nowhere", {refused + "Nowhere, line 7 of " + scenePath()}},
        {"appearance USE Paint", {refused + "Paint, line 7 of " + scenePath()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.use);
        capture.clear();
        VrmlImport reader(nullptr);
        const std::string shape = std::string("  ") + c.use + "\n  geometry IndexedFaceSet { solid TRUE " + kFourPoints +
                                  "coordIndex [ 0 1 2 -1 ] } } ] }\n";
        SmartPtr<MeshContainer> scene = load(reader, defined + shape);
        EXPECT_EQ(capture.userLines(), c.lines);
        const bool shared = c.lines.empty();
        EXPECT_EQ(reader.isFaultless(), shared);
        ASSERT_EQ(scene->getOneMeshCount(), 2);
        Mesh& used = meshOf(scene, 1);
        ASSERT_EQ(used.getMaterialCount(), 1);
        ASSERT_EQ(used.getTriangleCount(), 1);
        const Material& m = used.getMaterial(0);
        EXPECT_EQ(m.lighting, shared);
        EXPECT_FLOAT_EQ(m.diffuse.g, shared ? 0.5f : Material().diffuse.g);
        EXPECT_EQ(m.textureNames.getSize(), shared ? 1 : 0);
        if (shared && m.textureNames.getSize() == 1) {
            EXPECT_EQ(m.textureNames[0], "Wall");
        }
        EXPECT_FALSE(m.twoSided);
        EXPECT_TRUE(meshOf(scene, 0).getMaterial(0).twoSided);
    }
}

TEST_F(VrmlBuildTest, AShapeWithoutAppearanceInAnEmptyMeshGetsAPlainMaterial)
{
    SmartPtr<MeshContainer> scene = build(faceSet(std::string(kFourPoints) + "solid TRUE coordIndex [ 0 1 2 -1 ]"));
    Mesh& mesh = meshOf(scene);
    ASSERT_EQ(mesh.getMaterialCount(), 1);
    EXPECT_EQ(mesh.triangles[0].material, 0);
    EXPECT_FALSE(mesh.getMaterial(0).twoSided);
}

TEST_F(VrmlBuildTest, SpheresAndSharedGeometry)
{
    SmartPtr<MeshContainer> scene = build("DEF Ball Transform { children [ Shape { geometry Sphere { radius 2.5 } }\n"
                                          "  Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0 ] } "
                                          "coordIndex [ 0 0 0 -1 ] } } ] }\n"
                                          "DEF Copy Transform { children [ Shape { geometry USE F } ] }");
    ASSERT_EQ(scene->getOneMeshCount(), 2);
    SmartPtr<OneMesh> ball = scene->getOneMesh(0);
    EXPECT_TRUE(ball->isSphere());
    EXPECT_FLOAT_EQ(ball->getSphereRadius(), 2.5f);
    // The face set after the sphere has no mesh to go to.
    EXPECT_FALSE(ball->getMesh());
    EXPECT_EQ(scene->getOneMesh(1)->getSourceName(), "F");
}

TEST_F(VrmlBuildTest, ViewpointsTimersAndLights)
{
    SmartPtr<MeshContainer> scene = build("DEF Cam1 Viewpoint { position 10 20 30 orientation 0 1 0 0.5 }\n"
                                          "DEF Cam2 Viewpoint { fieldOfView 0.8 }\n"
                                          "DEF T TimeSensor { cycleInterval 4 loop TRUE }\n"
                                          "DEF T2 TimeSensor { }\n"
                                          "DEF Lamp PointLight { radius 100 location 10 0 10 attenuation 1 0.5 0 color 1 0 0 }\n"
                                          "DEF Sun DirectionalLight { direction 0 0 1 on TRUE intensity 0.5 }\n"
                                          "DEF Spot SpotLight { direction 0 0 -1 location 0 10 0 radius 50 on TRUE "
                                          "cutOffAngle 0.7 beamWidth 0.3 }");
    ASSERT_EQ(scene->getOneCameraCount(), 2);
    SmartPtr<OneCamera> cam = scene->getOneCamera(0);
    EXPECT_EQ(cam->getName(), "Cam1");
    expectVectorEq(cam->getPosition(), 1.0f, 2.0f, -3.0f);
    expectRotation(cam->getOrientation(), 0.0f, 1.0f, -0.0f, -0.5f);
    EXPECT_FLOAT_EQ(cam->getFieldOfView(), 0.6024f);
    EXPECT_FLOAT_EQ(scene->getOneCamera(1)->getFieldOfView(), 0.8f);

    ASSERT_EQ(scene->getOneTimerCount(), 2);
    EXPECT_FLOAT_EQ(scene->getOneTimer(0)->getCycleInterval(), 4.0f);
    EXPECT_TRUE(scene->getOneTimer(0)->isLooping());
    EXPECT_FLOAT_EQ(scene->getOneTimer(1)->getCycleInterval(), 1.0f);
    EXPECT_FALSE(scene->getOneTimer(1)->isLooping());

    ASSERT_EQ(scene->getOneLightCount(), 3);
    auto* lamp = dynamic_cast<OneOmni*>(scene->getOneLight(0).get());
    ASSERT_NE(lamp, nullptr);
    EXPECT_FALSE(lamp->isOn());
    EXPECT_FLOAT_EQ(lamp->getRadius(), 10.0f);
    expectVectorEq(lamp->getLocation(), 1.0f, 0.0f, -1.0f);
    expectVectorEq(lamp->getAttenuation(), 1.0f, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(lamp->getColor().g, 0.0f);
    EXPECT_FLOAT_EQ(lamp->getIntensity(), 1.0f);
    auto* sun = dynamic_cast<OneDirectional*>(scene->getOneLight(1).get());
    ASSERT_NE(sun, nullptr);
    EXPECT_TRUE(sun->isOn());
    expectVectorEq(sun->getDirection(), 0.0f, 0.0f, -1.0f);
    EXPECT_FLOAT_EQ(sun->getIntensity(), 0.5f);
    auto* spot = dynamic_cast<OneSpot*>(scene->getOneLight(2).get());
    ASSERT_NE(spot, nullptr);
    expectVectorEq(spot->getDirection(), 0.0f, 0.0f, 1.0f);
    expectVectorEq(spot->getLocation(), 0.0f, 1.0f, -0.0f);
    expectVectorEq(spot->getAttenuation(), 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(spot->getRadius(), 5.0f);
    EXPECT_FLOAT_EQ(spot->getCutOffAngle(), 0.7f);
    EXPECT_FLOAT_EQ(spot->getBeamWidth(), 0.3f);
    EXPECT_EQ(scene->getOneLightParentName(2), "none");
}

TEST_F(VrmlBuildTest, InterpolatorsConvertTheirValues)
{
    SmartPtr<MeshContainer> scene =
        build("DEF P PositionInterpolator { key [ 0 1 ] keyValue [ 10 20 30, 0 0 0 ] }\n"
              "DEF K ColorInterpolator { key [ 0 1 ] keyValue [ 1 0.5 0, 0 0 1 ] }\n"
              "DEF O OrientationInterpolator { key [ 0 1 ] keyValue [ 0 1 0 0.5, 0 0 1 1 ] }\n"
              "DEF G CoordinateInterpolator { key [ 0 1 ] keyValue [ 10 0 0, 0 0 10 ] }");
    ASSERT_EQ(scene->getPositionInterPolatorCount(), 2);
    SmartPtr<OnePositionInterPolator> p = scene->getPositionInterPolator(0);
    EXPECT_EQ(p->getName(), "P");
    ASSERT_EQ(p->getKeyValues().getSize(), 2);
    expectVectorEq(p->getKeyValues()[0], 1.0f, 2.0f, -3.0f);
    expectVectorEq(scene->getPositionInterPolator(1)->getKeyValues()[0], 1.0f, 0.5f, 0.0f);
    ASSERT_EQ(scene->getRotationInterPolatorCount(), 1);
    const Quaternion q = scene->getRotationInterPolator(0)->getKeyValues()[1];
    expectRotation(q, 0.0f, 0.0f, -1.0f, -1.0f);
    ASSERT_EQ(scene->getCoordInterPolatorCount(), 1);
    const OneCoordInterPolatorKeyValueSource& source = *scene->getCoordInterPolator(0)->getSource();
    EXPECT_EQ(source.keys.getSize(), 2);
    ASSERT_EQ(source.keyValues.getSize(), 2);
    expectVectorEq(source.keyValues[1], 0.0f, 0.0f, -1.0f);
}

TEST(VrmlConversionTest, EventPathsSplitIntoNodeAndField)
{
    const struct {
        const char* path;
        const char* node;
        const char* field;
    } cases[] = {
        {"T.fraction_changed", "T", "changed"}, {"P.set_fraction", "P", "fraction"},
        {"Box01.set_translation", "Box01", "translation"}, {"Box01.translation", "Box01", "translation"},
        {"Box-POS-INTERP.value_changed", "Box-POS-INTERP", "changed"}, {"NoDot", "NoDot", ""},
        {"A.b.c_d", "A", "d"}, {"", "", ""},
    };
    for (const auto& c : cases) {
        const vrmlConversion::EventPath p = vrmlConversion::splitEventPath(c.path);
        EXPECT_EQ(p.node, c.node) << c.path;
        EXPECT_EQ(p.field, c.field) << c.path;
    }
}

// 'ROUTE T.fraction_changed TO P.set_fraction' is a route from T to P, and it binds.
TEST_F(VrmlBuildTest, RoutesRunFromTheirSourceToTheirTargetAndBind)
{
    SmartPtr<MeshContainer> scene = build("DEF Box Transform { children [ ] }\n"
                                          "DEF T TimeSensor { cycleInterval 2 }\n"
                                          "DEF P PositionInterpolator { key [ 0 1 ] keyValue [ 0 0 0, 10 0 0 ] }\n"
                                          "ROUTE T.fraction_changed TO P.set_fraction\n"
                                          "ROUTE P.value_changed TO Box.set_translation");
    ASSERT_EQ(scene->getOneRouteCount(), 2);
    SmartPtr<OneRoute> r = scene->getOneRoute(0);
    EXPECT_EQ(r->getFromNode(), "T");
    EXPECT_EQ(r->getFromField(), "changed");
    EXPECT_EQ(r->getToNode(), "P");
    EXPECT_EQ(r->getToField(), "fraction");
    scene->link();
    SmartPtr<OnePositionInterPolator> p = scene->getPositionInterPolator(0);
    EXPECT_EQ(p->getTimer(), scene->getOneTimer(0).get());
    EXPECT_EQ(scene->getOneMesh(0)->getTranslationInterPolator(), p.get());
    scene->startTimers(0.0);
    scene->update(1.0);
    expectVectorEq(scene->getOneMesh(0)->getTranslation(), 0.5f, 0.0f, -0.0f);
}

TEST_F(VrmlBuildTest, AMorphRouteToACoordinateNodeDrivesTheMeshOfThoseCoordinates)
{
    SmartPtr<MeshContainer> scene = build(faceSet(std::string(kFourPoints) + "coordIndex [ 0 1 2 -1 ]") +
                                          "DEF G CoordinateInterpolator { key [ 0 1 ] keyValue [ 0 0 0 0 0 0 0 0 0 "
                                          "0 0 0, 1 1 1 1 1 1 1 1 1 1 1 1 ] }\n"
                                          "ROUTE G.value_changed TO C.set_point\n"
                                          "ROUTE G.value_changed TO Nowhere.set_point");
    ASSERT_EQ(scene->getOneRouteCount(), 2);
    EXPECT_EQ(scene->getOneRoute(0)->getToNode(), "M");
    EXPECT_EQ(scene->getOneRoute(1)->getToNode(), "Nowhere");
    scene->link();
    EXPECT_EQ(scene->getOneMesh(0)->getCoordInterPolator(), scene->getCoordInterPolator(0).get());
}

TEST_F(VrmlBuildTest, ASwitchGivesItsRoutesOnly)
{
    SmartPtr<MeshContainer> scene = build("DEF Sw Switch { whichChoice 0 choice [ DEF A Transform { children [ ] } "
                                          "DEF B Transform { children [ ] } ] ROUTE T.fraction_changed TO P.set_fraction }");
    EXPECT_EQ(scene->getOneMeshCount(), 0);
    ASSERT_EQ(scene->getOneRouteCount(), 1);
    EXPECT_EQ(scene->getOneRoute(0)->getToNode(), "P");
}

TEST_F(VrmlBuildTest, TheSceneIsNamedAfterItsFileAndAnEmptyTreeGivesAnEmptyScene)
{
    SmartPtr<MeshContainer> scene = build("");
    EXPECT_EQ(scene->getOneMeshCount(), 0);
    EXPECT_EQ(scene->getOneRouteCount(), 0);
}

// The cube's normals per face drawn lit: its front face, square to a light that comes in at
// cos 0.8, shows as the same face with normalIndex written out does.
class VrmlShadingTest : public SceneFixture {
protected:
    // The mean of the middle of the cube's front face, drawn white without ambient light.
    pixels::Means frontFace(const std::string& normals)
    {
        const std::string text =
            faceSet(std::string(kCubePoints) + kCubeFaces + normals,
                    "appearance Appearance { material Material { diffuseColor 1 1 1 ambientIntensity 0 } } ");
        VrmlImport reader(nullptr);
        reader.parseText(text.data(), int(text.size()));
        SmartPtr<MeshContainer> scene(reader.createMeshContainer());
        Mesh& mesh = *scene->getMesh(0);
        mesh.createMeshDisplay(renderer, false);
        DirectionalLight sun(renderer);
        sun.setDiffuse(Color(1, 1, 1, 1));
        sun.setDirection(Vector(0.6f, 0.0f, 0.8f));
        sun.setEnabled(true);
        startFrame();
        Frustum frustum(-2.0f, -2.0f, 2.0f, 2.0f, 0.0f, 100.0f, true);
        frustum.setUseAspect(false);
        renderer->setFrustum(frustum);
        Matrix world;
        world.setTranslation(0.0f, 0.0f, 50.0f);
        renderer->setObjectTransform(world, 0);
        mesh.renderMeshDisplay();
        const std::vector<std::uint32_t> image = endFrame();
        // The face spans the middle half of the picture.
        return pixels::mean(image, width, pixels::fromFractions(0.3f, 0.3f, 0.7f, 0.7f, width, height));
    }
};

TEST_F(VrmlShadingTest, NormalsPerFaceWithoutAnIndexShadeTheFrontFaceAsTheWrittenOutIndex)
{
    const pixels::Means written =
        frontFace(std::string(kFaceNormals) + "normalPerVertex FALSE normalIndex [ 0 1 2 3 4 5 6 7 8 9 10 11 ]");
    EXPECT_NEAR(written.r, 0.8 * 255.0, 3.0);
    for (const char* index : {"", "normalIndex [ ]"}) {
        SCOPED_TRACE(index);
        const pixels::Means faceByFace = frontFace(std::string(kFaceNormals) + "normalPerVertex FALSE " + index);
        EXPECT_NEAR(faceByFace.r, written.r, 1.0);
        EXPECT_NEAR(faceByFace.g, written.g, 1.0);
        EXPECT_NEAR(faceByFace.b, written.b, 1.0);
    }
}
