// A frame of 10,000 small textured, blended triangles in 500 draws whose states change from
// draw to draw (texture, blend factors, stage operation, alpha test, world matrix), drawn
// through the device and, in the same run, by a hand-written GL 3.3 loop with one program and
// uniforms for what the device generates programs for. Prints both frame times and their ratio;
// the first frame (program links, first uploads) is reported apart, warm-up frames not at all.
#include "platform/gfx/Device.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/VertexBuffer.h"
#include "tests/bench/BenchDevice.h"
#include "tests/bench/FrameTimer.h"
#include "tests/bench/RawGl.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace platform;

namespace {

// Vertex layout shared by both loops: 24 bytes per vertex (position, a packed colour word, one
// texture coordinate pair), in the order kFvf declares. The hand loop's attribute offsets 0, 12
// and 16 depend on this order.
struct V {
    float x, y, z;
    uint32_t c;
    float u, v;
};
constexpr uint32_t kFvf = fvf::Xyz | fvf::Diffuse | fvf::tex(1);
// 500 draws of 20 triangles give 10,000 triangles and 30,000 vertices. Each vertex is indexed
// once, so every index fits in 16 bits.
constexpr int kDraws = 500;
constexpr int kTrianglesPerDraw = 20;
constexpr int kTriangles = kDraws * kTrianglesPerDraw;
constexpr int kWidth = 640, kHeight = 480;
constexpr int kTexSize = 32;

// Blend factor pairs, picked by d % 3; the hand loop maps them to GL factors with glFactor.
const uint32_t kBlends[3][2] = {{BlendSrcAlpha, BlendInvSrcAlpha}, {BlendOne, BlendOne}, {BlendZero, BlendSrcColor}};
// Picked by (d / 3) % 3, so over nine consecutive draws every blend pair meets every stage
// operation once.
const uint32_t kOps[3] = {TopModulate, TopModulate2x, TopSelectArg1};

// The scene both loops draw: vertices, indices and texels.
struct SceneData {
    // Three vertices per triangle in triangle order. Draw d uses vertices 60·d to 60·d + 59.
    std::vector<V> vertices;
    std::vector<uint16_t> indices;
    // Four 32 x 32 textures, one word per texel.
    std::vector<uint32_t> texels[4];

    SceneData()
    {
        // Fixed seed, so every run builds the same scene.
        uint32_t seed = 12345;
        auto rnd = [&]() {
            seed = seed * 1664525u + 1013904223u;
            // Drops the low 8 bits and divides by 2^24, leaving the top 24 bits as a float in [0,
            // 1).
            return (seed >> 8) / 16777216.0f;
        };
        for (int t = 0; t < kTriangles; ++t) {
            // Places each corner in [-0.9, 0.9). With s = 0.05 the triangle reaches at most 0.95
            // and stays on screen.
            const float x = rnd() * 1.8f - 0.9f, y = rnd() * 1.8f - 0.9f, s = 0.05f;
            vertices.push_back({x, y, 0.5f, 0x80FFFFFFu, 0, 0});
            vertices.push_back({x + s, y, 0.5f, 0x80FF8040u, 1, 0});
            vertices.push_back({x, y - s, 0.5f, 0x8040FF80u, 0, 1});
        }
        // Index i is simply i, here 0 to 29,999, so each draw indexes its own 60 vertices.
        for (int i = 0; i < kTriangles * 3; ++i)
            indices.push_back(static_cast<uint16_t>(i % 60000));
        // The textures differ in where the 0x3F bits sit, shifted by 6·i. The low bits of k vary
        // per texel, and the top byte is always 0xFF.
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < kTexSize * kTexSize; ++k)
                texels[i].push_back(0xFF000000u | (0x3Fu << (i * 6)) | static_cast<uint32_t>(k));
    }
};

// Per-draw x translation in steps of 0.001, repeating every 7 draws; for d = 10 it is 0.001 · 3 =
// 0.003.
float worldOffset(int d) { return 0.001f * static_cast<float>(d % 7); }

// Averages the sum of the three low bytes per pixel and ignores the top byte, so the result lies
// in 0 to 765.
double sumLevels(const uint32_t* px, size_t n)
{
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
        sum += (px[i] & 255) + ((px[i] >> 8) & 255) + ((px[i] >> 16) & 255);
    return sum / static_cast<double>(n);
}

// ---- through the device --------------------------------------------------------------------

struct DeviceLoop {
    // The device loop owns all of these handles; the destructor releases whichever ones were
    // created.
    Gfx* gfx = nullptr;
    Device* device = nullptr;
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    Texture* tex[4] = {};

