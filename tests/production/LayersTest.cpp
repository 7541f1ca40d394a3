// The lyric lines: the lists, stepping by the notes, the exits and the outline.
#include "production/Layers.h"
#include "scene/MeshContainer.h"
#include "tests/production/NotesFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kSongShow = 17, kSongReset = 18, kSongNext = 19;
constexpr int kTestShow = 20, kTestNext = 21, kTestReset = 22;

class LayersTest : public NotesFixture {
protected:
    SmartPtr<Layers> make(int variant)
    {
        SmartPtr<Layers> layers = new Layers(owner);
        layers->init(variant);
        layers->setValue(0.0f);
        return layers;
    }
    // Steps once with a press of the next note and lets it go (no drawing: show released).
    void step(Layers& layers, int next)
    {
        press({next});
        frameOf(layers, 0.0);
        release({next});
        frameOf(layers, 0.0);
    }
    // The last value a render state was set to since `from` (~0 when never).
    std::uint32_t lastState(int from, int state) const
    {
        std::uint32_t value = ~0u;
        for (const auto& s : spy->renderStates(from))
            if (s.first == state)
                value = s.second;
        return value;
    }
};

} // namespace

// Variant 0 holds the test line; variant 1 the 24 lines with a separator after each strophe,
// leaving by the table's styles; every scene is loaded and set to play once.
TEST_F(LayersTest, TheListsHoldTheirLinesAndSeparators)
{
    SmartPtr<Layers> test = make(0);
    ASSERT_EQ(test->getEntryCount(), 1);
    ASSERT_TRUE(test->getEntry(0).scene);
    EXPECT_EQ(test->getNextNote(), kTestNext);
    EXPECT_EQ(test->getResetNote(), kTestReset);
    EXPECT_EQ(test->getShowNote(), kTestShow);

    SmartPtr<Layers> song = make(1);
    EXPECT_EQ(song->getNextNote(), kSongNext);
    EXPECT_EQ(song->getResetNote(), kSongReset);
    EXPECT_EQ(song->getShowNote(), kSongShow);
    ASSERT_EQ(song->getEntryCount(), 27);
    const std::vector<Layers::Entry> entries = Layers::entriesOf(1);
    ASSERT_EQ(entries.size(), 27u);
    EXPECT_EQ(entries[0].name, "strophe01_zeile01");
    EXPECT_EQ(entries[25].name, "strophe03_zeile08");
    for (int i = 0; i < 27; ++i) {
        const bool separator = i % 9 == 8;
        EXPECT_EQ(entries[i].name.empty(), separator) << i;
        EXPECT_EQ(bool(song->getEntry(i).scene), !separator) << i;
        EXPECT_TRUE(song->getEntry(i).enabled) << i;
        EXPECT_EQ(song->getEntry(i).exitStyle, entries[i].exitStyle) << i;
    }
    struct Style {
        int entry;
        int style;
    };
    for (const Style& s : {Style{0, Layers::GROW}, Style{7, Layers::SLIDE}, Style{9, Layers::SLIDE}, Style{10, Layers::GROW},
                           Style{21, Layers::SLIDE}, Style{25, Layers::GROW_SLOWLY}, Style{26, Layers::GROW}})
        EXPECT_EQ(entries[s.entry].exitStyle, s.style) << s.entry;
    EXPECT_NE(song->getOutlineTexture(), nullptr);
}

