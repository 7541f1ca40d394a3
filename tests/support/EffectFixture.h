#pragma once

#include "tests/support/EffectChecks.h"
#include "tests/support/FakeMainPart.h"
#include "tests/support/FaderFixture.h"
#include "tests/support/PixelRegion.h"
#include "tests/support/RendererSpy.h"
#include "tests/support/SceneFixture.h"

#include "render/RenderTarget.h"

#include <memory>

// The fixture of the effect tests (see tests/support/README.md): SceneFixture's headless
// renderer and texture manager, a RendererSpy on that renderer, a FakeMainPart set as the
// running main part (noting its renders in the spy), and an empty fader array.
class EffectFixture : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        attach();
    }

    void TearDown() override
    {
        detach();
        SceneFixture::TearDown();
    }

    // A renderer with a frame of another size (64 x 48 otherwise), optionally with a stencil
    // buffer, before anything is built.
    void useFrame(int w, int h, bool stencil = false)
    {
        detach();
        textures.clear();
        ASSERT_TRUE(createRenderer(w, h, stencil));
        textures.setContext(renderer);
        attach();
    }

    // A target of the test's (or an effect's) cleared to a colour; the bound target stays.
    void clearTarget(RenderTarget* target, const Color& color = Color(0.0f, 0.0f, 0.0f, 0.0f))
    {
        SmartPtr<RenderTarget> kept = renderer->getTarget();
        renderer->setTarget(target);
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, color, 0, 1.0f);
        renderer->setTarget(kept.get());
    }

    // The application frame's pass: the main part renders with requester null and pass 1.
    void renderFrame() { mainPart->render(nullptr, PASS_FRAME); }

    // The vertex a screen-quad draw (captured by the spy) had at corner k: 0 top left, then
    // clockwise.
    static const RendererSpy::DrawnVertex& quadCorner(const RendererSpy::Call& draw, int k)
    {
        for (const RendererSpy::DrawnVertex& v : draw.vertices)
            if (v.x == ScreenQuad::cornerX(k) && v.y == ScreenQuad::cornerY(k))
                return v;
        static const RendererSpy::DrawnVertex none;
        ADD_FAILURE() << "no vertex at corner " << k;
        return none;
    }

    void attach()
    {
        spy = std::make_unique<RendererSpy>(renderer);
        mainPart = std::make_unique<FakeMainPart>(renderer, spy.get());
        spy->name(mainPart.get(), "main");
    }
    // The main part's effects and the spy go before the renderer does.
    void detach()
    {
        mainPart.reset();
        spy.reset();
    }

    FaderFixture faders;
    std::unique_ptr<RendererSpy> spy;
    std::unique_ptr<FakeMainPart> mainPart;
};
