#include "core/MathHelpers.h"
#include "effects/Effect30.h"
#include "effects/common/MeshBox.h"
#include "platform/win/MessageQueue.h"
#include "scene/nodes/OneMesh.h"
#include "scene/RM_Object.h"
#include "tests/effects/CubeMapEffectFixture.h"
#include "tests/effects/DrawStates.h"
#include "tests/effects/SceneEffectFixture.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

// A group without geometry holding a box with a normal per corner, and a ball marker.
const char* const kBoxScene = R"(#VRML V2.0 utf8
DEF Group01 Transform {
  children [
    DEF Box01 Transform {
      children [
        Shape {
          geometry IndexedFaceSet {
            coord Coordinate { point [ -10 -10 10, 10 -10 10, 10 10 10, -10 10 10, -10 -10 -10, 10 -10 -10, 10 10 -10, -10 10 -10 ] }
            normalPerVertex TRUE
            normal Normal { vector [ -1 -1 1, 1 -1 1, 1 1 1, -1 1 1, -1 -1 -1, 1 -1 -1, 1 1 -1, -1 1 -1 ] }
            coordIndex [ 0, 1, 2, -1, 2, 3, 0, -1, 5, 4, 7, -1, 7, 6, 5, -1, 1, 5, 6, -1, 6, 2, 1, -1,
                         4, 0, 3, -1, 3, 7, 4, -1, 3, 2, 6, -1, 6, 7, 3, -1, 4, 5, 1, -1, 1, 0, 4, -1 ]
          }
        }
      ]
    }
    DEF Ball01 Transform { children [ Shape { geometry Sphere { radius 3 } } ] }
  ]
}
)";

class Effect30Test : public WithSceneFiles<CubeMapEffectFixture> {
protected:
    void SetUp() override
    {
        WithSceneFiles::SetUp();
        writeJpeg("fur_alpha", 16, 16, 0xFFFFFFFFu);
    }

    // A scene of unit boxes (half size 1, normals along the diagonals): node 0 at the origin,
    // node 1 without geometry, node 2 at (10, 0, 0) scaled by `scale`.
    SmartPtr<MeshContainer> boxScene(float scale)
    {
        SmartPtr<MeshContainer> scene = new MeshContainer(renderer, "boxes");
        const auto box = [](uint32_t color) {
            SmartPtr<Mesh> mesh = new Mesh();
            mesh->setMaterialCount(1);
            mesh->setTextureSetCount(1);
            mesh->addColors(1, false);
            mesh->colors[0].set(float((color >> 16) & 255) / 255.0f, float((color >> 8) & 255) / 255.0f,
                                float(color & 255) / 255.0f, 1.0f);
            MeshBox::append(*mesh, Vector(0.0f, 0.0f, 0.0f), Vector(1.0f, 1.0f, 1.0f));
            return mesh;
        };
        scene->addOneMesh(box(0xFF400000u), "Box01", "");
        scene->addOneMesh(SmartPtr<Mesh>(), "Empty", "");
        scene->addOneMesh(box(0xFF004000u), "Box02", "");
        for (int i = 0; i < 3; ++i)
            scene->getOneMesh(i)->setScale(Vector(1.0f, 1.0f, 1.0f));
        scene->getOneMesh(2)->setScale(Vector(scale, scale, scale));
        scene->getOneMesh(2)->setTranslation(Vector(10.0f, 0.0f, 0.0f));
        scene->link();
        return scene;
    }
    SmartPtr<Effect30> furOn(const SmartPtr<MeshContainer>& scene)
    {
        SmartPtr<Effect30> fur = new Effect30(renderer);
        fur->texture = RM_Texture::global().getTexture("fur_alpha+fur_alpha");
        fur->scene = scene;
        fur->buildShells();
        return fur;
    }
};

} // namespace