// Note sequences against the entry they leave the song at.
TEST_F(LayersTest, TheNotesStepOncePerPressWrapAndReset)
{
    struct Frame {
        std::vector<int> held;
        int pass;
        int current;
    };
    struct Case {
        const char* what;
        std::vector<Frame> frames;
    };
    const std::vector<Case> cases = {
        {"a held next steps once", {{{kSongNext}, 1, 1}, {{kSongNext}, 1, 1}, {{kSongNext}, 1, 1}}},
        {"a re-render in the same frame does not step again", {{{kSongNext}, 16, 1}, {{kSongNext}, 1, 1}}},
        {"each press steps", {{{kSongNext}, 1, 1}, {{}, 1, 1}, {{kSongNext}, 1, 2}, {{}, 16, 2}, {{kSongNext}, 16, 3}}},
        {"reset goes back to the first", {{{kSongNext}, 1, 1}, {{}, 1, 1}, {{kSongNext}, 1, 2}, {{kSongReset}, 1, 0}}},
        {"reset while next is held", {{{kSongNext}, 1, 1}, {{kSongNext, kSongReset}, 1, 0}, {{kSongNext}, 1, 0}}},
        {"other notes do nothing", {{{kTestNext, kTestReset, kSongShow}, 1, 0}}},
    };
    for (const Case& c : cases) {
        SmartPtr<Layers> song = make(1);
        for (const Frame& f : c.frames) {
            for (int n = 0; n < NoteOwner::NOTES; ++n)
                owner->notes[n] = 0;
            for (int n : f.held)
                owner->notes[n] = 100;
            frameOf(*song, 0.04, f.pass);
            ASSERT_EQ(song->getCurrent(), f.current) << c.what;
        }
    }
    // Past the last separator it wraps to the first line, which comes at once: a separator
    // before it leaves nothing to play out.
    SmartPtr<Layers> song = make(1);
    for (int i = 0; i < 26; ++i)
        step(*song, kSongNext);
    ASSERT_EQ(song->getCurrent(), 26);
    press({kSongShow, kSongNext});
    frameOf(*song, 0.04);
    EXPECT_EQ(song->getCurrent(), 0);
    frameOf(*song, 0.04);
    EXPECT_GT(song->getPhase(), 1.0f) << "no exit";
    // A line before it plays its exit for a while.
    release({kSongNext});
    frameOf(*song, 0.04);
    press({kSongNext});
    frameOf(*song, 0.04);
    frameOf(*song, 0.04);
    EXPECT_EQ(song->getCurrent(), 1);
    EXPECT_LE(song->getPhase(), 1.0f) << "the first line leaves";
}

// The exits of the song: two seconds of drawn frames with the show note held (a grow to three
// times or a slide), ten seconds for the last line, which grows to six times.
TEST_F(LayersTest, TheSongsExitsTakeTwoSecondsAndTheLastLineTen)
{
    struct Case {
        int from;      // the entry left
        double before; // still leaving after this many seconds
        double after;  // the next line shows after these
    };
    for (const Case& c : {Case{0, 1.9, 2.1}, Case{7, 1.9, 2.1}, Case{25, 9.9, 10.1}}) {
        SmartPtr<Layers> song = make(1);
        for (int i = 0; i < c.from; ++i)
            step(*song, kSongNext);
        ASSERT_EQ(song->getCurrent(), c.from);
        press({kSongShow, kSongNext});
        frameOf(*song, 0.0);
        release({kSongNext});
        double t = 0.0;
        for (; t < c.before - 1e-9; t += 0.1)
            frameOf(*song, 0.1);
        EXPECT_LE(song->getPhase(), 1.0f) << c.from << " after " << t;
        for (; t < c.after - 1e-9; t += 0.1)
            frameOf(*song, 0.1);
        EXPECT_GT(song->getPhase(), 1.0f) << c.from << " after " << t;
        // The frames without the show note do not count.
        release({kSongShow});
    }
    struct Exit {
        int style;
        float phase;
        float scale;
        float x;
    };
    for (const Exit& e : {Exit{Layers::GROW, 0.0f, 1.0f, 0.0f}, Exit{Layers::GROW, 1.0f, 3.0f, 0.0f},
                          Exit{Layers::SLIDE, 0.5f, 1.0f, -1.6f}, Exit{Layers::GROW_SLOWLY, 1.0f, 6.0f, 0.0f},
                          Exit{Layers::SLIDE_FAST, 1.0f, 1.0f, -9.6f}, Exit{7, 1.0f, 1.0f, 0.0f}}) {
        const Matrix m = Layers::exitMatrix(e.style, e.phase);
        EXPECT_FLOAT_EQ(m.m[0][0], e.scale) << e.style;
        EXPECT_FLOAT_EQ(m.m[1][1], e.scale) << e.style;
        EXPECT_FLOAT_EQ(m.m[2][2], 1.0f) << e.style;
        EXPECT_NEAR(m.m[3][0], e.x, 1e-5f) << e.style;
    }
}

