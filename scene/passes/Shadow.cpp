/*
 * Draws the frame's stencil shadows from the casters that scenes record. addCaster stores each
 * mesh with the renderer's matrices of the moment. render replays the casters under those
 * matrices, building each volume through the ShadowVolume builder into one shared camera-space
 * mesh. renderVolume counts that mesh into the stencil with two culled draws, stampMesh overwrites
 * the stencil over a caster's own faces, and darken multiplies the pixels left above LIT by the
 * quad's grey. render puts world matrix 0 and the camera back once all steps are done.
 */
#include "scene/passes/Shadow.h"

#include "core/IniFile.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/mesh/Mesh.h"
#include "scene/passes/ScreenPass.h"
#include "scene/passes/WorldMatrix.h"

namespace {

// The states a stamped caster's materials would change; locked so the stamp only counts.
const RenderState kStampLocks[] = {RS_ALPHABLENDENABLE, RS_SRCBLEND, RS_DESTBLEND, RS_BLENDOP, RS_ZWRITEENABLE};

} // namespace

Shadow::Shadow(Renderer* owner)
    : renderer(owner),
      selfShadow(demoConfig.getBool("stencilSelfShadow")),
      directional(demoConfig.getBool("stencilDirectional"))
{
}

Shadow::~Shadow() = default;

// Null when no global recorder is set, or when the one set is another recorder type.
Shadow* Shadow::getGlobal() { return dynamic_cast<Shadow*>(getGlobalShadow()); }

void Shadow::addCaster(const SmartPtr<Mesh>& mesh, const Vector& light, float extrusion)
{
    if (!renderer)
        return;
    ShadowCaster caster;
    caster.mesh = mesh;
    // These are copies of the matrices at the time of the call; render sets them back for this
    // caster's build, whatever the renderer holds by then.
    caster.world = renderer->getObjectTransform(0);
    caster.camera = renderer->getViewTransform();
    caster.light = light;
    caster.extrusion = extrusion;
    casters.add(caster);
}

void Shadow::render()
{
    if (!renderer) {
        // The recorded list is dropped even when nothing can be drawn, so casters never carry over
        // to the next frame.
        casters.setSize(0);
        return;
    }
    // volumeFaces sums the triangles that every counting draw of this frame adds; darken only runs
    // when it is at least 1.
    volumeFaces = 0;
    prepare();
    const Matrix keptWorld = renderer->getObjectTransform(0);
    const Matrix keptCamera = renderer->getViewTransform();
    // By index and by copy: a caster's draw may not grow the list under a reference.
    for (int i = 0; i < casters.getSize(); ++i) {
        const ShadowCaster caster = casters[i];
        if (!caster.mesh)
            continue;
        // The builder's camera-space transform comes from these matrices, so each caster is built
        // as it was placed when recorded.
        WorldMatrix::setExact(*renderer, caster.world);
        renderer->setViewTransform(caster.camera);
        buildVolume(caster.mesh, caster.light, caster.extrusion);
    }
    // With self-shadowing the loop only appended volumes, and all of them are counted together
    // here. Without it, each was already counted inside buildVolume and the volume is empty by
    // now.
    if (selfShadow)
        renderVolume();
    // Skipped when no face was counted, so a frame without casters pays for no full-screen draw.
    if (volume && volumeFaces >= 1)
        darken();
    WorldMatrix::setExact(*renderer, keptWorld);
    renderer->setViewTransform(keptCamera);
    casters.setSize(0);
}

void Shadow::prepare()
{
    if (!volume) {
        volume = new Mesh();
        volume->setMaterialCount(1);
        volume->getMaterial(0).textureNames.add("notexture");
    }
    if (!quad.isBuilt())
        quad.build(renderer, 1, false, Color(0.4f, 0.4f, 0.4f, 1.0f));
    // Empties the volume whether it was just created or filled by an earlier build.
    ShadowVolume::reset(*volume);
}

void Shadow::buildVolume(const SmartPtr<Mesh>& mesh, const Vector& light, float extrusion)
{
    if (!mesh || !renderer)
        return;
    // Without self-shadowing every call starts from an empty volume. With it, prepare runs only
    // while no volume exists, so volumes accumulate across calls.
    if (!selfShadow || !volume)
        prepare();
    Matrix fromCamera = renderer->getViewTransform();
    fromCamera.invert();
    // This is world matrix 0 followed by the inverted view matrix; build applies the product to
    // the caster's points and extruded tips.
    const Matrix toCamera = renderer->getObjectTransform(0) * fromCamera;
    ShadowVolume::Light source;
    source.vector = light;
    source.directional = directional;
    source.extrusion = extrusion;
    builder.build(*mesh, source, toCamera, *volume);
    ShadowVolume::finish(*volume);
    if (selfShadow)
        return;
    // The caster's visible pixels are stamped before counting and stamped back to LIT after it, so
    // whatever its own volume added there is overwritten. A caster pixel inside its volume ends at
    // 128 and stays lit, while a floor pixel behind the caster goes from 128 to 129 and is
    // darkened.
    stampMesh(mesh, 64);
    renderVolume();
    stampMesh(mesh, LIT);
    // Empties the volume so the next caster's build counts only its own quads.
    prepare();
}

