/*
 * Checks the renderer's observer hook through RendererSpy, using QuadFixture's renderer and quad.
 * A spy attaches itself when constructed and detaches when destroyed. Each test marks a point in
 * the spy's log and compares the request strings recorded after that point. Objects given a name
 * appear under it; the others are numbered '#1', '#2' in the order the spy meets them. The tests
 * require each caller request to be reported exactly once, locked requests to be reported as
 * refused with the pending value kept, and the renderer's own work to stay out of the log.
 */
#include "render/DirectionalLight.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"
#include "tests/support/QuadFixture.h"
#include "tests/support/RendererSpy.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using RendererObserverTest = QuadFixture;

} // namespace

TEST_F(RendererObserverTest, NoObserverUntilOneIsSet)
{
    EXPECT_EQ(renderer->getObserver(), nullptr);
    {
        RendererSpy spy(renderer);
        EXPECT_EQ(renderer->getObserver(), &spy);
    }
    // Leaving the block destroys the spy, and the renderer must drop it then; a pointer kept past
    // this point would dangle.
    EXPECT_EQ(renderer->getObserver(), nullptr);
}

// Each request reaches the observer once, as the caller made it.
TEST_F(RendererObserverTest, EveryKindOfRequestIsReportedOnce)
{
    SmartPtr<RenderTarget> target = renderer->createRenderTarget();
    target->create(16, 16);
    DirectionalLight light(renderer);
    // Constructed after the target and the light, so their creation never appears in the log.
    RendererSpy spy(renderer);
    spy.name(target.get(), "target");
    spy.name(quad.get(), "quad");

    struct Case {
        const char* expected;
        std::function<void()> request;
    };
    // The cases run in this order and some rely on earlier ones: unlock follows lock, 'setTexture
    // 1 null' unbinds what the case before bound, 'drawDeferred' follows the queued triangle, and
    // 'texture #2' is numbered after the vertex buffer's '#1'.
    const std::vector<Case> cases = {
        {"renderState ALPHABLENDENABLE=1", [&] { renderer->setRenderState(RS_ALPHABLENDENABLE, 1); }},
        {"textureState 2 COLOROP=17", [&] { renderer->setTextureState(2, TSS_COLOROP, TOP_MODULATEALPHA_ADDCOLOR); }},
        {"resetTextureStates", [&] { renderer->resetTextureStates(); }},
        {"setTexture 1 target", [&] { renderer->setTexture(1, target.get()); }},
        {"setTexture 1 null", [&] { renderer->setTexture(1, nullptr); }},
        {"setTarget target", [&] { renderer->setTarget(target.get()); }},
        {"clear 3", [&] { renderer->clear(3, Color(0, 0, 0, 0), 0, 1.0f); }},
        {"world 0", [&] { renderer->setObjectTransform(Matrix(), 0); }},
        {"view", [&] { renderer->setViewTransform(Matrix()); }},
        {"frustum", [&] { renderer->setFrustum(renderer->getFrustum()); }},
        {"textureTransform 3", [&] { renderer->setTextureTransform(Matrix(), 3); }},
        {"clipPlane 1", [&] { renderer->setClipPlane(1, Quaternion(0, 1, 0, 0)); }},
        {"lock TEXTURE", [&] { renderer->setStateChangeable(CHANGEABLE_TEXTURE, false); }},
        {"unlock TEXTURE", [&] { renderer->setStateChangeable(CHANGEABLE_TEXTURE, true); }},
        {"deferMode 2", [&] { renderer->setDeferMode(2); }},
        {"mirror 1", [&] { renderer->setMirror(true); }},
        {"mirror 0", [&] { renderer->setMirror(false); }},
        {"create vertexBuffer #1", [&] { renderer->createVertexBuffer(); }},
        {"create texture #2", [&] { renderer->createTexture(); }},
        {"draw deferred", [&] { renderer->drawIndexedTriangles(quad, indices, 0, -1); }},
        {"drawDeferred", [&] { renderer->drawDeferred(); }},
        {"drawLines", [&] { renderer->drawIndexedLines(quad, indices, 0, 1); }},
        {"light 0 on", [&] { light.setEnabled(true); }},
        {"light 0 off", [&] { light.setEnabled(false); }},
        {"disableLights", [&] { renderer->disableLights(); }},
        {"enableLights", [&] { renderer->enableLights(); }},
        {"endScene", [&] { renderer->endScene(); }},
        {"beginScene", [&] { renderer->beginScene(); }},
    };
    // Set before any mark, so their reports fall outside every compared slice; the blending stays
    // on through the loop, where the triangle draw is expected to be reported as deferred.
    renderer->setDeferMode(1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    for (const Case& c : cases) {
        const int from = spy.mark();
        c.request();
        // Exactly one string: a missing report, a duplicate or any extra entry fails the case.
        EXPECT_EQ(spy.sequence(from), std::vector<std::string>{c.expected});
    }
}

TEST_F(RendererObserverTest, GetTargetReportsTheWrapperItHandsOut)
{
    RendererSpy spy(renderer);
    SmartPtr<RenderTarget> kept = renderer->getTarget();
    // Exactly one getTarget report, and its object must be the very wrapper the caller keeps.
    const std::vector<RendererSpy::Call> calls = spy.find(RendererRequest::GET_TARGET);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].object, kept.get());
    renderer->setTarget(kept.get());
    // Both entries carry '#1': the spy treats the wrapper handed out and the one passed back as
    // one object.
    EXPECT_EQ(spy.targetSequence(), (std::vector<std::string>{"getTarget #1", "setTarget #1"}));
}

