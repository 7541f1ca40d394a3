#pragma once

#include "core/Array.h"
#include "core/Color.h"
#include "core/Object.h"

// Holds the fader array: one program-wide list of controller values, written by MIDI input
// and script commands and read by sections and effects by index. Empty at start. Also the
// engine's clear colour, which effects clear their own targets with.
class EngineContext : public Object {
public:
    // The shared body of every mode's setFader: grows the array to index + 1 when needed
    // (new elements read 0.0). A negative index changes nothing.
    void setFader(int index, float value);
    // The shared body of every mode's getFader: 0.0 outside the array.
    float getFader(int index) const;

    Array<float>& getFaders() { return faders; }
    const Array<float>& getFaders() const { return faders; }

    // (0, 0, 0, 0).
    Color clearColor{0.0f, 0.0f, 0.0f, 0.0f};

private:
    Array<float> faders;
};

// The program's one fader array holder.
extern EngineContext engineContext;
