#pragma once

#include "app/Application.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// A headless Application on the offscreen GL context, started and run in the test's process as
// the entry point runs it, with the configuration given as text. The fixtures of the frame
// tests (tests/app) and of the production's runs use it.
class AppHarness {
public:
    // The keys every run gets after the test's own (which win over them): mode 1, no render-out
    // (rate 25, 32 x 24, quality 95), no demo file, no music, no stencil, drawing on.
    static const char* const baseConfig;

    // Before a run: a fresh message queue, program state and clock; sound without a device; the
    // program's adapter object. False when the adapter cannot be made.
    bool setUpProgram();
    // After a run: the application, the adapter and the sound go; configuration, clock and
    // message queue are emptied.
    void tearDownProgram();

    // Loads the configuration: text, then baseConfig.
    void configure(const std::string& text);
    // createWindow with a windowed mode (64 x 48 by default).
    void start(int width = 64, int height = 48, bool fullScreen = false);
    // Ends the running application and readies a new start in the same test.
    void finish();
    // Main-loop passes as the entry point runs them; stops when the loop would end.
    int run(int passes);
    // Pushes an SDL event into the queue the window layer pumps.
    void pushKey(int sdlKey, int scancode, bool down);
    void pushMouseMotion(int x, int y);
    void pushMouseButton(int button, bool down, int x, int y);

    Application* app = nullptr;
    // The stencil and glow choices of the setup dialog, for the next start.
    bool stencil = false;
    bool glow = false;
    // How the next start's render-out runs (overlap, lag budget, the memory it weighs).
    RenderOut::Tuning renderOutTuning;
};

// Pixels of a JPEG file as 0xAARRGGBB, rows top-down (empty when it cannot be read).
std::vector<std::uint32_t> decodeJpeg(const std::string& path, int& width, int& height);
// Red, green and blue each within tolerance levels.
::testing::AssertionResult colorNear(std::uint32_t actual, std::uint32_t expected, int tolerance);