void Shadow::countingStates(int reference)
{
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setRenderState(RS_STENCILENABLE, 1);
    renderer->setRenderState(RS_SHADEMODE, SHADE_FLAT);
    renderer->setRenderState(RS_STENCILFUNC, CMP_ALWAYS);
    renderer->setRenderState(RS_STENCILFAIL, STENCILOP_KEEP);
    renderer->setRenderState(RS_STENCILZFAIL, STENCILOP_KEEP);
    // Only stampMesh's REPLACE writes the reference; the volume draws increment or decrement
    // instead.
    renderer->setRenderState(RS_STENCILREF, uint32_t(reference));
    renderer->setRenderState(RS_STENCILMASK, 0xFFFFFFFFu);
    renderer->setRenderState(RS_STENCILWRITEMASK, 0xFFFFFFFFu);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ZERO);
    renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
    renderer->setDeferMode(0);
}

void Shadow::restoreStates()
{
    renderer->setRenderState(RS_SHADEMODE, SHADE_GOURAUD);
    renderer->setRenderState(RS_CULLMODE, CULL_CCW);
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_STENCILENABLE, 0);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
}

void Shadow::renderVolume()
{
    if (!volume || volume->getVertexCount() == 0 || !renderer)
        return;
    // The volume is in camera space already.
    const Matrix keptCamera = renderer->getViewTransform();
    const Matrix keptWorld = renderer->getObjectTransform(0);
    renderer->setViewTransform(Matrix());
    WorldMatrix::setExact(*renderer, Matrix());
    // The volume's geometry changes with every build, so its display is made anew before each
    // count.
    volume->createMeshDisplay(renderer, false);

    countingStates(1);
    // Faces towards the eye count up, faces away count down; the material may not change
    // the cull mode in between.
    renderer->setRenderState(RS_CULLMODE, CULL_CCW);
    renderer->setRenderState(RS_STENCILPASS, STENCILOP_INCR);
    renderer->setStateChangeable(RS_CULLMODE, false);
    volume->renderMeshDisplay();
    renderer->setStateChangeable(RS_CULLMODE, true);

    renderer->setRenderState(RS_CULLMODE, CULL_CW);
    renderer->setRenderState(RS_STENCILPASS, STENCILOP_DECR);
    renderer->setRenderState(RS_STENCILZFAIL, STENCILOP_KEEP);
    renderer->setStateChangeable(RS_CULLMODE, false);
    volume->renderMeshDisplay();
    renderer->setStateChangeable(RS_CULLMODE, true);

    restoreStates();
    renderer->setViewTransform(keptCamera);
    WorldMatrix::setExact(*renderer, keptWorld);
    // Adds the volume's triangle count once per call, whatever the two draws touched.
    volumeFaces += volume->getTriangleCount();
}

void Shadow::stampMesh(const SmartPtr<Mesh>& mesh, int reference)
{
    // A caster never displayed has no visible faces to stamp.
    if (!mesh || !mesh->getMeshDisplay() || !renderer)
        return;
    countingStates(reference);
    // Only faces kept by cull CCW that also pass the depth test take the reference, so hidden
    // parts of the caster keep their counts.
    renderer->setRenderState(RS_CULLMODE, CULL_CCW);
    renderer->setRenderState(RS_STENCILPASS, STENCILOP_REPLACE);
    // A blended material would switch the colour back on (and depth writes) for its draw.
    for (RenderState state : kStampLocks)
        renderer->setStateChangeable(state, false);
    mesh->renderMeshDisplay();
    for (RenderState state : kStampLocks)
        renderer->setStateChangeable(state, true);
    restoreStates();
}

void Shadow::darken()
{
    const Frustum keptFrustum = renderer->getFrustum();
    // World and view cancel: the quad stands at the eye, facing it.
    WorldMatrix::setExact(*renderer, renderer->getViewTransform());
    // Under the screen frustum the quad's ±0.5 corners cover the whole target.
    renderer->setFrustum(ScreenPass::screenFrustum());
    renderer->setDeferMode(0);
    renderer->setTexture(0, nullptr);
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    // The depth comparison always passes, since the quad stands at the eye in front of everything.
    renderer->setRenderState(RS_ZFUNC, CMP_ALWAYS);
    renderer->setRenderState(RS_STENCILENABLE, 1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ZERO);
    renderer->setRenderState(RS_DESTBLEND, BLEND_SRCCOLOR);
    // Passes where LIT + 1 <= the pixel's count.
    renderer->setRenderState(RS_STENCILREF, LIT + 1);
    // With KEEP on every outcome the quad leaves the counts alone. Because one quad covers each
    // pixel once, a pixel inside three volumes (131) is multiplied by 0.4 just like one inside a
    // single volume (129).
    renderer->setRenderState(RS_STENCILFUNC, CMP_LESSEQUAL);
    renderer->setRenderState(RS_STENCILPASS, STENCILOP_KEEP);
    renderer->setRenderState(RS_STENCILFAIL, STENCILOP_KEEP);
    renderer->setRenderState(RS_STENCILZFAIL, STENCILOP_KEEP);
    quad.draw();

    // Returns to the states the rest of the frame expects; world matrix 0 is left at the view
    // matrix for render to restore.
    renderer->setRenderState(RS_CULLMODE, CULL_CCW);
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    renderer->setRenderState(RS_STENCILENABLE, 0);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
    renderer->setFrustum(keptFrustum);
}
