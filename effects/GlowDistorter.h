#pragma once

#include "core/Image.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "effects/common/TargetPairEffect.h"
#include "scene/mesh/Mesh.h"

// Shows its second target through a screen quad cut into horizontal strips, each strip shifted
// sideways and shaded by colour samples of an image: the red and blue samples of a strip's row
// push it left, the green sample shades it. Requests no re-render: the picture comes in through
// the shown target, which the owner may share with its own frame (the remix mode's glow
// type 4). amount, grey and the three sample positions are public: the owner writes them.
class GlowDistorter : public TargetPairEffect {
public:
    // What distort gives one strip.
    struct StripLook {
        float offset; // sideways texture shift
        float green;  // grey of the strip's colour
    };

    explicit GlowDistorter(Renderer* renderer);
    ~GlowDistorter() override;

    // Targets in field order: the first (only cleared), then the shown one.
    void setTargets(const SmartPtr<RenderTarget>& first, const SmartPtr<RenderTarget>& shown)
    {
        TargetPairEffect::setTargets(first, shown);
    }
    // Builds the strip mesh (one random start offset per strip, in strip order); loads the
    // picture of that name scaled to `strips` rows at its own width; grey 1; makes and clears the
    // targets still missing.
    void init(int strips, const String& imageName);

    // Odd passes only: the strips recomputed with the current settings, then drawn over the
    // bound target with blending off.
    void render(EngineObject* requester, int pass) override;

    // Recomputes every strip's texture shift and colour from the image (one random number per
    // strip, in strip order) and refreshes the display's colours and coordinates.
    void distort(float amount, float x0, float x1, float x2);

    // The image column of a sample position (a fraction of the width): the product truncated,
    // then taken modulo the width into 0..width - 1, so negative positions stay inside.
    static int sampleColumn(float x, int width);
    // One strip from the row's red (column c0), green (c1) and blue (c2) bytes and a random
    // value in 0..1: offset -(random x blue / 255 + red / 255) x amount, green / 255.
    static StripLook stripLook(const Image& image, int row, int c0, int c1, int c2, float random, float amount);

    RenderTarget* getFirstTarget() const { return firstTarget.get(); }
    RenderTarget* getShownTarget() const { return secondTarget.get(); }
    Mesh* getMesh() const { return quad.get(); }

    // Sideways shift scale; 0 until the owner's first write.
    float amount = 0.0f;
    // The texture-factor grey level (0..1).
    float grey = 0.0f;
    int strips = 0;
    // The sampled picture, exactly `strips` rows.
    SmartPtr<Image> image;
    // Sample positions of the red, green and blue samples; 0 until the owner's first write.
    float sampleX0 = 0.0f;
    float sampleX1 = 0.0f;
    float sampleX2 = 0.0f;

private:
    void buildStrips(int count);

    SmartPtr<Mesh> quad;
};
