#include "core/Image.h"
#include "render/DirectionalLight.h"
#include "scene/MeshContainer.h"
#include "scene/mesh/Mesh.h"
#include "scene/nodes/OneMesh.h"
#include "scene/vrml/VrmlImport.h"
#include "tests/support/PixelRegion.h"
#include "tests/support/SceneFixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A quad left of the middle and a cube right of it, each the face set of one Shape; the
// quad's lists and the Shapes' appearances are each case's own.
std::string leftQuad(const std::string& appearance, const std::string& lists)
{
    return "Shape { " + appearance + " geometry IndexedFaceSet { coord Coordinate { point [ -10 -5 0, -1 -5 0, "
           "-1 5 0, -10 5 0 ] } " + lists + " coordIndex [ 0 1 2 -1, 0 2 3 -1 ] } }\n";
}

std::string rightCube(const std::string& appearance, const std::string& lists)
{
    return "Shape { " + appearance + " geometry IndexedFaceSet { coord Coordinate { point [ 3 -4 -4, 11 -4 -4, "
           "11 4 -4, 3 4 -4, 3 -4 4, 11 -4 4, 11 4 4, 3 4 4 ] } " + lists +
           " coordIndex [ 4 5 6 -1 4 6 7 -1 1 0 3 -1 1 3 2 -1 5 1 2 -1 5 2 6 -1 0 4 7 -1 0 7 3 -1 "
           "7 6 2 -1 7 2 3 -1 0 1 5 -1 0 5 4 -1 ] } }\n";
}

// A face set of the quad's corners without points of its own.
std::string bareQuad(const std::string& appearance, const std::string& lists)
{
    return "Shape { " + appearance + " geometry IndexedFaceSet { " + lists + " coordIndex [ 0 1 2 -1, 0 2 3 -1 ] } }\n";
}

const char* const kTurned = "rotation 1 1 0 0.5 ";

// Appearances and lists the cases share.
const char* const kPlainLook = "appearance Appearance { } ";
const char* const kLitLook = "appearance Appearance { material Material { diffuseColor 1 0.6 0.3 "
                             "emissiveColor 0.1 0.2 0.4 } } ";
const char* const kCornerColors = "color Color { color [ 1 0 0, 0 1 0, 0 0 1 ] } colorIndex [ 0 1 2 -1 0 2 1 -1 ] ";
const char* const kCornerNormals =
    "normal Normal { vector [ 0 0 1, 0.5 0 1, 0 0.5 1 ] } normalIndex [ 0 1 2 -1 0 2 1 -1 ] ";
const char* const kQuadTexturePoints = "texCoord TextureCoordinate { point [ 0.1 0.1, 0.9 0.1, 0.9 0.9, 0.1 0.9 ] } ";
const char* const kCubeTexturePoints = "texCoord TextureCoordinate { point [ 0.9 0.9, 0.1 0.9, 0.1 0.1, 0.9 0.1, "
                                       "0.9 0.9, 0.1 0.9, 0.1 0.1, 0.9 0.1 ] } ";

// One Transform holding the Shapes, in their order.
std::string oneTransform(const std::vector<std::string>& shapes)
{
    std::string children;
    for (const std::string& shape : shapes)
        children += shape;
    return std::string("DEF Both Transform { ") + kTurned + "children [\n" + children + "] }\n";
}

// Each Shape in a Transform of its own, the same as the one above.
std::string ownTransforms(const std::vector<std::string>& shapes)
{
    std::string text;
    for (std::size_t i = 0; i < shapes.size(); ++i)
        text += "DEF Own" + std::to_string(i) + " Transform { " + kTurned + "children [\n" + shapes[i] + "] }\n";
    return text;
}

} // namespace

