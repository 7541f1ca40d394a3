#pragma once

#include "core/SmartPtr.h"
#include "render/Part.h"
#include "render/Texture.h"
#include "scene/passes/ScreenQuad.h"

// Draws one textured rectangle of an image layer over the frame, in screen space, alpha
// blended, additive or multiplied. The remix sets the fields before each render: once for
// every layer copy it draws and once per picture when it precaches.
class RemixLayers : public Part {
public:
    enum Technique { ALPHA_BLEND = 0, ADDITIVE = 1, MULTIPLY = 2 };

    // owner: the remix (not owned).
    explicit RemixLayers(MainPart* owner);
    ~RemixLayers() override;

    // The unit quad: corners (-0.5, 0.5) .. (0.5, -0.5), one texture set, white.
    void init();
    // Passes with bit 1, 2, 4 or 16, while active. Draws under its own screen projection and
    // puts back everything it changed, also for a technique it does not know (nothing drawn).
    void render(EngineObject* requester, int pass) override;
    void update(double dt) override;
    // Drawn at all while set.
    virtual void setActive(bool active);
    bool isActive() const { return running; }
    void setTexture(SmartPtr<Texture> newTexture);

    // The quad corners for the placement: (x, y) top left with y growing downward, so
    // x = y = 0, width = height = 1 covers the unit quad.
    static void corners(float x, float y, float width, float height, float out[4][2]);
    // The vertex colour: premultiplied by alpha for the additive and multiplied techniques.
    static Color vertexColor(int technique, float red, float green, float blue, float alpha);

    ScreenQuad quad;
    bool running = false;
    SmartPtr<Texture> texture;
    // Defined before the remix's first full drawing: white, opaque, the unit quad, blended.
    float alpha = 1.0f;
    // Top-left corner and size; y grows downward, (0, 0) is the unit quad's top left.
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
    // A Technique; other values draw nothing.
    int technique = ALPHA_BLEND;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
};
