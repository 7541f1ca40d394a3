/*
 * Tests how a Mesh builds, refills and draws its MeshDisplay. A display has one InternMeshBuffer
 * per material in use, each with its own vertex and index buffer, and dynamic displays also keep
 * vertex maps. The tests cover the vertex format chosen from normals, colours and texture sets,
 * partial refills through updateMeshDisplay, and reports for meshes that cannot be built. They
 * also cover splitting large meshes, render states after blending, culling, the texture stage,
 * per-buffer callbacks, lighting, texture name markers, replaceTexture and bad texture indices.
 * The fixture's helpers build coloured quads, average screen pixels and read a vertex buffer back
 * as raw bytes or floats.
 */
#include "render/DirectionalLight.h"
#include "scene/mesh/InternTexture.h"
#include "scene/mesh/MeshDisplay.h"
#include "tests/scene/MeshShapes.h"
#include "tests/support/SceneFixture.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each test makes meshes, calls createMeshDisplay with the fixture's renderer and reads pixels
// back from endFrame.
class MeshDisplayTest : public SceneFixture {
protected:
    // A quad from (x0, y0) to (x1, y1) at depth z with one colour, normals facing the camera.
    static void quad(Mesh& mesh, float x0, float y0, float x1, float y1, float z, const Color& color)
    {
        // A 1×1 grid has four corners, which matches the four colours and normals set next.
        meshShapes::grid(mesh, 1, 1, x0, y0, x1, y1, z);
        mesh.setColorCount(4);
        mesh.setNormalCount(4);
        for (int i = 0; i < 4; ++i) {
            mesh.colors[i] = color;
            mesh.normals[i].set(0.0f, 0.0f, -1.0f);
        }
    }

    // Packs opaque ARGB, for example rgb(0x20, 0x40, 0x60) is 0xFF204060.
    static std::uint32_t rgb(int r, int g, int b) { return 0xFF000000u | std::uint32_t(r << 16 | g << 8 | b); }

    // The mean of a block of pixels around (x, y).
    std::uint32_t probe(const std::vector<std::uint32_t>& pixels, int x, int y) const
    {
        // The block is the 3×3 pixels around (x, y). Integer division truncates, so eight pixels
        // of 255 and one of 0 give 226.
        int sum[3] = {0, 0, 0};
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const std::uint32_t p = pixel(pixels, x + dx, y + dy);
                sum[0] += int((p >> 16) & 255), sum[1] += int((p >> 8) & 255), sum[2] += int(p & 255);
            }
        return rgb(sum[0] / 9, sum[1] / 9, sum[2] / 9);
    }

    std::string readBytes(InternMeshBuffer& buffer)
    {
        // Size in bytes is the vertex size times the vertex count. If lock returns null, the
        // string stays all zero bytes.
        std::string out(std::size_t(buffer.vertexBuffer->getFormat().getVertexSize() *
                                    buffer.vertexBuffer->getVertexCount()),
                        '\0');
        if (const std::uint8_t* p = buffer.vertexBuffer->lock(0, -1, true)) {
            std::memcpy(&out[0], p, out.size());
            buffer.vertexBuffer->unLock();
        }
        return out;
    }
    std::vector<float> readVertices(InternMeshBuffer& buffer)
    {
        const std::string bytes = readBytes(buffer);
        // Every four bytes are read as one float, so a packed 32-bit colour appears as float bits;
        // colorAt below copies such a slot back into an integer.
        std::vector<float> out(bytes.size() / 4, 0.0f);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }
};

struct CallbackRecord {
    std::vector<int> materials;
    std::vector<std::intptr_t> values;
};

// value2 carries the CallbackRecord and value1 is stored as given, so each call logs one material
// index and value.
bool recordCallback(Mesh* mesh, InternMaterial* material, std::intptr_t value1, std::intptr_t value2)
{
    auto* record = reinterpret_cast<CallbackRecord*>(value2);
    record->materials.push_back(material->materialIndex);
    record->values.push_back(value1);
    return false;
}

} // namespace

