#pragma once

#include "core/Image.h"
#include "core/Object.h"
#include "core/SmartPtr.h"

namespace platform {
class BaseTexture;
}

// The one interface through which anything is bound to a texture stage. The Renderer calls
// applyStageStates and updateTextureTransform when it binds a texture and resetStageStates
// when it replaces it, so a texture can request its own stage states and texture matrix.
class RenderTexture : public Object {
public:
    enum { STAGE_COUNT = 8 };

    // Clears this texture's records in the bound-texture table (the subclass is gone by
    // then, so only the base resetStageStates runs).
    ~RenderTexture() override;

    virtual platform::BaseTexture* getD3DTexture() = 0;
    virtual SmartPtr<Image> getImage(int level) = 0;
    virtual int getImageCount() = 0;
    virtual void applyStageStates(int stage) = 0;
    virtual void resetStageStates(int stage) {}
    virtual void updateTextureTransform(int stage) = 0;

    // For every stage bound to this texture: resetStageStates and clear the record, so the
    // next setTexture binds it afresh.
    void unbind();

    // The program-wide table of textures bound to the 8 stages (not reference counted).
    static RenderTexture* getBound(int stage);
    static void setBound(int stage, RenderTexture* texture);
};
