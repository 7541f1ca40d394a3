#pragma once

#include "app/SetupDialog.h"
#include "core/String.h"

class Application;

// The plain program-wide values of start-up, written by the entry point, the setup dialog
// and the window procedure; all zero before start.
struct ProgramState {
    void* instance = nullptr;
    // Ends the main loop at its next pass (the remix mode's "end", a quit taken while loading).
    bool quit = false;
    // What the user did to end the run, for its end line ("Escape", "closing the window");
    // null until then.
    const char* endedBy = nullptr;
    // The main loop ends once this many frames are drawn (DEMO_FRAMES); 0: no limit.
    int frameLimit = 0;
    // Set while the main window is being moved or sized.
    bool sizeMove = false;
    // The setup dialog's choices and state, kept after the dialog is gone.
    SetupChoices choices;
    // The one Application while it exists; the window procedure reaches it through here.
    Application* application = nullptr;
    // The run's stop check, from the entry point's first steps to the process's end (the
    // program's own entry sets it): a stop heard while the program starts (the configuration,
    // the device, the setup dialog, the loading) ends the process at the check point that
    // hears it, with the run's end line; in the show and at the end the stop watch bounds the
    // main thread's waits on the display; the display's loss ends the run wherever it is met.
    // A process that runs the program more than once, as a test does, leaves it unset.
    bool stopEndsStartUp = false;
    // Tests run the start-up against a directory of their own instead of the executable's.
    String baseDirectoryOverride;
};

extern ProgramState programState;
