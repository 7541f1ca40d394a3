#pragma once

#include "core/SmartPtr.h"
#include "scene/passes/ScreenPass.h"
#include "scene/passes/ScreenQuad.h"
#include "production/Layer.h"

class RenderTarget;
class Texture;

// The production's full-screen fade (also the remix mode's sphere fade): while its value v is
// on (at least 1e-7) it replaces the frame by a blocky copy of the scene whose blocks grow
// with v, each block multiplied by one tile of "FADEGLOW"; at v = 1 only the clear colour is
// left. In the frame's pass it has the running main part draw the scene with pass 16 into a
// 256 x 256 target, draws that reduced by (1 - v) about the centre into a second 256 x 256
// target, and spreads the reduced region over the whole screen point-sampled, one texel a
// block. Its owner skips the section in pass 1 while the fade runs (it only clears).
class Layer4 : public Layer {
public:
    enum { TARGET_SIZE = 256 };

    // Where the steps put the quad and its coordinates for one value.
    struct Geometry {
        float reducedHalf; // a = 0.5 - 0.5 v: half size of the reduced copy
        float crop;        // h = 0.5 v: the block target's crop [h, 1 - h] spread over the screen
        float tiles;       // e = 256 (0.5 - max(h, 1e-7)): tile coordinate at the corners
    };
    static Geometry geometry(float v);

    explicit Layer4(MainPart* owner);
    ~Layer4() override;

    // The quad (two texture sets), both targets, and the tile texture; the value back to 0.
    void init();
    // On from 1e-7 (through setActive), then keeps v.
    void setValue(float v) { setValueSwitched(v); }
    // The fade depends on the value alone.
    void update(double dt) override;
    // The frame's pass only, while on; every other call does nothing.
    void render(EngineObject* requester, int pass) override;

    RenderTarget* getSceneTarget() const { return sceneTarget.get(); }
    RenderTarget* getBlockTarget() const { return blockTarget.get(); }
    Texture* getGlowTexture() const { return glowTexture.get(); }
    const ScreenQuad& getQuad() const { return quad; }

private:
    // Positions and coordinates to the display (not normals, not colours).
    void refreshQuad();

    ScreenQuad quad;
    SmartPtr<RenderTarget> sceneTarget;
    SmartPtr<RenderTarget> blockTarget;
    SmartPtr<Texture> glowTexture;
    ScreenPass screen;
};