// Shapes sharing a Transform draw as each would in a Transform of its own, whatever lists
// (colours, normals, texture points) or appearance one has and the other lacks, in either
// order: the two pictures agree pixel for pixel, and both halves show their Shape.
class VrmlSharedTransformTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // Four colours in quarters: texture coordinates show where they point.
        Image checker;
        checker.allocate(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                checker.getPixels()[y * 16 + x] = x < 8 ? (y < 8 ? 0xFFF02020u : 0xFF20F020u)
                                                       : (y < 8 ? 0xFF2020F0u : 0xFFF0F0F0u);
        checker.saveJPG((dir.path() + "checker").c_str(), 95);
    }

    std::vector<std::uint32_t> draw(const std::string& text)
    {
        VrmlImport reader(renderer);
        reader.parseText(text.data(), int(text.size()));
        scene = reader.createMeshContainer();
        drawnTriangles = 0;
        for (int i = 0; i < scene->getOneMeshCount(); ++i)
            if (const Mesh* mesh = scene->getOneMesh(i)->getMesh().get())
                drawnTriangles += mesh->getTriangleCount();
        scene->link();
        return picture(*scene);
    }

    // The quad alone is drawn, in one Transform as in Transforms of their own (with elsewhere
    // after either): the same lines said, its two triangles, the same picture, its half lit and
    // the other half empty.
    void expectOnlyTheQuadDrawn(const std::vector<std::string>& shapes, const std::string& elsewhere,
                                const std::vector<std::string>& lines)
    {
        capture.clear();
        const std::vector<std::uint32_t> apart = draw(ownTransforms(shapes) + elsewhere);
        EXPECT_EQ(capture.userLines(), lines);
        EXPECT_EQ(drawnTriangles, 2);
        capture.clear();
        const std::vector<std::uint32_t> shared = draw(oneTransform(shapes) + elsewhere);
        EXPECT_EQ(capture.userLines(), lines);
        EXPECT_EQ(drawnTriangles, 2);
        EXPECT_TRUE(pixels::same(shared, apart, width));
        const auto half = [&](float x0) {
            return pixels::brightest(shared, width, pixels::fromFractions(x0, 0.0f, x0 + 0.5f, 1.0f, width, height));
        };
        EXPECT_GT(half(0.0f), 60);
        EXPECT_EQ(half(0.5f), 0);
    }

    // A linked scene drawn under the light and camera every case uses.
    std::vector<std::uint32_t> picture(MeshContainer& linked)
    {
        DirectionalLight sun(renderer);
        sun.setDiffuse(Color(1, 1, 1, 1));
        sun.setDirection(Vector(0.6f, -0.3f, 0.8f));
        sun.setEnabled(true);
        startFrame();
        Frustum frustum(-2.0f, -2.0f, 2.0f, 2.0f, 0.0f, 100.0f, true);
        frustum.setUseAspect(false);
        renderer->setFrustum(frustum);
        Matrix place;
        place.setTranslation(0.0f, 0.0f, 50.0f);
        linked.render(place);
        return endFrame();
    }

    void TearDown() override
    {
        scene.release();
        SceneFixture::TearDown();
    }

    // The scene drawn last, and the triangles its meshes were built with.
    SmartPtr<MeshContainer> scene;
    int drawnTriangles = 0;
};

TEST_F(VrmlSharedTransformTest, EachShapeDrawsAsInATransformOfItsOwn)
{
    const std::string textured = "appearance Appearance { texture ImageTexture { url \"checker.jpg\" } } ";
    const std::string faceColors = "color Color { color [ 1 0 0, 0 1 0, 0 0 1 ] } colorPerVertex FALSE "
                                   "colorIndex [ 0 0 1 1 2 2 0 0 1 1 2 2 ] ";
    const std::string sideNormals = "normal Normal { vector [ 0 0 1, 0 0 -1, 1 0 0, -1 0 0, 0 1 0, 0 -1 0 ] } "
                                    "normalPerVertex FALSE normalIndex [ 0 0 1 1 2 2 3 3 4 4 5 5 ] ";
    const struct {
        const char* name;
        std::string quad;
        std::string cube;
    } cases[] = {
        // Unlit: the cube white, the quad in its colours.
        {"colours", leftQuad(kPlainLook, kCornerColors), rightCube(kPlainLook, "")},
        {"colours on the cube", leftQuad(kPlainLook, ""), rightCube(kPlainLook, faceColors)},
        // Lit: the cube without normals shows its ambient and emissive light only.
        {"normals", leftQuad(kLitLook, kCornerNormals), rightCube(kLitLook, "")},
        {"normals on the cube", leftQuad(kLitLook, ""), rightCube(kLitLook, sideNormals)},
        {"texture points", leftQuad(textured, kQuadTexturePoints), rightCube(textured, "")},
        {"texture points on the cube", leftQuad(textured, ""), rightCube(textured, kCubeTexturePoints)},
        // A Shape without appearance is white and unlit beside a lit one.
        {"appearance", leftQuad(kLitLook, ""), rightCube("", "")},
    };
    for (const auto& c : cases) {
        for (bool quadFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (quadFirst ? ", quad first" : ", cube first"));
            const std::vector<std::string> shapes =
                quadFirst ? std::vector<std::string>{c.quad, c.cube} : std::vector<std::string>{c.cube, c.quad};
            capture.clear();
            const std::vector<std::uint32_t> apart = draw(ownTransforms(shapes));
            const std::vector<std::uint32_t> shared = draw(oneTransform(shapes));
            EXPECT_EQ(capture.countStarting("Mesh::createMeshDisplay"), 0);
            EXPECT_EQ(capture.userLines(), std::vector<std::string>{});
            EXPECT_TRUE(pixels::same(shared, apart, width));
            for (float x0 : {0.0f, 0.5f})
                EXPECT_GT(pixels::brightest(shared, width, pixels::fromFractions(x0, 0.0f, x0 + 0.5f, 1.0f, width,
                                                                                height)),
                          60);
        }
    }
}

