/*
 * Owns a Renderer on a fresh adapter that it installs as the global one. If the renderer never
 * took that adapter, the destructor releases it; either way it then deletes the renderer and
 * clears the global.
 */
#include "tests/support/HeadlessRenderer.h"

#include "platform/gfx/Gfx.h"

HeadlessRenderer::~HeadlessRenderer()
{
    if (renderer && !renderer->getDirect3D()) {
        // init never took the adapter object over.
        if (platform::Gfx* gfx = Renderer::getGlobalDirect3D())
            gfx->release();
    }
    delete renderer;
    Renderer::setGlobalDirect3D(nullptr);
}

bool HeadlessRenderer::create(int width, int height, bool stencil)
{
    platform::Gfx* gfx = platform::Gfx::create();
    if (!gfx)
        return false;
    Renderer::setGlobalDirect3D(gfx);
    renderer = new Renderer();
    TextureFormat format;
    format.set32Bit(false);
    // On failure renderer stays set, so the destructor still cleans up.
    if (!renderer->init(nullptr, width, height, false, stencil, false, format, 0, 0, 0))
        return false;
    renderer->setViewPort(ViewPort(0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f));
    return true;
}
