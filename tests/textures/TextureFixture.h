#pragma once

#include "tests/support/RenderFixture.h"

#include "render/VertexBufferFormat.h"

#include <cstdint>
#include <cstring>
#include <vector>

// RenderFixture plus textured quads placed in back-buffer pixels, so a W x H texture can be
// drawn 1:1 (pixel centres on texel centres) and read back.
class TextureFixture : public RenderFixture {
protected:
    struct TexVertex {
        float x, y, z;
        uint32_t color;
        float u, v;
    };

    // World x (or y) of a screen coordinate under orthoCamera (the projection scales by 2.003).
    float worldX(float screen) const { return ((screen / float(width)) * 2.0f - 1.0f) / 2.003f; }
    float worldY(float screen) const { return (1.0f - (screen / float(height)) * 2.0f) / 2.003f; }

    // A quad covering pixels [x, x + w) x [y, y + h) with coordinates 0..1 and a white diffuse.
    void drawTexturedQuad(int x, int y, int w, int h, uint32_t diffuse = 0xFFFFFFFF)
    {
        const float x0 = worldX(float(x) - 0.5f), x1 = worldX(float(x + w) - 0.5f);
        const float y0 = worldY(float(y) - 0.5f), y1 = worldY(float(y + h) - 0.5f);
        std::vector<TexVertex> v = {{x0, y0, 50.0f, diffuse, 0.0f, 0.0f},
                                    {x1, y0, 50.0f, diffuse, 1.0f, 0.0f},
                                    {x1, y1, 50.0f, diffuse, 1.0f, 1.0f},
                                    {x0, y1, 50.0f, diffuse, 0.0f, 1.0f}};
        SmartPtr<VertexBuffer> vb = renderer->createVertexBuffer();
        VertexBufferFormat format;
        format.setNormal(false);
        vb->initialize(4, format, 0);
        if (uint8_t* p = vb->lock(0, -1, false)) {
            std::memcpy(p, v.data(), v.size() * sizeof(TexVertex));
            vb->unLock();
        }
        renderer->drawIndexedTriangles(vb, quadIndices(), 0, -1);
    }

    // Point sampling on a stage, no mip filtering.
    void pointFilter(int stage)
    {
        renderer->setTextureState(stage, TSS_MAGFILTER, TEXF_POINT);
        renderer->setTextureState(stage, TSS_MINFILTER, TEXF_POINT);
        renderer->setTextureState(stage, TSS_MIPFILTER, TEXF_NONE);
    }

    // A frame with the camera set up and the back buffer cleared.
    void startFrame(uint32_t clearColor = 0xFF000000)
    {
        renderer->beginScene();
        orthoCamera();
        renderer->setRenderState(RS_CULLMODE, CULL_NONE);
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER,
                        Color(float((clearColor >> 16) & 255) / 255.0f, float((clearColor >> 8) & 255) / 255.0f,
                              float(clearColor & 255) / 255.0f, float(clearColor >> 24) / 255.0f),
                        0, 1.0f);
    }
    std::vector<uint32_t> endFrame()
    {
        renderer->endScene();
        return readBack();
    }

    // An image whose every pixel differs from its neighbours in every channel.
    static SmartPtr<Image> patternImage(int w, int h, uint32_t alpha = 0xFF000000)
    {
        SmartPtr<Image> image = new Image();
        image->allocate(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->getPixels()[y * w + x] = alpha | uint32_t((x * 37 + y * 11) & 255) << 16 |
                                                uint32_t((x * 5 + y * 71) & 255) << 8 |
                                                uint32_t((x * 113 + y * 29 + 7) & 255);
        return image;
    }
};
