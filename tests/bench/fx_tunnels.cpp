// The funnel tunnel's frame cost at 640 x 480 on a headless device: the effect's render (the
// tile rebuilt on the processor from its attractors, then drawn 450 times with a world matrix
// each) against one draw of the same 90,000 triangles merged into one mesh, timed in the same
// run, frames interleaved. Both add to the picture with the same states under the same camera,
// so the fill is alike; the difference is the rebuild and the per-draw work. An empty frame
// (clear and present) is taken off both. Prints the ratio and the effect's share of a 40 ms
// frame (25 frames a second).

#include "effects/Effect21.h"
#include "platform/gfx/Device.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"
#include "tests/bench/FrameTimer.h"
#include "tests/support/HeadlessRenderer.h"
#include "tests/support/RendererTestAccess.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kFrameBudgetMs = 40.0;

struct Bench {
    HeadlessRenderer headless;
    Renderer* renderer = nullptr;
    SmartPtr<Effect21> tunnel;
    SmartPtr<Mesh> merged;

    bool create()
    {
        if (!headless.create(kWidth, kHeight))
            return false;
        renderer = headless.get();
        tunnel = new Effect21(renderer);
        tunnel->init();
        // No texture manager in a benchmark: a grey picture of the tile's size in its place.
        tunnel->texture = renderer->createTexture();
        tunnel->texture->create(256, 256, true, defaultTextureFormat);
        tunnel->texture->getImage(0)->fill(0xFF606060u);
        tunnel->texture->generateMipLevelsFromTop();
        tunnel->texture->finalize();
        merged = mergedTiles();
        return true;
    }

    // The tile as the effect last shaped it, copied to each of its 450 places.
    SmartPtr<Mesh> mergedTiles()
    {
        Mesh& tile = *tunnel->mesh;
        TextureVertexSet& tileUv = *tile.getTextureVertexSet(0);
        SmartPtr<Mesh> mesh = new Mesh();
        mesh->setMaterialCount(1);
        mesh->setTextureSetCount(1);
        TextureVertexSet& uv = *mesh->getTextureVertexSet(0);
        TextureTriangleSet& uvTriangles = *mesh->getTextureTriangleSet(0);
        const int n = tile.getVertexCount(), t = tile.getTriangleCount();
        for (int a = -Effect21::TILES_OUT; a <= Effect21::TILES_OUT; ++a) {
            for (int b = -Effect21::TILES_OUT; b <= Effect21::TILES_OUT; ++b) {
                for (bool flip : {false, true}) {
                    const Matrix world = tunnel->tileWorld(a, b, flip);
                    mesh->addVertices(n, true);
                    mesh->addColors(n, true);
                    uv.addVertices(n, true, 2);
                    mesh->addTriangles(t, true);
                    uvTriangles.addTriangles(t, true);
                    for (int k = 0; k < n; ++k) {
                        Vector p = tile.vertices[k];
                        p.transformPoint(world);
                        mesh->getVertex(k).set(p);
                        mesh->getColor(k).set(tile.colors[k]);
                        uv.getVertex(k) = tileUv.vertices[k];
                    }
                    for (int i = 0; i < t; ++i) {
                        const Triangle& s = tile.triangles[i];
                        mesh->getTriangle(i)
                            .setVertices(s.vertices[0], s.vertices[1], s.vertices[2])
                            .colorsFromVertices()
                            .setMaterial(0)
                            .addBaseOffsets(*mesh);
                        uvTriangles.getTriangle(i).set(s.vertices[0], s.vertices[1], s.vertices[2]).addBaseOffset(*mesh, 0);
                    }
                }
            }
        }
        mesh->createMeshDisplay(renderer, false);
        return mesh;
    }

    // The camera of the frames.
    Matrix camera;

    void begin()
    {
        renderer->beginScene();
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0.0f, 0.0f, 0.0f, 0.0f), 0, 1.0f);
        renderer->setViewTransform(camera);
        renderer->setFrustum(Frustum(-0.5f, -0.375f, 0.5f, 0.375f, 1.0f, 20000.0f, false));
    }
    void end()
    {
        renderer->endScene();
        renderer->present();
        RendererTestAccess::device(renderer)->finish();
    }

    void emptyFrame()
    {
        begin();
        end();
    }
    void effectFrame()
    {
        begin();
        tunnel->update(0.04);
        tunnel->render(nullptr, PASS_FRAME);
        end();
    }
    // The merged tiles under the effect's own drawing states.
    void mergedFrame()
    {
        begin();
        renderer->setRenderState(RS_LIGHTING, 0);
        renderer->setTexture(0, tunnel->texture.get());
        renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
        renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
        renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
        renderer->setRenderState(RS_ZWRITEENABLE, 0);
        renderer->setRenderState(RS_CULLMODE, CULL_NONE);
        renderer->setDeferMode(0);
        renderer->setObjectTransform(Matrix(), 0);
        merged->renderMeshDisplay();
        renderer->setRenderState(RS_CULLMODE, CULL_CCW);
        renderer->setRenderState(RS_ZWRITEENABLE, 1);
        renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
        renderer->setDeferMode(1);
        end();
    }
};

void report(Bench& bench)
{
    const std::vector<bench::Candidate> candidates = {{"empty frame (clear, present)", [&] { bench.emptyFrame(); }},
                                                      {"Effect21: rebuild + 450 draws", [&] { bench.effectFrame(); }},
                                                      {"90,000 triangles in one mesh", [&] { bench.mergedFrame(); }}};
    const std::vector<bench::FrameTimes> t = bench::timeFrames(candidates);
    bench::printTimes(candidates, t);
    const double effect = t[1].medianMs - t[0].medianMs;
    const double merged = t[2].medianMs - t[0].medianMs;
    std::printf("Effect21 %.3f ms, merged mesh %.3f ms (empty frame taken off)\n", effect, merged);
    std::printf("ratio Effect21 / merged: %.2f (aim: 3 or less)\n", effect / merged);
    std::printf("share of a %.0f ms frame: %.1f %%\n", kFrameBudgetMs, 100.0 * effect / kFrameBudgetMs);
}

} // namespace

int main()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Bench bench;
    if (!bench.create()) {
        std::printf("bench_fx_tunnels: no OpenGL context\n");
        return 1;
    }
    std::printf("%d x %d, tile of %d triangles drawn %d times (%d triangles)\n", kWidth, kHeight,
                bench.tunnel->mesh->getTriangleCount(), 450, bench.merged->getTriangleCount());
    // Above the floor looking down the corridor (much of the picture filled, many times over),
    // and in the tiles' plane looking along it (the funnels' walls only).
    const struct {
        const char* name;
        Vector eye, target;
    } views[] = {{"above the floor", Vector(0.0f, 900.0f, -2500.0f), Vector(0.0f, -600.0f, 2500.0f)},
                 {"in the tiles' plane", Vector(0.0f, 0.0f, -2500.0f), Vector(0.0f, 0.0f, 2500.0f)}};
    for (const auto& view : views) {
        bench.camera.lookAt(view.eye, view.target, Vector(0.0f, 1.0f, 0.0f));
        std::printf("\ncamera %s\n", view.name);
        report(bench);
    }
    // The processor's share: the tile shaped anew, without drawing.
    constexpr int kRebuilds = 2000;
    const double t0 = bench::nowMs();
    for (int i = 0; i < kRebuilds; ++i) {
        bench.tunnel->time += 0.01;
        bench.tunnel->rebuild();
    }
    std::printf("\nrebuild of the tile alone: %.1f us\n", (bench::nowMs() - t0) * 1000.0 / kRebuilds);
    return 0;
}
