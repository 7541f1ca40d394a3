// The device's drawing: streams and indices, pixel shaders, and the preparation of a draw, which
// applies what changed since the last one group by group (buffers, layout, program, textures and
// samplers, uniforms, raster states).

#include "platform/gfx/DeviceState.h"

#include "platform/gfx/BaseTexture.h"
#include "platform/gfx/FfpBuilder.h"
#include "platform/gfx/Gfx.h"
#include "platform/gfx/GlContext.h"
#include "platform/gfx/IndexBuffer.h"
#include "platform/gfx/PixelShaderTranslator.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/VertexBuffer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

namespace platform {

HResult Device::setStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride)
{
    HOOK(SetStreamSource, stream, stride, 0);
    if (stream != 0)
        return HResult::InvalidCall;
    replaceRef(m->stream, buffer);
    m->stride = stride;
    m->dirty.layout = true;
    return HResult::Ok;
}

HResult Device::setVertexShader(uint32_t fvfCode)
{
    HOOK(SetVertexShader, 0, 0, fvfCode);
    if (m->fvf != fvfCode) {
        m->fvf = fvfCode;
        m->dirty.layout = m->dirty.key = true;
    }
    return HResult::Ok;
}

HResult Device::setIndices(IndexBuffer* buffer, uint32_t baseVertex)
{
    HOOK(SetIndices, baseVertex, 0, 0);
    replaceRef(m->indices, buffer);
    m->baseVertex = baseVertex;
    return HResult::Ok;
}

// ---- pixel shaders -----------------------------------------------------------------------------

HResult Device::createPixelShader(const uint32_t* tokens, uint32_t* handle)
{
    if (!tokens || !handle || PixelShaderTranslator::translate(tokens) != PixelShaderTranslator::Program::Ramp)
        return HResult::InvalidCall;
    m->pixelShaders.push_back(true);
    *handle = static_cast<uint32_t>(m->pixelShaders.size());
    return HResult::Ok;
}

HResult Device::setPixelShader(uint32_t handle)
{
    HOOK(SetPixelShader, handle, 0, 0);
    if (handle != 0 && (handle > m->pixelShaders.size() || !m->pixelShaders[handle - 1]))
        return HResult::InvalidCall;
    if (m->pixelShader != handle) {
        m->pixelShader = handle;
        m->dirty.key = true;
    }
    return HResult::Ok;
}

HResult Device::setPixelShaderConstant(uint32_t reg, const void* data, uint32_t count)
{
    HOOK(SetPixelShaderConstant, reg, count, 0);
    if (!data || reg + count > 8)
        return HResult::InvalidCall;
    std::memcpy(m->psConst[reg], data, sizeof(float) * 4 * count);
    m->dirty.fragmentUniforms = true;
    return HResult::Ok;
}

HResult Device::deletePixelShader(uint32_t handle)
{
    if (handle == 0 || handle > m->pixelShaders.size() || !m->pixelShaders[handle - 1])
        return HResult::InvalidCall;
    m->pixelShaders[handle - 1] = false;
    if (m->pixelShader == handle)
        setPixelShader(0);
    return HResult::Ok;
}

// ---- preparing a draw ----------------------------------------------------------------------------

void Device::State::uploadStream()
{
    VertexBuffer* vb = stream;
    if (vb->changed())
        stats.bufferBytes += vb->upload();
    // A buffer that moved on to other storage needs its attribute pointers again.
    if (dirty.layout || !gl.layoutIs(vb->glName())) {
        gl.applyLayout(fvf, stride, vb->glName());
        dirty.layout = false;
    }
}

void Device::State::applyProgram()
{
    FfpDeviceFacts facts;
    facts.maxActiveLights = gfx->profile().caps.maxActiveLights;
    facts.clipControl = clipControl;
    facts.halfPixel = halfPixel;
    const FfpKey k = FfpBuilder::key(*this, facts);
    if (k != key || !program) {
        key = k;
        program = programs.find(k);
        stats.programsLinked = programs.linked();
        stats.programsCached = programs.size();
        gl.useProgram(program);
        dirty.vertexUniforms = true; // the lights' order follows the key
        viewsChanged = true;
    }
    dirty.key = false;
}

