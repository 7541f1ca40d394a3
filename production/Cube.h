#pragma once

// Cube: the production's main part (mode 1). Its sections and layers are Parts that ask it
// for the input; it turns the held notes into the section shown and the faders into the
// layers' values every frame. Sources by theme:
//   Cube.cpp       construction, input slots, init, glow, precache, update, screenshot
//   CubeFrame.cpp  the frame: section choice, layer values, end screen, drawing order

#include "core/SmartPtr.h"
#include "effects/Glow.h"
#include "production/Layer.h"
#include "production/Layer1.h"
#include "production/Layer2.h"
#include "production/Layer3.h"
#include "production/Layer4.h"
#include "production/Layer5.h"
#include "production/Layer6.h"
#include "production/LayerBitmap.h"
#include "production/LayerText.h"
#include "production/Layers.h"
#include "production/Part1.h"
#include "production/Part10.h"
#include "production/Part11.h"
#include "production/Part12.h"
#include "production/Part2.h"
#include "production/Part3.h"
#include "production/Part4.h"
#include "production/Part5.h"
#include "production/Part6.h"
#include "production/Part7.h"
#include "production/Part8.h"
#include "production/Part9.h"
#include "render/MainPart.h"
#include "render/NoteSlots.h"

// The live production: twelve sections (one shown at a time, chosen by the held notes) and
// eleven image layers over them, driven by MIDI, live or replayed. Calling order: the
// constructor, init (loading screen up), setGlow, precache (loading screen down), then per
// frame the input slots, update and render(null, 1); effects and layers render it again with
// passes of their own.
class Cube : public MainPart {
public:
    enum { NOTE_COUNT = NoteSlots::COUNT, SECTION_COUNT = 12 };
    // The layers, in the order the frame draws them (then LAYER_TEXT, drawn last under its note).
    enum LayerSlot { LAYER1, LAYER2, LAYER3, LAYER4, LAYER5, LAYER6, LAYERS1, LAYERS2, LOGO, END_SCREEN, LAYER_TEXT, LAYER_COUNT };

    // The pointer and buttons the mouse slots last gave (x and y as fractions of the client
    // area); nothing in the production reads them.
    struct Pointer {
        float x = 0.0f, y = 0.0f;
        bool left = false, middle = false, right = false;
        float leftPressX = 0.0f, leftPressY = 0.0f, leftReleaseX = 0.0f, leftReleaseY = 0.0f;
        float rightPressX = 0.0f, rightPressY = 0.0f, rightReleaseX = 0.0f, rightReleaseY = 0.0f;
    };

    // Makes itself the current main part and hands the renderer to the resource managers.
    explicit Cube(Renderer* renderer);
    ~Cube() override;

    void render(EngineObject* requester, int pass) override;
    void update(double dt) override;

    int getCurrentNote() override { return currentNote; }
    // Outside 0..49: 0.
    int getNote(int index) override;
    // The program's fader array; 0.0 outside it.
    float getFader(int index) override;
    // Nothing feeds it: 0.0 (so Part1 does not pulse).
    float getFloatValue() override { return floatValue; }
    Renderer* getRenderer() override { return renderer; }
    // The current target as "screenShot.jpg", 512 x 512, quality 25.
    void screenShot() override;
    void onKey(int virtualKey, bool released) override;
    void setFader(int index, float value) override;
    void setCurrentNote(int key) override { currentNote = key; }
    // Outside 0..49: ignored.
    void setNote(int index, int velocity) override;
    void onMouseMove(float x, float y) override;
    void onLeftButton(bool released) override;
    void onMiddleButton(bool released) override;
    void onRightButton(bool released) override;
    // Off lets the glow go; the sections that take it get it (or null).
    void setGlow(bool on) override;
    void init() override;
    void precache() override;

    // Index 0..11 of the section shown (0: Part1).
    int getCurrentPart() const { return currentPart; }
    // Part(index + 1); null before init or outside 0..11.
    Part* getSection(int index) const;
    Layer* getLayer(LayerSlot slot) const;
    Glow* getGlowEffect() const { return glow.get(); }
    bool isGlowOn() const { return glowOn; }
    bool isWaitingForFader() const { return waitForFader; }
    const Pointer& getPointer() const { return pointer; }

private:
    // Update (0.0) and render (null, 1): how the precache draws what has no precache of its own.
    static void drawOnce(EngineObject& object);
    // Each layer's value for this frame from the faders and the end screen.
    void setLayerValues();
    void drawSection(EngineObject* requester, int pass);
    void drawLayers(EngineObject* requester, int pass);
    void clearFrame();

    Renderer* renderer;
    int currentNote = 0;
    NoteSlots notes;
    bool glowOn = false;
    SmartPtr<Part1> part1;
    SmartPtr<Part2> part2;
    SmartPtr<Part3> part3;
    SmartPtr<Part4> part4;
    SmartPtr<Part5> part5;
    SmartPtr<Part6> part6;
    SmartPtr<Part7> part7;
    SmartPtr<Part8> part8;
    SmartPtr<Part9> part9;
    SmartPtr<Part10> part10;
    SmartPtr<Part11> part11;
    SmartPtr<Part12> part12;
    SmartPtr<Layer1> layer1;
    SmartPtr<Layer2> layer2;
    SmartPtr<Layer3> layer3;
    SmartPtr<Layer4> layer4;
    SmartPtr<Layer5> layer5;
    SmartPtr<Layer6> layer6;
    SmartPtr<Layers> layers1;
    SmartPtr<Layers> layers2;
    SmartPtr<LayerText> layerText;
    SmartPtr<LayerBitmap> logo;
    SmartPtr<LayerBitmap> endScreen;
    SmartPtr<Glow> glow;
    float floatValue = 0.0f;
    int currentPart = 0;
    bool waitForFader = false;
    Pointer pointer;
    // The sections by index and the layers by slot (the members above hold them).
    Part* sections[SECTION_COUNT] = {};
    Layer* layers[LAYER_COUNT] = {};
};
