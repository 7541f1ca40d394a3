/*
 * Counts each frame's fill work with GL queries. beginDraw and endDraw bracket each draw in a
 * samples-passed query, plus a fragment-shader-invocations query where supported. countClear and
 * bindTarget tally clears and render-target switches. endFrame reads every query back into totals
 * split between the back buffer and other targets. Query objects are pooled by draw index and
 * reused across frames. Each beginDraw must be paired with endDraw, and endFrame blocks until
 * every result is available.
 */
#include "platform/gfx/FillCounter.h"

#include <epoxy/gl.h>

namespace platform {

FillCounter::~FillCounter() = default;

void FillCounter::setEnabled(bool on)
{
    if (on && !enabled) {
        // Support for invocation queries is checked each time counting is enabled: GL 4.6 or the
        // pipeline statistics extension.
        shadedQueries = epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_ARB_pipeline_statistics_query");
        counting = FillCounts();
        draws.clear();
    }
    enabled = on;
    if (!on) {
        // What was counted of the frame under way is dropped with the queries.
        draws.clear();
        counting = FillCounts();
        release();
    }
}

void FillCounter::beginDraw(bool backBuffer, uint32_t primitives)
{
    const size_t n = draws.size();
    // The pool grows by one query per new draw index; later frames reuse the same objects.
    if (samplesQueries.size() <= n) {
        samplesQueries.resize(n + 1);
        glGenQueries(1, &samplesQueries[n]);
        if (shadedQueries) {
            shadedQueriesPool.resize(n + 1);
            glGenQueries(1, &shadedQueriesPool[n]);
        }
    }
    DrawFill d;
    d.backBuffer = backBuffer;
    d.tag = tag;
    d.primitives = primitives;
    draws.push_back(d);
    glBeginQuery(GL_SAMPLES_PASSED, samplesQueries[n]);
    if (shadedQueries)
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, shadedQueriesPool[n]);
    drawnSinceBind = true;
}

void FillCounter::endDraw()
{
    glEndQuery(GL_SAMPLES_PASSED);
    if (shadedQueries)
        glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
}

void FillCounter::countClear(bool backBuffer, uint64_t pixels)
{
    const int w = backBuffer ? FillCounts::BACK_BUFFER : FillCounts::OTHER_TARGETS;
    ++counting.clears[w];
    counting.cleared[w] += pixels;
    drawnSinceBind = true;
}

void FillCounter::bindTarget(unsigned fbo)
{
    if (haveTarget && fbo == drawnFbo)
        return;
    // A switch counts only when the previous target was drawn to or cleared, so binding back and
    // forth with nothing in between is not counted.
    if (haveTarget && drawnSinceBind)
        ++counting.targetChanges;
    haveTarget = true;
    drawnFbo = fbo;
    drawnSinceBind = false;
}

void FillCounter::endFrame(uint64_t backBufferPixels)
{
    for (size_t i = 0; i < draws.size(); ++i) {
        DrawFill& d = draws[i];
        GLuint64 value = 0;
        glGetQueryObjectui64v(samplesQueries[i], GL_QUERY_RESULT, &value);
        // Each draw's result is narrowed to 32 bits.
        d.samples = static_cast<uint32_t>(value);
        if (shadedQueries) {
            value = 0;
            glGetQueryObjectui64v(shadedQueriesPool[i], GL_QUERY_RESULT, &value);
            d.shaded = static_cast<uint32_t>(value);
        }
        const int w = d.backBuffer ? FillCounts::BACK_BUFFER : FillCounts::OTHER_TARGETS;
        ++counting.draws[w];
        counting.primitives[w] += d.primitives;
        counting.samples[w] += d.samples;
        counting.shaded[w] += d.shaded;
        if (d.samples == 0)
            ++counting.emptyDraws[w];
    }
    counting.hasShaded = shadedQueries;
    counting.backBufferPixels = backBufferPixels;
    // The finished frame moves to last and lastDraws, and counting restarts. The swap followed by
    // clear reuses the vector storage.
    last = counting;
    lastDraws.swap(draws);
    draws.clear();
    counting = FillCounts();
}

// Deletes the pooled queries. The next beginDraw generates new ones as the pool regrows.
void FillCounter::release()
{
    if (!samplesQueries.empty())
        glDeleteQueries(static_cast<GLsizei>(samplesQueries.size()), samplesQueries.data());
    if (!shadedQueriesPool.empty())
        glDeleteQueries(static_cast<GLsizei>(shadedQueriesPool.size()), shadedQueriesPool.data());
    samplesQueries.clear();
    shadedQueriesPool.clear();
}

} // namespace platform
