/*
 * Draws a water plane that follows the camera and reflects the scene through a bump-mapped render
 * target. init must run first: it builds a one-cell plane with three coordinate sets, loads the
 * bump and water textures and creates the target. Each render computes the eye and the bobbing
 * height, then scrolls the bump coordinates. It captures the scene from below into the target
 * under a temporary frustum and view, restores the renderer, and draws the plane blended over the
 * frame. Finally it clears texture stages and resets states.
 */
#include "effects/Effect17.h"

#include "core/Frustum.h"
#include "core/Image.h"
#include "core/MathHelpers.h"
#include "core/String.h"
#include "effects/common/GridMesh.h"
#include "scene/passes/SceneCapture.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/mesh/RM_Texture.h"

namespace {

// The plane is built in its local x-y plane; this lays it flat (local y becomes world -z).
Matrix flatten()
{
    Matrix r;
    r.rotationX(-kMathPi / 2.0f);
    return r;
}

} // namespace

Effect17::Effect17(Renderer* owner) : Effect(owner) {}

Effect17::~Effect17() = default;

void Effect17::init()
{
    time = 0.0;
    rows = columns = 1;
    halfSize = 2500.0f;
    bumpRepeat = 30.0f;
    bumpAmount = 0.05f;
    // With rows = columns = 1 this gives 4 vertices and 2 triangles.
    const int vertexCount = (rows + 1) * (columns + 1);
    const int triangleCount = 2 * rows * columns;

    mesh = new Mesh();
    mesh->setMaterialCount(1);
    mesh->getMaterial(0).twoSided = true;
    mesh->setTextureSetCount(3);
    mesh->addVertices(vertexCount, false);
    mesh->addNormals(vertexCount, false);
    mesh->addTriangles(triangleCount, false);
    mesh->addColors(1, false);
    for (int set = 0; set < 3; ++set) {
        // Each coordinate set gets one entry per vertex and per triangle, so the three sets index
        // like the positions.
        mesh->getTextureVertexSet(set)->addVertices(vertexCount, false, 2);
        mesh->getTextureTriangleSet(set)->addTriangles(triangleCount, false);
    }
    mesh->getColor(0).set(0.5f, 0.5f, 0.5f, 1.0f);

    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i) {
            const int k = j * (columns + 1) + i;
            const float u = float(i) / float(columns);
            const float v = float(j) / float(rows);
            // Vertex k = j x (columns + 1) + i. With halfSize 2500, u = 0 and u = 1 place it at
            // -2500 and 2500, so the side is 5000 units.
            mesh->getVertex(k).set((u - 0.5f) * 2.0f * halfSize, (v - 0.5f) * 2.0f * halfSize, 0.0f);
            mesh->getTextureVertexSet(0)->getVertex(k).set(u, -v);
            mesh->getTextureVertexSet(1)->getVertex(k).set(bumpRepeat * u, bumpRepeat * -v);
            mesh->getTextureVertexSet(2)->getVertex(k).set(u, -v);
        }
    GridMesh::writeTriangles(*mesh, columns, rows, false, true, nullptr);
    for (int set = 0; set < 3; ++set)
        GridMesh::writeTextureTriangles(*mesh->getTextureTriangleSet(set), columns, rows);
    mesh->generateNormals();
    mesh->createMeshDisplay(renderer, true);

    bump = renderer->createUVBumpTexture();
    // The bump map is sized from the image, its top level is filled by a blit, and then mip and
    // bump levels are derived from it.
    SmartPtr<Image> heights = loadImage("BUMP", nullptr);
    bump->create(heights->getWidth(), heights->getHeight(), true);
    if (SmartPtr<Image> level = bump->getImage(0))
        level->blit(*heights, 0, 0);
    bump->generateMipLevelsFromTop();
    bump->generateLevels();

    texture = RM_Texture::global().getTexture("WATER");
    target = renderer->createRenderTarget();
    target->create(TARGET_SIZE, TARGET_SIZE);
}

