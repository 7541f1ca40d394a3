#pragma once

#include "core/Object.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/win/MessageQueue.h"

// What the Renderer knows about its window and back buffer; used again at every reset.
class WindowDesc : public Object {
public:
    bool fullScreen = false;
    bool stencil = false;
    int width = 0;
    int height = 0;
    platform::HWND window = nullptr;
    platform::Format depthStencilFormat = platform::Format::Unknown;
    platform::Format displayFormat = platform::Format::Unknown;
    platform::Format desktopFormat = platform::Format::Unknown;
    platform::Format backBufferFormat = platform::Format::Unknown;
    int swapEffect = 1;
    bool softwareVertexProcessing = false;
    int backBufferWidth = 640;
    int backBufferHeight = 480;
    int adapter = 0;
    int refreshRate = 0;
    int multiSampleType = 0;
};
