/*
 * Stands in as the current main part for effect tests. It records each render request with its
 * nesting depth and passes it on to the effects and coloured markers it holds, in the order they
 * were added. Each item holds an effect or, when its effect pointer is empty, a marker. drawMarker
 * reshapes one shared screen quad on each call, draws it inside the screen pass with fixed texture
 * and depth states, and restores the world transform.
 */
#include "tests/support/FakeMainPart.h"

#include "render/Renderer.h"
#include "tests/support/RendererSpy.h"

#include <string>

FakeMainPart::FakeMainPart(Renderer* owner, RendererSpy* recorder)
    : renderer(owner), spy(recorder), replaced(MainPart::getCurrent()), screen(owner)
{
    MainPart::setCurrent(this);
}

FakeMainPart::~FakeMainPart()
{
    items.clear();
    MainPart::setCurrent(replaced);
}

void FakeMainPart::add(EngineObject* effect)
{
    Item item;
    item.effect = effect;
    items.push_back(item);
}

void FakeMainPart::addMarker(const Marker& marker)
{
    Item item;
    item.marker = marker;
    items.push_back(item);
}

void FakeMainPart::clearContents() { items.clear(); }

std::vector<FakeMainPart::Received> FakeMainPart::nested() const
{
    std::vector<Received> out;
    for (const Received& r : renders)
        if (r.depth > 0)
            out.push_back(r);
    return out;
}

void FakeMainPart::render(EngineObject* requester, int pass)
{
    // Recorded before depth rises, so a render that an effect asks for from inside the loop below
    // is stored one level deeper.
    renders.push_back(Received{requester, pass, depth});
    if (spy)
        spy->note("render " + spy->nameOf(requester) + " " + std::to_string(pass));
    ++depth;
    // By index: an effect may add to the list while it renders.
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].effect) {
            // The local strong reference keeps the effect alive while it renders, even if
            // clearContents runs meanwhile.
            SmartPtr<EngineObject> effect = items[i].effect;
            effect->render(requester, pass);
        } else if (pass & items[i].marker.passes) {
            const Marker marker = items[i].marker;
            drawMarker(marker);
        }
    }
    --depth;
}

void FakeMainPart::update(double dt)
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].effect)
            items[i].effect->update(dt);
}

void FakeMainPart::drawMarker(const Marker& marker)
{
    if (!quad.isBuilt())
        quad.build(renderer, 0);
    // Corners in screen-quad units: the screen frustum scales x and y by 2.003.
    const auto x = [](float f) { return (2.0f * f - 1.0f) / 2.003f; };
    const auto y = [](float f) { return (1.0f - 2.0f * f) / 2.003f; };
    Mesh* mesh = quad.getMesh();
    mesh->getVertex(0).set(x(marker.x0), y(marker.y0), 0.0f);
    mesh->getVertex(1).set(x(marker.x1), y(marker.y0), 0.0f);
    mesh->getVertex(2).set(x(marker.x1), y(marker.y1), 0.0f);
    mesh->getVertex(3).set(x(marker.x0), y(marker.y1), 0.0f);
    quad.setColor(marker.color);
    quad.rebuild();

    // Saved before the screen pass begins and written back after it ends, so the effects drawn
    // next see the world matrix they had.
    const Matrix world = renderer->getObjectTransform(0);
    screen.begin();
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setTexture(0, nullptr);
    renderer->setTextureState(0, TSS_COLOROP, TOP_SELECTARG1);
    renderer->setTextureState(0, TSS_COLORARG1, TA_DIFFUSE);
    renderer->setTextureState(0, TSS_ALPHAOP, TOP_SELECTARG1);
    renderer->setTextureState(0, TSS_ALPHAARG1, TA_DIFFUSE);
    renderer->setTextureState(1, TSS_COLOROP, TOP_DISABLE);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setRenderState(RS_ZFUNC, CMP_ALWAYS);
    // Blending is on only for additive markers; the ONE and ONE factors are set either way but
    // matter only then.
    renderer->setRenderState(RS_ALPHABLENDENABLE, marker.additive ? 1 : 0);
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
    quad.draw();
    // Back to the renderer's defaults for stage 0, and the effects' common restore.
    renderer->setTextureState(0, TSS_COLOROP, TOP_MODULATE);
    renderer->setTextureState(0, TSS_COLORARG1, TA_TEXTURE);
    renderer->setTextureState(0, TSS_ALPHAARG1, TA_TEXTURE);
    screen.end();
    renderer->setObjectTransform(world, 0);
}
