#pragma once

#include "core/Matrix.h"
#include "core/Quaternion.h"
#include "core/SmartPtr.h"
#include "effects/common/Effect.h"
#include "scene/passes/ScreenPass.h"
#include "scene/passes/ScreenQuad.h"

class Mesh;
class RenderTarget;
class UVBumpTexture;

// A large water surface at height 0 that follows the camera and mirrors the scene. In the
// frame's pass (and in each glow-source pass) it draws the scene again (pass 2) with the camera
// mirrored in the plane y = 0 into its own 512 x 512 target, clipped to what lies above the
// plane, tints that picture (multiply, then add), and draws a 5000 x 5000 quad whose stage 1
// reads the picture at the quad's own screen position through a swirling bump map
// ("water_bump").
//
// The target is never cleared here: what draws in pass 2 decides its content. The fields are
// public: the owner writes bumpScale and the tint directly.
class Effect38 : public Effect {
public:
    // Texture coordinates of the quad's first corner.
    struct TextureStart {
        float u, v;
    };

    explicit Effect38(Renderer* renderer);
    ~Effect38() override;

    // time 0, neutral tint, the plane y = 0, the target, the quad, the bump map, the screen quad.
    void init();

    // Only while running, and only for a pass of exactly 1 or exactly 4.
    void render(EngineObject* requester, int pass) override;

    // The projective lookup of stage 1: inverse(camera) x (camera with its y column negated) x
    // projection x the screen bias (scale and offset 0.5 in x and y). From a camera-space
    // position it gives the reflection texel at that position's own place on the screen.
    static Matrix lookupMatrix(const Matrix& camera, const Matrix& projection);
    // The four entries of the bump matrix at a time: scale x (sin a, cos a, sin(a + pi/8),
    // cos(a + pi/8)), a = 2 time.
    static void bumpMatrix(double time, float scale, float out[4]);
    // The quad's first texture coordinates for a camera position: the pattern stays put in the
    // world as the quad follows the camera, and drifts one repeat along u every 3 seconds.
    TextureStart textureStart(const Vector& cameraPosition) const;

    Mesh* getWater() const { return water.get(); }
    const ScreenQuad& getScreenQuad() const { return screenQuad; }

    SmartPtr<RenderTarget> reflection;
    SmartPtr<Mesh> water;
    ScreenQuad screenQuad;
    SmartPtr<UVBumpTexture> bump;
    float bumpScale = 0.0f;
    float textureRepeat = 0.0f;
    float waterLevel = 0.0f;
    float extentX = 0.0f;
    float extentZ = 0.0f;
    // The mirror and clip plane (a, b, c, d); it stays at y = 0 whatever waterLevel says.
    Quaternion plane{1.0f, 0.0f, 0.0f, 0.0f};
    float multiplyColor[3] = {0.0f, 0.0f, 0.0f};
    float addColor[3] = {0.0f, 0.0f, 0.0f};

private:
    void buildWater();
    void loadBump();
    // Steps of the render.
    void renderMirrored(const Matrix& camera);
    void tintReflection();
    void drawSurface(const Matrix& camera);

    ScreenPass screen;
};
