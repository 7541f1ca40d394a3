#pragma once

// Until the real sections and layers replace them, the stand-ins report what they are asked
// to do (init, setActive, update, render, precache), in order, to one listener: the checks of
// the production's calling order follow it. Nothing is reported while no one listens.
class StandInTrace {
public:
    // who: "Part3", "Layer1", "Layers0", "LayerText", ...; value: the pass, the flag, or 0.
    using Listener = void (*)(const char* who, const char* call, int value, void* user);

    // Null stops the reports.
    static void listen(Listener listener, void* user);
    static void note(const char* who, const char* call, int value = 0);
};