TEST_F(MeshDisplayTest, OneBufferPerUsedMaterialWithWeldedVertices)
{
    Mesh mesh;
    meshShapes::cube(mesh, true, false);
    mesh.setMaterialCount(3);
    // Triangles 0 to 5 use material 0 and 6 to 11 use material 2. Material 1 goes unused and gets
    // no buffer, hence two buffers with indices 0 and 2.
    for (int t = 0; t < 12; ++t)
        mesh.triangles[t].setMaterial(t < 6 ? 0 : 2);
    mesh.createMeshDisplay(renderer, false);
    MeshDisplay* display = mesh.getMeshDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->mesh, &mesh);
    ASSERT_EQ(display->buffers.getSize(), 2);
    for (int b = 0; b < 2; ++b) {
        InternMeshBuffer& buffer = *display->buffers[b];
        EXPECT_EQ(buffer.display, display);
        EXPECT_EQ(buffer.material->materialIndex, b * 2);
        // 12 corners and 18 indices are six triangles over three faces whose corners aren't welded
        // across faces.
        EXPECT_EQ(buffer.vertexBuffer->getVertexCount(), 12); // three faces of four corners
        EXPECT_EQ(buffer.indexBuffer->getIndexCount(), 18);
        const VertexBufferFormat& format = buffer.vertexBuffer->getFormat();
        EXPECT_GE(format.getNormalOffset(), 0);
        EXPECT_LT(format.getDiffuseOffset(), 0);
        EXPECT_EQ(format.getTexCoordCount(), 0);
        EXPECT_EQ(buffer.vertexMap.getSize(), 0); // static: no maps kept
    }

    Mesh plain;
    meshShapes::cube(plain, false, false);
    // A dynamic build of the plain cube welds to 8 vertices and keeps one vertexMap entry for each
    // of them.
    plain.createMeshDisplay(renderer, true);
    ASSERT_EQ(plain.getMeshDisplay()->buffers.getSize(), 1);
    EXPECT_EQ(plain.getMeshDisplay()->buffers[0]->vertexBuffer->getVertexCount(), 8);
    EXPECT_EQ(plain.getMeshDisplay()->buffers[0]->vertexMap.getSize(), 8);
    EXPECT_EQ(plain.getRenderer(), renderer);
}

// A quad of red corners beside one whose triangles have no colours or normals of their own:
// the second draws as a mesh without them draws, white under the plain (unlit) material, from
// a buffer whose vertices carry neither.
TEST_F(MeshDisplayTest, TrianglesWithoutColorsOrNormalsDrawFromBuffersWithoutThem)
{
    const int none = Triangle::NO_ENTRY;
    Mesh mesh;
    // A 2×1 grid gives six vertices and four triangles. Triangles 2 and 3 make up the right half
    // at x 0 to 0.4.
    meshShapes::grid(mesh, 2, 1, -0.4f, -0.3f, 0.4f, 0.3f, 50.0f);
    mesh.setColorCount(6);
    mesh.setNormalCount(6);
    for (int i = 0; i < 6; ++i) {
        mesh.colors[i] = Color(1, 0, 0, 1);
        mesh.normals[i].set(0.0f, 0.0f, -1.0f);
    }
    for (int t : {2, 3})
        mesh.triangles[t].setColors(none, none, none).setNormals(none, none, none);
    mesh.createMeshDisplay(renderer, false);
    ASSERT_EQ(mesh.getMeshDisplay()->buffers.getSize(), 2);
    for (int b = 0; b < 2; ++b) {
        SCOPED_TRACE(b);
        const VertexBufferFormat& format = mesh.getMeshDisplay()->buffers[b]->vertexBuffer->getFormat();
        // Only buffer 0, the red half, gets normal and diffuse slots.
        EXPECT_EQ(format.getNormalOffset() >= 0, b == 0);
        EXPECT_EQ(format.getDiffuseOffset() >= 0, b == 0);
    }
    startFrame();
    mesh.renderMeshDisplay();
    const std::vector<std::uint32_t> pixels = endFrame();
    EXPECT_TRUE(near(probe(pixels, screenX(-0.2f), height / 2), rgb(255, 0, 0), 2));
    EXPECT_TRUE(near(probe(pixels, screenX(0.2f), height / 2), rgb(255, 255, 255), 2));
}