// Without the show note nothing is drawn and the line's animation waits at its start; the
// steps still follow the notes.
TEST_F(LayersTest, WithoutTheShowNoteTheLineWaitsUndrawn)
{
    SmartPtr<Layers> song = make(1);
    const int from = spy->mark();
    for (int i = 0; i < 5; ++i)
        frameOf(*song, 0.1);
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 0);
    EXPECT_EQ(song->getPhase(), 0.0f) << "no time passes for the exit";
    // Its animation restarted at the layer's time: at its beginning there.
    const SmartPtr<MeshContainer> scene = song->getEntry(0).scene;
    ASSERT_GT(scene->getOneTimerCount(), 0);
    EXPECT_FALSE(scene->getOneTimer(0)->isLooping());
    scene->update(song->getTime());
    EXPECT_EQ(scene->getOneTimer(0)->getFraction(), 0.0f);
    scene->update(song->getTime() + 0.25);
    EXPECT_GT(scene->getOneTimer(0)->getFraction(), 0.0f);
    press({kSongShow});
    const int shown = spy->mark();
    for (int i = 0; i < 3; ++i)
        frameOf(*song, 0.1);
    EXPECT_GT(spy->count(RendererRequest::DRAW_TRIANGLES, shown), 0);
}

// The test line dissolves out with a falling alpha reference, then in with a rising one; the
// alpha test stays as set after drawing.
TEST_F(LayersTest, TheTestLineDissolvesOutAndIn)
{
    SmartPtr<Layers> test = make(0);
    press({kTestShow, kTestNext});
    frameOf(*test, 0.0);
    release({kTestNext});
    std::vector<int> references;
    std::vector<int> functions;
    for (int i = 0; i < 60; ++i) {
        const int from = spy->mark();
        frameOf(*test, 0.1);
        references.push_back(int(lastState(from, RS_ALPHAREF)));
        functions.push_back(int(lastState(from, RS_ALPHAFUNC)));
        EXPECT_EQ(spy->pendingRenderState(RS_ALPHATESTENABLE), 1u) << i;
    }
    // Out over two seconds: LESSEQUAL 255 falling to 0.
    EXPECT_EQ(functions.front(), CMP_LESSEQUAL);
    EXPECT_GT(references.front(), 240);
    std::size_t turn = 1;
    while (turn < references.size() && references[turn] <= references[turn - 1])
        ++turn;
    ASSERT_LT(turn, references.size());
    EXPECT_LT(references[turn - 1], 15) << "falls to nothing";
    EXPECT_NEAR(double(turn), 20.0, 2.0) << "two seconds";
    // In: rising to 255 and staying.
    for (std::size_t i = turn + 1; i < references.size(); ++i)
        EXPECT_GE(references[i], references[i - 1]) << i;
    EXPECT_EQ(references.back(), 255);
    EXPECT_EQ(functions.back(), CMP_LESSEQUAL);
}

