#pragma once

#include "core/Color.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "effects/common/Effect.h"
#include "effects/common/GridMesh.h"
#include "effects/common/ScreenOverlay.h"

class Mesh;
class Texture;

// A texture laid over the whole picture through a fine grid whose texture coordinates flow
// like liquid (nested sines of position and time), tinted by one colour and added to the
// picture. The effect rests while the tint is black.
class Effect2 : public Effect {
public:
    // Below this in red, green and blue the tint counts as black.
    static constexpr float kBlack = 0.02f;

    explicit Effect2(Renderer* renderer);
    ~Effect2() override;

    // A 60 x 60 grid over the screen at view depth 50, 0.3 texture repeats across, tint
    // (0.3, 0.4, 1.0, 1); the texture from the texture manager; time 0.
    void init(const String& textureName);
    // The tint (mesh colour 0); shows at the next render.
    void setColor(Color color);
    Color getColor() const;
    bool isBlack() const;

    // While running: time += dt, then the flow step with amplitude sin(time).
    void update(double dt) override;
    // Passes 1 and 16, while running and not black: the grid added in view space.
    void render(EngineObject* requester, int pass) override;

    // The flow's displacement of grid row i, column j at flow time T (time / 5), before the
    // amplitude scales it.
    struct Flow {
        float u, v;
    };
    static Flow flow(int row, int column, float flowTime);
    // The texture coordinates of every vertex: rest position plus amplitude x flow; nothing
    // while black.
    void flowStep(float amplitude);

    SmartPtr<Mesh> mesh;
    SmartPtr<Texture> texture;
    // Cells, extent, view depth and texture repeats of the grid.
    GridDesc grid;
    bool dirty = false;

private:
    ScreenOverlay overlay;
};
