/*
 * Runs a ps 1.4 token program that adds the red, green and blue of stage 0 into r0.x, takes r0.y
 * from constant c0.x, and looks up stage 1 at r0. The test checks each pixel against a CPU model
 * built from rampValue and sampleRamp. A second test shows that createPixelShader refuses token
 * streams that differ from this one, and that setPixelShader refuses a handle that was never
 * created.
 */
#include "tests/support/GfxFixture.h"

#include "platform/gfx/ShaderTokens.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace platform;

namespace {

// Passes a float to the token stream as its raw bit pattern.
uint32_t bits(float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

// The posterising program: r0.x = r + g + b of stage 0, r0.y = c0.x, then stage 1 at r0.
std::vector<uint32_t> rampProgram()
{
    using namespace ps;
    return {version(1, 4),
            OpDef, dst(RegConst, 1), bits(1.0f), bits(1.0f), bits(1.0f), bits(0.0f),
            OpTexld, dst(RegTemp, 0), src(RegTexture, 0),
            OpDp3, dst(RegTemp, 0, MaskX), src(RegTemp, 0), src(RegConst, 1),
            OpMov, dst(RegTemp, 0, MaskY), src(RegConst, 0, SwizzleX),
            Phase,
            OpTexld, dst(RegTemp, 1), src(RegTemp, 0),
            OpMov, dst(RegTemp, 0), src(RegTemp, 1),
            End};
}

// Rounds x down to a multiple of y + 1, capped at 255. Worked: x = 10, y = 3 gives (10 / 4) * 4 =
// 8.
int rampValue(int x, int y) { return std::min(255, (x / (y + 1)) * (y + 1)); }

// Bilinear lookup of the ramp with clamped addressing, as the sampler does it.
float sampleRamp(float u, float v)
{
    // Texel centres sit at half-texel offsets: u = 0.5 gives tu = 127.5, so texels 127 and 128 are
    // mixed half and half.
    const float tu = u * 256 - 0.5f, tv = v * 256 - 0.5f;
    const int x0 = static_cast<int>(std::floor(tu)), y0 = static_cast<int>(std::floor(tv));
    const float fx = tu - x0, fy = tv - y0;
    // Neighbours past the edge clamp to the border texel, as AddressClamp does.
    auto t = [](int x, int y) { return rampValue(std::clamp(x, 0, 255), std::clamp(y, 0, 255)) / 255.0f; };
    return (t(x0, y0) * (1 - fx) + t(x0 + 1, y0) * fx) * (1 - fy) + (t(x0, y0 + 1) * (1 - fx) + t(x0 + 1, y0 + 1) * fx) * fy;
}

} // namespace

TEST_F(GfxFixture, RampPixelShaderMatchesTheCpu)
{
    ASSERT_TRUE(createDevice(4, 4, Format::A8R8G8B8, Format::D24S8));
    uint32_t handle = 0;
    ASSERT_TRUE(succeeded(device->createPixelShader(rampProgram().data(), &handle)));
    const uint32_t source[4] = {0xFF000000u, 0xFF1A1A1Au, 0xFF80331Au, 0xFFFFFFFFu};
    Texture* image = makeTexture(4, 1, Format::A8R8G8B8, std::vector<uint32_t>(source, source + 4));
    std::vector<uint32_t> ramp(256 * 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const uint32_t v = static_cast<uint32_t>(rampValue(x, y));
            ramp[y * 256 + x] = 0xFF000000u | (v << 16) | (v << 8) | v;
        }
    Texture* rampTex = makeTexture(256, 256, Format::A8R8G8B8, ramp);
    device->setTexture(0, image);
    device->setTexture(1, rampTex);
    device->setTextureStageState(0, TextureStageStateType::MinFilter, FilterPoint);
    device->setTextureStageState(0, TextureStageStateType::MagFilter, FilterPoint);
    // Only stage 1, the ramp, gets linear filtering and clamped addressing. Stage 0 stays
    // point-sampled, so each of the four pixel columns reads its own source texel.
    for (uint32_t s = 1; s < 2; ++s) {
        device->setTextureStageState(s, TextureStageStateType::MinFilter, FilterLinear);
        device->setTextureStageState(s, TextureStageStateType::MagFilter, FilterLinear);
        device->setTextureStageState(s, TextureStageStateType::AddressU, AddressClamp);
        device->setTextureStageState(s, TextureStageStateType::AddressV, AddressClamp);
    }
    ASSERT_TRUE(succeeded(device->setPixelShader(handle)));
    for (int row : {0, 3, 255}) {
        // Puts v on a texel row's centre: tv = level * 256 - 0.5 = row, so fy is 0 and only that
        // row is sampled.
        const float level = (row + 0.5f) / 256.0f;
        const float c0[4] = {level, level, level, level};
        device->setPixelShaderConstant(0, c0, 1);
        device->clear(0, nullptr, ClearTarget, 0xFF0000FFu, 1, 0);
        drawRect(0, 0, 4, 4, 0.5f, 0xFFFFFFFFu);
        auto px = readBack();
        for (int i = 0; i < 4; ++i) {
            const uint32_t s = source[i];
            // The sum saturates at 1, as for white; 0xFF80331A sums to (128 + 51 + 26) / 255 = 205
            // / 255.
            const float sum = std::min(1.0f, (((s >> 16) & 255) + ((s >> 8) & 255) + (s & 255)) / 255.0f);
            const uint32_t q = static_cast<uint32_t>(std::lround(sampleRamp(sum, level) * 255));
            EXPECT_TRUE(near(at(px, static_cast<uint32_t>(i), 1), 0xFF000000u | (q << 16) | (q << 8) | q, 2))
                << "row " << row << " texel " << i;
        }
    }
    // Back to the fixed-function cascade.
    device->setPixelShader(0);
    device->setTextureStageState(0, TextureStageStateType::ColorOp, TopSelectArg1);
    device->setTextureStageState(0, TextureStageStateType::ColorArg1, TaDiffuse);
    drawRect(0, 0, 4, 4, 0.5f, 0xFF00FF00u);
    // Alpha is masked off because this check looks only at the colour the diffuse stage passes
    // through.
    EXPECT_EQ(at(readBack(), 1, 1) & 0xFFFFFFu, 0x00FF00u);
    image->release();
    rampTex->release();
}

TEST_F(GfxFixture, OtherPixelShadersAreRefused)
{
    uint32_t handle = 0;
    auto tokens = rampProgram();
    // Index 15 is the destination of the first mov, after the 7-token def, the 3-token texld and
    // the 4-token dp3.
    tokens[15] = ps::dst(ps::RegTemp, 0, ps::MaskZ); // mov r0.z instead of r0.y
    EXPECT_EQ(device->createPixelShader(tokens.data(), &handle), HResult::InvalidCall);
    tokens = rampProgram();
    tokens[0] = ps::version(1, 1);
    EXPECT_EQ(device->createPixelShader(tokens.data(), &handle), HResult::InvalidCall);
    // Handle 7 was never returned by createPixelShader.
    EXPECT_EQ(device->setPixelShader(7), HResult::InvalidCall);
    EXPECT_EQ(rampProgram().size(), 25u);
}
