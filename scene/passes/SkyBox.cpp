/*
 * Draws a textured cube around the camera as the sky. create builds the eight-corner unit cube
 * with one material per side, all naming the same texture, and makes its static display; each
 * render scales the cube by edgeLength and centres it just ahead of the camera. The pass decides
 * the rest: the glow pass only clears, the shadow pass does nothing, and picture-starting passes
 * clear before drawing. The frame and water passes draw the sky with the depth comparison set to
 * always pass.
 */
#include "scene/passes/SkyBox.h"

#include "core/Frustum.h"
#include "render/EngineContext.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/mesh/Mesh.h"
#include "scene/passes/WorldMatrix.h"

#include <cmath>

namespace {

const float kCorners[8][3] = {{-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f},
                              {-0.5f, -0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {0.5f, 0.5f, 0.5f},  {-0.5f, 0.5f, 0.5f}};
// Two triangles per side, side i drawn with material i.
const int kTriangles[12][3] = {{0, 1, 2}, {2, 3, 0}, {4, 5, 1}, {1, 0, 4}, {1, 5, 6}, {6, 2, 1},
                               {4, 0, 3}, {3, 7, 4}, {3, 2, 6}, {6, 7, 3}, {5, 4, 7}, {7, 6, 5}};
// Every side shows the whole picture, from its texture corners (1, 1), (0, 1), (0, 0), (1, 0).
const float kTextureCorners[4][2] = {{1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}};
const int kTextureTriangles[2][3] = {{0, 1, 2}, {2, 3, 0}};

// The passes that start a picture of their own.
constexpr int kClearingPasses = PASS_FRAME | PASS_WATER | PASS_LAYER;
// The passes that put the sky over whatever they find.
constexpr int kOverlayPasses = PASS_FRAME | PASS_WATER;

} // namespace

SkyBox::SkyBox(Renderer* owner) : renderer(owner), size(edgeLength()) {}

SkyBox::~SkyBox() = default;

// 2 × 5500 / √3 ≈ 6350.85 is the edge of a cube whose corners lie 5500 from its centre, since half
// the diagonal of a cube with edge L is L√3 / 2.
float SkyBox::edgeLength() { return 2.0f * 5500.0f / std::sqrt(3.0f); }

void SkyBox::create(const String& textureName)
{
    mesh = new Mesh();
    mesh->addVertices(8, true);
    for (int i = 0; i < 8; ++i)
        mesh->getVertex(i).set(kCorners[i][0], kCorners[i][1], kCorners[i][2]);
    mesh->setMaterialCount(6);
    for (int m = 0; m < 6; ++m)
        mesh->getMaterial(m).textureNames.add(textureName);
    mesh->addTriangles(12, true);
    // t / 2 gives triangles 0 and 1 material 0, and so on up to triangles 10 and 11 with material
    // 5.
    for (int t = 0; t < 12; ++t)
        mesh->getTriangle(t).setVertices(kTriangles[t][0], kTriangles[t][1], kTriangles[t][2]).setMaterial(t / 2);
    mesh->setTextureSetCount(1);
    TextureVertexSet* corners = mesh->getTextureVertexSet(0);
    corners->setCount(4, 2);
    for (int k = 0; k < 4; ++k)
        corners->getVertex(k).set(kTextureCorners[k][0], kTextureCorners[k][1]);
    TextureTriangleSet* faces = mesh->getTextureTriangleSet(0);
    faces->setCount(12);
    for (int t = 0; t < 12; ++t) {
        // Even triangles use texture corners 0 1 2 and odd ones 2 3 0, so every side's pair maps
        // onto the same four texture corners.
        const int* corner = kTextureTriangles[t % 2];
        faces->getTriangle(t).set(corner[0], corner[1], corner[2]);
    }
    mesh->createMeshDisplay(renderer, false);
    size = edgeLength();
}

Matrix SkyBox::placement(const Matrix& camera, float near)
{
    // The offset goes through the camera matrix as a direction, and the camera's position is added
    // separately, so the centre lies near units along the camera's z axis from it.
    Vector ahead(0.0f, 0.0f, near);
    ahead.transformDirection(camera);
    Matrix world;
    world.scaleLocal(edgeLength());
    world.setTranslation(camera.getTranslation() + ahead);
    return world;
}

void SkyBox::render(EngineObject*, int pass)
{
    if (!renderer)
        return;
    if (pass & PASS_GLOW) {
        // The glow pass gets only a cleared target and depth buffer, no sky.
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, engineContext.clearColor, 0, 1.0f);
        return;
    }
    if (pass & PASS_SHADOW)
        return;
    // Each pass that starts its own picture clears first, even when no mesh was created.
    if (pass & kClearingPasses)
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, engineContext.clearColor, 0, 1.0f);
    if (!mesh)
        return;
    WorldMatrix::setExact(*renderer, placement(renderer->getViewTransform(), renderer->getFrustum().getNear()));
    // The frame and water passes draw the sky whatever the depth buffer holds; the other passes
    // that reach this point compare LESSEQUAL.
    renderer->setRenderState(RS_ZFUNC, (pass & kOverlayPasses) ? CMP_ALWAYS : CMP_LESSEQUAL);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setRenderState(RS_CULLMODE, CULL_CCW);
    mesh->renderMeshDisplay();
    // Only the depth function is set back; blending stays off and culling stays CCW after the
    // draw.
    renderer->setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
}
