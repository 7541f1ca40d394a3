/*
 * Checks that a Part forwards every query to its owning MainPart, that EngineContext grows its
 * fader array on demand, that the default bodies of PartSTDFunctions and MainPart log one line per
 * call and answer zero or null, and that the registered current MainPart is cleared when that mode
 * is destroyed. AnsweringMode gives each query a distinct answer, so any forwarding that drops or
 * changes an argument shows up. Section and BareFunctions only give render and update empty
 * bodies. DebugCapture records logged lines while it is alive, and the logging tests count those
 * lines.
 */
#include "render/EngineContext.h"
#include "render/MainPart.h"
#include "render/Part.h"
#include "tests/support/DebugCapture.h"

#include <gtest/gtest.h>

namespace {

// A mode that answers every query with its own value, and its faders from a fader array.
class AnsweringMode : public MainPart {
public:
    // The renderer pointer is stored as given and handed back unchanged by getRenderer, so the
    // test can compare identities.
    explicit AnsweringMode(Renderer* renderer) : renderer(renderer) {}
    void render(EngineObject*, int) override {}
    void update(double) override {}
    int getCurrentNote() override { return 60; }
    // Index 0 gives 1, 5 gives 16 and 49 gives 148, so a forwarded index that was altered produces
    // a different note.
    int getNote(int index) override { return index * 3 + 1; }
    float getFader(int index) override { return faders.getFader(index); }
    float getFloatValue() override { return 2.5f; }
    Renderer* getRenderer() override { return renderer; }

    // Fader storage for getFader, written through setFader by the tests.
    EngineContext faders;
    Renderer* renderer;
};

class Section : public Part {
public:
    using Part::Part;
    void render(EngineObject*, int) override {}
    void update(double) override {}
};

class BareFunctions : public PartSTDFunctions {
public:
    void render(EngineObject*, int) override {}
    void update(double) override {}
};

} // namespace

TEST(FrameProtocol, PartAnswersEveryQueryWithItsOwnersAnswer)
{
    // The pointer is never dereferenced, only compared, so any non-null address serves.
    Renderer* renderer = reinterpret_cast<Renderer*>(0x1234);
    AnsweringMode mode(renderer);
    mode.faders.setFader(7, 0.75f);
    // The section is built with the mode as its owner, and each query below must return what the
    // owner returns.
    Section section(&mode);

    EXPECT_EQ(section.getFader(7), mode.getFader(7));
    EXPECT_EQ(section.getFader(7), 0.75f);
    EXPECT_EQ(section.getCurrentNote(), 60);
    for (int i : {0, 5, 49})
        EXPECT_EQ(section.getNote(i), i * 3 + 1);
    EXPECT_EQ(section.getFloatValue(), 2.5f);
    EXPECT_EQ(section.getRenderer(), renderer);
    EXPECT_EQ(section.getOwner(), &mode);
}

// Writing index 300 into an empty context makes the array index + 1 = 301 long.
TEST(FrameProtocol, SetFaderGrowsTheArrayToTheIndex)
{
    EngineContext context;
    ASSERT_EQ(context.getFaders().getSize(), 0);
    context.setFader(300, 0.5f);
    ASSERT_EQ(context.getFaders().getSize(), 301);
    EXPECT_EQ(context.getFader(300), 0.5f);
    // What the growth added reads 0.0 until written.
    for (int i : {0, 1, 150, 299})
        EXPECT_EQ(context.getFader(i), 0.0f) << i;
    // Writing inside the array does not change its size.
    context.setFader(12, 0.25f);
    EXPECT_EQ(context.getFaders().getSize(), 301);
    EXPECT_EQ(context.getFader(12), 0.25f);
    // Outside it nothing is read or written.
    EXPECT_EQ(context.getFader(301), 0.0f);
    EXPECT_EQ(context.getFader(-1), 0.0f);
    context.setFader(-1, 1.0f);
    EXPECT_EQ(context.getFaders().getSize(), 301);
}

// Each of the five stubs must log exactly one line and answer 0, 0.0 or nullptr; the total of 5
// lines shows nothing else was logged.
TEST(FrameProtocol, QueryStubsLogAndAnswerNothing)
{
    DebugCapture debug;
    BareFunctions functions;
    EXPECT_EQ(functions.getCurrentNote(), 0);
    EXPECT_EQ(functions.getNote(3), 0);
    EXPECT_EQ(functions.getFader(3), 0.0f);
    EXPECT_EQ(functions.getFloatValue(), 0.0f);
    EXPECT_EQ(functions.getRenderer(), nullptr);
    EXPECT_EQ(debug.count("PartSTDFunctions - function not implemented"), 5);
    EXPECT_EQ(int(debug.lines().size()), 5);
}

// Fourteen default methods are called, and each must log exactly one line, so both counts are 14.
TEST(FrameProtocol, MainPartDefaultsLogOneLineEach)
{
    DebugCapture debug;
    MainPart mode;
    mode.render(nullptr, 1);
    mode.update(0.04);
    mode.screenShot();
    mode.onKey(65, false);
    mode.setFader(3, 0.5f);
    mode.setCurrentNote(60);
    mode.setNote(1, 100);
    mode.onMouseMove(0.5f, 0.5f);
    mode.onLeftButton(false);
    mode.onMiddleButton(false);
    mode.onRightButton(true);
    mode.setGlow(true);
    mode.init();
    mode.precache();
    EXPECT_EQ(debug.count("MainPart - function not implemented"), 14);
    EXPECT_EQ(int(debug.lines().size()), 14);
}

TEST(FrameProtocol, CurrentMainPartIsTheLastRegisteredAndGoesWithIt)
{
    // Clears any mode registered by an earlier test, so the checks start from no current mode.
    MainPart::setCurrent(nullptr);
    EXPECT_EQ(MainPart::getCurrent(), nullptr);
    auto* first = new AnsweringMode(nullptr);
    MainPart::setCurrent(first);
    {
        // The second mode lives only in this block; its destruction must clear the registration it
        // holds.
        AnsweringMode second(nullptr);
        MainPart::setCurrent(&second);
        EXPECT_EQ(MainPart::getCurrent(), &second);
    }
    // A mode that is deleted no longer answers for the program.
    EXPECT_EQ(MainPart::getCurrent(), nullptr);
    // Re-registers the heap mode so that deleting it, rather than the scope end, is what clears
    // the current pointer.
    MainPart::setCurrent(first);
    delete first;
    EXPECT_EQ(MainPart::getCurrent(), nullptr);
}
