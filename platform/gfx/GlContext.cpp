/*
 * Creates one OpenGL 3.3 core context on a hidden 16x16 window, records its version and a few
 * limits, and tears it down together with SDL video. create starts video and, only under the x11
 * driver, installs the display-loss handling. It then sets the GL attributes, makes the window and
 * context, and rejects any context older than 3.3. Teardown and swaps run while a DisplayWait
 * object is held. ensureCurrent rebinds only when the current context or window differs.
 */
#include "platform/gfx/GlContext.h"

#include "platform/os/DisplayWait.h"
#include "platform/os/GlDriver.h"
#include "platform/os/VideoStart.h"
#include "platform/win/DisplayLoss.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <epoxy/gl.h>

namespace platform {

GlContext* GlContext::create()
{
    // The program's first start of SDL's video, which chooses its driver.
    if (!startVideo())
        return nullptr;
    // From here the X display's loss is the program's to take, the device's making included.
    const char* const driver = SDL_GetCurrentVideoDriver();
    // A null driver name skips the install, as does any driver other than x11.
    if (driver && std::strcmp(driver, "x11") == 0)
        displayloss::install(std::getenv("DISPLAY"));
    // SDL reads these attributes when the OpenGL window and its context are created, so they must
    // be set first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    GlContext* c = new GlContext();
    // Set before any failure path, so the deletes below also quit the video subsystem that
    // startVideo brought up.
    c->m_ownsVideo = true;
    c->m_window = SDL_CreateWindow("gfx", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 16, 16,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    // A failed window leaves m_context null, so the single check below covers both failures.
    if (c->m_window)
        c->m_context = SDL_GL_CreateContext(c->m_window);
    if (!c->m_context) {
        delete c;
        return nullptr;
    }
    SDL_GL_MakeCurrent(c->m_window, c->m_context);
    keepGlDriverLoaded();
    // Major * 10 + minor, so 4.6 gives 46 and 3.2 gives 32, which is rejected.
    c->m_version = epoxy_gl_version();
    if (c->m_version < 33) {
        delete c;
        return nullptr;
    }
    // Core from 4.5 (clip control) and 4.4 (mirror clamp); older contexts need the ARB extension.
    c->m_clipControl = c->m_version >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    c->m_mirrorClamp = c->m_version >= 44 || epoxy_has_gl_extension("GL_ARB_texture_mirror_clamp_to_edge");
    glGetIntegerv(GL_MAX_SAMPLES, &c->m_maxSamples);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &c->m_maxTextureSize);
    return c;
}

GlContext::~GlContext()
{
    // Held across deleting the context and window and quitting video.
    const DisplayWait onTheDisplay;
    if (m_context)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
    if (m_window)
        SDL_DestroyWindow(m_window);
    if (m_ownsVideo)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool GlContext::makeCurrent(SDL_Window* window)
{
    return SDL_GL_MakeCurrent(window ? window : m_window, static_cast<SDL_GLContext>(m_context)) == 0;
}

void GlContext::ensureCurrent(SDL_Window* window)
{
    SDL_Window* target = window ? window : m_window;
    // Both are compared: the same context current on another window still has to be rebound.
    if (SDL_GL_GetCurrentContext() != static_cast<SDL_GLContext>(m_context) || SDL_GL_GetCurrentWindow() != target)
        makeCurrent(window);
}

void GlContext::swap(SDL_Window* window)
{
    // A null window does nothing here, unlike makeCurrent, which falls back to the hidden window.
    if (window) {
        const DisplayWait onTheDisplay;
        SDL_GL_SwapWindow(window);
    }
}

const char* GlContext::renderer() const
{
    const GLubyte* s = glGetString(GL_RENDERER);
    // glGetString can return null, for instance without a current context; callers get an empty
    // string instead.
    return s ? reinterpret_cast<const char*>(s) : "";
}

} // namespace platform
