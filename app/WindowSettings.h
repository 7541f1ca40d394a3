#pragma once

#include "render/TextureFormat.h"

// What the entry point hands Application::createWindow: the chosen display mode and the
// setup dialog's choices.
struct WindowSettings {
    int width = 0;
    int height = 0;
    bool fullScreen = false;
    void* instance = nullptr;
    bool stencil = false;
    const char* title = "";
    bool softwareVertexProcessing = false;
    TextureFormat backBufferFormat;
    bool glow = false;
    int adapter = 0;
    int refreshRate = 0;
    // Samples of the chosen antialias line (0: none).
    int multiSampleType = 0;
};