// A face set without points, normals or colours of its own beside one with them draws as in a
// Transform of its own, where its indices name nothing: its faces are left out, with the same
// line, rather than drawn over the other Shape's points or with its normals or colours.
TEST_F(VrmlSharedTransformTest, AFaceSetWithoutAListOfItsOwnIsLeftOutAsInATransformOfItsOwn)
{
    const std::string outside = "VrmlImport::buildIndexedFaceSet - faces with indices outside their lists left out:";
    const std::string faceByFace = "[ 0 0 1 1 2 2 0 0 1 1 2 2 ] ";
    const struct {
        const char* name;
        std::string without;
        std::string lines;
    } cases[] = {
        {"no points", bareQuad(kLitLook, ""), outside + "(2) geometry"},
        {"no points, the others' lists", bareQuad(kLitLook, std::string(kCornerColors) + kCornerNormals),
         outside + "(2) geometry"},
        {"normalIndex without normals", rightCube(kLitLook, "normalPerVertex FALSE normalIndex " + faceByFace),
         outside + "(12) geometry"},
        {"colorIndex without colours", rightCube(kPlainLook, "colorPerVertex FALSE colorIndex " + faceByFace),
         outside + "(12) geometry"},
    };
    // The quad has points, normals and colours of its own: the other face set's indices would
    // all name some of them.
    const std::string quad = leftQuad(kLitLook, std::string(kCornerColors) + kCornerNormals);
    for (const auto& c : cases) {
        for (bool quadFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (quadFirst ? ", quad first" : ", quad last"));
            const std::vector<std::string> shapes =
                quadFirst ? std::vector<std::string>{quad, c.without} : std::vector<std::string>{c.without, quad};
            expectOnlyTheQuadDrawn(shapes, "", std::vector<std::string>{c.lines});
        }
    }
}

// appearance USE gives the Shape the Appearance DEF'd before it, its material and its
// texture, in the same Transform or another: the picture is the one with that Appearance
// written out. A USE of a name no Appearance bears (none at all, a Material's) is one line
// naming it, and the Shape draws with the plain material, as without appearance.
TEST_F(VrmlSharedTransformTest, AnAppearanceUseDrawsAsTheAppearanceWrittenOut)
{
    // The face sets have no normals: lit, they show their emissive light.
    const std::string orange = "Appearance { material Material { diffuseColor 1 0.5 0 emissiveColor 0.1 0.1 0.3 } } ";
    const std::string tiled = "Appearance { material Material { diffuseColor 1 1 0.6 emissiveColor 0.6 0.6 0.6 } "
                              "texture ImageTexture { url \"checker.jpg\" } } ";
    const std::string paint =
        "Appearance { material DEF Paint Material { diffuseColor 1 0.5 0 emissiveColor 0.3 0.3 0.5 } } ";
    const std::string refused = "VrmlImport::readSectionUse - USE of a name no Appearance bears:";
    const struct {
        const char* name;
        std::string defined;
        std::string used;
        std::string written;
        std::vector<std::string> lines;
    } cases[] = {
        {"material", "appearance DEF Orange " + orange, "appearance USE Orange ", "appearance " + orange, {}},
        {"material and texture", "appearance DEF Tiled " + tiled, "appearance USE Tiled ", "appearance " + tiled, {}},
        // Its material a USE in turn.
        {"material USE inside", "appearance DEF Look " + paint, "appearance USE Look ",
         "appearance Appearance { material USE Paint } ", {}},
        {"a name nothing bears", "appearance DEF Orange " + orange, "appearance USE Nowhere ", "",
         {refused + "Nowhere"}},
        {"a Material's name", "appearance " + paint, "appearance USE Paint ", "", {refused + "Paint"}},
    };
    using Arrange = std::string (*)(const std::vector<std::string>&);
    for (const auto& c : cases) {
        for (Arrange arrange : {&oneTransform, &ownTransforms}) {
            SCOPED_TRACE(std::string(c.name) + (arrange == &oneTransform ? ", one Transform" : ", two Transforms"));
            capture.clear();
            const std::vector<std::uint32_t> written = draw(
                arrange({leftQuad(c.defined, kQuadTexturePoints), rightCube(c.written, kCubeTexturePoints)}));
            EXPECT_EQ(capture.userLines(), std::vector<std::string>{});
            capture.clear();
            const std::vector<std::uint32_t> used = draw(
                arrange({leftQuad(c.defined, kQuadTexturePoints), rightCube(c.used, kCubeTexturePoints)}));
            EXPECT_EQ(capture.userLines(), c.lines);
            EXPECT_TRUE(pixels::same(used, written, width));
            for (float x0 : {0.0f, 0.5f})
                EXPECT_GT(pixels::brightest(used, width, pixels::fromFractions(x0, 0.0f, x0 + 0.5f, 1.0f, width,
                                                                               height)),
                          60);
        }
    }
}