// The scene by name; a shell mesh for the box, empty entries for the group and the marker.
TEST_F(Effect30Test, InitLoadsTheSceneAndCoatsOnlyTheNodesWithGeometry)
{
    writeText("furbox.wrl", kBoxScene);
    SmartPtr<Effect30> fur = new Effect30(renderer);
    fur->time = 4.0;
    fur->init("furbox");
    EXPECT_TRUE(capture.boxes().empty());
    EXPECT_EQ(fur->time, 0.0);
    EXPECT_EQ(fur->shellCount, 8);
    EXPECT_EQ(fur->shellDepth, 0.5f);
    EXPECT_FLOAT_EQ(fur->textureScale, 0.0083333338f);
    EXPECT_TRUE(fur->transform.equals(Matrix()));
    ASSERT_TRUE(fur->scene && fur->texture);
    bool named = false;
    for (int i = 0; i < textures.getEntryCount(); ++i)
        named |= textures.getEntry(i).name == "fur_alpha+fur_alpha";
    EXPECT_TRUE(named);
    ASSERT_EQ(fur->scene->getOneMeshCount(), 3);
    ASSERT_EQ(fur->shells.getSize(), 3);
    EXPECT_FALSE(fur->shells[0]) << "the group";
    EXPECT_FALSE(fur->shells[2]) << "the ball marker";
    ASSERT_TRUE(fur->shells[1]);
    EXPECT_EQ(fur->shells[1]->getTriangleCount(), 96);
    EXPECT_NE(fur->shells[1]->getMeshDisplay(), nullptr);

    // Drawing skips the empty entries: the box, then its one shell.
    renderer->beginScene();
    const int from = spy->mark();
    fur->render(nullptr, PASS_FRAME);
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 2);
    renderer->endScene();
    EXPECT_TRUE(capture.boxes().empty());
}

// A scene that cannot be loaded is reported, and the effect then has nothing to draw.
TEST_F(Effect30Test, AMissingSceneGivesNoShellsAndNothingDrawn)
{
    SmartPtr<Effect30> fur = new Effect30(renderer);
    fur->init("nosuchscene");
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text.rfind("RM_Object::loadObjectIntern - Object not found:nosuchscene, looked for as ", 0), 0u);
    EXPECT_FALSE(fur->scene);
    EXPECT_EQ(fur->shells.getSize(), 0);
    fur->update(1.0);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *fur, {0, false}));
}

// Eight shells of every triangle and vertex, one normal per vertex, one colour per shell.
TEST_F(Effect30Test, EachShellMeshHoldsEightCopiesOfItsSource)
{
    SmartPtr<Effect30> fur = furOn(boxScene(1.0f));
    ASSERT_EQ(fur->shells.getSize(), 3);
    EXPECT_FALSE(fur->shells[1]);
    Mesh& shell = *fur->shells[0];
    EXPECT_EQ(shell.getTriangleCount(), 96);
    EXPECT_EQ(shell.getVertexCount(), 64);
    EXPECT_EQ(shell.getNormalCount(), 8);
    EXPECT_EQ(shell.getColorCount(), 8);
    ASSERT_EQ(shell.getTextureSetCount(), 1);
    EXPECT_EQ(shell.getTextureVertexSet(0)->getCount(), 288);
    EXPECT_EQ(shell.getTextureTriangleSet(0)->getCount(), 96);
    EXPECT_FALSE(shell.getMaterial(0).twoSided);
    EXPECT_FALSE(shell.getMaterial(0).clearTextureStage);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(shell.colors[c].getARGB(), 0xFFFFFFFFu);
    // Triangle 12 s + t: the source's corners moved to shell s, normals unmoved, colour s.
    const Triangle& source = fur->scene->getMesh(0)->triangles[5];
    const Triangle& copy = shell.triangles[12 * 3 + 5];
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(copy.vertices[k], 8 * 3 + source.vertices[k]);
        EXPECT_EQ(copy.normals[k], source.vertices[k]);
        EXPECT_EQ(copy.colors[k], 3);
        EXPECT_EQ(shell.getTextureTriangleSet(0)->triangles[41].indices[k], 3 * 41 + k);
    }
}

