/*
 * Paints sixteen 256 by 256 ring textures once and draws one square plane sixteen times with them.
 * init sets the cell and plane sizes, builds every texture texel by texel through ringTexel, then
 * the plane. render, in the frame and layer passes, binds texture i with copy i's delayed pose
 * from copyPose and adds the plane onto the frame, then restores depth writes, blending and
 * lighting.
 */
#include "effects/Effect31.h"

#include "core/Color.h"
#include "core/FileIO.h"
#include "core/MathHelpers.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"

namespace {

constexpr int kTextureSize = 256;
constexpr int kCentre = 128;
// Seconds by which each copy lags the one before.
constexpr float kDelay = 0.06f;

} // namespace

Effect31::Effect31(Renderer* owner) : Effect(owner) {}

Effect31::~Effect31() = default;

void Effect31::init()
{
    time = 0.0;
    copyCount = 16;
    cellSize = 8.0f;
    // 2 pi / 10: ten angular cells per turn.
    cellAngle = 0.6283185f;
    planeHalfX = planeHalfZ = 1000.0f;
    textures.setSize(copyCount);
    for (int i = 0; i < copyCount; ++i) {
        updateLoadingScreenOrEndAtAStop();
        textures[i] = buildRingTexture(i);
    }
    plane = buildPlane();
}

std::uint32_t Effect31::ringTexel(int ring, int x, int y) const
{
    const int dx = x - kCentre, dy = y - kCentre;
    const float dist = mathSqrt(float(dx * dx + dy * dy));
    // Example with cellSize 8: ring 3's band runs 20 to 36 texels out; ring 0's starts at -4, so
    // it is a full disc; ring 15's runs 116 to 136, past the edge midpoints 128 texels out.
    if (dist > cellSize * (float(ring) + 1.5f) || dist < cellSize * (float(ring) - 0.5f))
        return 0;
    // The column offset is atan2's first argument; negative angles reduce like positive ones.
    const float angle = mathAtan2(float(dx), float(dy));
    // u runs from -0.5 to 0.5 across a cell's radial width, 0 at its middle.
    const float u = mathFmod(dist, cellSize) / cellSize - 0.5f;
    const float v = mathFmod(angle, cellAngle) / cellAngle - 0.5f;
    const float r = mathSqrt(u * u + v * v);
    // Example: u = 0.5, v = 0 gives 0.125; at a corner r^2 = 0.5 gives 0.5.
    float w = 2.0f * r * r * r * r;
    if (w > 1.0f)
        w = 1.0f;
    return Color(w, w, w, w).getARGB();
}

SmartPtr<Texture> Effect31::buildRingTexture(int ring) const
{
    SmartPtr<Texture> texture = renderer->createTexture();
    texture->create(kTextureSize, kTextureSize, true, TextureFormat(defaultTextureFormat));
    // Only the top level is painted, clamped to both the image's size and 256, and the mip levels
    // are derived from it; without an image the texture is still finalized, unpainted.
    if (SmartPtr<Image> top = texture->getImage(0)) {
        std::uint32_t* pixels = top->getPixels();
        const int width = top->getWidth(), height = top->getHeight();
        for (int y = 0; y < height && y < kTextureSize; ++y)
            for (int x = 0; x < width && x < kTextureSize; ++x)
                pixels[y * width + x] = ringTexel(ring, x, y);
    }
    texture->generateMipLevelsFromTop();
    texture->finalize();
    return texture;
}

SmartPtr<Mesh> Effect31::buildPlane() const
{
    // No normals: drawn unlit. The material keeps the caller's texture binding.
    SmartPtr<Mesh> mesh = new Mesh();
    mesh->addMaterials(1);
    mesh->getMaterial(0).twoSided = true;
    mesh->setTextureSetCount(1);
    TextureVertexSet* uv = mesh->getTextureVertexSet(0);
    TextureTriangleSet* uvTriangles = mesh->getTextureTriangleSet(0);
    mesh->addVertices(4, false);
    mesh->addTriangles(2, false);
    mesh->addColors(1, false);
    uv->addVertices(4, false, 2);
    uvTriangles->addTriangles(2, false);
    mesh->getColor(0).set(1.0f, 1.0f, 1.0f, 1.0f);
    // The quad lies in y = 0; texture (0, 0) sits at (-X, +Z) and (1, 1) at (+X, -Z).
    const float corners[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
    const float coordinates[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int k = 0; k < 4; ++k) {
        mesh->getVertex(k).set(corners[k][0] * planeHalfX, 0.0f, corners[k][1] * planeHalfZ);
        uv->getVertex(k).set(coordinates[k][0], coordinates[k][1], 0.0f, 0.0f);
    }
    const int triangles[2][3] = {{0, 1, 2}, {2, 3, 0}};
    for (int t = 0; t < 2; ++t) {
        mesh->getTriangle(t)
            .setVertices(triangles[t][0], triangles[t][1], triangles[t][2])
            .normalsFromVertices()
            .setColors(0, 0, 0)
            .setMaterial(0);
        uvTriangles->getTriangle(t).set(triangles[t][0], triangles[t][1], triangles[t][2]);
    }
    mesh->createMeshDisplay(renderer, false);
    return mesh;
}

Matrix Effect31::copyPose(float t, int copy)
{
    float own = t - kDelay * float(copy);
    // Example: at t = 0.5 copy 15 would be at -0.4 s, so it holds the start pose until t = 0.9.
    if (own < 0.0f)
        own = 0.0f;
    Matrix y, x, z;
    y.rotationY(kMathTwoPi * own / 6.33f);
    x.rotationX(kMathTwoPi * own / 3.22f);
    z.rotationZ(kMathTwoPi * own / 4.33f);
    return y * x * z;
}

void Effect31::render(EngineObject*, int pass)
{
    if (!running || (pass != PASS_FRAME && pass != PASS_LAYER) || !plane)
        return;
    // The planes have no normals: drawn unlit whatever the caller's lighting, which is put back.
    const uint32_t lighting = renderer->getRenderState(RS_LIGHTING);
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    // ONE/ONE adds each copy onto the frame; without depth writes the copies do not hide one
    // another.
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setDeferMode(0);
    renderer->setTextureState(0, TSS_ADDRESSU, TADDRESS_WRAP);
    renderer->setTextureState(0, TSS_ADDRESSV, TADDRESS_WRAP);
    const float t = float(time);
    // Bounded by both the count and the texture array, so a shorter array draws fewer copies.
    for (int i = 0; i < copyCount && i < textures.getSize(); ++i) {
        renderer->setObjectTransform(copyPose(t, i), 0);
        renderer->setTexture(0, textures[i].get());
        plane->renderMeshDisplay();
    }
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
    renderer->setRenderState(RS_LIGHTING, lighting);
}
