#pragma once

#include "platform/gfx/CubeTexture.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/VertexBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// A headless device on the offscreen GL context, with helpers to draw and read pixels back
// through the device's own calls (render target -> system-memory texture -> lock).
class GfxFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the device (the adapter object stays, so profile edits made before apply); with
    // a window (an SDL window made for GL), presents show in it.
    bool createDevice(uint32_t width, uint32_t height, platform::Format color = platform::Format::X8R8G8B8,
                      platform::Format depth = platform::Format::D24S8, uint32_t samples = 0, void* window = nullptr);
    void destroyDevice();
    // The engine's usual starting point: lighting off, no culling, stage 0 = diffuse.
    void plainStates();
    // Stage 0 selects the vertex colour and alpha alone.
    void diffuseOnly();

    // Pixels of a colour surface (the current render target when null) as 0xAARRGGBB, rows top-down.
    std::vector<uint32_t> readBack(platform::Surface* surface = nullptr);
    uint32_t at(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) const { return pixels[y * m_width + x]; }

    // Draws an indexed list from client memory (new buffers each call).
    void draw(platform::PrimitiveType type, const void* vertices, uint32_t vertexCount, uint32_t stride, uint32_t fvf,
              const std::vector<uint16_t>& indices);
    // A screen-aligned rectangle in pixels (D3D pixel centres: the rectangle [x0,x1) x [y0,y1)
    // covers exactly those pixels), depth z, colour argb, optional 2D coordinates u0..u1, v0..v1.
    void drawRect(float x0, float y0, float x1, float y1, float z, uint32_t argb, float u0 = 0, float v0 = 0,
                  float u1 = 1, float v1 = 1);

    // A render-target texture of one level and that level's surface (release both).
    platform::Texture* makeRenderTarget(uint32_t width, uint32_t height, platform::Format format,
                                        platform::Surface** level);
    // The colour and depth surfaces bound now (release both; depth may be null).
    void boundTargets(platform::Surface** color, platform::Surface** depth);

    // A managed texture filled with 0xAARRGGBB pixels converted to `format`.
    platform::Texture* makeTexture(uint32_t width, uint32_t height, platform::Format format,
                                   const std::vector<uint32_t>& argb, uint32_t levels = 1);

    static ::testing::AssertionResult near(uint32_t actual, uint32_t expected, int tolerance = 2);

    platform::Gfx* gfx = nullptr;
    platform::Device* device = nullptr;
    uint32_t m_width = 0, m_height = 0;
};
