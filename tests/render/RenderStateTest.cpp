/*
 * Checks the renderer's cached render and texture stage states: mirror mode swapping the cull
 * direction, per-state locks that last until the next beginScene, sending only changed values, the
 * mapping of engine values to device values, the defaults restored by beginScene, and stages
 * beyond the device's capabilities. Device values are read after a QuadFixture drawQuad, which is
 * where these tests expect pending states to be applied. The helpers read what the device holds,
 * not the renderer's cache. TwoStageRenderStateTest lowers the profile to two blend stages to
 * cover the out-of-range stage path.
 */
#include "core/MathHelpers.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/DeviceCallCounter.h"
#include "tests/support/QuadFixture.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/GfxProfile.h"

using platform::DeviceCall;
using platform::RenderStateType;
using platform::TextureStageStateType;

namespace {

class RenderStateTest : public QuadFixture {
protected:
    // Returns the value stored on the device, or 0 if the query leaves it unset.
    uint32_t deviceState(RenderStateType type)
    {
        uint32_t v = 0;
        RendererTestAccess::device(renderer)->getRenderState(type, &v);
        return v;
    }
    uint32_t deviceStageState(int stage, TextureStageStateType type)
    {
        uint32_t v = 0;
        RendererTestAccess::device(renderer)->getTextureStageState(uint32_t(stage), type, &v);
        return v;
    }
};

// With mirror on, a requested CCW is stored as CW and CW as CCW, while NONE is left alone.
TEST_F(RenderStateTest, MirrorSwapsRequestedCullModes)
{
    renderer->setMirror(true);
    renderer->setRenderState(RS_CULLMODE, CULL_CCW);
    EXPECT_EQ(renderer->getRenderState(RS_CULLMODE), uint32_t(CULL_CW));
    renderer->setRenderState(RS_CULLMODE, CULL_CW);
    EXPECT_EQ(renderer->getRenderState(RS_CULLMODE), uint32_t(CULL_CCW));
    renderer->setRenderState(RS_CULLMODE, CULL_NONE);
    EXPECT_EQ(renderer->getRenderState(RS_CULLMODE), uint32_t(CULL_NONE));
    // Turning the flag on swaps what is pending; the frame default follows the flag.
    renderer->setMirror(false);
    renderer->setRenderState(RS_CULLMODE, CULL_CCW);
    renderer->setMirror(true);
    EXPECT_EQ(renderer->getRenderState(RS_CULLMODE), uint32_t(CULL_CW));
    // The frame's default cull mode, CCW, is swapped to CW because mirror is still on.
    renderer->beginScene();
    EXPECT_EQ(renderer->getRenderState(RS_CULLMODE), uint32_t(CULL_CW));
    // Turns mirror off again so the flag does not carry into anything that follows.
    renderer->setMirror(false);
}

// While the state is locked, the set request is dropped and the default 0 remains; a new frame
// lifts the lock, and the same request then takes effect.
TEST_F(RenderStateTest, LockIgnoresRequestsUntilNextBeginScene)
{
    renderer->setStateChangeable(RS_ALPHABLENDENABLE, false);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    EXPECT_EQ(renderer->getRenderState(RS_ALPHABLENDENABLE), 0u);
    renderer->endScene();
    renderer->beginScene();
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    EXPECT_EQ(renderer->getRenderState(RS_ALPHABLENDENABLE), 1u);
}

TEST_F(RenderStateTest, OnlyChangedValuesReachTheDevice)
{
    // The first draw sends the fixture's pending states, so the counter created next starts from a
    // settled device.
    drawQuad();
    DeviceCallCounter calls(RendererTestAccess::device(renderer));
    const uint32_t zfunc = uint32_t(RenderStateType::ZFunc);

    renderer->setRenderState(RS_ZFUNC, CMP_ALWAYS);
    // Two identical requests followed by two draws must produce exactly one device call, carrying
    // the platform's CmpAlways.
    renderer->setRenderState(RS_ZFUNC, CMP_ALWAYS);
    drawQuad();
    drawQuad();
    EXPECT_EQ(calls.count(DeviceCall::SetRenderState, zfunc), 1);
    EXPECT_EQ(calls.lastValue(DeviceCall::SetRenderState, zfunc), uint32_t(platform::CmpAlways));

    // Changed and changed back before a draw: nothing to send.
    renderer->setRenderState(RS_ZFUNC, CMP_LESS);
    renderer->setRenderState(RS_ZFUNC, CMP_ALWAYS);
    drawQuad();
    EXPECT_EQ(calls.count(DeviceCall::SetRenderState, zfunc), 1);
    // Nothing else changed either.
    EXPECT_EQ(calls.count(DeviceCall::SetRenderState), 1);
    EXPECT_EQ(calls.count(DeviceCall::SetTextureStageState), 0);
}

// Each engine value is set, flushed by a draw and then read from the device, where it must appear
// as the platform constant in the table.
TEST_F(RenderStateTest, EngineValuesMapToDeviceValues)
{
    struct Case {
        RenderState state;
        uint32_t value;
        RenderStateType type;
        uint32_t expected;
    };
    const Case cases[] = {
        {RS_ZFUNC, CMP_GREATER, RenderStateType::ZFunc, platform::CmpGreater},
        {RS_SRCBLEND, BLEND_SRCALPHA, RenderStateType::SrcBlend, platform::BlendSrcAlpha},
        {RS_DESTBLEND, BLEND_INVSRCALPHA, RenderStateType::DestBlend, platform::BlendInvSrcAlpha},
        {RS_STENCILPASS, STENCILOP_INCR, RenderStateType::StencilPass, platform::StencilOpIncr},
        {RS_STENCILFUNC, CMP_LESSEQUAL, RenderStateType::StencilFunc, platform::CmpLessEqual},
        {RS_CULLMODE, CULL_NONE, RenderStateType::CullMode, platform::CullNone},
        {RS_SHADEMODE, SHADE_FLAT, RenderStateType::ShadeMode, platform::ShadeFlat},
        {RS_FILLMODE, FILL_WIREFRAME, RenderStateType::FillMode, platform::FillWireframe},
        {RS_BLENDOP, BLENDOP_REVSUBTRACT, RenderStateType::BlendOp, platform::BlendOpRevSubtract},
        {RS_FOGVERTEXMODE, FOG_LINEAR, RenderStateType::FogVertexMode, platform::FogLinear},
        {RS_ALPHAFUNC, CMP_GREATEREQUAL, RenderStateType::AlphaFunc, platform::CmpGreaterEqual},
        {RS_FOGSTART, floatToDWord(2.5f), RenderStateType::FogStart, floatToDWord(2.5f)},
        {RS_ALPHATESTENABLE2, 1, RenderStateType::AlphaTestEnable, 1},
    };
    for (const Case& c : cases) {
        renderer->setRenderState(c.state, c.value);
        drawQuad();
        EXPECT_EQ(deviceState(c.type), c.expected) << "engine state " << int(c.state);
    }

    struct StageCase {
        int stage;
        TextureStageState state;
        uint32_t value;
        TextureStageStateType type;
        uint32_t expected;
    };
    const StageCase stageCases[] = {
        {0, TSS_ADDRESSU, TADDRESS_CLAMP, TextureStageStateType::AddressU, platform::AddressClamp},
        {1, TSS_COLOROP, TOP_DOTPRODUCT3, TextureStageStateType::ColorOp, platform::TopDotProduct3},
        {1, TSS_ALPHAOP, TOP_SELECTARG2, TextureStageStateType::AlphaOp, platform::TopSelectArg2},
        {2, TSS_TEXCOORDINDEX, TCI_CAMERASPACEREFLECTIONVECTOR, TextureStageStateType::TexCoordIndex,
         platform::TciCameraSpaceReflectionVector | 2u},
        {0, TSS_TEXTURETRANSFORMFLAGS, 10, TextureStageStateType::TextureTransformFlags,
         platform::TtffCount2 | platform::TtffProjected},
        {3, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT3, TextureStageStateType::TextureTransformFlags, platform::TtffCount3},
        {0, TSS_MINFILTER, TEXF_POINT, TextureStageStateType::MinFilter, platform::FilterPoint},
        {0, TSS_COLORARG2, TA_TFACTOR, TextureStageStateType::ColorArg2, platform::TaTFactor},
    };
    for (const StageCase& c : stageCases) {
        renderer->setTextureState(c.stage, c.state, c.value);
        drawQuad();
        EXPECT_EQ(deviceStageState(c.stage, c.type), c.expected) << "stage " << c.stage << " state " << int(c.state);
    }
}

// beginScene must lift every per-state lock and the texture and stage-state locks, but the
// defer-mode lock and defer mode 0 must survive into the new frame.
TEST_F(RenderStateTest, BeginSceneRestoresDefaultsButKeepsTheDeferLock)
{
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setRenderState(RS_STENCILMASK, 0x0F);
    renderer->setTextureState(2, TSS_COLOROP, TOP_ADD);
    renderer->setStateChangeable(RS_ZWRITEENABLE, false);
    renderer->setStateChangeable(CHANGEABLE_TEXTURE, false);
    renderer->setStateChangeable(CHANGEABLE_STAGESTATES, false);
    renderer->setDeferMode(0);
    renderer->setStateChangeable(CHANGEABLE_DEFERMODE, false);
    drawQuad();
    renderer->endScene();

    renderer->beginScene();
    for (int i = 0; i < RS_COUNT; ++i)
        EXPECT_TRUE(renderer->isStateChangeable(i)) << i;
    EXPECT_TRUE(renderer->isStateChangeable(CHANGEABLE_TEXTURE));
    EXPECT_TRUE(renderer->isStateChangeable(CHANGEABLE_STAGESTATES));
    EXPECT_FALSE(renderer->isStateChangeable(CHANGEABLE_DEFERMODE));
    EXPECT_EQ(renderer->getDeferMode(), 0);

    const std::pair<RenderState, uint32_t> defaults[] = {
        {RS_ZWRITEENABLE, 1},        {RS_ZFUNC, CMP_LESSEQUAL},         {RS_CULLMODE, CULL_CCW},
        {RS_SHADEMODE, SHADE_GOURAUD}, {RS_FILLMODE, FILL_SOLID},       {RS_SRCBLEND, BLEND_ONE},
        {RS_DESTBLEND, BLEND_ONE},   {RS_POINTSPRITEENABLE, 1},         {RS_POINTSIZE, floatToDWord(0.1f)},
        {RS_POINTSIZE_MAX, floatToDWord(3000.0f)}, {RS_TEXTUREFACTOR, 0xFF000000u}, {RS_STENCILFUNC, CMP_ALWAYS},
        {RS_STENCILMASK, 0xFFFFFFFFu}, {RS_ALPHAFUNC, CMP_ALWAYS},      {RS_COLORWRITEENABLE, 15},
        {RS_MULTISAMPLEANTIALIAS, 0},
    };
    // Each listed state must be back at its default in the renderer's cache, whatever the previous
    // frame set.
    for (const auto& d : defaults)
        EXPECT_EQ(renderer->getRenderState(d.first), d.second) << "state " << int(d.first);
    EXPECT_EQ(renderer->getTextureState(0, TSS_COLOROP), uint32_t(TOP_MODULATE));
    EXPECT_EQ(renderer->getTextureState(0, TSS_ALPHAOP), uint32_t(TOP_SELECTARG1));
    // TOP_ADD set on stage 2 in the previous frame is replaced by TOP_DISABLE.
    EXPECT_EQ(renderer->getTextureState(2, TSS_COLOROP), uint32_t(TOP_DISABLE));
    EXPECT_EQ(renderer->getTextureState(5, TSS_BUMPENVMAT11), floatToDWord(1.0f));
    // The defaults are on the device too.
    EXPECT_EQ(deviceState(RenderStateType::ZWriteEnable), 1u);
    // A default with all bits set reaches the device too, not only the others.
    EXPECT_EQ(deviceState(RenderStateType::StencilMask), 0xFFFFFFFFu);
    EXPECT_EQ(deviceStageState(2, TextureStageStateType::ColorOp), uint32_t(platform::TopDisable));
}

// Limits the device to two blend stages, so only stages 0 and 1 exist.
class TwoStageRenderStateTest : public RenderStateTest {
protected:
    void adjustProfile(platform::GfxProfile& profile) override { profile.caps.maxTextureBlendStages = 2; }
};

// A state on stage 3 must never reach the device, and it must be reported again at every draw
// instead of once.
TEST_F(TwoStageRenderStateTest, StageBeyondTheDeviceLogsAtEveryDrawAndIsNeverSent)
{
    const std::string message = "Renderer::setTextureStateP - Not enough texture blending stages";
    DeviceCallCounter calls(RendererTestAccess::device(renderer));
    DebugCapture capture;
    renderer->setTextureState(3, TSS_COLOROP, TOP_MODULATE);
    drawQuad();
    // One draw may log the message more than once, so the second draw is checked against twice the
    // first count rather than against 2.
    const int first = capture.count(message);
    EXPECT_GT(first, 0);
    drawQuad();
    EXPECT_EQ(capture.count(message), 2 * first);
    EXPECT_EQ(calls.count(DeviceCall::SetTextureStageState, 3), 0);
    // Stages the device has are applied once.
    renderer->setTextureState(1, TSS_COLOROP, TOP_MODULATE);
    // Stage 1 exists on the device, so across two draws its change is sent exactly once.
    drawQuad();
    drawQuad();
    EXPECT_EQ(calls.count(DeviceCall::SetTextureStageState, 1), 1);
}

} // namespace
