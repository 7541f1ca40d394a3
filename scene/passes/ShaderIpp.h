#pragma once

#include "core/SmartPtr.h"
#include "render/EngineObject.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"
#include "scene/passes/ScreenQuad.h"

#include <cstdint>
#include <vector>

class Renderer;

// The pixel-shader image process: while switched on, the frame's pass has the running main
// part draw the scene again (pass 4, this object asking) into a small target, then lays
// that picture over the frame through a ps.1.4 program that turns each pixel into the grey
// of its summed channels, posterised by a row of a ramp texture: level 0 reads row 0 (the
// identity), level 1 row 255 (black everywhere). Only pass 1 acts, and a render asked for
// while the process runs never enters it again, so the re-rendering cannot recurse.
class ShaderIpp : public EngineObject {
public:
    enum { TARGET_SIZE = 128, RAMP_SIZE = 256 };

    explicit ShaderIpp(Renderer* renderer);
    ~ShaderIpp() override;

    // Builds the quad, the target (128 x 128, unless one was handed in with setTarget) and
    // the ramp texture, then the shader ("couldnt create shaders" is fatal when the device
    // refuses it).
    void init();
    void createShaders();
    // 1 on, 0 off.
    void setMode(int newMode) { mode = newMode; }
    int getMode() const { return mode; }
    // The target the scene is drawn into; set before init to share an owner's target.
    void setTarget(const SmartPtr<RenderTarget>& newTarget) { target = newTarget; }
    RenderTarget* getTarget() const { return target.get(); }
    // A source texture the owner hands over (the remix's "setIPPTexture"); kept, not drawn
    // by the process. The reference the argument held goes on return.
    void setTexture(SmartPtr<Texture> texture);
    Texture* getTexture() const { return source.get(); }

    void render(EngineObject* requester, int pass) override;
    void update(double) override {}

    // Texel (x, y) of the ramp: x in steps of y + 1, limited to 0..255.
    static int rampValue(int x, int y);
    // The program's token stream (25 tokens).
    static std::vector<std::uint32_t> programTokens();

    Texture* getRamp() const { return ramp.get(); }
    std::uint32_t getShader() const { return shader; }
    const ScreenQuad& getQuad() const { return quad; }

    // Which ramp row to read, 0..1; the remix mode writes it before switching the process on.
    float rampRow = 0.0f;

private:
    ScreenQuad quad;
    SmartPtr<RenderTarget> target;
    SmartPtr<Texture> ramp;
    Renderer* renderer;
    std::uint32_t shader = 0;
    int mode = 0;
    SmartPtr<Texture> source;
    bool running = false;
};