// A Shape that adds nothing to draw beside one that does (the quad's face set, or a USE of
// it from another Transform), in either order, draws as in a Transform of its own: the other
// Shape draws, with the lines the Shape alone gives and no more, and another Transform's
// geometry USE of the quad still finds it.
TEST_F(VrmlSharedTransformTest, AShapeThatAddsNothingLeavesTheOtherAsInATransformOfItsOwn)
{
    const std::string unknownUse = "VrmlImport::buildShape - geometry USE of a name no face set bears:Nowhere";
    const std::string tooSmall =
        "VrmlImport::buildIndexedFaceSet - faces with fewer than three corners left out:(2) geometry";
    const std::string points = "coord Coordinate { point [ 3 -4 0, 11 -4 0, 11 4 0, 3 4 0 ] } ";
    const struct {
        const char* name;
        std::string nothing;
        std::vector<std::string> lines;
    } cases[] = {
        {"a geometry USE of a name nothing bears", "Shape { geometry USE Nowhere }\n", {unknownUse}},
        {"the same with an appearance", std::string("Shape { ") + kLitLook + "geometry USE Nowhere }\n", {unknownUse}},
        {"a geometry USE of the quad", "Shape { geometry USE Quad }\n", {}},
        {"a geometry USE of a face set without faces", "Shape { geometry USE Empty }\n", {}},
        {"a Box", std::string("Shape { ") + kLitLook + "geometry Box { size 8 8 8 } }\n", {}},
        {"a Cylinder", "Shape { geometry Cylinder { radius 4 height 8 } }\n", {}},
        {"an IndexedLineSet",
         std::string("Shape { ") + kLitLook + "geometry IndexedLineSet { " + points + "coordIndex [ 0 1 2 3 0 -1 ] } }\n",
         {}},
        {"an empty IndexedFaceSet", std::string("Shape { ") + kLitLook + "geometry IndexedFaceSet { } }\n", {}},
        {"points without coordIndex", "Shape { geometry IndexedFaceSet { " + points + "} }\n", {}},
        {"an empty coordIndex", "Shape { geometry IndexedFaceSet { " + points + "coordIndex [ ] } }\n", {}},
        {"faces too small", "Shape { geometry IndexedFaceSet { " + points + "coordIndex [ 0 1 -1 2 3 -1 ] } }\n",
         {tooSmall}},
        {"no geometry", std::string("Shape { ") + kLitLook + "}\n", {}},
    };
    std::string quad = leftQuad(kLitLook, std::string(kCornerColors) + kCornerNormals);
    quad.replace(quad.find("geometry "), 9, "geometry DEF Quad ");
    // Unturned, the quad's other copies lie in the left half too.
    const std::string others = "DEF Again Transform { children [ Shape { geometry USE Quad } ] }\n"
                               "DEF Blank Transform { children [ Shape { geometry DEF Empty IndexedFaceSet { } } ] }\n";
    const struct {
        const char* name;
        std::string shape;
        std::string elsewhere;
    } drawing[] = {
        {"the quad", quad, others},
        {"a USE of the quad", "Shape { geometry USE Quad }\n",
         others + "DEF Source Transform { children [\n" + quad + "] }\n"},
    };
    for (const auto& good : drawing) {
        for (const auto& c : cases) {
            for (bool goodFirst : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + " beside " + good.name + (goodFirst ? ", first" : ", last"));
                const std::vector<std::string> shapes = goodFirst ? std::vector<std::string>{good.shape, c.nothing}
                                                                  : std::vector<std::string>{c.nothing, good.shape};
                expectOnlyTheQuadDrawn(shapes, good.elsewhere, c.lines);
            }
        }
    }
}

