/*
 * Keeps one program-wide table of the texture bound on each stage; getBound and setBound ignore
 * stages outside 0 to STAGE_COUNT - 1, and destroying a texture clears its own entries.
 */
#include "render/RenderTexture.h"

namespace {
RenderTexture* boundTextures[RenderTexture::STAGE_COUNT] = {};
}

RenderTexture::~RenderTexture() { unbind(); }

void RenderTexture::unbind()
{
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        if (boundTextures[stage] == this) {
            resetStageStates(stage);
            boundTextures[stage] = nullptr;
        }
    }
}

RenderTexture* RenderTexture::getBound(int stage)
{
    return stage >= 0 && stage < STAGE_COUNT ? boundTextures[stage] : nullptr;
}

void RenderTexture::setBound(int stage, RenderTexture* texture)
{
    if (stage >= 0 && stage < STAGE_COUNT)
        boundTextures[stage] = texture;
}