TEST_F(MeshDisplayTest, EmptyTextureLayerTakesACoordinateSetButStaysUnwritten)
{
    Mesh mesh;
    meshShapes::cube(mesh, false, false);
    mesh.setTextureSetCount(2);
    mesh.getTextureVertexSet(0)->addVertices(1, true, 3);
    mesh.getTextureVertexSet(0)->getVertex(0).set(0.25f, 0.5f, 0.75f);
    mesh.getTextureTriangleSet(0)->addTriangles(12, true);
    mesh.getTextureTriangleSet(1)->addTriangles(12, true);
    // Set 1 has two coordinates per vertex but no vertices of its own, so its slots are reserved
    // and never filled.
    mesh.getTextureVertexSet(1)->coordinateCount = 2;
    mesh.createMeshDisplay(renderer, true);
    InternMeshBuffer& buffer = *mesh.getMeshDisplay()->buffers[0];
    const VertexBufferFormat& format = buffer.vertexBuffer->getFormat();
    ASSERT_EQ(format.getTexCoordCount(), 2);
    EXPECT_EQ(format.getTexCoordSize(0), 3);
    EXPECT_EQ(format.getTexCoordSize(1), 2);
    // 12 bytes of position, 12 for set 0's three floats and 8 for set 1's two floats make 32
    // bytes, or 8 floats per vertex.
    EXPECT_EQ(format.getVertexSize(), 12 + 12 + 8);
    const std::vector<float> v = readVertices(buffer);
    // Floats 3 to 5 of vertex 0 are its set-0 coordinates, taken from the one texture vertex.
    EXPECT_EQ(v[3], 0.25f);
    EXPECT_EQ(v[5], 0.75f);
    EXPECT_EQ(buffer.textureMap.getSize(), 16);
}

TEST_F(MeshDisplayTest, DynamicDisplayRefillsOnlyTheAskedComponents)
{
    Mesh mesh;
    meshShapes::cube(mesh, false, true);
    mesh.createMeshDisplay(renderer, true);
    InternMeshBuffer& buffer = *mesh.getMeshDisplay()->buffers[0];
    const VertexBufferFormat& format = buffer.vertexBuffer->getFormat();
    // 12 means the packed colour follows the three position floats directly, which is why colorAt
    // reads float slot 3.
    ASSERT_EQ(format.getDiffuseOffset(), 12);
    const int stride = format.getVertexSize() / 4;
    auto colorAt = [&](const std::vector<float>& v, int j) {
        std::uint32_t c;
        std::memcpy(&c, &v[std::size_t(j * stride + 3)], 4);
        return c;
    };

    for (int i = 0; i < 8; ++i) {
        mesh.vertices[i].scale(2.0f);
        mesh.colors[i].set(0.0f, 0.0f, 1.0f, 1.0f);
    }
    mesh.generateFaceNormals();
    // The second flag refreshes only colours. Positions keep their old values, half of the now
    // doubled ones.
    mesh.updateMeshDisplay(false, true, false, false);
    std::vector<float> v = readVertices(buffer);
    for (int j = 0; j < 8; ++j) {
        const Vector& p = mesh.vertices[buffer.vertexMap[j]];
        EXPECT_EQ(v[std::size_t(j * stride)], p.x / 2.0f); // positions not asked for
        // Opaque blue in ARGB, from colours set to (0, 0, 1, 1).
        EXPECT_EQ(colorAt(v, j), 0xFF0000FFu);
    }
    // Face normals were just regenerated, so the colour refresh leaves them fresh.
    EXPECT_FALSE(mesh.areFaceNormalsStale());

    // The fourth flag rewrites positions, which leaves face normals stale as checked below.
    mesh.updateMeshDisplay(false, false, false, true);
    v = readVertices(buffer);
    for (int j = 0; j < 8; ++j) {
        const Vector& p = mesh.vertices[buffer.vertexMap[j]];
        EXPECT_EQ(v[std::size_t(j * stride)], p.x);
        EXPECT_EQ(v[std::size_t(j * stride + 2)], p.z);
        EXPECT_EQ(colorAt(v, j), 0xFF0000FFu); // colours not asked for
    }
    EXPECT_TRUE(mesh.areFaceNormalsStale());

    // Arrays that shrank behind the display's back are never read past their end.
    mesh.setVertexCount(2);
    // These updates only need to run without reading past the shortened arrays; nothing else is
    // checked.
    mesh.updateMeshDisplay(false, false, false, true);
    mesh.setColorCount(1);
    mesh.updateMeshDisplay(true, true, true, true);

    // A static display keeps what it was built with.
    Mesh fixed;
    meshShapes::cube(fixed, false, true);
    fixed.createMeshDisplay(renderer, false);
    const std::string before = readBytes(*fixed.getMeshDisplay()->buffers[0]);
    for (Vector& p : fixed.vertices)
        p.scale(3.0f);
    fixed.updateMeshDisplay(true, true, true, true);
    EXPECT_EQ(readBytes(*fixed.getMeshDisplay()->buffers[0]), before);
}

