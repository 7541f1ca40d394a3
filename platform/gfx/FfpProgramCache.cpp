/*
 * Builds the program for each new key on first use and keeps it in a map by key. Failed builds are
 * kept as 0, so a broken key is not rebuilt on every draw. Building needs a current context and
 * leaves the new program bound.
 */
#include "platform/gfx/FfpProgramCache.h"

#include "platform/gfx/ShaderGenerator.h"
#include "platform/os/DebugOutput.h"

#include <epoxy/gl.h>

#include <string>

namespace platform {

namespace {

void report(const char* what, const char* log)
{
    outputDebugString(what);
    outputDebugString(log);
    outputDebugString("\n");
}

// On failure, logs the info log and the full source, deletes the shader and returns 0.
GLuint compile(GLenum type, const std::string& src)
{
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        report("gfx: shader compile failed\n", log);
        outputDebugString(src.c_str());
        glDeleteShader(s);
        return 0;
    }
    return s;
}

} // namespace

unsigned FfpProgramCache::find(const FfpKey& key)
{
    // m_linked counts every build attempted, failed ones included, since a 0 result is stored too.
    auto it = m_programs.find(key);
    if (it != m_programs.end())
        return it->second;
    const unsigned p = build(key);
    m_programs.emplace(key, p);
    ++m_linked;
    return p;
}

void FfpProgramCache::clear()
{
    // Zero entries (failed builds) have nothing to delete. m_linked is not reset.
    for (auto& p : m_programs)
        if (p.second)
            glDeleteProgram(p.second);
    m_programs.clear();
}

unsigned FfpProgramCache::build(const FfpKey& key)
{
    const GLuint vs = compile(GL_VERTEX_SHADER, ShaderGenerator::vertexShader(key));
    const GLuint fs = compile(GL_FRAGMENT_SHADER, ShaderGenerator::fragmentShader(key));
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        if (fs)
            glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // After linking, the shaders are only flagged for deletion; they go with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        report("gfx: program link failed\n", log);
        glDeleteProgram(p);
        return 0;
    }
    // Each block is bound to a fixed binding point by name. If the generated code leaves a block
    // out, that block is skipped.
    const GLuint vertexBlock = glGetUniformBlockIndex(p, "FfpVertex");
    if (vertexBlock != GL_INVALID_INDEX)
        glUniformBlockBinding(p, vertexBlock, kVertexBlockBinding);
    const GLuint fragmentBlock = glGetUniformBlockIndex(p, "FfpFragment");
    if (fragmentBlock != GL_INVALID_INDEX)
        glUniformBlockBinding(p, fragmentBlock, kFragmentBlockBinding);
    // Sampler values can only be set with the program in use: sampler uS<i> reads texture unit i.
    // The program stays bound afterwards.
    glUseProgram(p);
    for (int i = 0; i < 8; ++i) {
        char name[8] = {'u', 'S', static_cast<char>('0' + i), 0};
        const GLint loc = glGetUniformLocation(p, name);
        if (loc >= 0)
            glUniform1i(loc, i);
    }
    return p;
}

} // namespace platform
