#pragma once

#include "core/SmartPtr.h"
#include "effects/common/GridMesh.h"
#include "scene/passes/ScreenPass.h"
#include "production/Layer.h"

class Mesh;
class RenderTarget;

// The production's torn copy: the whole production re-rendered with the layers' pass into a
// 64 x 64 target, added over the frame on a grid of 2 x 64 cells whose vertices move to the
// right by a new random amount (at most 20/256 of the copy) every frame, in the brightness of
// the smoothed value. Fed fader 15, on from 1e-7.
class Layer6 : public Layer {
public:
    enum { COLUMNS = 2, ROWS = 64, TARGET_SIZE = 64 };
    // The largest horizontal tear, in texture widths.
    static constexpr float kMaxJitter = 20.0f / 256.0f;

    explicit Layer6(MainPart* owner);
    ~Layer6() override;

    // The grid with its display and the target; value and shown 0.
    void init();
    // On from 1e-7 (through setActive), then keeps v.
    void setValue(float v) { setValueSwitched(v); }
    // The copy depends on the value and the frame alone.
    void update(double dt) override;
    // Every call smooths shown; the frame's pass, while on, re-renders the production into the
    // target and adds it over the frame.
    void render(EngineObject* requester, int pass) override;

    // Every vertex (column i, row j) of a grid laid out like this layer's: the colour (shown,
    // shown, shown, 1) and the coordinates (i / columns - jitter, j / rows), the jitter
    // randomUnit() x 20/256 drawn afresh per vertex in vertex order.
    static void tearCoordinates(Mesh& grid, const GridDesc& layout, float shown);

    Mesh* getGrid() const { return grid.get(); }
    RenderTarget* getSceneTarget() const { return sceneTarget.get(); }

private:
    SmartPtr<Mesh> grid;
    SmartPtr<RenderTarget> sceneTarget;
    GridDesc layout;
    ScreenPass screen;
};
