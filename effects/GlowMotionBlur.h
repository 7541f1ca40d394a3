#pragma once

#include "scene/passes/ScreenQuad.h"
#include "effects/common/TargetPairEffect.h"

// A feedback image faded, mixed with a rotated and zoomed copy of itself, shown over the bound
// target with blending off, and copied for the next frame. Requests no re-render: the picture
// comes in through the copy target, which the owner may share with its own frame (the remix
// mode's glow type 3). The fields are public: the remix mode writes alpha, rotation, zoom and
// bias between frames.
class GlowMotionBlur : public TargetPairEffect {
public:
    // Texture coordinates of one quad corner.
    struct Corner {
        float u, v;
    };

    explicit GlowMotionBlur(Renderer* renderer);
    ~GlowMotionBlur() override;

    // Targets in field order: the feedback image, then the copy.
    void setTargets(const SmartPtr<RenderTarget>& feedback, const SmartPtr<RenderTarget>& copy)
    {
        TargetPairEffect::setTargets(feedback, copy);
    }
    // Builds the quad (one texture set); makes and clears the targets still missing; then
    // halfSamples 2, shift spread / 3, alpha 0.2, rotation 0, zoom 1 (bias is kept).
    void init(int unused, float spread);

    // Odd passes only.
    void render(EngineObject* requester, int pass) override;

    // The fade factor c = alpha + bias: the feedback keeps c of itself and takes 1 - c of the
    // copy.
    float fadeFactor() const { return alpha + bias; }
    // Where a corner with standard coordinates (u, v) reads in the copy step: turned by
    // rotation degrees (a full turn taken as 2 x 3.1416) and scaled by zoom about the centre.
    static Corner rotatedCorner(float rotation, float zoom, float u, float v);

    RenderTarget* getFeedbackTarget() const { return firstTarget.get(); }
    RenderTarget* getCopyTarget() const { return secondTarget.get(); }
    const ScreenQuad& getQuad() const { return quad; }

    // Written by init, not read by the render.
    int halfSamples = 0;
    float shift = 0.0f;
    float alpha = 0.0f;
    // Degrees.
    float rotation = 0.0f;
    float zoom = 1.0f;
    // Added to alpha in the fade; 0 until the owner's first write.
    float bias = 0.0f;

private:
    // One draw over the bound target with the quad's coordinates at their standard places (or
    // turned) and one grey.
    void drawQuad(float grey, bool turned);

    ScreenQuad quad;
};
