/*
 * Owns the image process's resources and draws it. init builds a quad with four texture sets, the
 * capture target and a grey ramp texture, then turns the ps.1.4 token stream into a pixel shader
 * that the destructor deletes. render acts on the frame pass only: it has the scene drawn again
 * into the target, then lays the quad over the frame with the target on stage 0. In mode 1 the
 * ramp sits on stage 1 and is read through the shader at row rampRow.
 */
#include "scene/passes/ShaderIpp.h"

#include "core/Debug.h"
#include "core/Image.h"
#include "platform/gfx/ShaderTokens.h"
#include "render/MainPart.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/RenderTarget.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "render/TextureFormat.h"
#include "scene/passes/SceneCapture.h"
#include "scene/passes/ScreenPass.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies the float's bytes into an unsigned word, as the def instruction's constant tokens need;
// memcpy avoids an aliasing cast.
std::uint32_t floatBits(float f)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

const TextureStageState kAddressStates[] = {TSS_ADDRESSU, TSS_ADDRESSV, TSS_ADDRESSW};

} // namespace

ShaderIpp::ShaderIpp(Renderer* owner) : renderer(owner) {}

ShaderIpp::~ShaderIpp()
{
    if (renderer && shader != 0)
        renderer->deletePixelShader(shader);
}

// Rounds x down to a multiple of y + 1. For (205, 9) that gives 20 × 10 = 200. Row 0 keeps every
// x, and row 255 turns every x below 256 into 0.
int ShaderIpp::rampValue(int x, int y) { return std::clamp((x / (y + 1)) * (y + 1), 0, 255); }

std::vector<std::uint32_t> ShaderIpp::programTokens()
{
    using namespace platform::ps;
    return {version(1, 4),
            // def c1, 1, 1, 1, 0
            OpDef, dst(RegConst, 1), floatBits(1.0f), floatBits(1.0f), floatBits(1.0f), floatBits(0.0f),
            // texld r0, t0: the picture
            OpTexld, dst(RegTemp, 0), src(RegTexture, 0),
            // dp3 r0.x, r0, c1: red + green + blue
            OpDp3, dst(RegTemp, 0, MaskX), src(RegTemp, 0), src(RegConst, 1),
            // mov r0.y, c0.x: the level
            OpMov, dst(RegTemp, 0, MaskY), src(RegConst, 0, SwizzleX),
            Phase,
            // texld r1, r0: the ramp at (sum, level)
            OpTexld, dst(RegTemp, 1), src(RegTemp, 0),
            // mov r0, r1
            OpMov, dst(RegTemp, 0), src(RegTemp, 1),
            End};
}

void ShaderIpp::init()
{
    if (!renderer)
        return;
    quad.build(renderer, 4);
    if (!target) {
        target = renderer->createRenderTarget();
        target->create(TARGET_SIZE, TARGET_SIZE);
    }
    ramp = renderer->createTexture();
    ramp->create(RAMP_SIZE, RAMP_SIZE, false, defaultTextureFormat);
    if (SmartPtr<Image> image = ramp->getImage(0)) {
        std::uint32_t* texel = image->getPixels();
        // Fills the image row by row with opaque greys whose three channels all carry the ramp
        // value, so the shader's lookup returns the same value in red, green and blue.
        for (int y = 0; y < image->getHeight(); ++y) {
            for (int x = 0; x < image->getWidth(); ++x) {
                const std::uint32_t v = std::uint32_t(rampValue(x, y));
                *texel++ = 0xFF000000u | (v << 16) | (v << 8) | v;
            }
        }
    }
    ramp->finalize();
    createShaders();
}

void ShaderIpp::createShaders()
{
    if (!renderer)
        return;
    const std::vector<std::uint32_t> tokens = programTokens();
    shader = renderer->createPixelShader(tokens.data());
    if (shader == 0)
        fatalError("couldnt create shaders");
}

void ShaderIpp::setTexture(SmartPtr<Texture> texture) { source = texture; }

void ShaderIpp::render(EngineObject*, int pass)
{
    // Without a renderer, a target or a built quad there is nothing to draw into or with, and mode
    // 0 leaves the frame untouched.
    if (!(pass & PASS_FRAME) || mode == 0 || running || !renderer || !target || !quad.isBuilt())
        return;
    running = true;
    // The scene is drawn into the process's target. The target that capture returns is bound again
    // below, so the quad lands on the frame.
    SmartPtr<RenderTarget> kept = SceneCapture::capture(renderer, target.get(), this, PASS_GLOW);

    ScreenPass screen(renderer);
    screen.begin();
    screen.overlayStates(true, BLEND_SRCALPHA, BLEND_INVSRCALPHA);
    renderer->setTexture(0, target.get());
    renderer->setTarget(kept.get());

    // The quad's display is static, so the white colour, the full-target corners and the
    // whole-picture window on set 0 only reach it through rebuild.
    quad.setColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    quad.resetCorners();
    quad.setWindow(0, 0.0f, 0.0f, 1.0f, 1.0f);
    quad.rebuild();

    if (mode == 1) {
        // Clamped addressing on stage 1 keeps a channel sum above 1 on the ramp's last column
        // instead of wrapping back to its start. The loop after screen.end puts wrap back whatever
        // the mode.
        for (TextureStageState state : kAddressStates)
            renderer->setTextureState(1, state, TADDRESS_CLAMP);
        renderer->setTexture(1, ramp.get());
        // c0 carries the level in all four components; the program reads only its x, as the ramp's
        // v coordinate.
        const float level[4] = {rampRow, rampRow, rampRow, rampRow};
        renderer->setPixelShaderConstant(0, level, 1);
        renderer->setPixelShader(shader);
    }
    quad.draw();
    // The shader is unbound even in modes that never set it, so no later draw runs through it.
    renderer->setPixelShader(0);

    renderer->resetTextureStates();
    screen.end();
    for (TextureStageState state : kAddressStates)
        renderer->setTextureState(1, state, TADDRESS_WRAP);
    running = false;
}
