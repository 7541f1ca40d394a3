/*
 * Builds and runs the production's main part. The constructor makes it current and hands its
 * renderer to the resource managers. init makes the twelve sections and eleven layers and indexes
 * them in sections and layers, setGlow hands the glow to the sections that draw it, precache draws
 * everything once behind the loading screen, and update advances every section and layer each
 * frame. The input slots only store what they are given: notes in the note slots, faders in the
 * engine context, the mouse in pointer.
 */
#include "production/Cube.h"
#include "production/CubeFactory.h"

#include "app/LoadingScreen.h"
#include "app/ScreenShot.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "render/EngineContext.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"
#include "scene/RM_Object.h"

#include <initializer_list>

Cube::Cube(Renderer* owner) : renderer(owner)
{
    // Done in the constructor, so the main part is current and the renderer is known before init
    // makes any section.
    setCurrent(this);
    setResourceContext(renderer);
}

// The members go in reverse order of declaration: the glow first, part1 last.
Cube::~Cube() = default;

MainPart* createCube(Renderer* renderer) { return new Cube(renderer); }

// ---------------------------------------------------------------------------------------------
// Input slots

int Cube::getNote(int index) { return notes.get(index); }

void Cube::setNote(int index, int velocity) { notes.set(index, velocity); }

float Cube::getFader(int index) { return engineContext.getFader(index); }

void Cube::setFader(int index, float value) { engineContext.setFader(index, value); }

void Cube::onKey(int, bool) {}

void Cube::onMouseMove(float x, float y)
{
    pointer.x = x;
    pointer.y = y;
}

void Cube::onLeftButton(bool released)
{
    // A press stores the pointer as the press point, a release as the release point; x and y are
    // whatever onMouseMove gave last, so a click with no move before it records 0, 0.
    pointer.left = !released;
    (released ? pointer.leftReleaseX : pointer.leftPressX) = pointer.x;
    (released ? pointer.leftReleaseY : pointer.leftPressY) = pointer.y;
}

void Cube::onMiddleButton(bool released) { pointer.middle = !released; }

void Cube::onRightButton(bool released)
{
    pointer.right = !released;
    (released ? pointer.rightReleaseX : pointer.rightPressX) = pointer.x;
    (released ? pointer.rightReleaseY : pointer.rightPressY) = pointer.y;
}

// ---------------------------------------------------------------------------------------------
// Start-up

void Cube::init()
{
    // The loading screen goes up first and stays up until precache ends it.
    startLoadingScreen(renderer);

    // Each section made, kept, then initialised, in order.
    part1 = new Part1(this);
    part1->init();
    part2 = new Part2(this);
    part2->init();
    part3 = new Part3(this);
    part3->init();
    part4 = new Part4(this);
    part4->init();
    part5 = new Part5(this);
    part5->init();
    part6 = new Part6(this);
    part6->init();
    part7 = new Part7(this);
    part7->init();
    part8 = new Part8(this);
    part8->init();
    part9 = new Part9(this);
    part9->init();
    part10 = new Part10(this);
    part10->init();
    part11 = new Part11(this);
    part11->init();
    part12 = new Part12(this);
    part12->init();

    // Each layer is made active right after its init; no section gets a setActive call here.
    layer1 = new Layer1(this);
    layer1->init();
    layer1->setActive(true);
    layer2 = new Layer2(this);
    layer2->init();
    layer2->setActive(true);
    layer3 = new Layer3(this);
    layer3->init();
    layer3->setActive(true);
    layer4 = new Layer4(this);
    layer4->init();
    layer4->setActive(true);
    layer5 = new Layer5(this);
    layer5->init();
    layer5->setActive(true);
    layer6 = new Layer6(this);
    layer6->init();
    layer6->setActive(true);

    // Both Layers objects share one class and are told apart by the index their init is given, 0
    // and 1.
    layers1 = new Layers(this);
    layers1->init(0);
    layers1->setActive(true);
    layers2 = new Layers(this);
    layers2->init(1);
    layers2->setActive(true);

    layerText = new LayerText(this);
    layerText->init();
    layerText->setActive(true);

    logo = new LayerBitmap(this);
    logo->init("quillnestvelumet256px", true);
    logo->setActive(true);
    endScreen = new LayerBitmap(this);
    endScreen->init("EndScreen", false);
    endScreen->setActive(true);

    // Made here with 10 and 0.05 whatever the glow setting; setGlow later decides what the
    // sections receive.
    glow = new Glow(renderer);
    glow->init(10, 0.05f);

    currentPart = 0;
    // When true, render shows nothing but a clear until fader 13 has moved once.
    waitForFader = demoConfig.getBool("waitForFader");

    // The raw pointers only index the members above, which own the objects; index i holds Part(i +
    // 1), and the layer table follows LayerSlot, so logo and endScreen come before layerText.
    Part* const bySection[SECTION_COUNT] = {part1.get(), part2.get(), part3.get(), part4.get(),
                                             part5.get(), part6.get(), part7.get(), part8.get(),
                                             part9.get(), part10.get(), part11.get(), part12.get()};
    for (int i = 0; i < SECTION_COUNT; ++i)
        sections[i] = bySection[i];
    Layer* const bySlot[LAYER_COUNT] = {layer1.get(),  layer2.get(),  layer3.get(),    layer4.get(),
                                         layer5.get(),  layer6.get(),  layers1.get(),   layers2.get(),
                                         logo.get(),    endScreen.get(), layerText.get()};
    for (int i = 0; i < LAYER_COUNT; ++i)
        layers[i] = bySlot[i];
}

