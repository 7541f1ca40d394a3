#pragma once

struct SDL_Window;

namespace platform {

// One OpenGL 3.3 core context (loaded through libepoxy). It lives on a hidden window of its own,
// so adapter queries and headless devices work before, or without, any visible window; a device
// window made with SDL_WINDOW_OPENGL can be bound to it with makeCurrent.
class GlContext {
public:
    // Null when SDL video or the context cannot be brought up.
    static GlContext* create();
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Binds the context to `window` (its own hidden window when null).
    bool makeCurrent(SDL_Window* window = nullptr);
    // makeCurrent unless the context is already current on that window (other code, such as a
    // dialog with a GL context of its own, may have switched in between).
    void ensureCurrent(SDL_Window* window = nullptr);
    void swap(SDL_Window* window);
    SDL_Window* ownWindow() const { return m_window; }
    // GL version as major * 10 + minor.
    int glVersion() const { return m_version; }
    bool hasClipControl() const { return m_clipControl; }
    bool hasMirrorClamp() const { return m_mirrorClamp; }
    int maxSamples() const { return m_maxSamples; }
    int maxTextureSize() const { return m_maxTextureSize; }
    const char* renderer() const;

private:
    GlContext() = default;
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    int m_version = 0;
    bool m_clipControl = false;
    bool m_mirrorClamp = false;
    int m_maxSamples = 0;
    int m_maxTextureSize = 0;
    bool m_ownsVideo = false;
};

} // namespace platform