void Device::State::applyTextures()
{
    bool target = false;
    for (uint32_t s = 0; s < key.stageCount; ++s) {
        const uint32_t kind = key.stages[s].texKind;
        if (kind == FfpKey::TexNone)
            continue;
        const BaseTexture* tex = textures[s];
        target |= (tex->usage() & (UsageRenderTarget | UsageDepthStencil)) != 0;
        if (gl.bindTexture(s, kind == FfpKey::TexCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, tex->glName()))
            viewsChanged = true;
        if (dirty.sampler[s]) {
            gl.applySampler(s, samplers[s], tss[s], kind == FfpKey::TexDepth, ctx->hasMirrorClamp());
            dirty.sampler[s] = false;
            viewsChanged = true;
        }
    }
    // When the program, a texture or a sampler changed, the driver sets every sampler view
    // again at the draw (llvmpipe_set_sampler_views), and one on a target drawn into by a scene
    // it still keeps makes it flush and wait: the scene drawn since the last hold is handed
    // over here first, held. A target that stays bound counts as much as one bound anew.
    if (viewsChanged && target)
        holdScene();
}

void Device::State::bindBlock(BlockBinding& bound, unsigned binding, const void* block, uint32_t size)
{
    if (bound.offset != ~0u && bound.generation == uniformStream.generation() &&
        uniformStream.holds(bound.offset, block, size))
        return;
    bool uploaded = false;
    const uint32_t offset = uniformStream.place(block, size, &uploaded);
    if (uploaded)
        ++stats.uniformUploads;
    glBindBufferRange(GL_UNIFORM_BUFFER, binding, uniformStream.glName(), static_cast<GLintptr>(offset),
                      static_cast<GLsizeiptr>(size));
    bound.offset = offset;
    bound.generation = uniformStream.generation();
}

// Each block that changed goes to its binding point: bound where the stream holds it already,
// else appended to the stream. When the stream starts over in fresh storage, a block bound
// before (also the other block of this draw) is placed again.
void Device::State::applyUniforms()
{
    for (;;) {
        const uint32_t generation = uniformStream.generation();
        if (dirty.vertexUniforms || vertexBlock.generation != generation) {
            FfpDeviceFacts facts;
            facts.halfPixel = halfPixel;
            facts.depthBits = depth ? depthBits(depth->m_format) : 0;
            FfpVertexUniforms u;
            FfpBuilder::vertexUniforms(*this, key, facts, u);
            bindBlock(vertexBlock, kVertexBlockBinding, &u, sizeof u);
            dirty.vertexUniforms = false;
        }
        if (dirty.fragmentUniforms || fragmentBlock.generation != uniformStream.generation()) {
            FfpFragmentUniforms u;
            FfpBuilder::fragmentUniforms(*this, u);
            bindBlock(fragmentBlock, kFragmentBlockBinding, &u, sizeof u);
            dirty.fragmentUniforms = false;
        }
        if (vertexBlock.generation == uniformStream.generation())
            return;
    }
}

// Applies whatever changed since the last draw; false when there is nothing to draw with.
bool Device::prepareDraw()
{
    m->ctx->ensureCurrent(m->window);
    if (!m->stream)
        return false;
    m->uploadStream();
    if (m->dirty.key)
        m->applyProgram();
    if (!m->program)
        return false;
    m->applyTextures();
    m->applyUniforms();
    if (m->dirty.raster) {
        m->gl.applyRaster(*m, m->depth != nullptr);
        m->dirty.raster = false;
    }
    return true;
}

namespace {
GLenum glPrimitive(PrimitiveType t, uint32_t count, GLsizei* indices)
{
    switch (t) {
    case PrimitiveType::PointList:
        *indices = static_cast<GLsizei>(count);
        return GL_POINTS;
    case PrimitiveType::LineList:
        *indices = static_cast<GLsizei>(count * 2);
        return GL_LINES;
    case PrimitiveType::LineStrip:
        *indices = static_cast<GLsizei>(count + 1);
        return GL_LINE_STRIP;
    case PrimitiveType::TriangleStrip:
        *indices = static_cast<GLsizei>(count + 2);
        return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
        *indices = static_cast<GLsizei>(count + 2);
        return GL_TRIANGLE_FAN;
    default:
        *indices = static_cast<GLsizei>(count * 3);
        return GL_TRIANGLES;
    }
}
} // namespace

namespace {
// Where a piece of `count` primitives starting at primitive `at` lies in the indices or the
// stream (`first`, relative to the draw's start), and how many it spans.
void pieceSpan(PrimitiveType t, uint32_t at, uint32_t count, uint32_t* first, GLsizei* spanned)
{
    switch (t) {
    case PrimitiveType::PointList:
        *first = at;
        *spanned = static_cast<GLsizei>(count);
        return;
    case PrimitiveType::LineList:
        *first = 2 * at;
        *spanned = static_cast<GLsizei>(2 * count);
        return;
    case PrimitiveType::LineStrip:
        *first = at;
        *spanned = static_cast<GLsizei>(count + 1);
        return;
    case PrimitiveType::TriangleStrip:
        *first = at;
        *spanned = static_cast<GLsizei>(count + 2);
        return;
    case PrimitiveType::TriangleFan:
        *first = 0;
        *spanned = static_cast<GLsizei>(count + 2);
        return;
    default:
        *first = 3 * at;
        *spanned = static_cast<GLsizei>(3 * count);
        return;
    }
}
} // namespace

