/*
 * Fixed-light shadow mapping in two steps. init builds the depth target and the light's view,
 * frustum, projection and bias. renderDepth fills the target with the scene seen from the light.
 * renderShadowed projects that target back over the frame from the camera. renderShadowed reads
 * whatever renderDepth last wrote, so the owner calls them in that order within a frame. Each step
 * saves and restores the view, frustum and target it changes, or resets states to fixed values.
 */
#include "effects/Effect37.h"

#include "core/String.h"
#include "render/MainPart.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/RM_Object.h"

namespace {

// What renderShadowed locks so that the re-rendered scene cannot change it, in locking order.
constexpr int kShadowLocks[] = {CHANGEABLE_TEXTURE,  CHANGEABLE_STAGESTATES, RS_ALPHABLENDENABLE,   RS_SRCBLEND,
                                RS_DESTBLEND,        RS_ZWRITEENABLE,        CHANGEABLE_DEFERMODE, RS_LIGHTING};

// Locks or unlocks every state in kShadowLocks together, so the lock before the re-render and the
// unlock after it always cover the same list.
void setChangeable(Renderer& renderer, bool changeable)
{
    for (int index : kShadowLocks)
        renderer.setStateChangeable(index, changeable);
}

} // namespace

Effect37::Effect37(Renderer* owner) : Effect(owner) {}

Effect37::~Effect37() = default;

void Effect37::init()
{
    time = 0.0;
    // The target is requested at DEPTH_SIZE on each side; everything later reads its real width
    // back from the target.
    depth = renderer->createDepthTarget();
    depth->create(DEPTH_SIZE, DEPTH_SIZE);
    scene = RM_Object::global().getObject("light_marker");
    // A missing scene was reported by the loader; the shadows go on without a marker.
    if (scene) {
        scene->startTimers(time);
        scene->setLights(true);
    }
    // The light sits at x = -250 and looks at the origin with y up; lightView stays fixed after
    // init.
    lightView.lookAt(Vector(-250.0f, 0.0f, 0.0f), Vector(0.0f, 0.0f, 0.0f), Vector(0.0f, 1.0f, 0.0f));
    // A narrow square window (-0.15 to 0.15 on both axes) from near 0.25 to far 5500. Aspect is
    // switched off so the square depth target is not stretched to the screen's shape.
    lightFrustum.set(-0.15f, -0.15f, 0.15f, 0.15f, 0.25f, 5500.0f, false);
    lightFrustum.setUseAspect(false);
    lightProjection.setProjection(lightFrustum, 1.0f);
    lightProjection.debugOutput("lfrustumMatrix");
    // Derived from the created width, so the texel-centre offset matches the target. For width
    // 1024, h = 0.5 / 1024 + 0.5 = 0.50048828.
    shadowBias = shadowBiasFor(depth->getWidth());
}

Matrix Effect37::shadowBiasFor(int width)
{
    const float h = 0.5f / float(width) + 0.5f;
    return Matrix(0.5f, 0.0f, 0.0f, 0.0f,          //
                  0.0f, -0.5f, 0.0f, 0.0f,         //
                  0.0f, 0.0f, 16777216.0f, 0.0f,   //
                  h, h, -400000.0f, 1.0f);
}

Matrix Effect37::cameraToDepthTexture(const Matrix& camera) const
{
    Matrix toLight = lightView;
    toLight.invert();
    return camera * toLight * Matrix() * lightProjection * shadowBias;
}

void Effect37::renderDepth(Object*, int pass)
{
    if (!running || pass != PASS_FRAME)
        return;
    // The view, frustum and target are kept here and put back at the end, so the frame pass
    // continues as the owner left it.
    const Matrix keptView = renderer->getViewTransform();
    const Frustum keptFrustum = renderer->getFrustum();
    SmartPtr<RenderTarget> keptTarget = renderer->getTarget();

    renderer->setTarget(depth.get());
    // Clears colour to transparent black and the z buffer to 0.975 before the light's view is
    // drawn.
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0.0f, 0.0f, 0.0f, 0.0f), 0, 0.975f);
    const uint32_t keptColorWrite = renderer->getRenderState(RS_COLORWRITEENABLE);
    // Colour writes are switched off and locked, so whatever draws in PASS_SHADOW can only write
    // depth. The saved value is restored only after the lock is released.
    renderer->setRenderState(RS_COLORWRITEENABLE, 0);
    renderer->setStateChangeable(RS_COLORWRITEENABLE, false);
    renderer->setRenderState(RS_SHADEMODE, SHADE_FLAT);
    renderer->setViewTransform(lightView);
    renderer->setFrustum(lightFrustum);
    if (MainPart* main = MainPart::getCurrent())
        main->render(this, PASS_SHADOW);
    // Shading goes back to Gouraud as a fixed value, not to a saved one.
    renderer->setRenderState(RS_SHADEMODE, SHADE_GOURAUD);
    renderer->setStateChangeable(RS_COLORWRITEENABLE, true);
    renderer->setRenderState(RS_COLORWRITEENABLE, keptColorWrite);

    renderer->setTarget(keptTarget.get());
    renderer->setViewTransform(keptView);
    renderer->setFrustum(keptFrustum);
}

void Effect37::renderShadowed(Object*, int pass)
{
    if (!running || pass != PASS_FRAME)
        return;
    // Lighting off, additive ONE/ONE blending and no z writes. The second draw adds onto the frame
    // without hiding anything behind it.
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
    renderer->setDeferMode(0);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);

    // Built from the current camera each call, so the lookup follows the camera while the light
    // stays fixed.
    const Matrix t = cameraToDepthTexture(renderer->getViewTransform());
    renderer->setTexture(0, depth.get());
    // Stage 0 takes the camera-space position as its coordinates and transforms it by t as four
    // components with a projective divide. This gives each pixel its place in the depth texture.
    renderer->setTextureState(0, TSS_TEXCOORDINDEX, TCI_CAMERASPACEPOSITION);
    renderer->setTextureState(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT4 | TTFF_PROJECTED);
    renderer->setTextureState(0, TSS_MAGFILTER, TEXF_LINEAR);
    renderer->setTextureState(0, TSS_MINFILTER, TEXF_LINEAR);
    renderer->setTextureState(0, TSS_MIPFILTER, TEXF_NONE);
    renderer->setTextureTransform(t, 0);

    // Locks the blend, z, defer, lighting and stage states set above, so the re-rendered scene
    // cannot undo them during its draw.
    setChangeable(*renderer, false);
    if (MainPart* main = MainPart::getCurrent())
        main->render(this, PASS_SHADOW);
    setChangeable(*renderer, true);

    // Stage 0 and the blend, z and defer states are reset to fixed values rather than to ones
    // saved before the call.
    renderer->setTextureState(0, TSS_TEXCOORDINDEX, TCI_PASSTHRU);
    renderer->setTextureState(0, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE);
    renderer->setTextureTransform(Matrix(), 0);
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);

    if (scene) {
        Matrix marker;
        // The marker is scaled to a tenth and then multiplied by lightView before drawing.
        marker.scaleLocal(0.1f);
        marker *= lightView;
        scene->render(marker);
        // The marker scene is advanced after it is drawn, with the effect's time.
        scene->update(time);
    }
}

// Empty on purpose: all of this effect's drawing happens through renderDepth and renderShadowed.
void Effect37::render(EngineObject*, int) {}
