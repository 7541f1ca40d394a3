/*
 * Handles sphere-map stages. Binding switches to camera-space-normal coordinates with a
 * two-component transform, and unbinding restores pass-through and identity. Each rebind composes
 * the camera rotation, the texture's own matrix and the sphere mapping, in that order.
 */
#include "render/SphereTexture.h"

#include "render/Renderer.h"

void SphereTexture::applyStageStates(int stage)
{
    if (!renderer)
        return;
    renderer->setTextureState(stage, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2);
    renderer->setTextureState(stage, TSS_TEXCOORDINDEX, TCI_CAMERASPACENORMAL);
}

void SphereTexture::resetStageStates(int stage)
{
    if (!renderer)
        return;
    renderer->setTextureState(stage, TSS_TEXCOORDINDEX, TCI_PASSTHRU);
    renderer->setTextureState(stage, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE);
    renderer->setTextureTransform(Matrix(), stage);
}

void SphereTexture::updateTextureTransform(int stage)
{
    if (!renderer)
        return;
    renderer->setTextureTransform(cameraRotation(renderer, viewRelative) * matrix * sphereMapMatrix(), stage);
}

void SphereTexture::setViewRelative(bool on)
{
    viewRelative = on;
    // Unbinding makes the next setTexture a full bind.
    unbind();
}

Matrix SphereTexture::sphereMapMatrix()
{
    Matrix s;
    // A normal with x = 1 maps to u = 1, and one with y = 1 maps to v = 0.
    s.m[0][0] = 0.5f;
    s.m[1][1] = -0.5f;
    s.setTranslation(0.5f, 0.5f, 0.0f);
    return s;
}

Matrix SphereTexture::cameraRotation(const Renderer* renderer, bool relative)
{
    Matrix r;
    if (relative && renderer) {
        r = renderer->getViewTransform();
        r.setTranslation(0.0f, 0.0f, 0.0f);
    }
    return r;
}