TEST_F(MeshDisplayTest, ReportsMeshesItCannotBuildOrDraw)
{
    Mesh none;
    none.renderMeshDisplay();
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "Mesh::renderMeshDisplay - meshDisplay not created");

    capture.clear();
    Mesh empty;
    empty.setMaterialCount(1);
    // The box is raised, yet a display exists with zero buffers, and drawing it is then harmless.
    empty.createMeshDisplay(renderer, false);
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "Mesh::createMeshDisplay - no vertices");
    ASSERT_NE(empty.getMeshDisplay(), nullptr);
    EXPECT_EQ(empty.getMeshDisplay()->buffers.getSize(), 0);
    empty.renderMeshDisplay();

    // Faces that were not triangles are reported once and left out; the rest is built.
    capture.clear();
    Mesh holes;
    holes.setName("holes");
    meshShapes::cube(holes, false, false);
    // Two triangles each get one vertex of -1. Both are dropped, leaving 10 of 12 triangles, that
    // is 30 indices, with only one report.
    holes.triangles[0].vertices[1] = -1;
    holes.triangles[7].vertices[2] = -1;
    holes.createMeshDisplay(renderer, false);
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "Mesh::createMeshDisplay - wrong triangled mesh:holes");
    EXPECT_EQ(holes.getMeshDisplay()->buffers[0]->indexBuffer->getIndexCount(), 30);
}

TEST_F(MeshDisplayTest, LargeMeshIsSplitAndDrawnCompletely)
{
    Mesh mesh;
    // A 300×240 grid has 301×241 = 72541 vertices, more than one buffer's limit of 65533 checked
    // below.
    meshShapes::grid(mesh, 300, 240, -0.6f, -0.6f, 0.6f, 0.6f, 50.0f);
    mesh.addColors(mesh.getVertexCount(), true);
    for (Color& c : mesh.colors)
        c.set(1.0f, 1.0f, 1.0f, 1.0f);
    ASSERT_GT(mesh.getVertexCount(), 70000);
    mesh.createMeshDisplay(renderer, false);
    const MeshDisplay& display = *mesh.getMeshDisplay();
    ASSERT_GE(display.buffers.getSize(), 2);
    int triangles = 0;
    for (const SmartPtr<InternMeshBuffer>& b : display.buffers) {
        EXPECT_LE(b->vertexBuffer->getVertexCount(), 65533);
        triangles += b->indexBuffer->getIndexCount() / 3;
    }
    // Every one of the 144000 triangles ends up in some buffer, with none lost at the splits.
    EXPECT_EQ(triangles, 300 * 240 * 2);
    EXPECT_TRUE(capture.boxes().empty());

    startFrame();
    // The depth test always passes, so any pixel left uncovered by a missing triangle would show
    // as non-white.
    renderer->setRenderState(RS_ZFUNC, CMP_ALWAYS);
    mesh.renderMeshDisplay();
    const std::vector<std::uint32_t> pixels = endFrame();
    ASSERT_EQ(pixels.size(), std::size_t(width * height));
    int black = 0;
    for (std::uint32_t p : pixels)
        black += (p & 0xFFFFFFu) != 0xFFFFFFu;
    EXPECT_EQ(black, 0);
}

