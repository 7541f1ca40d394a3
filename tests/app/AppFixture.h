#pragma once

#include "app/Application.h"
#include "core/Debug.h"
#include "render/MainPart.h"
#include "tests/support/AppHarness.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Whether a program is on the PATH (the tests that run a child under Xvfb need xvfb-run).
inline bool onPath(const char* program)
{
    const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The main part the frame tests run: records what the frame hands it and draws a known
// picture (left half one colour, right half another) by clearing two view ports.
class TestMainPart : public MainPart {
public:
    static constexpr std::uint32_t kLeftColor = 0xFF2060C0u;
    static constexpr std::uint32_t kRightColor = 0xFFE0A020u;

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

// A mode that loses a file: a fatal error in the update of frame Frames.
template <int Frames>
class FatalAfterFrames : public TestMainPart {
public:
    static constexpr const char* kFatalText = "Scene - the scene file is gone";
    using TestMainPart::TestMainPart;
    void update(double dt) override
    {
        TestMainPart::update(dt);
        if (steps.size() == std::size_t(Frames))
            fatalError(kFatalText);
    }
};

// The frame tests' fixture: the harness with TestMainPart registered as mode 1.
class AppFixture : public ::testing::Test, public AppHarness {
protected:
    void SetUp() override;
    void TearDown() override;

    TempDirectory temp;
    DebugCapture debug;
};