// A Transform whose geometry USE brings another Transform's faces draws those and loses its
// own (a node draws one mesh), while a third Transform's USE of the face set it lost still
// draws that face set, in any order of the Transforms and of the Shapes: the picture is the
// one with every geometry written out where it is drawn, and so is the picture of the scene
// read back from its cache.
TEST_F(VrmlSharedTransformTest, AUseOfAFaceSetWhoseTransformDrawsAnotherStillDrawsIt)
{
    const std::string quad = leftQuad(kLitLook, std::string(kCornerColors) + kCornerNormals);
    const std::string cube = rightCube(kLitLook, "");
    std::string namedQuad = quad, namedCube = cube;
    namedQuad.replace(namedQuad.find("geometry "), 9, "geometry DEF Quad ");
    namedCube.replace(namedCube.find("geometry "), 9, "geometry DEF Cube ");
    const std::string useCube = "Shape { geometry USE Cube }\n";
    const std::string useQuad = "Shape { geometry USE Quad }\n";
    // The Transforms in the order given: B holds the quad and a USE of the cube (in turn, so its
    // drawing shows), A a USE of the quad, S the cube.
    const auto arrange = [&](const std::string& order, bool useFirst, bool used) {
        std::string text;
        int again = 0;
        for (char t : order) {
            if (t == 'B') {
                const std::vector<std::string> shapes =
                    !used ? std::vector<std::string>{cube}
                    : useFirst ? std::vector<std::string>{useCube, namedQuad}
                               : std::vector<std::string>{namedQuad, useCube};
                text += oneTransform(shapes);
            } else if (t == 'A') {
                text += "DEF Again" + std::to_string(again++) + " Transform { children [\n" + (used ? useQuad : quad) +
                        "] }\n";
            } else {
                text += "DEF Source Transform { children [\n" + (used ? namedCube : cube) + "] }\n";
            }
        }
        return text;
    };
    const struct {
        const char* order;
        bool useFirst;
    } cases[] = {
        {"BAS", false}, {"BAS", true}, {"ABS", false}, {"SBA", false},
        {"SAB", true},  {"BSA", false}, {"BAAS", false}, {"ABAS", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.order) + (c.useFirst ? ", the USE first" : ", the quad first"));
        capture.clear();
        const std::vector<std::uint32_t> written = draw(arrange(c.order, c.useFirst, false));
        capture.clear();
        const std::vector<std::uint32_t> used = draw(arrange(c.order, c.useFirst, true));
        EXPECT_EQ(capture.userLines(), std::vector<std::string>{});
        EXPECT_TRUE(capture.boxes().empty());
        EXPECT_TRUE(pixels::same(used, written, width));
        for (float x0 : {0.0f, 0.5f})
            EXPECT_GT(
                pixels::brightest(used, width, pixels::fromFractions(x0, 0.0f, x0 + 0.5f, 1.0f, width, height)), 60);
        // B draws the cube's mesh, each A the quad's, and every mesh some node draws has its
        // display.
        EXPECT_EQ(scene->getOneMeshByName("Both")->getMesh(), scene->getOneMeshByName("Source")->getMesh());
        for (int i = 0; i < scene->getOneMeshCount(); ++i) {
            const SmartPtr<OneMesh> node = scene->getOneMesh(i);
            const std::string name = node->getName().getCString();
            const Mesh* mesh = node->getMesh().get();
            ASSERT_TRUE(mesh) << name;
            EXPECT_TRUE(mesh->getMeshDisplay()) << name;
            if (name.compare(0, 5, "Again") == 0) {
                EXPECT_EQ(mesh->getTriangleCount(), 2) << name;
            }
        }

        const std::string cache = dir.path() + "scene.qvn";
        ASSERT_TRUE(scene->writeCache(cache.c_str()));
        SmartPtr<MeshContainer> copy = MeshContainer::readCache(renderer, cache.c_str());
        ASSERT_TRUE(copy);
        copy->link();
        EXPECT_TRUE(pixels::same(picture(*copy), written, width));
        EXPECT_TRUE(capture.boxes().empty());
    }
}
