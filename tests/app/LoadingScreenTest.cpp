// The loading screen: started by a mode, redrawn by every file opened, the bar revealed by an
// alpha test whose reference falls with the files; its message pump and its end.
#include "app/LoadingScreen.h"
#include "app/ProgramState.h"
#include "core/Debug.h"
#include "core/FileIO.h"
#include "core/Image.h"
#include "core/wFile.h"
#include "platform/gfx/Device.h"
#include "platform/os/StopSignals.h"
#include "platform/win/MessageQueue.h"
#include "tests/app/AppFixture.h"
#include "tests/support/EffectFixture.h"

#include <string>
#include <vector>

namespace {

int hookCalls = 0;
void countingHook() { ++hookCalls; }

class LoadingScreenTest : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        config("texturePath \"\"\nfileCount 100");
        for (const char* font : {"FONT1", "FONT2"}) {
            writeJpeg(font, 128, 64, 0xFFFFFFFFu);
            writeJpeg(std::string(font) + "Alpha", 128, 64, 0xFFFFFFFFu);
            dir.write(std::string(font) + ".rlc", "AB");
        }
        writeJpeg("LoadingScreen_nomipmap", 64, 64, 0xFF0000FFu);
        writeJpeg("LoadingScreen_bar_nomipmap", 64, 64, 0xFFFF0000u);
        // The bar's alpha: 255 in the left half, 100 in the right half.
        Image fade;
        fade.allocate(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                fade.getPixels()[y * 64 + x] = x < 32 ? 0xFFFFFFFFu : 0xFF646464u;
        fade.saveJPG((dir.path() + "LoadingScreen_bar_fade_nomipmap").c_str(), 95);
        hookCalls = 0;
        hookBefore = setFileOpenHook(countingHook);
    }

    void TearDown() override
    {
        LoadingScreen::discard();
        setFileOpenHook(hookBefore);
        programState.quit = false;
        platform::resetMessageQueue();
        EffectFixture::TearDown();
    }

    // Opens a file through the file layer, as loading does.
    void openAFile()
    {
        wFile file;
        file.open(makePath("FONT1", "rlc", "misc"), false);
    }

    // The alpha reference the bar was drawn with in the calls since from.
    std::vector<uint32_t> references(int from)
    {
        std::vector<uint32_t> values;
        for (const auto& state : spy->renderStates(from))
            if (state.first == RS_ALPHAREF && state.second != 0)
                values.push_back(state.second);
        return values;
    }

    FileOpenHook hookBefore = nullptr;
};

} // namespace

TEST(LoadingScreenProgress, TheReferenceFallsFrom254To0)
{
    const struct {
        int opened, expected;
        uint32_t reference;
    } cases[] = {
        {0, 100, 254}, {25, 100, 190}, {50, 100, 127}, {99, 100, 2}, {100, 100, 0}, {250, 100, 0},
        // No expected count: a full bar, no division by zero.
        {5, 0, 0}, {0, 0, 0}, {3, -4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.opened) + " of " + std::to_string(c.expected));
        const float p = LoadingScreen::progress(c.opened, c.expected);
        EXPECT_GE(p, 0.0f);
        EXPECT_LE(p, 1.0f);
        EXPECT_EQ(LoadingScreen::alphaReference(p), c.reference);
    }
}

// start builds the screen but draws nothing; every file opened afterwards redraws it. end
// logs the count and puts the open hook that was there back.
TEST_F(LoadingScreenTest, StartDrawsNothingAndEveryFileOpenedRedraws)
{
    int from = spy->mark();
    LoadingScreen::start(renderer);
    ASSERT_NE(LoadingScreen::current(), nullptr);
    EXPECT_EQ(spy->count(RendererRequest::BEGIN_SCENE, from), 0);
    EXPECT_EQ(LoadingScreen::current()->getFilesOpened(), 0);
    EXPECT_EQ(LoadingScreen::current()->getExpectedFiles(), 100);
    ASSERT_NE(LoadingScreen::current()->getText(), nullptr);
    EXPECT_EQ(LoadingScreen::current()->getText()->fonts.getSize(), 2);
    const int countedBefore = hookCalls;

    from = spy->mark();
    for (int i = 0; i < 3; ++i)
        openAFile();
    EXPECT_EQ(LoadingScreen::current()->getFilesOpened(), 3);
    EXPECT_EQ(spy->count(RendererRequest::BEGIN_SCENE, from), 3);
    EXPECT_EQ(spy->count(RendererRequest::END_SCENE, from), 3);
    EXPECT_EQ(hookCalls, countedBefore) << "the screen's hook replaces the one before while it is up";

    LoadingScreen::end();
    EXPECT_EQ(LoadingScreen::current(), nullptr);
    EXPECT_TRUE(capture.contains("FileCount:3"));
    openAFile();
    EXPECT_EQ(hookCalls, countedBefore + 1);
}