    bool create(const SceneData& scene)
    {
        gfx = Gfx::create();
        if (!gfx)
            return false;
        device = bench::createPlainDevice(gfx, kWidth, kHeight);
        if (!device)
            return false;
        // Size in bytes is 30,000 vertices × 24 bytes; the index buffer is 30,000 × 2 bytes for
        // 16-bit indices.
        device->createVertexBuffer(static_cast<uint32_t>(scene.vertices.size() * sizeof(V)), 0, kFvf, Pool::Managed, &vb);
        device->createIndexBuffer(static_cast<uint32_t>(scene.indices.size() * 2), 0, Format::Index16, Pool::Managed, &ib);
        uint8_t* p = nullptr;
        vb->lock(0, 0, &p, 0);
        std::memcpy(p, scene.vertices.data(), scene.vertices.size() * sizeof(V));
        vb->unlock();
        ib->lock(0, 0, &p, 0);
        std::memcpy(p, scene.indices.data(), scene.indices.size() * 2);
        ib->unlock();
        for (int i = 0; i < 4; ++i) {
            device->createTexture(kTexSize, kTexSize, 0, 0, Format::A8R8G8B8, Pool::Managed, &tex[i]);
            LockedRect lr{};
            tex[i]->lockRect(0, &lr, nullptr, 0);
            std::memcpy(lr.bits, scene.texels[i].data(), scene.texels[i].size() * 4);
            tex[i]->unlockRect(0);
        }
        // Stream, vertex format, indices and filtering stay the same across draws, so they are set
        // once here rather than per frame.
        device->setStreamSource(0, vb, sizeof(V));
        device->setVertexShader(kFvf);
        device->setIndices(ib, 0);
        device->setTextureStageState(0, TextureStageStateType::MinFilter, FilterLinear);
        device->setTextureStageState(0, TextureStageStateType::MagFilter, FilterLinear);
        device->setTextureStageState(0, TextureStageStateType::MipFilter, FilterLinear);
        return true;
    }

    // Changes texture, blend, stage op, alpha test and world matrix before every draw, so state
    // tracking runs 500 times per frame.
    void frame()
    {
        device->beginScene();
        // Clears to grey 0x10; the hand loop clears to 16 / 255 so both pictures start out equal.
        device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0xFF101010u, 1, 0);
        for (int d = 0; d < kDraws; ++d) {
            device->setTexture(0, tex[d % 4]);
            device->setRenderState(RenderStateType::SrcBlend, kBlends[d % 3][0]);
            device->setRenderState(RenderStateType::DestBlend, kBlends[d % 3][1]);
            device->setTextureStageState(0, TextureStageStateType::ColorOp, kOps[(d / 3) % 3]);
            // The alpha test is on when bit 3 of d is set, that is for draws 8–15, 24–31 and so
            // on. The reference cycles through 0–63.
            device->setRenderState(RenderStateType::AlphaTestEnable, (d & 8) ? 1 : 0);
            device->setRenderState(RenderStateType::AlphaFunc, CmpGreater);
            device->setRenderState(RenderStateType::AlphaRef, static_cast<uint32_t>(d & 63));
            Matrix world = Matrix::identity();
            world.m[3][0] = worldOffset(d);
            device->setTransform(transformWorld(0), &world);
            // Start index is d·60; for d = 2 that is 120, drawing triangles 40 to 59. The vertex
            // range covers the whole buffer.
            device->drawIndexedPrimitive(PrimitiveType::TriangleList, 0, kTriangles * 3, d * kTrianglesPerDraw * 3,
                                         kTrianglesPerDraw);
        }
        device->endScene();
        device->present();
        // Waits for the GPU, so the frame time includes the rendering, as glFinish does in the
        // hand loop.
        device->finish();
    }

    // Mean of r + g + b over the back buffer after the last frame.
    double meanLevel()
    {
        Surface* back = nullptr;
        Texture* copy = nullptr;
        Surface* level = nullptr;
        double mean = 0;
        device->getBackBuffer(0, &back);
        // The back buffer is copied into a system-memory texture level, and that level is locked
        // for reading. If any step fails, the mean stays 0.
        if (succeeded(device->createTexture(kWidth, kHeight, 1, 0, Format::X8R8G8B8, Pool::SystemMem, &copy)) &&
            succeeded(copy->getSurfaceLevel(0, &level)) && succeeded(device->copyRects(back, nullptr, 0, level, nullptr))) {
            LockedRect lr{};
            level->lockRect(&lr, nullptr, LockReadOnly);
            mean = sumLevels(static_cast<const uint32_t*>(lr.bits), static_cast<size_t>(kWidth) * kHeight);
            level->unlockRect();
        }
        // Released on both the success and failure paths.
        if (level)
            level->release();
        if (copy)
            copy->release();
        back->release();
        return mean;
    }

    // Releases in reverse order of creation: textures and buffers first, then the device, then
    // gfx. The stream and index bindings are cleared before the buffers they point at are
    // released.
    ~DeviceLoop()
    {
        for (Texture* t : tex)
            if (t)
                t->release();
        if (device) {
            device->setStreamSource(0, nullptr, 0);
            device->setIndices(nullptr, 0);
        }
        if (vb)
            vb->release();
        if (ib)
            ib->release();
        if (device)
            device->release();
        if (gfx)
            gfx->release();
    }
};

