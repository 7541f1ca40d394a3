#pragma once

#include "core/Array.h"
#include "core/Color.h"
#include "core/SmartPtr.h"
#include "render/EngineObject.h"
#include "render/RenderTarget.h"
#include "scene/mesh/Mesh.h"

class Renderer;

// One of the balls whose pull bends the overblend's picture.
struct LayerBall {
    float x;
    float y;
    float strength;
};

// The remix's overblend: a grid in front of the camera showing the frame the remix drew into
// its frame target, its texture coordinates pulled by moving balls and its brightness faded
// by the overblend amount.
class RemixFader : public EngineObject {
public:
    enum { BALL_COUNT = 10 };

    // One grid vertex as the balls leave it.
    struct GridVertex {
        float x, y;
        float u, v;
        float brightness;
    };

    explicit RemixFader(Renderer* renderer);
    ~RemixFader() override;

    // The grid and its display, ten zeroed balls, the clock at 0.
    void init();
    // Passes exactly 1 or 16, while running. A mode other than 0 is a fatal error on every
    // frame it is drawn in (the grid is drawn as it stood).
    void render(EngineObject* requester, int pass) override;
    // While running, time += dt.
    void update(double dt) override;
    void setRunning(bool value) { running = value; }
    bool isRunning() const { return running; }
    void setTexture(SmartPtr<RenderTarget> newTexture);

    // The balls at the current time and amount, then every grid vertex's colour, position and
    // texture coordinate from them.
    void moveBalls();
    // Ball i at time t (seconds) and amount.
    static LayerBall ballAt(int i, double t, float amount);
    // Vertex (c, r) of the grid pulled by the balls.
    GridVertex pulledVertex(int c, int r) const;

    SmartPtr<Mesh> gridMesh;
    SmartPtr<RenderTarget> texture;
    // z of every grid vertex.
    float depth = 50.0f;
    int columns = 50;
    int rows = 50;
    float halfWidth = 0.5f;
    float halfHeight = 0.5f;
    float textureScale = 1.0f;
    // Not owned.
    Renderer* renderer;
    double time = 0.0;
    bool running = true;
    // Overblend amount and mode (0 balls), set by the remix every frame.
    float amount = 0.0f;
    int mode = 0;
    Array<LayerBall> balls;
    // Handed over by the remix; the picture does not use it.
    Color tint{0.0f, 0.0f, 0.0f, 1.0f};
};
