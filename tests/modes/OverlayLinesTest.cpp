#include "app/Application.h"
#include "modes/OverlayLines.h"
#include "render/Renderer.h"
#include "tests/support/RenderFixture.h"

#include <gtest/gtest.h>

class OverlayLinesTest : public RenderFixture {};

// Labels and numbers without a space: ints as digits, floats in the engine's float text.
TEST_F(OverlayLinesTest, LabelsAndNumbers)
{
    Renderer::facesDrawn = 722;
    EXPECT_STREQ(OverlayLines::triangleCount().getCString(), "TriangleCount:722");
    Application::framesPerSecond = 25.0f;
    EXPECT_STREQ(OverlayLines::framesPerSecond().getCString(), "FPS:25.0000");
    Application::framesPerSecond = 0.0f;
    Renderer::facesDrawn = 0;

    Matrix camera;
    camera.setTranslation(1.5f, -2.0f, -10.0f);
    renderer->setViewTransform(camera);
    EXPECT_STREQ(OverlayLines::cameraPosition(renderer).getCString(), "CameraPosition:1.5000,-2.0000,-10.0000");
    // No stencil shadows in this run.
    EXPECT_STREQ(OverlayLines::shadowTriangleCount().getCString(), "ShadowTriangleCount:0");
}
