/*
 * Planar water reflection. init builds the water quad, the reflection target, the bump texture and
 * the screen quad. Each render then runs three steps in order. renderMirrored draws the scene
 * flipped and clipped into the reflection target. tintReflection multiplies and adds a colour over
 * that picture. drawSurface then draws the quad back into the saved target, reading the picture
 * through the bump map on stage 1. The steps share only renderer state. Several states, such as
 * culling, z writes, blending and defer mode, are reset to fixed values instead of saved ones.
 */
#include "effects/Effect38.h"

#include "core/Image.h"
#include "core/MathHelpers.h"
#include "effects/common/ClipPlanes.h"
#include "effects/common/MeshQuad.h"
#include "render/MainPart.h"
#include "render/RenderTarget.h"
#include "render/Renderer.h"
#include "render/UVBumpTexture.h"
#include "scene/mesh/Mesh.h"

#include <cmath>

namespace {

// Side of the square reflection target, in texels.
constexpr int kReflectionSize = 512;

// Engine flag values for the lookup of stage 1.
constexpr uint32_t kProjectedFour = TTFF_COUNT4 | TTFF_PROJECTED;

} // namespace

Effect38::Effect38(Renderer* owner) : Effect(owner), screen(owner) {}

Effect38::~Effect38() = default;

void Effect38::init()
{
    time = 0.0;
    // A neutral tint: multiply by 1, add 0, so the reflection passes unchanged until the owner
    // writes other colours.
    for (int i = 0; i < 3; ++i) {
        multiplyColor[i] = 1.0f;
        addColor[i] = 0.0f;
    }
    plane.setPlane(Vector(0.0f, 0.0f, 1.0f), Vector(1.0f, 0.0f, 0.0f), Vector(0.0f, 0.0f, 0.0f));
    reflection = renderer->createRenderTarget();
    reflection->create(kReflectionSize, kReflectionSize);
    waterLevel = 0.0f;
    extentX = 2500.0f;
    extentZ = 2500.0f;
    // buildWater reads extentX and extentZ, so they have to be set first. textureRepeat may come
    // later, because drawSurface rewrites the coordinates on every frame.
    buildWater();
    loadBump();
    textureRepeat = 30.0f;
    bumpScale = 0.05f;
    screenQuad.build(renderer, 0, true);
}

void Effect38::buildWater()
{
    water = new Mesh();
    Mesh& mesh = *water;
    mesh.setMaterialCount(1);
    mesh.getMaterial(0).twoSided = true;
    mesh.setTextureSetCount(1);
    MeshQuad surface;
    // The corners lie at plus and minus the extents in x and z at local height 0. drawSurface
    // moves the whole quad under the camera each frame.
    surface.corners[0].set(-extentX, 0.0f, -extentZ);
    surface.corners[1].set(extentX, 0.0f, -extentZ);
    surface.corners[2].set(extentX, 0.0f, extentZ);
    surface.corners[3].set(-extentX, 0.0f, extentZ);
    surface.color.set(0.5f, 0.5f, 0.5f, 1.0f);
    surface.appendTo(mesh);
    mesh.resetBases();
    mesh.createMeshDisplay(renderer, true);
}

void Effect38::loadBump()
{
    bump = renderer->createUVBumpTexture();
    SmartPtr<Image> heights = loadImage("water_bump", nullptr);
    // The bump texture takes its size from the loaded height image, and level 0 is a copy of that
    // image.
    bump->create(heights->getWidth(), heights->getHeight(), true);
    // If the bump texture gives no level-0 image, nothing is copied, and the levels are generated
    // from whatever it holds.
    if (SmartPtr<Image> top = bump->getImage(0))
        top->blit(*heights, 0, 0);
    bump->generateMipLevelsFromTop();
    bump->generateLevels();
}

Matrix Effect38::lookupMatrix(const Matrix& camera, const Matrix& projection)
{
    Matrix mirrored = camera;
    // Negates the y column of every row of the camera, mirroring the view in the plane y = 0.
    for (int row = 0; row < 4; ++row)
        mirrored.m[row][1] = -mirrored.m[row][1];
    Matrix inverse = camera;
    inverse.invert();
    Matrix bias;
    // Scale 0.5 and offset 0.5 in x and y. For example, clip x = -1 maps to 0 and +1 maps to 1. y
    // is not flipped here.
    bias.m[0][0] = 0.5f;
    bias.m[1][1] = 0.5f;
    bias.m[3][0] = 0.5f;
    bias.m[3][1] = 0.5f;
    return inverse * mirrored * projection * bias;
}

void Effect38::bumpMatrix(double seconds, float scale, float out[4])
{
    // For example, at seconds 0 with scale 0.05, out becomes (0, 0.05, 0.0191, 0.0462). Doubling
    // the time makes the swirl turn twice as fast.
    const float a = 2.0f * float(seconds);
    out[0] = scale * mathSin(a);
    out[1] = scale * mathCos(a);
    out[2] = scale * mathSin(a + 0.3926991f);
    out[3] = scale * mathCos(a + 0.3926991f);
}

Effect38::TextureStart Effect38::textureStart(const Vector& cameraPosition) const
{
    const float repeat = textureRepeat;
    // With time 1.5, camera x 500, extentX 2500 and repeat 30: fmod gives 0.5, and 500 / 5000 x 30
    // = 3, so u = 3.5. Moving the camera one full quad width (5000) shifts u by 30, one repeat,
    // which keeps the pattern fixed in the world.
    const float u = float(std::fmod(time / 3.0, 1.0)) + cameraPosition.x / (2.0f * extentX) * repeat;
    const float v = cameraPosition.z / (2.0f * extentZ) * repeat;
    return TextureStart{u, v};
}

