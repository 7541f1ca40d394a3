/*
 * Draws a screen-space grid mesh textured with a render target, and each frame a set of moving
 * balls bends its texture coordinates and vertex brightness. init must run first: it sets the grid
 * size, builds the mesh and its display, and fills balls with BALL_COUNT entries. update advances
 * time while running. render then calls moveBalls, which places each ball from time and amount
 * through ballAt and recomputes every vertex through pulledVertex, and afterwards uploads and
 * draws the mesh.
 */
#include "remix/RemixFader.h"

#include "core/Debug.h"
#include "core/MathHelpers.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/passes/ScreenPass.h"

#include <algorithm>
#include <cmath>

RemixFader::RemixFader(Renderer* renderer) : renderer(renderer) {}

RemixFader::~RemixFader() = default;

void RemixFader::init()
{
    // These must be set before the counts below, which all derive from columns and rows: 50 by 50
    // cells give 51*51 = 2601 vertices and 5000 triangles.
    depth = 50.0f;
    columns = 50;
    rows = 50;
    halfWidth = 0.5f;
    halfHeight = 0.5f;
    textureScale = 1.0f;
    time = 0.0;

    const int stride = columns + 1;
    const int vertexCount = stride * (rows + 1);
    gridMesh = new Mesh();
    gridMesh->setMaterialCount(1);
    gridMesh->setTextureSetCount(1);
    gridMesh->addTriangles(2 * columns * rows, true);
    gridMesh->addVertices(vertexCount, true);
    gridMesh->addColors(vertexCount, true);
    gridMesh->getTextureVertexSet(0)->setCount(vertexCount, 2);
    TextureTriangleSet* textureTriangles = gridMesh->getTextureTriangleSet(0);
    textureTriangles->setCount(2 * columns * rows);

    // Vertices run row by row from the top, with x from -halfWidth to halfWidth, y from halfHeight
    // down to -halfHeight, and u and v from 0 to textureScale.
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            const int k = stride * r + c;
            gridMesh->getVertex(k).set(float(c) * halfWidth * 2.0f / float(columns) - halfWidth,
                                       halfHeight - float(r) * halfHeight * 2.0f / float(rows), depth);
            gridMesh->getColor(k).set(1.0f, 1.0f, 1.0f, 1.0f);
            gridMesh->getTextureVertexSet(0)->getVertex(k).set(float(c) / float(columns) * textureScale,
                                                               float(r) / float(rows) * textureScale);
        }
    }
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int k = stride * r + c;
            // Each cell makes two triangles from its corner k, k+1, the vertex below right
            // (k+columns+2) and the one below (k+columns+1). For the first cell that gives 0,1,52
            // and 52,51,0.
            const int t = 2 * (columns * r + c);
            gridMesh->getTriangle(t).setVertices(k, k + 1, k + columns + 2).colorsFromVertices().setMaterial(0);
            gridMesh->getTriangle(t + 1)
                .setVertices(k + columns + 2, k + columns + 1, k)
                .colorsFromVertices()
                .setMaterial(0);
            textureTriangles->getTriangle(t).set(k, k + 1, k + columns + 2);
            textureTriangles->getTriangle(t + 1).set(k + columns + 2, k + columns + 1, k);
        }
    }
    // The display is created only after all vertex data is filled.
    gridMesh->createMeshDisplay(renderer, true);
    // Cleared first so a repeated init does not add to the list, and the positions are computed
    // later by moveBalls.
    balls.clear();
    for (int i = 0; i < BALL_COUNT; ++i)
        balls.add(LayerBall{0.0f, 0.0f, 0.0f});
}

LayerBall RemixFader::ballAt(int i, double t, float amount)
{
    // Ball i moves along sums of sines and cosines scaled by 0.25, so it stays within 0.5 of the
    // centre on each axis. Ball 0 has a and b at 0 and stays at (0.25, 0.25), and every ball's
    // strength is amount*20.
    const float s = float(t / 10.0);
    const float fi = float(i);
    const float a = (s + 5.0f) * fi + fi;
    const float b = s * fi + fi;
    return LayerBall{(mathSin(b) + mathCos(a)) * 0.25f, (mathCos(b) + mathSin(a)) * 0.25f, amount * 20.0f};
}