TEST_F(MeshDisplayTest, BlendedMaterialAddsAndStatesAreTakenBack)
{
    Mesh mesh;
    // 0.25 of 255 becomes 0x3F, which additive blending adds to each channel of the clear colour.
    quad(mesh, -0.6f, -0.6f, 0.6f, 0.6f, 50.0f, Color(0.25f, 0.25f, 0.25f, 1.0f));
    mesh.getMaterial(0).blendOp = BLENDOP_ADD;
    mesh.getMaterial(0).srcBlend = BLEND_ONE;
    mesh.getMaterial(0).destBlend = BLEND_ONE;
    mesh.createMeshDisplay(renderer, false);
    startFrame(rgb(0x20, 0x40, 0x60));
    mesh.renderMeshDisplay();
    // Right after the draw call, alpha blending and lighting are off, z-writes are on and culling
    // is back to CCW.
    EXPECT_EQ(renderer->getRenderState(RS_ALPHABLENDENABLE), 0u);
    EXPECT_EQ(renderer->getRenderState(RS_BLENDOP), uint32_t(BLENDOP_ADD));
    EXPECT_EQ(renderer->getRenderState(RS_ZWRITEENABLE), 1u);
    EXPECT_EQ(renderer->getRenderState(RS_CULLMODE), uint32_t(CULL_CCW));
    EXPECT_EQ(renderer->getRenderState(RS_LIGHTING), 0u);
    const std::vector<std::uint32_t> pixels = endFrame(); // blended triangles are drawn here
    EXPECT_TRUE(near(probe(pixels, width / 2, height / 2), rgb(0x20 + 0x3F, 0x40 + 0x3F, 0x60 + 0x3F), 2));
}

TEST_F(MeshDisplayTest, OneSidedMaterialCullsOneWindingAndTwoSidedNone)
{
    for (bool twoSided : {true, false}) {
        SCOPED_TRACE(twoSided);
        Mesh mesh;
        quad(mesh, -0.45f, -0.3f, -0.05f, 0.3f, 50.0f, Color(1, 1, 1, 1));
        // Four more vertices copy the left quad shifted 0.5 to the right.
        mesh.addVertices(4, true);
        for (int i = 0; i < 4; ++i)
            mesh.getVertex(i).set(mesh.vertices[i].x + 0.5f, mesh.vertices[i].y, 50.0f);
        mesh.addTriangles(2, true);
        // The right quad is wound the other way round.
        mesh.getTriangle(0).setVertices(0, 3, 1).setMaterial(0).addBaseOffsets(mesh).setColors(0, 0, 0).setNormals(0, 0, 0);
        mesh.getTriangle(1).setVertices(0, 2, 3).setMaterial(0).addBaseOffsets(mesh).setColors(0, 0, 0).setNormals(0, 0, 0);
        mesh.getMaterial(0).twoSided = twoSided;
        mesh.createMeshDisplay(renderer, false);
        startFrame();
        mesh.renderMeshDisplay();
        const std::vector<std::uint32_t> pixels = endFrame();
        const bool left = probe(pixels, screenX(-0.25f), height / 2) == 0xFFFFFFFFu;
        const bool right = probe(pixels, screenX(0.25f), height / 2) == 0xFFFFFFFFu;
        if (twoSided) {
            // Two-sided draws both windings; one-sided hides exactly one of the two quads.
            EXPECT_TRUE(left && right);
        } else {
            EXPECT_NE(left, right);
        }
    }
}

TEST_F(MeshDisplayTest, UntexturedMaterialKeepsTheCallersTextureUnlessItClearsStageZero)
{
    writeJpeg("red", 8, 8, 0xFFFF0000u);
    SmartPtr<Texture> red = textures.getTexture("red");
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear);
        Mesh mesh;
        quad(mesh, -0.6f, -0.6f, 0.6f, 0.6f, 50.0f, Color(1, 1, 1, 1));
        // Without clearing, the red texture bound by the caller stays on stage 0 and tints the
        // white quad red.
        mesh.getMaterial(0).clearTextureStage = clear;
        mesh.createMeshDisplay(renderer, false);
        startFrame();
        renderer->setTexture(0, red.get());
        mesh.renderMeshDisplay();
        const std::vector<std::uint32_t> pixels = endFrame();
        EXPECT_TRUE(near(probe(pixels, width / 2, height / 2), clear ? 0xFFFFFFFFu : 0xFFFF0000u, 4));
    }
}

