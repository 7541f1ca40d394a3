/*
 * Builds the overlay's labelled statistics from the application's counters, the renderer's view
 * transform and the global stencil shadow, and draws each as white text on its row.
 */
#include "modes/OverlayLines.h"

#include "app/Application.h"
#include "core/Color.h"
#include "core/Vector.h"
#include "effects/Effect13.h"
#include "render/Renderer.h"
#include "scene/passes/Shadow.h"

void OverlayLines::draw(Effect13& text, int line, const String& content)
{
    text.drawText(0.0f, kLineHeight * float(line), content, Color(1.0f, 1.0f, 1.0f, 1.0f), kLineHeight);
}

String OverlayLines::triangleCount()
{
    return String("TriangleCount:") + Application::getFacesDrawn();
}

String OverlayLines::framesPerSecond()
{
    return String("FPS:") + Application::framesPerSecond;
}

String OverlayLines::cameraPosition(Renderer* renderer)
{
    const Vector position = renderer->getViewTransform().getTranslation();
    return String("CameraPosition:") + position.x + "," + position.y + "," + position.z;
}

String OverlayLines::shadowTriangleCount()
{
    const Shadow* shadow = Shadow::getGlobal();
    // With no global shadow the count shows 0.
    return String("ShadowTriangleCount:") + (shadow ? shadow->getVolumeFaces() : 0);
}