// Shell s lies s / 8 x 0.5 of the world-space normal out; a scale-2 node doubles the spacing
// because the turned normals are not renormalised.
TEST_F(Effect30Test, ShellsStandOutAlongTheWorldNormals)
{
    SmartPtr<Effect30> fur = furOn(boxScene(2.0f));
    const float d = 0.57735026f;
    for (int node : {0, 2}) {
        SCOPED_TRACE(node);
        const Mesh& shell = *fur->shells[node];
        const float scale = node == 0 ? 1.0f : 2.0f;
        const Vector offset = node == 0 ? Vector(0.0f, 0.0f, 0.0f) : Vector(10.0f, 0.0f, 0.0f);
        for (int s = 0; s < 8; ++s)
            for (int v = 0; v < 8; ++v) {
                const Vector corner = MeshBox::corner(v, Vector(1.0f, 1.0f, 1.0f));
                const Vector normal = corner * d;
                const Vector expected = corner * scale + offset + normal * (scale * float(s) / 16.0f);
                const Vector& got = shell.vertices[8 * s + v];
                ASSERT_NEAR(got.x, expected.x, 1e-5f) << s << " " << v;
                ASSERT_NEAR(got.y, expected.y, 1e-5f) << s << " " << v;
                ASSERT_NEAR(got.z, expected.z, 1e-5f) << s << " " << v;
            }
    }
    // The spacing between the outermost shells: 0.0625 x |n| at scale 1, twice that at 2.
    const Vector one = fur->shells[0]->vertices[56] - fur->shells[0]->vertices[48];
    const Vector two = fur->shells[2]->vertices[56] - fur->shells[2]->vertices[48];
    EXPECT_NEAR(one.length(), 0.0625f, 1e-6f);
    EXPECT_NEAR(two.length(), 0.125f, 1e-6f);
}

// Per triangle: the origin ((t+1) t t, (t t + 1) t t) / 1000 modulo 1, the first edge along u,
// the second at its angle, both at 1/120 texture units per world unit.
TEST_F(Effect30Test, TextureCoordinatesArePerTriangleAtAFixedDensity)
{
    SmartPtr<Effect30> fur = furOn(boxScene(2.0f));
    const TextureVertexSet& uv = *fur->shells[0]->getTextureVertexSet(0);
    const auto expectUv = [&](int index, float u, float v) {
        EXPECT_NEAR(uv.vertices[index].coords[0], u, 1e-6f) << index;
        EXPECT_NEAR(uv.vertices[index].coords[1], v, 1e-6f) << index;
    };
    // Triangle 0 (corners 0, 1, 3 of the face towards -z): edges 2 and 2 sqrt 2 at 45 degrees.
    for (int s : {0, 5}) {
        const int first = 3 * (12 * s);
        expectUv(first, 0.0f, 0.0f);
        expectUv(first + 1, 2.0f / 120.0f, 0.0f);
        expectUv(first + 2, 2.0f / 120.0f, 2.0f / 120.0f);
    }
    expectUv(3 * 2, 0.012f, 0.020f);
    expectUv(3 * 1, 0.002f, 0.002f);
    // The scaled node's triangles span twice as much of the texture.
    const TextureVertexSet& scaled = *fur->shells[2]->getTextureVertexSet(0);
    EXPECT_NEAR(scaled.vertices[1].coords[0], 4.0f / 120.0f, 1e-6f);
    EXPECT_NEAR(scaled.vertices[2].coords[1], 4.0f / 120.0f, 1e-6f);
}

// The 32-bit products wrap (t = 2000 gives 8,004,000,000 and 16,000,004,000,000) and are read
// as signed before the division; no signed overflow happens on the way.
TEST_F(Effect30Test, TheTextureOriginsWrapIn32Bits)
{
    // The same products in 64 bits (wrapping only beyond them), cut to the low 32.
    const auto wrapped = [](unsigned long long product) {
        const auto bits = int32_t(uint32_t(product & 0xFFFFFFFFull));
        return mathFmod(float(bits) / 1000.0f, 1.0f);
    };
    for (int t : {0, 1, 2, 7, 999, 1290, 1291, 2000, 46341, 99999}) {
        SCOPED_TRACE(t);
        const unsigned long long n = unsigned(t);
        EXPECT_EQ(Effect30::originU(t), wrapped((n + 1) * n * n));
        EXPECT_EQ(Effect30::originV(t), wrapped((n * n + 1) * n * n));
        EXPECT_GE(Effect30::originU(t), 0.0f);
        EXPECT_LT(Effect30::originU(t), 1.0f);
    }
    EXPECT_FLOAT_EQ(Effect30::originU(2), 0.012f);
    EXPECT_FLOAT_EQ(Effect30::originV(2), 0.020f);
    // 2001 x 2000 x 2000 wraps to a negative number, -585,934,592.
    EXPECT_EQ(Effect30::originU(2000), mathFmod(-585934592.0f / 1000.0f, 1.0f));
}

