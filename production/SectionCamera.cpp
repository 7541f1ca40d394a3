/*
 * Gives SectionCamera::begin its pass test and its look-at view matrix.
 */
#include "production/SectionCamera.h"

#include "render/RenderPass.h"
#include "render/Renderer.h"

bool SectionCamera::ownPass(int pass)
{
    // Passes 1 and 3 count as own passes, pass 2 does not, and PASS_LAYER does.
    return (pass & 1) != 0 || pass == PASS_LAYER;
}

Matrix SectionCamera::lookingAt(const Vector& eye, const Vector& target)
{
    Matrix view;
    view.lookAt(eye, target, Vector(0.0f, 1.0f, 0.0f));
    return view;
}
