#include "core/Image.h"
#include "render/DirectionalLight.h"
#include "scene/MeshContainer.h"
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

const char* const kTurned = "rotation 1 1 0 0.5 ";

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
        SmartPtr<MeshContainer> scene(reader.createMeshContainer());
        scene->link();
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
        scene->render(place);
        return endFrame();
    }
};

TEST_F(VrmlSharedTransformTest, EachShapeDrawsAsInATransformOfItsOwn)
{
    const std::string plain = "appearance Appearance { } ";
    const std::string lit = "appearance Appearance { material Material { diffuseColor 1 0.6 0.3 "
                            "emissiveColor 0.1 0.2 0.4 } } ";
    const std::string textured = "appearance Appearance { texture ImageTexture { url \"checker.jpg\" } } ";
    const std::string colors = "color Color { color [ 1 0 0, 0 1 0, 0 0 1 ] } colorIndex [ 0 1 2 -1 0 2 1 -1 ] ";
    const std::string faceColors = "color Color { color [ 1 0 0, 0 1 0, 0 0 1 ] } colorPerVertex FALSE "
                                   "colorIndex [ 0 0 1 1 2 2 0 0 1 1 2 2 ] ";
    const std::string normals =
        "normal Normal { vector [ 0 0 1, 0.5 0 1, 0 0.5 1 ] } normalIndex [ 0 1 2 -1 0 2 1 -1 ] ";
    const std::string sideNormals = "normal Normal { vector [ 0 0 1, 0 0 -1, 1 0 0, -1 0 0, 0 1 0, 0 -1 0 ] } "
                                    "normalPerVertex FALSE normalIndex [ 0 0 1 1 2 2 3 3 4 4 5 5 ] ";
    const std::string points = "texCoord TextureCoordinate { point [ 0.1 0.1, 0.9 0.1, 0.9 0.9, 0.1 0.9 ] } ";
    const std::string cubePoints = "texCoord TextureCoordinate { point [ 0.9 0.9, 0.1 0.9, 0.1 0.1, 0.9 0.1, "
                                   "0.9 0.9, 0.1 0.9, 0.1 0.1, 0.9 0.1 ] } ";
    const struct {
        const char* name;
        std::string quad;
        std::string cube;
    } cases[] = {
        // Unlit: the cube white, the quad in its colours.
        {"colours", leftQuad(plain, colors), rightCube(plain, "")},
        {"colours on the cube", leftQuad(plain, ""), rightCube(plain, faceColors)},
        // Lit: the cube without normals shows its ambient and emissive light only.
        {"normals", leftQuad(lit, normals), rightCube(lit, "")},
        {"normals on the cube", leftQuad(lit, ""), rightCube(lit, sideNormals)},
        {"texture points", leftQuad(textured, points), rightCube(textured, "")},
        {"texture points on the cube", leftQuad(textured, ""), rightCube(textured, cubePoints)},
        // A Shape without appearance is white and unlit beside a lit one.
        {"appearance", leftQuad(lit, ""), rightCube("", "")},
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