// Bad data in a loaded scene: a corner outside the vertices is read nowhere, a normal index
// outside the normals takes the face's normal.
TEST_F(Effect30Test, CornersAndNormalsOutsideTheirListsAreNotRead)
{
    SmartPtr<MeshContainer> scene = boxScene(1.0f);
    Mesh& source = *scene->getMesh(0);
    source.triangles[3].normals[1] = 4000;
    source.triangles[4].vertices[2] = 70000;
    SmartPtr<Effect30> fur = furOn(scene);
    Mesh& shell = *fur->shells[0];
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(shell.triangles[12 * s + 4].vertices[0], -1);
    EXPECT_EQ(shell.triangles[12 + 5].vertices[0], 8 + source.triangles[5].vertices[0]);
    for (int v = 0; v < 8; ++v)
        EXPECT_NEAR(shell.normals[v].length(), 1.0f, 1e-5f) << v;
}

TEST_F(Effect30Test, TheSceneIsDrawnFirstThenTheShellsBlendedWithoutDepthWrites)
{
    SmartPtr<Effect30> fur = furOn(boxScene(1.0f));
    spy->name(fur->texture.get(), "fur");
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *fur, {PASS_FRAME | PASS_LAYER}));
    fur->transform.setTranslation(0.0f, 2.0f, 0.0f);
    for (int pass : {PASS_FRAME, PASS_LAYER}) {
        SCOPED_TRACE(pass);
        renderer->beginScene();
        const int from = spy->mark();
        fur->render(nullptr, pass);
        const std::vector<RendererSpy::Call> draws = spy->find(RendererRequest::DRAW_TRIANGLES, from);
        ASSERT_EQ(draws.size(), 4u) << "two boxes, two shells";
        // The shells' states come after the scene's draws.
        const int shellStates = drawStates::firstDraw(*spy, from) + 1;
        const int afterScene = drawStates::firstDraw(*spy, shellStates) + 1;
        EXPECT_TRUE(drawStates::beforeFirstDraw(*spy, afterScene,
                                                {{RS_ALPHABLENDENABLE, 1},
                                                 {RS_SRCBLEND, BLEND_SRCALPHA},
                                                 {RS_DESTBLEND, BLEND_INVSRCALPHA},
                                                 {RS_ZWRITEENABLE, 0}},
                                                {"setTexture 0 fur", "deferMode 0"}));
        EXPECT_EQ(spy->pendingTextureState(0, TSS_ADDRESSU), uint32_t(TADDRESS_WRAP));
        EXPECT_EQ(spy->pendingTextureState(0, TSS_ADDRESSV), uint32_t(TADDRESS_WRAP));
        const std::vector<RendererSpy::Call> worlds =
            spy->find(RendererRequest::OBJECT_TRANSFORM, afterScene, drawStates::firstDraw(*spy, afterScene));
        ASSERT_FALSE(worlds.empty());
        EXPECT_TRUE(worlds.back().matrix.equals(fur->transform));
        EXPECT_TRUE(drawStates::endsWith(*spy, from, {{RS_ZWRITEENABLE, 1}, {RS_ALPHABLENDENABLE, 0}}));
        EXPECT_TRUE(effectChecks::restored(renderer));
        renderer->endScene();
    }
    fur->setRunning(false);
    EXPECT_TRUE(effectChecks::passGating(renderer, *spy, *fur, {0, false}));
}

// White opaque fur covers the dark boxes; around them the frame stays black.
TEST_F(Effect30Test, OpaqueFurCoversTheBoxes)
{
    SmartPtr<Effect30> fur = furOn(boxScene(1.0f));
    startPerspectiveFrame(Vector(0.0f, 0.0f, -8.0f), Vector(0.0f, 0.0f, 0.0f), 1.0f, 100.0f);
    fur->render(nullptr, PASS_FRAME);
    const std::vector<uint32_t> shot = endFrame();
    // The box at the origin spans about an eighth of the width around the middle.
    EXPECT_TRUE(pixels::meanNear(shot, width, pixels::fromFractions(0.47f, 0.46f, 0.53f, 0.54f, width, height), 255,
                                 255, 255, 6));
    EXPECT_EQ(pixels::brightest(shot, width, pixels::fromFractions(0.0f, 0.0f, 0.3f, 0.3f, width, height)), 0);
}