void Effect17::updateBumpCoordinates(Vector eye)
{
    // The eye turned as the plane is: (x, y, z) becomes (x, z, -y).
    eye.transformDirection(flatten());
    // With halfSize 2500 and bumpRepeat 30, an eye x of 500 adds 0.1 to uStart, which is 3 repeats
    // after scaling. Each second of time adds 1/30, which is one repeat.
    const float uStart = eye.x / (2.0f * halfSize) + float(time) / bumpRepeat;
    const float vStart = eye.z / (2.0f * halfSize);
    TextureVertexSet& uv = *mesh->getTextureVertexSet(1);
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i)
            uv.getVertex(j * (columns + 1) + i)
                .set(bumpRepeat * (float(i) / float(columns) + uStart), bumpRepeat * (vStart - float(j) / float(rows)));
    mesh->updateMeshDisplay(false, false, true, false);
}

void Effect17::bumpMatrixAt(float t, float amount, float entries[4])
{
    // At t = 0 with amount 0.05 the entries are 0, 0.05, about 0.019 and about 0.046.
    entries[0] = mathSin(2.0f * t) * amount;
    entries[1] = mathCos(2.0f * t) * amount;
    entries[2] = mathSin(2.0f * t + kMathPi / 8.0f) * amount;
    entries[3] = mathCos(2.0f * t + kMathPi / 8.0f) * amount;
}

// Swings between -200 and -100 with a period of 2 pi.
float Effect17::heightAt(double t) { return -50.0f * mathSin(float(t)) - 150.0f; }

void Effect17::render(EngineObject*, int pass)
{
    if (!running || (pass != PASS_FRAME && pass != PASS_LAYER))
        return;
    // The frustum and view are kept because the capture below replaces both, and they are put back
    // after it.
    const Frustum keptFrustum = renderer->getFrustum();
    const Matrix keptView = renderer->getViewTransform();

    // The distance at which the plane's half side fills the frustum's half width.
    const float halfWidth = (keptFrustum.right - keptFrustum.left) * 0.5f;
    // Example: a frustum half width of 1 at near 1 gives distance 2500, so the plane's side just
    // fills the view.
    const float distance = halfSize / (halfWidth / keptFrustum.near);
    const Vector camera = keptView.getTranslation();
    // The eye is given in the plane's frame: camera x, then -camera z, then the bobbing height as
    // z.
    const Vector eye(camera.x, -camera.z, heightAt(time));
    updateBumpCoordinates(eye);

    // The capture viewpoint is placed distance units below the eye along the plane's local z, then
    // laid flat.
    renderer->setObjectTransform(Matrix(eye - Vector(0.0f, 0.0f, distance)) * flatten(), 0);
    const Matrix below = renderer->getObjectTransform(0);

    // The capture frustum is square, half size on each side, and reaches 5500 units past its near
    // plane with no aspect correction.
    Frustum reflected(-halfSize, -halfSize, halfSize, halfSize, distance, distance + 5500.0f, false);
    reflected.setUseAspect(false);
    renderer->setFrustum(reflected);
    renderer->setViewTransform(below);
    // The target returned by the capture is bound again once the view is restored.
    SmartPtr<RenderTarget> kept = SceneCapture::capture(renderer, target.get(), this, PASS_WATER);
    renderer->setViewTransform(keptView);
    renderer->setObjectTransform(below, 0);
    renderer->setTarget(kept.get());
    renderer->setFrustum(keptFrustum);

    float entries[4];
    bumpMatrixAt(float(time), bumpAmount, entries);
    for (int i = 0; i < 4; ++i)
        bump->setBumpMatrix(i, entries[i]);
    renderer->setTexture(0, texture.get());
    // Stage 0 holds the water texture and stage 1 the bump map over the captured picture.
    UVBumpTexture::activate(renderer, 1, bump.get(), target.get());
    renderer->setObjectTransform(Matrix(eye) * flatten(), 0);
    // With ONE and SRCCOLOR the result is source plus destination times source colour. Depth
    // writes are off so the plane leaves the depth buffer as it was.
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_SRCCOLOR);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setDeferMode(0);
    mesh->renderMeshDisplay();

    // Stages 0 to 2 are emptied and depth writes, blending and defer mode are set back, so later
    // draws start from plain states.
    for (int stage = 0; stage < 3; ++stage)
        renderer->setTexture(stage, nullptr);
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
}
