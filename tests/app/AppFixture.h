#pragma once

#include "app/Application.h"
#include "render/MainPart.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The main part the frame tests run: records what the frame hands it and draws a known
// picture (left half one colour, right half another) by clearing two view ports.
class TestMainPart : public MainPart {
public:
    static constexpr std::uint32_t leftColour = 0xFF2060C0u;
    static constexpr std::uint32_t rightColour = 0xFFE0A020u;

    explicit TestMainPart(Renderer* renderer);
    ~TestMainPart() override;

    void render(EngineObject* requester, int pass) override;
    void update(double dt) override;
    Renderer* getRenderer() override { return renderer; }
    float getFader(int index) override;
    void setFader(int index, float value) override;
    void screenShot() override;
    void onKey(int virtualKey, bool released) override;
    void onMouseMove(float x, float y) override;
    void onLeftButton(bool released) override;
    void onMiddleButton(bool released) override;
    void onRightButton(bool released) override;
    void setCurrentNote(int key) override { currentNote = key; }
    void setNote(int index, int velocity) override;
    void setGlow(bool) override {}
    void init() override { calls.push_back("init"); }
    void precache() override { calls.push_back("precache"); }

    Renderer* renderer;
    std::vector<std::string> calls;
    std::vector<std::string> input;
    std::vector<double> steps;
    std::vector<double> clock;
    std::vector<float> mouseX, mouseY;
    int renders = 0;
    int currentNote = -1;
    int noteCalls = 0;
    std::vector<int> notes;

    // The last one constructed (null once it is deleted).
    static TestMainPart* last;
    // What the destructor saw of the rest of the program.
    static bool deletedWithRendererAlive;
    // Escape presses seen by any instance.
    static int escapesSeen;
    // Post an Escape key event to the main window from the first update (a user pressing it).
    static bool escapeOnFirstUpdate;
};

// A headless Application on the offscreen GL context with the configuration given as text.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the configuration (on top of the fixture's base keys, which it overrides).
    void configure(const std::string& text);
    // createWindow with a windowed 64 x 48 mode by default.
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
    // The stencil choice of the setup dialog, for the next start.
    bool stencil = false;
    TempDirectory temp;
    DebugCapture debug;
};

// Pixels of a JPEG file as 0xAARRGGBB, rows top-down (empty when it cannot be read).
std::vector<std::uint32_t> decodeJpeg(const std::string& path, int& width, int& height);
::testing::AssertionResult colourNear(std::uint32_t actual, std::uint32_t expected, int tolerance);