// The outline: the scene, then eight copies further and further behind with the outline
// texture and the binding locked, unlocked afterwards.
TEST_F(LayersTest, AnOutlinedLineIsNineRendersTheLastEightLocked)
{
    SmartPtr<Layers> song = make(1);
    const SmartPtr<MeshContainer> scene = song->getEntry(0).scene;
    ASSERT_TRUE(scene);
    spy->name(song->getOutlineTexture(), "outline");
    renderer->beginScene();
    scene->update(0.0);
    const int from = spy->mark();
    song->renderOutlined(scene, Matrix());
    renderer->endScene();
    EXPECT_EQ(spy->lockOrder(from), (std::vector<std::string>{"lock TEXTURE", "unlock TEXTURE"}));
    const std::vector<RendererSpy::Call> calls = spy->between(from);
    // The world matrix of every draw, and whether the binding was locked for it.
    std::vector<float> z;
    std::vector<float> x;
    std::vector<bool> locked;
    bool isLocked = false;
    Matrix world;
    for (const RendererSpy::Call& call : calls) {
        if (call.kind == RendererRequest::STATE_CHANGEABLE)
            isLocked = call.value == 0;
        else if (call.kind == RendererRequest::OBJECT_TRANSFORM && call.index == 0)
            world = call.matrix;
        else if (call.kind == RendererRequest::DRAW_TRIANGLES) {
            z.push_back(world.m[3][2]);
            x.push_back(world.m[3][0]);
            locked.push_back(isLocked);
        }
    }
    ASSERT_FALSE(z.empty());
    ASSERT_EQ(z.size() % 9, 0u);
    const std::size_t k = z.size() / 9;
    for (std::size_t copy = 0; copy < 9; ++copy)
        for (std::size_t d = 0; d < k; ++d) {
            const std::size_t i = copy * k + d;
            EXPECT_EQ(locked[i], copy > 0) << copy;
            const Vector offset = copy ? Layers::outlineOffsets[copy - 1] : Vector(0.0f, 0.0f, 0.0f);
            EXPECT_NEAR(z[i] - z[d], 20.0f * float(copy), 1e-3f) << copy;
            EXPECT_NEAR(x[i] - x[d], offset.x, 1e-5f) << copy;
        }
    const std::vector<std::string> textures = spy->sequence(from, -1, {RendererRequest::SET_TEXTURE});
    ASSERT_FALSE(textures.empty());
    EXPECT_NE(std::find(textures.begin(), textures.end(), "setTexture 0 outline"), textures.end());
}

// A line whose scene could not be loaded is drawn as nothing (like a separator).
TEST_F(LayersTest, AMissingSceneIsDrawnAsNothing)
{
    // A data folder without any scene.
    TempDirectory empty;
    baseDirectory = empty.path().c_str();
    SmartPtr<Layers> test = make(0);
    ASSERT_EQ(test->getEntryCount(), 1);
    EXPECT_FALSE(test->getEntry(0).scene);
    press({kTestShow, kTestNext});
    const int from = spy->mark();
    for (int i = 0; i < 30; ++i) {
        frameOf(*test, 0.1);
        release({kTestNext});
    }
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 0);
    EXPECT_GT(test->getPhase(), 1.0f);
}

// Each list's first line, slid into place, lies whole inside the picture: lit in the middle,
// nothing on the border.
TEST_F(LayersTest, ALineAtRestLiesInsideThePicture)
{
    struct Case {
        int variant;
        int show;
    };
    for (const Case& c : {Case{0, kTestShow}, Case{1, kSongShow}}) {
        SmartPtr<Layers> layers = make(c.variant);
        press({c.show});
        // The test line dissolves out and in first (4 s); the song's first line comes at once.
        for (int i = 0; i < 50; ++i)
            frameOf(*layers, 0.1);
        renderer->beginScene();
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0.0f, 0.0f, 0.0f, 1.0f), 0, 1.0f);
        layers->update(0.1);
        layers->render(nullptr, PASS_FRAME);
        renderer->endScene();
        const std::vector<std::uint32_t> frame = readBack();
        const pixels::Rect inside{2, 2, width - 2, height - 2};
        EXPECT_TRUE(pixels::darkOutside(frame, width, height, inside, 10)) << c.variant;
        EXPECT_GT(pixels::brightest(frame, width, inside), 150) << c.variant;
        release({c.show});
    }
}
