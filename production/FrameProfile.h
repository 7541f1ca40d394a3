#pragma once

// Where the production's frames spend their time, for the render-out benchmark: seconds and
// calls per slot. A slot counts only its own time: time in a slot opened inside it counts for
// the inner one, so a layer's re-render of the production (RERENDER) and the section it draws
// there (SECTION) stand apart from the layer. Off until enabled; then the clock is read when
// a slot opens and when it closes. Sections that draw the glow open GLOW around it.
class FrameProfile {
public:
    enum Slot {
        FRAME,    // the production's own work in the frame's pass (choice, clears)
        RERENDER, // the production's own work in a pass another object asked for
        SECTION,
        LAYER1,
        LAYER2,
        LAYER3,
        LAYER4,
        LAYER5,
        LAYER6,
        LAYERS1,
        LAYERS2,
        LOGO,
        END_SCREEN,
        LAYER_TEXT,
        GLOW,
        SLOT_COUNT
    };

    static void enable(bool on);
    static bool isEnabled();
    // Called at every slot boundary before the clock is read, while enabled: a benchmark hands
    // in a wait for the graphics device, so that the work a slot queued is charged to it.
    static void setBoundaryHook(void (*hook)());
    // Every slot back to no time and no calls.
    static void reset();
    static double seconds(Slot slot);
    static int calls(Slot slot);
    static const char* nameOf(Slot slot);
    // The innermost slot open now (while enabled); SLOT_COUNT when none is.
    static Slot innermost();

    // Opens the slot for its lifetime.
    class Scope {
    public:
        explicit Scope(Slot slot);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool open;
    };
};
