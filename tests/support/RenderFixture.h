#pragma once

#include "render/Renderer.h"
#include "tests/support/RendererTestAccess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace platform {
class Gfx;
struct GfxProfile;
} // namespace platform

// A Renderer with a headless device on the offscreen GL context (64 x 48 by default), and
// helpers to build small vertex and index buffers and to read the back buffer's pixels.
class RenderFixture : public ::testing::Test {
protected:
    // A vertex of the fixture's buffers: position, normal, diffuse.
    struct Vertex {
        float x, y, z;
        float nx, ny, nz;
        uint32_t color;
    };

    void SetUp() override;
    void TearDown() override;

    // Edit the adapter profile before the device exists (a weaker device).
    virtual void adjustProfile(platform::GfxProfile& profile) {}
    // Replaces the renderer by a new one on a fresh adapter object.
    bool createRenderer(int width = 64, int height = 48, bool stencil = false, int antialias = 0,
                        bool fullScreen = false);
    void destroyRenderer();

    // An orthographic camera looking down +z: x and y in -1..1 cover the view port (plus the
    // projection's small overscan), depth z maps 0..100 to 0..1.
    void orthoCamera(float nearZ = 0.0f, float farZ = 100.0f);

    SmartPtr<VertexBuffer> makeVertices(const std::vector<Vertex>& vertices, bool dynamic = false);
    // The same vertices with two blend weights (0.25 and 0.75) behind each position.
    SmartPtr<VertexBuffer> makeWeightedVertices(const std::vector<Vertex>& vertices);
    SmartPtr<IndexBuffer> makeIndices(const std::vector<int>& indices);
    // A quad (two triangles, corners 0 1 2 and 0 2 3) from (x0, y0) to (x1, y1) at depth z.
    SmartPtr<VertexBuffer> makeQuad(float x0, float y0, float x1, float y1, float z, uint32_t argb);
    SmartPtr<IndexBuffer> quadIndices();

    // Back-buffer pixels as 0xAARRGGBB, rows top-down.
    std::vector<uint32_t> readBack();
    uint32_t pixel(const std::vector<uint32_t>& pixels, int x, int y) const { return pixels[size_t(y * width + x)]; }
    static ::testing::AssertionResult near(uint32_t actual, uint32_t expected, int tolerance = 3);

    Renderer* renderer = nullptr;
    int width = 0;
    int height = 0;
};