TEST_F(MeshDisplayTest, RenderCallbackRunsBeforeEachBuffer)
{
    Mesh mesh;
    meshShapes::cube(mesh, false, false);
    mesh.setMaterialCount(3);
    for (int t = 0; t < 12; ++t)
        mesh.triangles[t].setMaterial(t % 2 ? 2 : 0);
    CallbackRecord record;
    mesh.setRenderCallback(recordCallback, 41, reinterpret_cast<std::intptr_t>(&record));
    mesh.createMeshDisplay(renderer, false);
    startFrame();
    mesh.renderMeshDisplay();
    endFrame();
    EXPECT_EQ(record.materials, (std::vector<int>{0, 2}));
    // One callback per buffer, each carrying value1 = 41.
    EXPECT_EQ(record.values, (std::vector<std::intptr_t>{41, 41}));
}

// A cube turned about y so that two faces show, lit by one directional light: each face is
// the texture times the material's diffuse times the cosine between its normal and the light.
TEST_F(MeshDisplayTest, LitTexturedCubeShowsItsFaceColors)
{
    writeJpeg("crate", 16, 16, rgb(200, 160, 80));
    Mesh mesh;
    meshShapes::cube(mesh, true, false);
    mesh.setTextureSetCount(1);
    mesh.getTextureVertexSet(0)->addVertices(1, true, 2);
    mesh.getTextureVertexSet(0)->getVertex(0).set(0.5f, 0.5f);
    mesh.getTextureTriangleSet(0)->addTriangles(12, true);
    Material& material = mesh.getMaterial(0);
    material.lighting = true;
    // Green diffuse is halved, so the expected green is 160 × 0.5 × lit.
    material.diffuse.set(1.0f, 0.5f, 1.0f, 1.0f);
    material.textureNames.add("Crate");
    mesh.createMeshDisplay(renderer, false);

    Matrix world;
    world.rotationY(0.5f);
    world.setTranslation(0.0f, 0.0f, 50.0f);
    // Unit length, since 0.6² + 0.8² = 1, so the dot product below is the cosine.
    const Vector light = Vector(0.6f, 0.0f, 0.8f);
    DirectionalLight sun(renderer);
    sun.setDiffuse(Color(1, 1, 1, 1));
    sun.setDirection(light);
    sun.setEnabled(true);

    startFrame();
    Frustum frustum(-2.0f, -2.0f, 2.0f, 2.0f, 0.0f, 100.0f, true);
    frustum.setUseAspect(false);
    renderer->setFrustum(frustum);
    renderer->setObjectTransform(world, 0);
    mesh.renderMeshDisplay();
    // Lighting is switched off again once the mesh is drawn.
    EXPECT_EQ(renderer->getRenderState(RS_LIGHTING), 0u);
    const std::vector<std::uint32_t> pixels = endFrame();

    // Each outward normal also serves as its face centre, taking the cube as spanning -1 to 1.
    static const float outward[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    int seen = 0;
    for (const auto& n : outward) {
        Vector normal(n[0], n[1], n[2]);
        normal.transformDirection(world);
        // The camera looks along +z, so only normals with z below -0.2 count as clearly facing it;
        // exactly two pass.
        if (normal.z > -0.2f)
            continue; // facing away or nearly edge-on
        ++seen;
        Vector centre(n[0], n[1], n[2]);
        centre.transformPoint(world);
        // Frustum +-2: x in world maps to ((x / 2) * 1.0015 + 1) / 2 of the width.
        const int x = int(((centre.x / 2.0f) * 1.0015f + 1.0f) * 0.5f * float(width));
        const int y = int((1.0f - (centre.y / 2.0f) * 1.0015f) * 0.5f * float(height));
        // A face turned away from the light gets 0, not a negative amount.
        const float lit = std::max(0.0f, -normal.dot(light));
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + " lit " + std::to_string(lit));
        EXPECT_TRUE(near(probe(pixels, x, y), rgb(int(200 * lit), int(160 * 0.5f * lit), int(80 * lit)), 6));
    }
    EXPECT_EQ(seen, 2);
}