void Device::State::drawWithinBudget(PrimitiveType type, uint32_t first, uint32_t primitives, bool indexed)
{
    const Surface* target = color ? color : depth;
    const uint64_t bins = target ? SceneBudget::bins(target->m_width, target->m_height) : 1;
    // A fan's pieces would lose its centre: it goes whole. A strip's pieces start on an even
    // primitive, so that each triangle keeps its winding.
    const bool whole = type == PrimitiveType::TriangleFan;
    uint64_t fit = SceneBudget::primitivesThatFit(bins);
    if (type == PrimitiveType::TriangleStrip)
        fit = std::max<uint64_t>(2, fit & ~uint64_t(1));
    GLsizei ignored = 0;
    const GLenum mode = glPrimitive(type, 1, &ignored);
    for (uint32_t done = 0; done < primitives;) {
        const uint32_t count = whole ? primitives : static_cast<uint32_t>(std::min<uint64_t>(primitives - done, fit));
        const uint64_t bytes = SceneBudget::drawBytes(count, bins);
        if (budget.wouldOverflow(bytes))
            holdScene();
        uint32_t at = 0;
        GLsizei n = 0;
        pieceSpan(type, done, count, &at, &n);
        if (indexed)
            glDrawElementsBaseVertex(mode, n, GL_UNSIGNED_SHORT,
                                     reinterpret_cast<const void*>((static_cast<size_t>(first) + at) * 2),
                                     static_cast<GLint>(baseVertex));
        else
            glDrawArrays(mode, static_cast<GLint>(first + at), n);
        drawnSinceHold = true;
        viewsChanged = false;
        budget.add(bytes, bins);
        done += count;
    }
    // A fan too big for a scene may make the driver hand a scene over inside it: hold what
    // follows and wait for it, so that the scene before has left the rasteriser's threads,
    // signal and all, before the driver can let go of it.
    if (whole && primitives > fit) {
        holdScene();
        glFinish();
    }
}

HResult Device::drawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                                     uint32_t primitiveCount)
{
    HOOK(DrawIndexedPrimitive, static_cast<uint32_t>(type), startIndex, primitiveCount);
    if (!m->indices || !m->stream)
        return HResult::InvalidCall;
    if (m->coop != State::Coop::Ok || primitiveCount == 0)
        return HResult::Ok;
    GLsizei n = 0;
    glPrimitive(type, primitiveCount, &n);
    if ((static_cast<size_t>(startIndex) + static_cast<size_t>(n)) * 2 > m->indices->m_data.size())
        return HResult::InvalidCall;
    if (!prepareDraw())
        return HResult::InvalidCall;
    IndexBuffer* ib = m->indices;
    if (ib->changed())
        m->stats.bufferBytes += ib->upload();
    m->gl.bindIndexBuffer(ib->glName());
    const bool counted = m->fill.isEnabled();
    if (counted)
        m->fill.beginDraw(m->color == m->backColor, primitiveCount);
    m->drawWithinBudget(type, startIndex, primitiveCount, true);
    if (counted)
        m->fill.endDraw();
    if (m->pacer.afterDraw()) {
        ++m->stats.pacedFlushes;
        m->holdScene();
    }
    ++m->stats.draws;
    m->stream->markDrawn();
    ib->markDrawn();
    (void)minIndex;
    (void)numVertices;
    return HResult::Ok;
}

HResult Device::drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    HOOK(DrawPrimitive, static_cast<uint32_t>(type), startVertex, primitiveCount);
    if (!m->stream)
        return HResult::InvalidCall;
    if (m->coop != State::Coop::Ok || primitiveCount == 0)
        return HResult::Ok;
    if (!prepareDraw())
        return HResult::InvalidCall;
    const bool counted = m->fill.isEnabled();
    if (counted)
        m->fill.beginDraw(m->color == m->backColor, primitiveCount);
    m->drawWithinBudget(type, startVertex, primitiveCount, false);
    if (counted)
        m->fill.endDraw();
    if (m->pacer.afterDraw()) {
        ++m->stats.pacedFlushes;
        m->holdScene();
    }
    ++m->stats.draws;
    m->stream->markDrawn();
    return HResult::Ok;
}

void Device::forgetGl(unsigned texture, unsigned buffer)
{
    m->ctx->ensureCurrent(m->window);
    m->gl.forgetObjects(texture, buffer);
}

void Device::forgetResource(Resource* r) { m->live.erase(r); }
} // namespace platform
