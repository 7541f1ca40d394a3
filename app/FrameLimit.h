#pragma once

// DEMO_FRAMES=N ends the run once N frames are drawn: a run of a known length, however fast
// the machine draws (a script, a test). An environment variable, since the command line is
// one path.
class FrameLimit {
public:
    // The limit value asks for (null: none, 0). It is read as demo.cfg's counts are
    // (NumberText), and a value that is no whole number from 1 on gets their one line with
    // what was taken: "DEMO_FRAMES=2.5 is not a whole number; taken as 2", "DEMO_FRAMES=0 is
    // below 1; the run has no frame limit". An empty value is no limit, said so.
    static int read(const char* value);
    // read of the environment's DEMO_FRAMES.
    static int fromEnvironment();
};