TEST_F(MeshDisplayTest, MarkersChooseTheKindOfTexture)
{
    struct Case {
        const char* name;
        int kind;
        const char* lookup;
        bool viewRelative;
    };
    // A marker selects cube or sphere and "2" makes it view-relative. Text before the marker is
    // kept and joined to the name after it, for example "metal!envi-sky" looks up "metalsky".
    for (const Case& c : {Case{"!envi-sky", InternTexture::KIND_CUBE, "sky", false},
                          Case{"!envi2-sky", InternTexture::KIND_CUBE, "sky", true},
                          Case{"!senvi-ball", InternTexture::KIND_SPHERE, "ball", false},
                          Case{"!senvi2-ball", InternTexture::KIND_SPHERE, "ball", true},
                          Case{"metal!envi-sky", InternTexture::KIND_CUBE, "metalsky", false},
                          Case{"notexture", InternTexture::KIND_NONE, "notexture", false},
                          Case{"wall+mask", InternTexture::KIND_PLAIN, "wall+mask", false}}) {
        SCOPED_TRACE(c.name);
        const InternTexture::Request r = InternTexture::parseName(c.name);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.name, c.lookup);
        EXPECT_EQ(r.viewRelative, c.viewRelative);
    }

    // Loaded through the program's texture manager.
    InternTexture cube("!envi2-Sky");
    EXPECT_EQ(cube.kind, InternTexture::KIND_CUBE);
    EXPECT_TRUE(cube.viewRelative);
    // Loading "!envi2-Sky" yields the manager's cube texture for "sky" and no plain texture.
    EXPECT_EQ(cube.cubeTexture, textures.getCubeTexture("sky"));
    EXPECT_FALSE(cube.texture);
    InternTexture none("notexture");
    EXPECT_EQ(none.getRenderTexture(), nullptr);
    // Only the cube map entered the manager; "notexture" loaded nothing.
    EXPECT_EQ(textures.getEntryCount(), 1);
}

// The view-relative map must still be looked up by reflection when the triangles are drawn;
// under an unturned camera it looks exactly like the fixed one. The quad's own coordinates
// point at the +x face, which a reset stage would show instead.
TEST_F(MeshDisplayTest, ViewRelativeEnvironmentMapIsReflectedWhenDrawn)
{
    const std::uint32_t faces[6] = {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255),
                                    rgb(255, 255, 0), rgb(255, 0, 255), rgb(0, 255, 255)};
    const char* suffixes[6] = {"_LF", "_RT", "_TP", "_BM", "_FR", "_BA"};
    // The suffixes give the six face images of the "sky" cube map, each a different solid colour.
    for (int i = 0; i < 6; ++i)
        writeJpeg(std::string("sky") + suffixes[i], 8, 8, faces[i]);
    std::uint32_t seen[2] = {0, 0};
    for (int relative = 0; relative < 2; ++relative) {
        Mesh mesh;
        quad(mesh, -0.6f, -0.6f, 0.6f, 0.6f, 50.0f, Color(1, 1, 1, 1));
        mesh.setColorCount(0);
        mesh.setTextureSetCount(1);
        mesh.getTextureVertexSet(0)->addVertices(1, true, 3);
        // The direction (1, 0, 0) points at the +x face, whose image is faces[1].
        mesh.getTextureVertexSet(0)->getVertex(0).set(1.0f, 0.0f, 0.0f);
        mesh.getTextureTriangleSet(0)->addTriangles(2, true);
        mesh.getMaterial(0).textureNames.add(relative ? "!envi2-sky" : "!envi-sky");
        mesh.createMeshDisplay(renderer, false);
        startFrame();
        mesh.renderMeshDisplay();
        seen[relative] = probe(endFrame(), width / 2, height / 2);
    }
    EXPECT_TRUE(near(seen[1], seen[0], 4));
    // The centre shows neither the +x face's colour nor black, so reflection chose the face.
    EXPECT_FALSE(near(seen[0], faces[1], 40));
    EXPECT_NE(seen[0] & 0xFFFFFFu, 0u);
}

