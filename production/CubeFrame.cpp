/*
 * Draws one pass of the production. render chooses the section from the held notes, sets every
 * layer's value from the faders, then draws either a clear or the chosen section, followed by ten
 * layers, and on the frame's own pass the text layer while note 23 is held. Each piece of work is
 * timed under its FrameProfile slot, and showProgress records the first fader move and the first
 * time Part4 is drawn.
 */
#include "production/Cube.h"

#include "production/CubeCues.h"
#include "production/FrameProfile.h"
#include "production/ShowProgress.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"

namespace {

static_assert(FrameProfile::LAYER_TEXT - FrameProfile::LAYER1 == Cube::LAYER_TEXT - Cube::LAYER1,
              "the profile lists the layers in the Cube's slot order");

// Each layer's slot in the frame's time profile.
FrameProfile::Slot profileSlot(Cube::LayerSlot slot)
{
    // The slots map in step: LOGO, slot 8, becomes FrameProfile::LAYER1 + 8, which is
    // FrameProfile::LOGO.
    return FrameProfile::Slot(FrameProfile::LAYER1 + int(slot));
}

} // namespace

void Cube::render(EngineObject* requester, int pass)
{
    // Before init there is nothing to draw.
    if (!part1)
        return;
    // Only the frame's own call counts as FRAME; a layer re-rendering the production is charged to
    // RERENDER.
    const FrameProfile::Scope profile(requester == nullptr && pass == PASS_FRAME ? FrameProfile::FRAME
                                                                                 : FrameProfile::RERENDER);
    // The choice and the layer values are redone on every pass, re-renders another object asks for
    // included.
    currentPart = CubeCues::chooseSection(currentPart, [this](int note) { return getNote(note) != 0; });
    setLayerValues();
    if (CubeCues::startSignal(getFader(CubeCues::FADE_FADER)))
        showProgress.faderMoved = true;
    // Until fader 13 has moved once, every pass of a waitForFader run is only a clear; faderMoved
    // stays set afterwards.
    if (waitForFader && !showProgress.faderMoved) {
        clearFrame();
        return;
    }
    // While the fade runs, the frame's pass shows only what it builds from its own pass.
    if (layer4->isActive() && pass == PASS_FRAME)
        clearFrame();
    else
        drawSection(requester, pass);
    drawLayers(requester, pass);
    if (pass == PASS_FRAME && getNote(CubeCues::TEXT_NOTE) != 0) {
        const FrameProfile::Scope text(FrameProfile::LAYER_TEXT);
        layerText->render(requester, pass);
    }
}

void Cube::setLayerValues()
{
    const CubeCues::LayerValues v = CubeCues::layerValues([this](int fader) { return getFader(fader); });
    layer1->setValue(v.layer1);
    layer2->setValue(v.layer2);
    layer3->setValue(v.layer3);
    layer4->setValue(v.layer4);
    layer5->setValue(v.layer5);
    layer6->setValue(v.layer6);
    layers1->setValue(v.layers);
    layers2->setValue(v.layers);
    logo->setValue(v.logo);
    endScreen->setValue(CubeCues::endScreenValue(getNote(CubeCues::END_NOTE) != 0, showProgress));
}

void Cube::drawSection(EngineObject* requester, int pass)
{
    const FrameProfile::Scope profile(FrameProfile::SECTION);
    // currentPart is within 0..11 here, since chooseSection returns either its start value or a
    // section index.
    sections[currentPart]->render(requester, pass);
    if (sections[currentPart] == part4.get())
        showProgress.part4Shown = true;
}

void Cube::drawLayers(EngineObject* requester, int pass)
{
    // LAYER_TEXT is left out; render draws it after this loop, on the frame pass only.
    for (LayerSlot slot : {LAYER1, LAYER2, LAYER3, LAYER4, LAYER5, LAYER6, LAYERS1, LAYERS2, LOGO, END_SCREEN}) {
        const FrameProfile::Scope profile(profileSlot(slot));
        layers[slot]->render(requester, pass);
    }
}