// ---- by hand -------------------------------------------------------------------------------

const char* kVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=2) in vec4 aColor;
layout(location=4) in vec2 aUv;
// Per-draw values in one array, sent with one call: the world matrix's columns, then
// (op scale, weight of the vertex colour, alpha reference or -1 for no test, unused).
layout(std140) uniform Draw { vec4 uDraw[5]; };
flat out vec4 vDraw;
out vec4 vColor;
out vec2 vUv;
void main() {
    vColor = aColor.zyxw;
    vUv = aUv;
    vDraw = uDraw[4];
    vec4 p = mat4(uDraw[0], uDraw[1], uDraw[2], uDraw[3]) * vec4(aPos, 1.0);
    gl_Position = vec4(p.x, -p.y, p.z, p.w);
}
)";
// Reproduces the stage op with uniforms. With uDraw[4] = (1, 1) the output is texture × vertex
// colour (modulate), (2, 1) doubles it, and (1, 0) gives the texture alone. Discarding when the
// rounded 8-bit alpha is ≤ the reference keeps only alpha > ref, the CmpGreater test; a reference
// of -1 never discards.
const char* kFs = R"(#version 330 core
flat in vec4 vDraw;
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTex;
out vec4 oColor;
void main() {
    vec4 t = texture(uTex, vUv);
    vec4 c = clamp(vec4(t.rgb * mix(vec3(1.0), vColor.rgb * vDraw.x, vDraw.y), t.a), 0.0, 1.0);
    if (floor(c.a * 255.0 + 0.5) <= vDraw.z) discard;
    oColor = c;
}
)";

// BlendOne, and any factor not listed, map to GL_ONE.
GLenum glFactor(uint32_t b)
{
    switch (b) {
    case BlendSrcAlpha:
        return GL_SRC_ALPHA;
    case BlendInvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BlendZero:
        return GL_ZERO;
    case BlendSrcColor:
        return GL_SRC_COLOR;
    default:
        return GL_ONE;
    }
}

struct HandLoop {
    bench::RawTarget target;
    // Every name stays 0 until setUp runs; program == 0 marks "not set up" for frame and the
    // destructor.
    GLuint vao = 0, vbo = 0, ibo = 0, ubo = 0, program = 0, tex[4] = {};
    // Points at the caller's scene, which must outlive this loop; setUp reads it during the first
    // frame.
    const SceneData* scene = nullptr;

    bool create(const SceneData& data)
    {
        scene = &data;
        return target.create(kWidth, kHeight);
    }