TEST_F(LoadingScreenTest, WithoutAScreenUpdateAndEndDoNothing)
{
    const int from = spy->mark();
    LoadingScreen::update();
    LoadingScreen::end();
    startLoadingScreen(nullptr);
    endLoadingScreen();
    EXPECT_FALSE(spy->anything(from));
    for (const std::string& line : capture.lines())
        EXPECT_EQ(line.find("FileCount"), std::string::npos) << line;
}

// With fileCount 100 the 26th redraw (25 files counted) tests against 190, the 101st and later
// against 0; each redraw draws the background and then the bar, and puts its states back.
TEST_F(LoadingScreenTest, TheReferenceFollowsTheRedrawsAndTheStatesComeBack)
{
    startLoadingScreen(renderer);
    const Frustum kept(-0.15f, -0.15f, 0.15f, 0.15f, 0.25f, 500.0f, false);
    renderer->setFrustum(kept);
    int from = spy->mark();
    LoadingScreen::update();
    EXPECT_EQ(references(from), (std::vector<uint32_t>{254}));
    for (int i = 1; i < 25; ++i)
        LoadingScreen::update();
    from = spy->mark();
    LoadingScreen::update();
    EXPECT_EQ(references(from), (std::vector<uint32_t>{190}));
    const std::vector<std::string> calls = spy->sequence(
        from, -1,
        {RendererRequest::BEGIN_SCENE, RendererRequest::CLEAR, RendererRequest::SET_TEXTURE,
         RendererRequest::DRAW_TRIANGLES, RendererRequest::END_SCENE});
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0], "beginScene");
    EXPECT_EQ(calls[1], "clear 3");
    EXPECT_EQ(calls[3], "draw");
    EXPECT_EQ(calls[5], "draw");
    EXPECT_EQ(calls[6], "endScene");
    EXPECT_EQ(spy->pendingRenderState(RS_ALPHATESTENABLE), 0u);
    EXPECT_EQ(spy->pendingRenderState(RS_ALPHAREF), 0u);
    EXPECT_EQ(spy->pendingRenderState(RS_ZWRITEENABLE), 1u);
    const std::vector<RendererSpy::Call> frusta = spy->find(RendererRequest::FRUSTUM, from);
    ASSERT_EQ(frusta.size(), 2u);
    EXPECT_EQ(frusta[1].frustum.near, kept.near);
    bool alphaTestOn = false;
    for (const auto& state : spy->renderStates(from)) {
        if (state.first == RS_ALPHATESTENABLE && state.second == 1)
            alphaTestOn = true;
        if (state.first == RS_ALPHAFUNC) {
            EXPECT_EQ(state.second, uint32_t(CMP_GREATER));
        }
    }
    EXPECT_TRUE(alphaTestOn) << "engine state 8";

    while (LoadingScreen::current()->getFilesOpened() < 110)
        LoadingScreen::update();
    from = spy->mark();
    LoadingScreen::update();
    EXPECT_TRUE(references(from).empty()) << "reference 0";
    endLoadingScreen();
    EXPECT_TRUE(capture.contains("FileCount:111"));
}

TEST_F(LoadingScreenTest, NoExpectedCountShowsTheWholeBar)
{
    config("texturePath \"\"\nfileCount 0");
    LoadingScreen::start(renderer);
    const int from = spy->mark();
    LoadingScreen::update();
    EXPECT_TRUE(references(from).empty());
    EXPECT_EQ(LoadingScreen::current()->getFilesOpened(), 1);
}

TEST_F(LoadingScreenTest, ALostDeviceSkipsTheRedrawAndTheCount)
{
    LoadingScreen::start(renderer);
    RendererTestAccess::device(renderer)->simulateDeviceLoss(2);
    const int from = spy->mark();
    LoadingScreen::update();
    EXPECT_EQ(LoadingScreen::current()->getFilesOpened(), 0);
    EXPECT_EQ(spy->count(RendererRequest::BEGIN_SCENE, from), 0);
}

// A quit posted while loading (Escape, a fatal error) becomes the quit flag.
TEST_F(LoadingScreenTest, AQuitInThePumpSetsTheQuitFlag)
{
    LoadingScreen::start(renderer);
    LoadingScreen::update();
    EXPECT_FALSE(programState.quit);
    platform::postQuitMessage(0);
    LoadingScreen::update();
    EXPECT_TRUE(programState.quit);
    EXPECT_FALSE(platform::isQuitPending());
}

namespace {

int loadingStopChecks = 0;
bool loadingQuitAtTheCheck = false;
void countLoadingStopCheck()
{
    ++loadingStopChecks;
    loadingQuitAtTheCheck = programState.quit;
}

} // namespace

// The quit taken there (Escape, the window closed) is heard at once: the stop check runs
// before the loading goes on; a pump without a quit leaves it alone.
TEST_F(LoadingScreenTest, AQuitInThePumpRunsTheStopCheck)
{
    loadingStopChecks = 0;
    platform::setStopCheck(&countLoadingStopCheck, 3600.0);
    LoadingScreen::start(renderer);
    LoadingScreen::update();
    EXPECT_EQ(loadingStopChecks, 0);
    platform::postQuitMessage(0);
    LoadingScreen::update();
    platform::setStopCheck(nullptr);
    EXPECT_EQ(loadingStopChecks, 1);
    EXPECT_TRUE(loadingQuitAtTheCheck);
}

