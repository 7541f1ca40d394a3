#pragma once

// Baselines written straight against GL 3.3, on the device's own context: an off-screen target
// of their own, program building, and a guard that puts back every piece of GL state a baseline
// frame touches, so that the device's record of what GL holds stays true between its frames.
// (A second context would spare the guard, but llvmpipe runs the same draws about twice as slowly
// in a second context of the process, which would flatter the device.)

#include <epoxy/gl.h>

#include <cstdio>

namespace bench {

// Saves the GL state a baseline frame changes and restores it on destruction.
class GlStateGuard {
public:
    GlStateGuard()
    {
        glGetIntegerv(GL_CURRENT_PROGRAM, &m_program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &m_vao);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_arrayBuffer);
        glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &m_uniformBuffer);
        for (GLuint i = 0; i < kBlockBindings; ++i) {
            glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, i, &m_blocks[i].buffer);
            glGetInteger64i_v(GL_UNIFORM_BUFFER_START, i, &m_blocks[i].start);
            glGetInteger64i_v(GL_UNIFORM_BUFFER_SIZE, i, &m_blocks[i].size);
        }
        glGetIntegerv(GL_ACTIVE_TEXTURE, &m_activeTexture);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_texture0);
        glGetIntegerv(GL_SAMPLER_BINDING, &m_sampler0);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_drawFbo);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_readFbo);
        glGetIntegerv(GL_VIEWPORT, m_viewport);
        m_blend = glIsEnabled(GL_BLEND);
        m_depthTest = glIsEnabled(GL_DEPTH_TEST);
        m_cull = glIsEnabled(GL_CULL_FACE);
        m_multisample = glIsEnabled(GL_MULTISAMPLE);
        m_stencil = glIsEnabled(GL_STENCIL_TEST);
        glGetIntegerv(GL_BLEND_SRC_RGB, &m_blendSrc);
        glGetIntegerv(GL_BLEND_DST_RGB, &m_blendDst);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &m_blendEq);
        glGetIntegerv(GL_DEPTH_FUNC, &m_depthFunc);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &m_depthMask);
        glGetBooleanv(GL_COLOR_WRITEMASK, m_colorMask);
    }
    ~GlStateGuard()
    {
        glUseProgram(static_cast<GLuint>(m_program));
        glBindVertexArray(static_cast<GLuint>(m_vao));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(m_arrayBuffer));
        // The device binds its uniform blocks as ranges of one buffer.
        for (GLuint i = 0; i < kBlockBindings; ++i) {
            const Block& b = m_blocks[i];
            if (b.buffer && b.size > 0)
                glBindBufferRange(GL_UNIFORM_BUFFER, i, static_cast<GLuint>(b.buffer), static_cast<GLintptr>(b.start),
                                  static_cast<GLsizeiptr>(b.size));
            else
                glBindBufferBase(GL_UNIFORM_BUFFER, i, static_cast<GLuint>(b.buffer));
        }
        glBindBuffer(GL_UNIFORM_BUFFER, static_cast<GLuint>(m_uniformBuffer));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture0));
        glBindSampler(0, static_cast<GLuint>(m_sampler0));
        glActiveTexture(static_cast<GLenum>(m_activeTexture));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(m_drawFbo));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(m_readFbo));
        glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
        enable(GL_BLEND, m_blend);
        enable(GL_DEPTH_TEST, m_depthTest);
        enable(GL_CULL_FACE, m_cull);
        enable(GL_MULTISAMPLE, m_multisample);
        enable(GL_STENCIL_TEST, m_stencil);
        glBlendFunc(static_cast<GLenum>(m_blendSrc), static_cast<GLenum>(m_blendDst));
        glBlendEquation(static_cast<GLenum>(m_blendEq));
        glDepthFunc(static_cast<GLenum>(m_depthFunc));
        glDepthMask(m_depthMask);
        glColorMask(m_colorMask[0], m_colorMask[1], m_colorMask[2], m_colorMask[3]);
    }
    GlStateGuard(const GlStateGuard&) = delete;
    GlStateGuard& operator=(const GlStateGuard&) = delete;

private:
    static void enable(GLenum cap, GLboolean on)
    {
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
    }
    static constexpr GLuint kBlockBindings = 2;
    struct Block {
        GLint buffer = 0;
        GLint64 start = 0, size = 0;
    };
    Block m_blocks[kBlockBindings];
    GLint m_program = 0, m_vao = 0, m_arrayBuffer = 0, m_uniformBuffer = 0, m_activeTexture = 0;
    GLint m_texture0 = 0, m_sampler0 = 0, m_drawFbo = 0, m_readFbo = 0, m_viewport[4] = {};
    GLboolean m_blend = 0, m_depthTest = 0, m_cull = 0, m_multisample = 0, m_stencil = 0;
    GLint m_blendSrc = 0, m_blendDst = 0, m_blendEq = 0, m_depthFunc = 0;
    GLboolean m_depthMask = 0, m_colorMask[4] = {};
};

// An off-screen colour + depth-stencil target of the baseline's own, in the current context.
class RawTarget {
public:
    bool create(int width, int height)
    {
        m_width = width;
        m_height = height;
        glGenFramebuffers(1, &m_fbo);
        glGenRenderbuffers(2, m_rb);
        glBindRenderbuffer(GL_RENDERBUFFER, m_rb[0]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, m_rb[1]);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        GLint previous = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_rb[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_rb[1]);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        return complete;
    }
    ~RawTarget()
    {
        glDeleteFramebuffers(1, &m_fbo);
        glDeleteRenderbuffers(2, m_rb);
    }
    // Binds the target and its whole view port.
    void bind() const
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glViewport(0, 0, m_width, m_height);
    }
    // Binds the target and clears it to grey `level` and depth 1; leaves depth testing on without
    // depth writes, blending on, no culling, stencil or multisampling.
    void beginFrame(float level) const
    {
        bind();
        glDisable(GL_CULL_FACE);
        glDisable(GL_MULTISAMPLE);
        glDisable(GL_STENCIL_TEST);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glColorMask(1, 1, 1, 1);
        glClearColor(level, level, level, 1.0f);
        glClearDepth(1.0);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
    }

private:
    GLuint m_fbo = 0;
    GLuint m_rb[2] = {};
    int m_width = 0, m_height = 0;
};

inline GLuint buildProgram(const char* vs, const char* fs)
{
    auto stage = [](GLenum type, const char* src) {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024];
            glGetShaderInfoLog(s, sizeof log, nullptr, log);
            std::fprintf(stderr, "raw gl: compile failed: %s\n", log);
        }
        return s;
    };
    const GLuint p = glCreateProgram();
    const GLuint v = stage(GL_VERTEX_SHADER, vs), f = stage(GL_FRAGMENT_SHADER, fs);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

} // namespace bench