void Effect38::render(EngineObject*, int pass)
{
    // Also returns when init has not built the water or the target, since every step below uses
    // both.
    if (!running || (pass != PASS_FRAME && pass != PASS_GLOW) || !water || !reflection)
        return;
    // Fog, lighting, the view and the target are kept because the steps change them. They are
    // restored at the end, after drawSurface.
    const uint32_t fog = renderer->getRenderState(RS_FOGENABLE);
    const uint32_t lighting = renderer->getRenderState(RS_LIGHTING);
    const Matrix camera = renderer->getViewTransform();
    SmartPtr<RenderTarget> kept = renderer->getTarget();

    renderMirrored(camera);
    tintReflection();
    renderer->setTarget(kept.get());
    renderer->setViewTransform(camera);
    drawSurface(camera);

    renderer->setRenderState(RS_LIGHTING, lighting);
    renderer->setRenderState(RS_FOGENABLE, fog);
}

void Effect38::renderMirrored(const Matrix& camera)
{
    // The flip flag is on only while the mirrored scene draws, and is cleared before returning.
    renderer->viewFlipY = true;
    renderer->setTarget(reflection.get());
    renderer->setViewTransform(camera);
    // The mirrored scene turns every winding around: nothing drawn in it may cull.
    renderer->setRenderState(RS_CULLMODE, CULL_NONE);
    // Locked so that no object drawn in PASS_WATER can turn culling back on. It is released before
    // CCW is set again.
    renderer->setStateChangeable(RS_CULLMODE, false);
    renderer->setClipPlane(0, plane);
    // Enables clip plane 0 only (mask bit 1), so only what lies above the plane reaches the
    // reflection.
    ClipPlanes::enable(renderer, 1u);
    if (MainPart* main = MainPart::getCurrent())
        main->render(this, PASS_WATER);
    ClipPlanes::disable(renderer, 1u);
    renderer->setStateChangeable(RS_CULLMODE, true);
    renderer->setRenderState(RS_CULLMODE, CULL_CCW);
    renderer->viewFlipY = false;
}

void Effect38::tintReflection()
{
    screen.begin();
    // ZERO/SRCCOLOR blending gives destination x quad colour, a pure multiply. The ONE/ONE draw
    // after it adds addColor. For example, a reflected 0.6 with multiply 0.5 and add 0.1 becomes
    // 0.4.
    screen.overlayStates(true, BLEND_ZERO, BLEND_SRCCOLOR);
    renderer->setRenderState(RS_CULLMODE, CULL_NONE);
    // No texture, so the quad's flat colour alone sets the tint.
    renderer->setTexture(0, nullptr);
    screenQuad.setColor(Color(multiplyColor[0], multiplyColor[1], multiplyColor[2], 1.0f));
    // Each setColor is followed by refresh before draw, so the new colour is the one drawn.
    screenQuad.refresh();
    screenQuad.draw();
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
    screenQuad.setColor(Color(addColor[0], addColor[1], addColor[2], 1.0f));
    screenQuad.refresh();
    screenQuad.draw();
    screen.restoreFrustum();
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
    renderer->setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    renderer->setRenderState(RS_CULLMODE, CULL_CCW);
}

void Effect38::drawSurface(const Matrix& camera)
{
    const Vector eye = camera.getTranslation();
    Matrix place;
    // The quad is centred under the camera's x and z at waterLevel. textureStart offsets the
    // coordinates to match, so only the geometry moves.
    place.setTranslation(eye.x, waterLevel, eye.z);
    renderer->setObjectTransform(place, 0);

    const Matrix projection = renderer->getProjection();
    renderer->setTextureState(1, TSS_TEXCOORDINDEX, TCI_CAMERASPACEPOSITION);
    renderer->setTextureState(1, TSS_TEXTURETRANSFORMFLAGS, kProjectedFour);
    // Built from the current camera and projection on every call, so the stage 1 lookup matches
    // this frame's view.
    renderer->setTextureTransform(lookupMatrix(camera, projection), 1);

    float entries[4];
    bumpMatrix(time, bumpScale, entries);
    // The bump texture's matrix is refreshed every frame from time, which animates the distortion.
    for (int i = 0; i < 4; ++i)
        bump->setBumpMatrix(i, entries[i]);

    const TextureStart start = textureStart(eye);
    const float r = textureRepeat;
    TextureVertexSet* coords = water->getTextureVertexSet(0);
    // Corner k of the quad gets coordinate k, so the pattern spans textureRepeat repeats across
    // the quad.
    coords->vertices[0].set(start.u, start.v);
    coords->vertices[1].set(start.u + r, start.v);
    coords->vertices[2].set(start.u + r, start.v + r);
    coords->vertices[3].set(start.u, start.v + r);
    water->updateMeshDisplay(false, false, true, false);

    UVBumpTexture::activate(renderer, 0, bump.get(), reflection.get());
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    // ONE/SRCCOLOR gives surface + frame x surface, so the water both brightens the frame and
    // scales it by its own colour.
    renderer->setRenderState(RS_DESTBLEND, BLEND_SRCCOLOR);
    renderer->setDeferMode(0);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setRenderState(RS_FOGENABLE, 0);
    water->renderMeshDisplay();

    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
    // Stage 1's coordinate source, flags, operations and transform are switched off again, so
    // later draws do not pick up the reflection lookup.
    renderer->setTextureState(1, TSS_TEXCOORDINDEX, 0);
    renderer->setTextureState(1, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE);
    renderer->setTextureState(1, TSS_COLOROP, TOP_DISABLE);
    renderer->setTextureState(1, TSS_ALPHAOP, TOP_DISABLE);
    renderer->setTextureTransform(Matrix(), 1);
}