TEST_F(LoadingScreenTest, ASecondStartReplacesTheFirst)
{
    LoadingScreen::start(renderer);
    LoadingScreen::update();
    LoadingScreen::start(renderer);
    EXPECT_EQ(LoadingScreen::current()->getFilesOpened(), 0);
    LoadingScreen::end();
    EXPECT_TRUE(capture.contains("FileCount:0"));
    EXPECT_FALSE(capture.contains("FileCount:1"));
    // The hook before the first start is back.
    const int counted = hookCalls;
    openAFile();
    EXPECT_EQ(hookCalls, counted + 1);
}

// The bar shows where its alpha exceeds the reference: at a quarter loaded only its opaque left
// half, at the end both halves; elsewhere the background.
TEST_F(LoadingScreenTest, TheBarShowsWhereItsAlphaExceedsTheReference)
{
    LoadingScreen::start(renderer);
    const pixels::Rect left = pixels::fromFractions(0.05f, 0.1f, 0.4f, 0.9f, width, height);
    const pixels::Rect right = pixels::fromFractions(0.6f, 0.1f, 0.95f, 0.9f, width, height);
    const struct {
        int files;
        double rightRed;
    } cases[] = {{25, 0.0}, {100, 255.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        while (LoadingScreen::current()->getFilesOpened() < c.files)
            LoadingScreen::update();
        LoadingScreen::update();
        const std::vector<uint32_t> picture = readBack();
        EXPECT_TRUE(pixels::meanNear(picture, width, left, 255, 0, 0, 4));
        EXPECT_TRUE(pixels::meanNear(picture, width, right, c.rightRed, 0, 255 - c.rightRed, 4));
    }
}

// ---------------------------------------------------------------------------------------------
// In the application: a mode's loading

namespace {

// A mode that puts the loading screen up in init, opens files while it loads and takes the
// screen down in precache, unless its loading stops early.
class LoadingMainPart : public TestMainPart {
public:
    using TestMainPart::TestMainPart;
    void init() override
    {
        startLoadingScreen(renderer);
        for (int i = 0; i < 5; ++i) {
            wFile file;
            file.open(makePath("FONT1", "rlc", "misc"), false);
            screenFiles = LoadingScreen::current() ? LoadingScreen::current()->getFilesOpened() : -1;
        }
        if (failInInit)
            fatalError("LoadingMainPart - missing file");
    }
    void precache() override { endLoadingScreen(); }
    static int screenFiles;
    static bool failInInit;
};
int LoadingMainPart::screenFiles = 0;
bool LoadingMainPart::failInInit = false;

class LoadingScreenApp : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        savedBase = baseDirectory;
        baseDirectory = temp.path().c_str();
        for (const char* font : {"FONT1", "FONT2"}) {
            Image white;
            white.allocate(128, 64);
            white.fill(0xFFFFFFFFu);
            white.saveJPG((temp.path() + font).c_str(), 95);
            white.saveJPG((temp.path() + font + "Alpha").c_str(), 95);
            temp.write(std::string(font) + ".rlc", "AB");
        }
        Application::registerMode(1, [](Renderer* renderer) -> MainPart* { return new LoadingMainPart(renderer); });
        hookBefore = setFileOpenHook(nullptr);
    }
    void TearDown() override
    {
        LoadingMainPart::failInInit = false;
        setFileOpenHook(hookBefore);
        AppFixture::TearDown();
        baseDirectory = savedBase;
    }
    String savedBase;
    FileOpenHook hookBefore = nullptr;
};

} // namespace

// Every file the mode opens while loading redraws the bar; precache ends it with the count.
// A mode whose loading stops early leaves its screen up: it goes with the application, before
// the renderer, and the file layer's hook is the one before again.
TEST_F(LoadingScreenApp, TheBarMovesWhileAModeLoadsAndGoesWithTheApplication)
{
    configure("texturePath \"\"\nmiscPath \"\"\nfileCount 10");
    start();
    EXPECT_EQ(LoadingMainPart::screenFiles, 5);
    EXPECT_TRUE(debug.contains("FileCount:5"));
    EXPECT_EQ(LoadingScreen::current(), nullptr);
    finish();

    LoadingMainPart::failInInit = true;
    debug.clear();
    configure("texturePath \"\"\nmiscPath \"\"\nfileCount 10");
    start();
    EXPECT_TRUE(debug.contains("LoadingMainPart - missing file"));
    EXPECT_NE(LoadingScreen::current(), nullptr);
    finish();
    EXPECT_EQ(LoadingScreen::current(), nullptr);
    EXPECT_FALSE(debug.contains("FileCount:5"));
    hookCalls = 0;
    setFileOpenHook(countingHook);
    {
        wFile file;
        file.open(makePath("FONT1", "rlc", "misc"), false);
    }
    EXPECT_EQ(hookCalls, 1);
    setFileOpenHook(nullptr);
}