    // Everything is made in the first frame, so that it carries the link and upload costs as
    // the device's first frame does.
    void setUp()
    {
        // The vertex shader's colour swizzle zyxw turns the packed colour's memory bytes, read as
        // B, G, R, A on a little-endian machine, into RGBA.
        program = bench::buildProgram(kVs, kFs);
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "uTex"), 0);
        glUniformBlockBinding(program, glGetUniformBlockIndex(program, "Draw"), 0);
        glGenBuffers(1, &ubo);
        glGenVertexArrays(1, &vao);
        // The VAO is bound before the index buffer and attribute setup, so it records both; frame
        // then only needs to bind the VAO.
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scene->vertices.size() * sizeof(V)), scene->vertices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(scene->indices.size() * 2), scene->indices.data(),
                     GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), nullptr);
        // Four normalised bytes at offset 12, right after the three position floats. The UVs
        // follow at 16.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(12));
        glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(16));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(2);
        glEnableVertexAttribArray(4);
        glGenTextures(4, tex);
        for (int i = 0; i < 4; ++i) {
            glBindTexture(GL_TEXTURE_2D, tex[i]);
            int levels = 0;
            // Sizes 32, 16, 8, 4, 2, 1 give six levels, so levels ends at 6 and
            // GL_TEXTURE_MAX_LEVEL is 5. Only level 0 receives texel data.
            for (int s = kTexSize; s >= 1; s /= 2, ++levels)
                glTexImage2D(GL_TEXTURE_2D, levels, GL_RGBA8, s, s, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                             levels == 0 ? scene->texels[i].data() : nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
    }

    void frame()
    {
        bench::GlStateGuard guard;
        if (!program)
            setUp();
        target.beginFrame(16 / 255.0f);
        glUseProgram(program);
        glBindVertexArray(vao);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, ubo);
        // Sampler 0 makes each texture's own filter parameters apply.
        glBindSampler(0, 0);
        for (int d = 0; d < kDraws; ++d) {
            glBindTexture(GL_TEXTURE_2D, tex[d % 4]);
            glBlendFunc(glFactor(kBlends[d % 3][0]), glFactor(kBlends[d % 3][1]));
            static const float ops[3][2] = {{1, 1}, {2, 1}, {1, 0}};
            const float* op = ops[(d / 3) % 3];
            // Sixteen floats form a column-major identity whose element 12 (column 3, x) holds the
            // same offset as world.m[3][0]. Then come op scale, colour weight, alpha reference (-1
            // when bit 3 of d is clear) and one unused float, filling uDraw[0..4].
            const float values[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, worldOffset(d), 0, 0, 1,
                                      op[0], op[1], (d & 8) ? static_cast<float>(d & 63) : -1.0f, 0};
            // Respecifies the whole 80-byte block for every draw.
            glBufferData(GL_UNIFORM_BUFFER, sizeof values, values, GL_STREAM_DRAW);
            // The offset is in bytes: d · 60 indices × 2 bytes, for example 240 for d = 2.
            glDrawElements(GL_TRIANGLES, kTrianglesPerDraw * 3, GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(static_cast<size_t>(d) * kTrianglesPerDraw * 3 * 2));
        }
        glFinish();
    }

    // Mean of r + g + b over the picture of the last frame.
    double meanLevel()
    {
        bench::GlStateGuard guard;
        target.bind();
        std::vector<uint32_t> px(static_cast<size_t>(kWidth) * kHeight);
        // BGRA bytes read into 32-bit words give the same layout as the device's X8R8G8B8 copy on
        // a little-endian machine, so sumLevels compares like with like. The row order does not
        // matter for a mean.
        glReadPixels(0, 0, kWidth, kHeight, GL_BGRA, GL_UNSIGNED_BYTE, px.data());
        return sumLevels(px.data(), px.size());
    }

    ~HandLoop()
    {
        // If the first frame never ran, no GL objects exist to delete.
        if (!program)
            return;
        glDeleteTextures(4, tex);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
        glDeleteBuffers(1, &ubo);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
    }
};

} // namespace

int main()
{
    // The final 0 keeps any SDL_VIDEODRIVER the caller already set.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Declared before both loops, so it outlives them; HandLoop keeps a pointer into it.
    const SceneData scene;
    DeviceLoop device;
    if (!device.create(scene)) {
        std::printf("bench_gfx_draws: no GL device\n");
        return 1;
    }
    HandLoop hand;
    if (!hand.create(scene)) {
        std::printf("bench_gfx_draws: no off-screen target for the hand-written loop\n");
        return 1;
    }
    // t follows this order: t[0] is the device and t[1] the hand-written loop, as the printouts
    // below assume.
    const std::vector<bench::Candidate> candidates = {{"device (500 draws)", [&] { device.frame(); }},
                                                      {"hand-written GL (500 draws)", [&] { hand.frame(); }}};
    const std::vector<bench::FrameTimes> t = bench::timeFrames(candidates);
    std::printf("%d draws of %d triangles a frame, %dx%d, texture/blend/op/alpha-test/world change per draw\n", kDraws,
                kTrianglesPerDraw, kWidth, kHeight);
    bench::printTimes(candidates, t);
    std::printf("programs linked by the device: %u (all in the first frame)\n", device.device->stats().programsLinked);
    std::printf("picture mean level: device %.3f, hand-written GL %.3f (the same picture)\n", device.meanLevel(),
                hand.meanLevel());
    // Median milliseconds × 1000 / 500 draws; a 5 ms frame gives 10 µs per draw.
    std::printf("per-draw cost: device %.2f us, hand-written GL %.2f us\n", t[0].medianMs * 1000.0 / kDraws,
                t[1].medianMs * 1000.0 / kDraws);
    // Above 1 means the device's frame takes longer than the hand-written one.
    std::printf("ratio device / hand-written GL (frame median): %.3f\n", t[0].medianMs / t[1].medianMs);
    return 0;
}
