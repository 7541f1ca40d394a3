// A particle-style stream: every frame a dynamic vertex buffer is locked with DISCARD, N small
// quads are written into it and drawn in one call (additive blending), for N = 2,000 and 20,000.
// The same stream by a hand-written GL loop (orphan the buffer, upload, draw) in the same run;
// prints both frame times and their ratio.
#include "platform/gfx/Device.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/VertexBuffer.h"
#include "tests/bench/BenchDevice.h"
#include "tests/bench/FrameTimer.h"
#include "tests/bench/RawGl.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace platform;

namespace {

struct V {
    float x, y, z;
    uint32_t c;
};
constexpr uint32_t kFvf = fvf::Xyz | fvf::Diffuse;
constexpr int kWidth = 640, kHeight = 480;

// Writes frame `frame`'s N quads (two triangles each) of particles on circles.
void writeParticles(V* out, int n, int frame)
{
    // Quad side in the GL path, where positions are clip coordinates: 3/640 of a view 2 units
    // wide, so 1.5 pixels.
    const float size = 3.0f / kWidth;
    for (int i = 0; i < n; ++i) {
        // The angle grows with the particle index and the frame, so every quad moves each frame
        // and no two frames write the same vertices.
        const float a = 0.001f * float(i) + 0.01f * float(frame);
        // The radius cycles through 97 values from 0.2 to about 0.893, so with the quad size added
        // each quad stays inside [-1, 1].
        const float r = 0.2f + 0.7f * float(i % 97) / 97.0f;
        const float x = r * std::cos(a * 7.0f), y = r * std::sin(a * 5.0f);
        // The product is unsigned and wraps modulo 2^32; the shift leaves 24 bits for the colour,
        // and alpha is forced to 0xFF.
        const uint32_t c = 0xFF000000u | uint32_t(i * 2654435761u) >> 8;
        // Each quad takes 6 vertices, so `out` must hold n * 6 entries.
        V* q = out + i * 6;
        // The quad is drawn as two separate triangles (q0, q1, q2) and (q0, q2, q5), so the two
        // shared corners are copied.
        q[0] = {x, y, 0.5f, c};
        q[1] = {x + size, y, 0.5f, c};
        q[2] = {x + size, y - size, 0.5f, c};
        q[3] = q[0];
        q[4] = q[2];
        q[5] = {x, y - size, 0.5f, c};
    }
}

struct DeviceStream {
    Device* device = nullptr;
    VertexBuffer* vb = nullptr;
    int n = 0, frameNo = 0;

    bool create(Gfx* gfx, int quads)
    {
        // The buffer below is sized from n: for 2,000 quads that is 12,000 vertices of 16 bytes,
        // 192,000 bytes.
        n = quads;
        device = bench::createPlainDevice(gfx, kWidth, kHeight);
        if (!device)
            return false;
        if (failed(device->createVertexBuffer(uint32_t(n * 6 * sizeof(V)), UsageDynamic, kFvf, Pool::SystemMem, &vb)))
            return false;
        // ONE/ONE blending adds each quad onto the black clear, so overlapping particles brighten.
        device->setRenderState(RenderStateType::SrcBlend, BlendOne);
        device->setRenderState(RenderStateType::DestBlend, BlendOne);
        // Colour and alpha both come straight from the vertex colour; no texture takes part.
        device->setTextureStageState(0, TextureStageStateType::ColorOp, TopSelectArg1);
        device->setTextureStageState(0, TextureStageStateType::ColorArg1, TaDiffuse);
        device->setTextureStageState(0, TextureStageStateType::AlphaOp, TopSelectArg1);
        device->setTextureStageState(0, TextureStageStateType::AlphaArg1, TaDiffuse);
        // The stream source and vertex format are set once here, and every frame relies on them.
        device->setStreamSource(0, vb, sizeof(V));
        device->setVertexShader(kFvf);
        return true;
    }