TEST_F(MeshDisplayTest, ReplaceTextureMatchesNamesInAnyCase)
{
    for (const char* name : {"wall", "floor", "brick"})
        writeJpeg(name, 4, 4, 0xFF808080u);
    Mesh mesh;
    meshShapes::cube(mesh, false, false);
    mesh.getMaterial(0).textureNames.add("Wall");
    mesh.getMaterial(0).textureNames.add("floor");
    mesh.createMeshDisplay(renderer, false);
    InternMaterial& material = *mesh.getMeshDisplay()->buffers[0]->material;
    ASSERT_EQ(material.textures.getSize(), 2);
    EXPECT_EQ(material.textures[0]->texture, textures.getTexture("wall"));
    const SmartPtr<InternTexture> floor = material.textures[1];

    // "WALL" matches "Wall" in any case. Only that slot's InternTexture changes, and the
    // material's own name list keeps "Wall".
    mesh.replaceTexture("WALL", "brick");
    EXPECT_EQ(material.textures[0]->texture, textures.getTexture("brick"));
    EXPECT_EQ(material.textures[1], floor);
    EXPECT_EQ(mesh.getMaterial(0).textureNames[0], "Wall");

    // A marker given as the replacement makes the slot a cube texture.
    mesh.replaceTexture("Floor", "!envi-sky");
    EXPECT_EQ(material.textures[1]->kind, InternTexture::KIND_CUBE);
    // A name that matches no texture changes nothing.
    mesh.replaceTexture("nothing", "brick");
}

TEST_F(MeshDisplayTest, MissingTextureFileDrawsOpaqueBlack)
{
    Mesh mesh;
    quad(mesh, -0.6f, -0.6f, 0.6f, 0.6f, 50.0f, Color(1, 1, 1, 1));
    mesh.setTextureSetCount(1);
    mesh.getTextureVertexSet(0)->addVertices(1, true, 2);
    mesh.getTextureTriangleSet(0)->addTriangles(2, true);
    mesh.getMaterial(0).textureNames.add("missing");
    mesh.createMeshDisplay(renderer, false);
    // Black replaces the blue-tinted clear colour, so the quad is drawn with an opaque black
    // texture.
    startFrame(0xFF3060C0u);
    mesh.renderMeshDisplay();
    EXPECT_TRUE(near(probe(endFrame(), width / 2, height / 2), 0xFF000000u, 1));
    EXPECT_FALSE(capture.boxes().empty()); // the image layer reports the file
}

TEST_F(MeshDisplayTest, TextureIndexOutsideItsSetWritesZeroCoordinates)
{
    Mesh mesh;
    meshShapes::cube(mesh, false, false);
    mesh.setTextureSetCount(1);
    mesh.getTextureVertexSet(0)->addVertices(1, true, 2);
    mesh.getTextureVertexSet(0)->getVertex(0).set(0.5f, 0.5f);
    mesh.getTextureTriangleSet(0)->addTriangles(12, true);
    // All three indices are out of range for a set of one texture vertex: 5 past the end, -3
    // negative, 4000000 far past it.
    mesh.getTextureTriangleSet(0)->triangles[3].set(5, -3, 4000000);
    mesh.createMeshDisplay(renderer, true);
    EXPECT_TRUE(capture.contains("Mesh::createDirectXBuffers - unknow how this could happen"));
    InternMeshBuffer& buffer = *mesh.getMeshDisplay()->buffers[0];
    const std::vector<float> v = readVertices(buffer);
    int zero = 0;
    for (int j = 0; j < buffer.vertexBuffer->getVertexCount(); ++j)
        zero += v[std::size_t(j * 5 + 3)] == 0.0f;
    // Exactly three buffer vertices, one per bad index, get zero coordinates.
    EXPECT_EQ(zero, 3);
}