// A lock makes the renderer ignore a request; the observer sees it marked refused, and the
// pending value stays.
TEST_F(RendererObserverTest, LockedRequestsAreReportedAsRefused)
{
    SmartPtr<Texture> texture = renderer->createTexture();
    texture->create(4, 4, false, TextureFormat());
    RendererSpy spy(renderer);
    spy.name(texture.get(), "texture");
    // Among the render states only z-write is locked, so the ZFUNC request below still goes
    // through.
    renderer->setStateChangeable(RS_ZWRITEENABLE, false);
    renderer->setStateChangeable(CHANGEABLE_TEXTURE, false);
    renderer->setStateChangeable(CHANGEABLE_STAGESTATES, false);
    renderer->setStateChangeable(CHANGEABLE_DEFERMODE, false);
    const int from = spy.mark();
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setRenderState(RS_ZFUNC, CMP_ALWAYS);
    renderer->setTexture(0, texture.get());
    renderer->setTextureState(0, TSS_ADDRESSU, TADDRESS_BORDER);
    renderer->setDeferMode(0);
    // Values print as numbers; only ZFUNC, whose state is not locked, lacks the 'refused' mark.
    EXPECT_EQ(spy.sequence(from), (std::vector<std::string>{"renderState ZWRITEENABLE=0 refused",
                                                             "renderState ZFUNC=7", "setTexture 0 texture refused",
                                                             "textureState 0 ADDRESSU=3 refused",
                                                             "deferMode 0 refused"}));
    // Of the render states in the slice, only the accepted ZFUNC reaches the list of states that
    // took effect.
    EXPECT_EQ(spy.renderStates(from), (std::vector<std::pair<int, uint32_t>>{{RS_ZFUNC, CMP_ALWAYS}}));
    // The refused 0 leaves z-write at its earlier pending value 1; the address mode and defer mode
    // likewise keep WRAP and 1.
    EXPECT_EQ(spy.pendingRenderState(RS_ZWRITEENABLE), 1u);
    EXPECT_EQ(spy.pendingTextureState(0, TSS_ADDRESSU), uint32_t(TADDRESS_WRAP));
    EXPECT_EQ(spy.pendingDeferMode(), 1);
    EXPECT_EQ(RenderTexture::getBound(0), nullptr);
    // Locks are recorded in call order, each named by its state or group.
    EXPECT_EQ(spy.lockOrder(), (std::vector<std::string>{"lock ZWRITEENABLE", "lock TEXTURE", "lock STAGESTATES",
                                                          "lock DEFERMODE"}));
}

// What the renderer does on its own account (unbinding and resetting at the scene's start, the
// deferred draws and their state restores at its end, the projection at a view-port change, the
// back-buffer formats a new target follows) is not a caller's request.
TEST_F(RendererObserverTest, TheRenderersOwnWorkIsNotReported)
{
    SmartPtr<Texture> texture = renderer->createTexture();
    texture->create(4, 4, false, TextureFormat());
    renderer->setTexture(0, texture.get());
    renderer->setDeferMode(1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    // A queued deferred draw and a bound texture give endScene and beginScene work of their own to
    // do.
    renderer->drawIndexedTriangles(quad, indices, 0, -1);

    RendererSpy spy(renderer);
    renderer->endScene();
    renderer->beginScene();
    renderer->setViewPort(ViewPort(0.0f, 0.0f, float(width), float(height), 0.0f, 1.0f));
    SmartPtr<RenderTarget> target = renderer->createRenderTarget();
    target->create(8, 8);
    // The expected list has no entry for the deferred draw, the unbinding, the setViewPort call,
    // the target's create, or anything they set off.
    EXPECT_EQ(spy.sequence(), (std::vector<std::string>{"endScene", "beginScene", "create renderTarget #1"}));
}
