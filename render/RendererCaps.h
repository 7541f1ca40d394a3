#pragma once

#include "core/Object.h"

// The device limits the Renderer reads once after creating the device.
class RendererCaps : public Object {
public:
    int maxVertexBlendMatrixIndex = 0;
    int maxVertexIndex = 0xFFFF;
    int maxPrimitiveCount = 0xFFFF;
    int maxActiveLights = 0;
    int maxTextureBlendStages = 8;
    bool dot3 = false;
    bool bumpMapping = false;
    bool bumpMappingLuminance = false;
    bool vertexFog = false;
    bool rangeFog = false;
    bool tableFog = false;
    int maxTextureWidth = 0;
    int maxTextureHeight = 0;
};
