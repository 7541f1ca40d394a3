#pragma once

#include "render/PartSTDFunctions.h"

// One mode of the program (production, remix, viewers, test bench): what the frame renders,
// updates and feeds with input. Every default here logs "MainPart - function not
// implemented" and does nothing else; a mode overrides what it uses.
//
// Calling order a mode can rely on: construction with the Renderer (the mode calls
// setCurrent with itself), then init, setGlow and precache once each; per pass of the main
// loop the MIDI state (setFader 0..254, setCurrentNote, setNote 0..49) when a MIDI port
// exists, then update and render(null, 1) while the window is active; window input between
// frames; deletion at shutdown.
class MainPart : public PartSTDFunctions {
public:
    MainPart() = default;
    ~MainPart() override;

    void render(EngineObject* requester, int pass) override;
    void update(double dt) override;

    virtual void screenShot();
    virtual void onKey(int virtualKey, bool released);
    virtual void setFader(int index, float value);
    virtual void setCurrentNote(int key);
    virtual void setNote(int index, int velocity);
    // x and y run from 0 to 1 over the client area.
    virtual void onMouseMove(float x, float y);
    virtual void onLeftButton(bool released);
    virtual void onMiddleButton(bool released);
    virtual void onRightButton(bool released);
    virtual void setGlow(bool on);
    virtual void init();
    virtual void precache();

    // The running mode, which effects ask to render again for a pass of their own.
    static void setCurrent(MainPart* part);
    static MainPart* getCurrent();
};
