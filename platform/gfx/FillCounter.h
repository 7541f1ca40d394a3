#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// What one frame asked the rasteriser to fill, counted while fill counting is on. Each figure
// is kept apart for the back buffer and for every other target (the passes into textures).
struct FillCounts {
    enum Where { BACK_BUFFER, OTHER_TARGETS, WHERE_COUNT };

    // Samples that passed the depth and stencil tests (GL_SAMPLES_PASSED).
    uint64_t samples[WHERE_COUNT] = {};
    // Fragment-shader invocations, where GL counts them (hasShaded): the fragments the
    // rasteriser shaded, those that then failed the depth or stencil test too.
    uint64_t shaded[WHERE_COUNT] = {};
    bool hasShaded = false;
    uint32_t draws[WHERE_COUNT] = {};
    // The primitives of those draws (triangles, lines, points), as handed to GL.
    uint64_t primitives[WHERE_COUNT] = {};
    // Draws that passed no sample at all.
    uint32_t emptyDraws[WHERE_COUNT] = {};
    uint32_t clears[WHERE_COUNT] = {};
    // Pixels inside the view port of each clear.
    uint64_t cleared[WHERE_COUNT] = {};
    // Times the target drawn into changed to another one with drawing since the last change.
    uint32_t targetChanges = 0;
    // The back buffer's pixels.
    uint64_t backBufferPixels = 0;
};

// One draw of the frame, in the order drawn.
struct DrawFill {
    uint32_t samples = 0;
    uint32_t shaded = 0;
    uint32_t primitives = 0;
    bool backBuffer = true;
    // The tag set when the draw was made.
    uint32_t tag = 0;
};

// The device's fill counting: every draw runs under a GL_SAMPLES_PASSED query (and a
// fragment-shader-invocation query where GL has one), read when the frame ends. Off, it costs
// a flag test per draw. Every call needs the device's GL context current.
class FillCounter {
public:
    ~FillCounter();

    void setEnabled(bool on);
    bool isEnabled() const { return enabled; }

    // Marks the draws that follow (a benchmark tells who draws them).
    void setTag(uint32_t value) { tag = value; }
    void beginDraw(bool backBuffer, uint32_t primitives);
    void endDraw();
    void countClear(bool backBuffer, uint64_t pixels);
    // The framebuffer bound for drawing is now `fbo`.
    void bindTarget(unsigned fbo);

    // Waits for the frame's queries and makes them the last frame's figures.
    void endFrame(uint64_t backBufferPixels);
    const FillCounts& lastFrame() const { return last; }
    const std::vector<DrawFill>& lastFrameDraws() const { return lastDraws; }

    // Drops the GL queries.
    void release();

private:
    bool enabled = false;
    bool shadedQueries = false;
    std::vector<unsigned> samplesQueries;
    std::vector<unsigned> shadedQueriesPool;
    std::vector<DrawFill> draws; // this frame's, results read at its end
    FillCounts counting;
    FillCounts last;
    std::vector<DrawFill> lastDraws;
    unsigned drawnFbo = 0;
    bool drawnSinceBind = false;
    bool haveTarget = false;
    uint32_t tag = 0;
};

} // namespace platform
