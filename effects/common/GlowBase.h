#pragma once

#include "core/SmartPtr.h"
#include "effects/common/PostEffect.h"
#include "scene/passes/ScreenPass.h"
#include "scene/passes/ScreenQuad.h"

class RenderTarget;
class RenderTexture;

// The frame the glows share: three small targets, the screen quad, and the steps around the
// blur. In the frame's pass a glow captures the glow sources (the scene drawn for pass 4) into
// `sourceTarget`, blurs them through `horizontalTarget` and `verticalTarget` in its own way,
// and adds the result onto the target that was bound when it started.
//
// halfSamples, shift and alpha are public: the remix mode writes them between frames.
class GlowBase : public PostEffect {
public:
    enum { TARGET_SIZE = 128 };

    explicit GlowBase(Renderer* renderer);
    ~GlowBase() override;

    // Targets the owner hands over before init (any may be null); init creates only the ones
    // still missing, so several glows can share one set.
    void setTargets(const SmartPtr<RenderTarget>& horizontal, const SmartPtr<RenderTarget>& vertical,
                    const SmartPtr<RenderTarget>& source);
    RenderTarget* getHorizontalTarget() const { return horizontalTarget.get(); }
    RenderTarget* getVerticalTarget() const { return verticalTarget.get(); }
    RenderTarget* getSourceTarget() const { return sourceTarget.get(); }
    const ScreenQuad& getQuad() const { return quad; }

    void setAlpha(float value) { alpha = value; }

    // n: the blur takes 2n samples per direction.
    int halfSamples = 0;
    // Sample spacing in texture units.
    float shift = 0.0f;
    // Weight of every sample.
    float alpha = 0.0f;

protected:
    enum CompositeStyle {
        REBUILD_AND_RESET_STAGES, // a new display and the renderer's default stage states
        REFRESH_ONLY              // the display refilled, the stage states left as they are
    };

    // Creates, in the order horizontal, vertical, source, each target still null, 128 x 128.
    void createMissingTargets();
    // Keeps the bound target and draws the pass-4 scene into sourceTarget; returns the kept one.
    SmartPtr<RenderTarget> captureSources();
    // `texture` on stages 0 to 3, each summing its sample into the current colour: COLOROP
    // MODULATEALPHA_ADDCOLOR of CURRENT and TEXTURE, ALPHAOP SELECTARG1 of CURRENT, BORDER
    // addressing (black outside the image). Stage k reads texture set k, so with the quad's
    // colour (0, 0, 0, a) one draw gives a x (sample 0 + sample 1 + sample 2 + sample 3).
    void setFourSampleStages(RenderTexture* texture);
    // Binds `texture` on stages 0 to 3 (their states stay).
    void bindFourStages(RenderTexture* texture);
    // Binds the target and clears its colour and depth (engine clear colour, depth 1.0).
    void bindAndClear(RenderTarget* target);
    // Adds `blurred` over `kept`: bound there with the quad and set 0 at their standard
    // places, colour (1, 1, 1, 1), one draw with the blend states as they stand.
    void composite(RenderTexture* blurred, RenderTarget* kept, CompositeStyle style);
    // Stage 0 addressing back to WRAP, then the screen pass's restore.
    void restore();

    ScreenQuad quad;
    SmartPtr<RenderTarget> horizontalTarget;
    SmartPtr<RenderTarget> verticalTarget;
    SmartPtr<RenderTarget> sourceTarget;
    ScreenPass screen;
};