void Cube::setGlow(bool on)
{
    glowOn = on;
    // Turning the glow off releases it first, so the calls below hand the sections whatever glow
    // holds after that.
    if (!on)
        glow.release();
    // Before init there are no sections to hand it to.
    if (!part1)
        return;
    // Only Part2 to Part8 and Part12 are given the glow; Part1, Part9, Part10 and Part11 never
    // receive it.
    part2->setGlow(glow);
    part3->setGlow(glow);
    part4->setGlow(glow);
    part5->setGlow(glow);
    part6->setGlow(glow);
    part7->setGlow(glow);
    part8->setGlow(glow);
    part12->setGlow(glow);
}

void Cube::drawOnce(EngineObject& object)
{
    // A zero step, then one render in the frame pass with no requester, the same call shape the
    // frame itself makes.
    object.update(0.0);
    object.render(nullptr, PASS_FRAME);
}

void Cube::precache()
{
    // Before init there is nothing to draw, and the loading screen is left as it is.
    if (!part1)
        return;
    renderer->beginScene();
    // Every object drawn once, the loading bar moved on after each; four sections precache
    // themselves.
    auto once = [](std::initializer_list<EngineObject*> objects) {
        for (EngineObject* object : objects) {
            drawOnce(*object);
            updateLoadingScreenOrEndAtAStop();
        }
    };
    // Generic so it accepts any of the part members; these sections prepare themselves instead of
    // a plain drawOnce.
    auto own = [](auto& section) {
        section->precache();
        updateLoadingScreenOrEndAtAStop();
    };
    once({part1.get(), part2.get()});
    own(part3);
    once({part4.get(), part5.get(), part6.get(), part7.get(), part8.get()});
    own(part9);
    own(part10);
    own(part11);
    once({part12.get()});
    // The names page between the two lyric layers.
    once({layer1.get(), layer2.get(), layer3.get(), layer4.get(), layer5.get(), layer6.get(), layers1.get(),
          layerText.get(), layers2.get(), logo.get(), endScreen.get()});
    // A clear after all the drawing, so the presented frame is blank when the loading screen ends.
    clearFrame();
    renderer->endScene();
    renderer->present();
    endLoadingScreen();
}

// ---------------------------------------------------------------------------------------------
// Frame

void Cube::update(double dt)
{
    if (!part1)
        return;
    // Every section updates each frame, not only the one shown, so a hidden section's clock keeps
    // running.
    for (int i = 0; i < SECTION_COUNT; ++i)
        sections[i]->update(dt);
    // The lyric layers before the names page.
    for (LayerSlot slot : {LAYER1, LAYER2, LAYER3, LAYER4, LAYER5, LAYER6, LAYERS1, LAYERS2, LAYER_TEXT, LOGO, END_SCREEN})
        layers[slot]->update(dt);
}

Part* Cube::getSection(int index) const
{
    // Bounds checked: an index outside 0..11 gives null rather than reading past the array, and
    // before init every entry is null.
    return index >= 0 && index < SECTION_COUNT ? sections[index] : nullptr;
}

Layer* Cube::getLayer(LayerSlot slot) const
{
    return slot >= 0 && slot < LAYER_COUNT ? layers[slot] : nullptr;
}

void Cube::clearFrame()
{
    // Colour and depth are both cleared, the colour to the engine context's clear colour.
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, engineContext.clearColor, 0, 1.0f);
}

void Cube::screenShot()
{
    saveScreenShot(renderer);
}
