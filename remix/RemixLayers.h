#pragma once

#include "core/SmartPtr.h"
#include "render/Part.h"
#include "render/Texture.h"
#include "scene/Mesh.h"

// Draws one textured rectangle of an image layer over the frame, in screen space, alpha
// blended, additive or multiplied. The remix sets the fields before each render: once for
// every layer copy it draws and once per picture when it precaches.
class RemixLayers : public Part {
public:
    // owner: the remix (not owned).
    explicit RemixLayers(MainPart* owner);
    ~RemixLayers() override;

    void init();
    void render(EngineObject* requester, int pass) override;
    void update(double dt) override;
    // Drawn at all while set.
    virtual void setActive(bool active);
    bool isActive() const { return running; }
    void setTexture(SmartPtr<Texture> newTexture);

    // The unit quad the rectangle is drawn with.
    SmartPtr<Mesh> quad;
    bool running = false;
    SmartPtr<Texture> texture;
    float alpha = 1.0f;
    // Top-left corner and size; y grows downward, (0, 0) is the unit quad's top left.
    float x = 0.0f;
    float y = 0.0f;
    float width = 1.0f;
    float height = 1.0f;
    // 0 alpha blend, 1 additive, 2 multiply.
    int technique = 0;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
};