RemixFader::GridVertex RemixFader::pulledVertex(int c, int r) const
{
    GridVertex out;
    out.x = float(c) * halfWidth * 2.0f / float(columns) - halfWidth;
    out.y = halfHeight - float(r) * halfHeight * 2.0f / float(rows);
    out.u = textureScale * float(c) / float(columns);
    out.v = textureScale * float(r) / float(rows);
    float sum = 0.0f;
    for (const LayerBall& ball : balls) {
        // dx and dy point from the vertex to the ball, so the texture coordinates shift toward it.
        const float dx = ball.x - out.x;
        const float dy = ball.y - out.y;
        // A ball right on a vertex pulls as if a hundredth away.
        const float d2 = std::max(dx * dx + dy * dy, 0.0001f);
        const float d = std::sqrt(d2);
        // The weight falls with the squared distance: strength 20 at distance 0.1 gives
        // 20/0.01/1000 = 2, and the floor on d2 caps it at strength*10.
        const float w = (ball.strength / d2) / 1000.0f;
        out.u += (dx / d) * w;
        out.v += (dy / d) * w;
        sum += w;
    }
    // The total pull is capped at 1, so brightness is not below 0 before the fade. An amount above
    // 0.9 then fades it: 0.95 halves it and 1.0 gives black.
    sum = std::min(sum, 1.0f);
    out.brightness = 1.0f - sum;
    if (amount > 0.9f)
        out.brightness *= 1.0f - (amount - 0.9f) / 0.1f;
    return out;
}

void RemixFader::moveBalls()
{
    // Balls are moved even without a mesh, since only the vertex pass needs gridMesh.
    for (int i = 0; i < balls.getSize(); ++i)
        balls[i] = ballAt(i, time, amount);
    if (!gridMesh)
        return;
    const int stride = columns + 1;
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            const int k = stride * r + c;
            const GridVertex g = pulledVertex(c, r);
            gridMesh->getColor(k).set(g.brightness, g.brightness, g.brightness, 1.0f);
            gridMesh->getVertex(k).set(g.x, g.y, depth);
            gridMesh->getTextureVertexSet(0)->getVertex(k).set(g.u, g.v);
        }
    }
}

void RemixFader::render(EngineObject*, int pass)
{
    // Draws only in the frame and layer passes, and only after init has built the mesh.
    if (!running || (pass != PASS_FRAME && pass != PASS_LAYER) || !gridMesh)
        return;
    renderer->setRenderState(RS_LIGHTING, 0);
    // The object transform is set to the view transform and the frustum to the screen frustum, and
    // the previous frustum is kept to be restored at the end.
    renderer->setObjectTransform(renderer->getViewTransform(), 0);
    const Frustum kept = renderer->getFrustum();
    renderer->setFrustum(ScreenPass::screenFrustum());

    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
    // Depth writes are off and every pixel passes the depth test, so the grid draws over what is
    // behind it and writes no depth.
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setRenderState(RS_ZFUNC, CMP_ALWAYS);
    renderer->setDeferMode(0);
    renderer->setTexture(0, texture.get());
    // Wrap addressing makes pulled coordinates beyond 0..1 repeat the texture.
    renderer->setTextureState(0, TSS_ADDRESSU, TADDRESS_WRAP);
    renderer->setTextureState(0, TSS_ADDRESSV, TADDRESS_WRAP);

    // Mode 0 is the only mode handled, and any other value stops with fatalError.
    if (mode == 0)
        moveBalls();
    else
        fatalError("RemixFader::render - unknown mode");

    // The mesh display is refreshed after moveBalls changed the vertex data, then drawn.
    gridMesh->updateMeshDisplay(false, true, true, true);
    gridMesh->renderMeshDisplay();

    renderer->setFrustum(kept);
    // Depth states are set back to fixed values, not to the ones found on entry.
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
}

void RemixFader::update(double dt)
{
    // Time stands still while not running, and ballAt divides it by 10, so ten seconds of time
    // move s by 1.
    if (running)
        time += dt;
}

void RemixFader::setTexture(SmartPtr<RenderTarget> newTexture)
{
    texture = newTexture;
}
