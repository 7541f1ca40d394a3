#pragma once

#include "render/IndexBuffer.h"
#include "render/VertexBuffer.h"
#include "tests/support/RenderFixture.h"

// A RenderFixture inside a begun scene under the orthographic camera, with a small grey quad
// (0xFF808080, corners +-0.1 at depth 50) and its indices to draw requests with.
class QuadFixture : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        renderer->beginScene();
        orthoCamera();
        quad = makeQuad(-0.1f, -0.1f, 0.1f, 0.1f, 50.0f, 0xFF808080);
        indices = quadIndices();
    }
    void TearDown() override
    {
        quad.release();
        indices.release();
        RenderFixture::TearDown();
    }
    void drawQuad() { renderer->drawIndexedTriangles(quad, indices, 0, -1); }

    SmartPtr<VertexBuffer> quad;
    SmartPtr<IndexBuffer> indices;
};
