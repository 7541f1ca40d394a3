/*
 * Implements the frame tests' main part and their fixture. TestMainPart records what it is handed
 * (calls, input, time steps, clock readings, mouse fractions, notes) in public vectors that the
 * tests compare, and its statics carry state beyond a single instance. render clears the two
 * halves of the view port in two colours to give a known picture. SetUp registers the factory for
 * mode 1 before setting up the program, and TearDown unregisters it after the teardown.
 */
#include "tests/app/AppFixture.h"

#include "app/DemoClock.h"
#include "render/EngineContext.h"
#include "app/ProgramState.h"
#include "app/SoundSystem.h"
#include "core/Color.h"
#include "core/IniFile.h"
#include "core/ViewPort.h"
#include "platform/gfx/Gfx.h"
#include "platform/win/MessageQueue.h"
#include "render/Renderer.h"
#include "tests/support/SdlInput.h"

#include <SDL.h>

#include <cstdio>

#include <jpeglib.h>

TestMainPart* TestMainPart::last = nullptr;
bool TestMainPart::deletedWithRendererAlive = false;
bool TestMainPart::escapeOnFirstUpdate = false;
int TestMainPart::escapesSeen = 0;

namespace {

// Takes red, green and blue from bits 16, 8 and 0 and drops alpha, so 0xFF2060C0 gives 32/255,
// 96/255 and 192/255, fully opaque.
Color colorOf(std::uint32_t argb)
{
    return Color(float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f, float(argb & 0xFF) / 255.0f,
                 1.0f);
}

} // namespace

TestMainPart::TestMainPart(Renderer* renderer) : renderer(renderer)
{
    last = this;
    setCurrent(this);
}

TestMainPart::~TestMainPart()
{
    deletedWithRendererAlive = Renderer::getGlobalDirect3D() != nullptr;
    if (last == this)
        last = nullptr;
}

void TestMainPart::render(EngineObject*, int pass)
{
    ++renders;
    calls.push_back("render " + std::to_string(pass));
    const ViewPort full = renderer->getViewPort();
    ViewPort half = full;
    // Integer halving: with a width of 64, each half is 32 wide and the right half starts at x +
    // 32.
    half.width = full.width / 2;
    renderer->setViewPort(half);
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, colorOf(kLeftColor), 0, 1.0f);
    half.x = full.x + full.width / 2;
    renderer->setViewPort(half);
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, colorOf(kRightColor), 0, 1.0f);
    renderer->setViewPort(full);
}

void TestMainPart::update(double dt)
{
    calls.push_back("update");
    steps.push_back(dt);
    clock.push_back(peekTime());
    // Only on the first update, so one Escape is posted; with no application it goes to window 0.
    if (escapeOnFirstUpdate && steps.size() == 1) {
        const Uint32 window = programState.application ? sdlInput::windowId(programState.application->getWindow()) : 0;
        sdlInput::key(window, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
    }
}

float TestMainPart::getFader(int index) { return engineContext.getFader(index); }
void TestMainPart::setFader(int index, float value) { engineContext.setFader(index, value); }
void TestMainPart::setNote(int index, int velocity)
{
    ++noteCalls;
    // Grows notes to fit, so setNote(12, 100) on an empty vector leaves 13 entries, zeros except
    // index 12.
    if (index >= int(notes.size()))
        notes.resize(std::size_t(index) + 1);
    notes[std::size_t(index)] = velocity;
}

void TestMainPart::screenShot() { input.push_back("screenShot"); }

void TestMainPart::onKey(int virtualKey, bool released)
{
    if (virtualKey == 27 && !released)
        ++escapesSeen;
    input.push_back("onKey(" + std::to_string(virtualKey) + (released ? ",true)" : ",false)"));
}

void TestMainPart::onMouseMove(float x, float y)
{
    mouseX.push_back(x);
    mouseY.push_back(y);
}

void TestMainPart::onLeftButton(bool released) { input.push_back(released ? "left up" : "left down"); }
void TestMainPart::onMiddleButton(bool released) { input.push_back(released ? "middle up" : "middle down"); }
void TestMainPart::onRightButton(bool released) { input.push_back(released ? "right up" : "right down"); }

void AppFixture::SetUp()
{
    // Reset in every test, since a static set by one test would otherwise carry over into the
    // next.
    TestMainPart::escapeOnFirstUpdate = false;
    Application::registerMode(1, [](Renderer* renderer) -> MainPart* { return new TestMainPart(renderer); });
    ASSERT_TRUE(setUpProgram());
}

void AppFixture::TearDown()
{
    tearDownProgram();
    Application::registerMode(1, nullptr);
}