    void frame()
    {
        device->beginScene();
        device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0xFF000000u, 1, 0);
        uint8_t* p = nullptr;
        // Offset and size 0 lock the whole buffer; DISCARD is acceptable because writeParticles
        // rewrites all n * 6 vertices.
        vb->lock(0, 0, &p, LockDiscard);
        writeParticles(reinterpret_cast<V*>(p), n, frameNo++);
        vb->unlock();
        // The count is in triangles, two per quad.
        device->drawPrimitive(PrimitiveType::TriangleList, 0, uint32_t(n * 2));
        device->endScene();
        device->present();
        // Waiting for the device makes each timed frame include its GPU work, as glFinish does in
        // the GL path.
        device->finish();
    }

    // The stream source is unbound before the buffer is released, and the device is released last.
    ~DeviceStream()
    {
        if (device)
            device->setStreamSource(0, nullptr, 0);
        if (vb)
            vb->release();
        if (device)
            device->release();
    }
};

// The packed 0xAARRGGBB colour reaches the shader as bytes B, G, R, A on a little-endian machine;
// .zyxw puts them back in RGBA order. y is negated.
const char* kVs = R"(#version 330 core
layout(location=0) in vec3 aPos;
layout(location=2) in vec4 aColor;
out vec4 vColor;
void main() {
    vColor = aColor.zyxw;
    gl_Position = vec4(aPos.x, -aPos.y, aPos.z, 1.0);
}
)";
const char* kFs = R"(#version 330 core
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

struct HandStream {
    bench::RawTarget target;
    GLuint vao = 0, vbo = 0, program = 0;
    std::vector<V> vertices;
    int n = 0, frameNo = 0;

    bool create(int quads)
    {
        n = quads;
        vertices.resize(size_t(n) * 6);
        return target.create(kWidth, kHeight);
    }

    void setUp()
    {
        program = bench::buildProgram(kVs, kFs);
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), nullptr);
        // Offset 12 skips the three floats; the four colour bytes are normalised to [0, 1].
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(V), reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(2);
    }

    void frame()
    {
        bench::GlStateGuard guard;
        // A program of 0 means no GL objects exist yet, so they are made on the first frame. The
        // destructor uses the same test.
        if (!program)
            setUp();
        target.beginFrame(0.0f);
        glUseProgram(program);
        glBindVertexArray(vao);
        glBlendFunc(GL_ONE, GL_ONE);
        glBlendEquation(GL_FUNC_ADD);
        writeParticles(vertices.data(), n, frameNo++);
        // Streaming the usual way: fresh storage each frame, filled with the frame's vertices.
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // glBufferData gives the buffer new storage each frame, so the upload does not wait on the
        // previous frame's draw.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(V)), vertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, n * 6);
        glFinish();
    }

    ~HandStream()
    {
        if (!program)
            return;
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
    }
};

} // namespace

int main()
{
    // The last argument 0 keeps a video driver that is already set.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Gfx* gfx = Gfx::create();
    if (!gfx) {
        std::printf("bench_particle_stream: no GL context\n");
        return 1;
    }
    for (int quads : {2000, 20000}) {
        // Both streams are rebuilt for each quad count and destroyed at the end of the iteration.
        DeviceStream device;
        HandStream hand;
        if (!device.create(gfx, quads) || !hand.create(quads)) {
            std::printf("bench_particle_stream: no device or target\n");
            return 1;
        }
        const std::vector<bench::Candidate> candidates = {{"device, lock DISCARD", [&] { device.frame(); }},
                                                          {"hand-written GL, orphan + upload", [&] { hand.frame(); }}};
        const std::vector<bench::FrameTimes> t = bench::timeFrames(candidates);
        std::printf("%d quads a frame (%zu bytes of vertices)\n", quads, size_t(quads) * 6 * sizeof(V));
        bench::printTimes(candidates, t);
        std::printf("bytes handed to GL by the device in its last frame: %llu\n",
                    static_cast<unsigned long long>(device.device->stats().bufferBytesLastFrame));
        // t[0] and t[1] follow the order of candidates; a ratio above 1 means the device path is
        // slower.
        std::printf("ratio device / hand-written GL (frame median): %.3f\n\n", t[0].medianMs / t[1].medianMs);
    }
    gfx->release();
    return 0;
}
