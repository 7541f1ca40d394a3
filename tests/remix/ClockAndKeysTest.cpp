// The remix's clock on fake music and its keys.
// Sections: the fixture; seeking, marker flashes, render-out and the scene clocks; the digit
// and marker keys; the shuttle, pause, volume, info and X; other revisions; F5 and F6.
#include "app/DemoClock.h"
#include "render/EngineContext.h"
#include "tests/remix/FakeMusic.h"
#include "tests/remix/RecordingTable.h"
#include "tests/remix/RemixFixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Music positions are sample counts at this rate, so 0.3 s is 13230 samples and 5 s is 220500.
constexpr std::int64_t kRate = 44100;

enum : int {
    kShift = 0x10,
    kPgUp = 0x21,
    kPgDn = 0x22,
    kHome = 0x24,
    kSpace = 0x20,
    kF1 = 0x70,
    kF5 = 0x74,
    kF6 = 0x75
};

// A remix on fake music, in revision 2 unless a test says otherwise, every marker unset.
class RemixClock : public RemixFixture {
protected:
    // Key state is reset through a static call, so it is shared by every Remix; resetting it
    // before the remix is built keeps keys held in an earlier test from reaching this one.
    void SetUp() override
    {
        RemixFixture::SetUp();
        Remix::resetKeyState();
        remix = new Remix(renderer);
        remix->music = &music;
        remix->revision = 2;
    }
    // Resets key state and fixed time after each test, so neither held keys nor render-out mode
    // carry over to the next test.
    void TearDown() override
    {
        Remix::resetKeyState();
        resetTime();
        RemixFixture::TearDown();
    }

    // onKey's second argument is true for a release; a repeated press() without release() acts as
    // the key repeating while held.
    void press(int key) { remix->onKey(key, false); }
    void release(int key) { remix->onKey(key, true); }
    void tap(int key)
    {
        press(key);
        release(key);
    }
    // Music at s seconds and the script time following it.
    void at(double s)
    {
        // update(0.0) makes the script time follow the music without advancing it, and clearing
        // calls leaves only later frames' calls to check.
        music.position = std::int64_t(s * kRate);
        remix->update(0.0);
        music.calls.clear();
    }
    // Runs one 0.02 s frame and returns only the calls the music received during it.
    std::vector<std::string> callsOfFrame()
    {
        music.calls.clear();
        remix->update(0.02);
        return music.calls;
    }
    // Converts seconds to samples into slots 0, 1, ...; the slots after them keep their values.
    void setMarkers(const std::vector<double>& seconds)
    {
        for (std::size_t i = 0; i < seconds.size(); ++i)
            remix->markers[i] = std::int64_t(seconds[i] * kRate);
    }

    FakeMusic music;
};

using Calls = std::vector<std::string>;

} // namespace

// At 0.3 s a 1 s step back is clamped to the start, so the skip is -13230, not -44100; while still
// held the next frame skips 0, and after release nothing is called.
TEST_F(RemixClock, HeldSeekBackStopsAtTheStartAfterOneFrame)
{
    at(0.3);
    remix->seekStep = 1.0f;
    press(kPgDn);
    EXPECT_EQ(callsOfFrame(), (Calls{"skip -13230"}));
    EXPECT_DOUBLE_EQ(remix->time, 0.0);
    EXPECT_EQ(callsOfFrame(), (Calls{"skip 0"}));
    release(kPgDn);
    EXPECT_EQ(callsOfFrame(), Calls{});
}

// With both keys held, backward runs before forward: 0.2 s is 8820 samples, hence the prefixes.
// Home from 2 s skips -88200 and also zeroes the time of each listed scene.
TEST_F(RemixClock, BothSeekKeysRunBackwardFirstAndHomeGoesToTheStart)
{
    at(2.0);
    remix->seekStep = 0.2f;
    press(kPgDn);
    press(kPgUp);
    const Calls both = callsOfFrame();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].rfind("skip -88", 0), 0u) << both[0];
    EXPECT_EQ(both[1].rfind("skip 88", 0), 0u) << both[1];
    release(kPgDn);
    release(kPgUp);

    SmartPtr<RemixScene> scene = new RemixScene();
    scene->time = 4.0;
    remix->scenes.setAt(3, scene);
    remix->sceneNumbers.add(3);
    at(2.0);
    press(kHome);
    EXPECT_EQ(callsOfFrame(), (Calls{"skip -88200"}));
    EXPECT_EQ(scene->time, 0.0);
    EXPECT_EQ(remix->time, 0.0);
}

// The clock moves from 1 s to 2 s in one update; markers exactly at either end flash with 37,
// while those one sample outside that range stay at 0.
TEST_F(RemixClock, MarkersAtEitherEndOfTheFrameFlash)
{
    at(1.0);
    setMarkers({1.0, 2.0, 2.0 + 1.0 / kRate, 1.0 - 1.0 / kRate});
    music.position = 2 * kRate;
    remix->update(0.0);
    EXPECT_EQ(remix->markerFlash[0], 37);
    EXPECT_EQ(remix->markerFlash[1], 37);
    EXPECT_EQ(remix->markerFlash[2], 0);
    EXPECT_EQ(remix->markerFlash[3], 0);
}

// A pending marker seeks once and is then cleared to -1. Slot 7 is unset, so its position is -100
// samples, and the remix time clamps to 0.
TEST_F(RemixClock, APendingMarkerSeeksOnceEvenAnUnsetOne)
{
    remix->markers[2] = 5 * kRate;
    remix->pendingMarker = 2;
    EXPECT_EQ(callsOfFrame(), (Calls{"setPosition 220500"}));
    EXPECT_EQ(remix->pendingMarker, -1);
    EXPECT_DOUBLE_EQ(remix->time, 5.0);
    EXPECT_EQ(callsOfFrame(), Calls{});

    remix->pendingMarker = 7;
    EXPECT_EQ(callsOfFrame(), (Calls{"setPosition -100"}));
    EXPECT_EQ(remix->time, 0.0);
}

// Under fixed time the clock adds each frame step, 1.0 + 0.04 + 0.04 = 1.08, and never calls the
// music.
TEST_F(RemixClock, UnderRenderOutTheClockAdvancesByTheFrameStep)
{
    at(1.0);
    setFixedTime(0.0);
    remix->update(0.04);
    remix->update(0.04);
    EXPECT_NEAR(remix->time, 1.08, 1e-12);
    EXPECT_TRUE(music.calls.empty());
}

// Half a second of music: scale 2 gives 1.0; scale -3 from 0.5 would give -1.0, so it stops at 0;
// the scene that is not running keeps 1.0.
TEST_F(RemixClock, RunningSceneClocksFollowTheirScaleAndStopAtZero)
{
    SmartPtr<RemixScene> forward = new RemixScene();
    SmartPtr<RemixScene> backward = new RemixScene();
    SmartPtr<RemixScene> stopped = new RemixScene();
    forward->running = backward->running = true;
    forward->timeScale = 2.0;
    backward->timeScale = -3.0;
    backward->time = 0.5;
    stopped->time = 1.0;
    remix->scenes.setAt(0, forward);
    remix->scenes.setAt(1, backward);
    remix->scenes.setAt(2, stopped);
    for (int n : {0, 1, 2})
        remix->sceneNumbers.add(n);
    at(0.0);
    music.position = kRate / 2;
    remix->update(0.0);
    EXPECT_DOUBLE_EQ(forward->time, 1.0);
    EXPECT_EQ(backward->time, 0.0);
    EXPECT_EQ(stopped->time, 1.0);
}

// Digit n uses slot n-1, and the jump is only queued on release; 3 s becomes setPosition 132300.
TEST_F(RemixClock, ADigitJumpsToItsMarkerOnRelease)
{
    setMarkers({1.0, 2.0, 3.0});
    press('3');
    EXPECT_EQ(remix->pendingMarker, -1);
    release('3');
    EXPECT_EQ(remix->pendingMarker, 2);
    EXPECT_EQ(callsOfFrame(), (Calls{"setPosition 132300"}));
}

// With Shift held, only the first press of a stroke stores the position; repeats are ignored until
// release. Storing never queues a jump.
TEST_F(RemixClock, ShiftDigitStoresThePositionOncePerStroke)
{
    press(kShift);
    music.position = 1000;
    press('5');
    music.position = 2000;
    press('5'); // repeats while held
    press('5');
    EXPECT_EQ(remix->markers[4], 1000);
    release('5');
    press('5');
    EXPECT_EQ(remix->markers[4], 2000);
    release('5');
    release(kShift);
    EXPECT_EQ(remix->pendingMarker, -1);
}

TEST_F(RemixClock, ZeroAppendsAfterTheLoadedMarkers)
{
    // Drops the SetUp remix so remixWithScript builds a new one, then repeats SetUp's music and
    // revision settings.
    remix = nullptr;
    remixWithScript("= setNextMarker ( 1 )\n= setNextMarker ( 2 )\n= setNextMarker ( 3 )");
    remix->music = &music;
    remix->revision = 2;
    remix->loadScript();
    music.position = 777;
    // '0' appends after the loaded markers at slot 4, leaving slot 3 unset, and the repeat adds
    // nothing. With lastMarker out of range, the next append writes slot 0.
    press('0');
    press('0');
    EXPECT_EQ(remix->markers[4], 777);
    EXPECT_EQ(remix->markers[3], Remix::kUnsetMarker);
    EXPECT_EQ(remix->lastMarker, 4);
    release('0');
    remix->lastMarker = 999;
    press('0');
    EXPECT_EQ(remix->markers[0], 777);
}

TEST_F(RemixClock, PreviousAndNextMarkerKeys)
{
    // Markers sit at 1, 2 and 5 s. N picks the one before the latest marker when within the window
    // after it (2.3 s gives slot 0) and that marker itself when further past (4 s gives slot 1). M
    // picks the next marker, staying on the last one when past it.
    struct Case {
        const char* what;
        int key;
        double position;
        int target;
    };
    const Case cases[] = {
        {"N 0.3 s after a marker: the one before it", 'N', 2.3, 0},
        {"N 2 s after a marker: that marker", 'N', 4.0, 1},
        {"N just before a marker: the one before it", 'N', 1.95, 0},
        {"M just before a marker: that marker", 'M', 1.95, 1},
        {"M on a marker: the next", 'M', 2.0, 2},
        {"M past the last marker: that one", 'M', 9.0, 2},
    };
    for (const Case& c : cases) {
        // Every slot is moved to -100 s first, so the unset value of -100 samples is never the
        // nearest.
        for (std::int64_t& m : remix->markers)
            m = -100 * kRate; // far away, so the unset value plays no part here
        setMarkers({1.0, 2.0, 5.0});
        remix->markerFlash[c.target] = 0;
        music.position = std::int64_t(c.position * kRate);
        tap(c.key);
        EXPECT_EQ(remix->pendingMarker, c.target) << c.what;
        EXPECT_EQ(remix->markerFlash[c.target], 37) << c.what;
        remix->pendingMarker = -1;
    }
}

TEST_F(RemixClock, UnsetMarkersTakePartInTheSearch)
{
    setMarkers({1.0, 2.0});
    music.position = std::int64_t(1.1 * kRate);
    // At 1.1 s, N looks before marker 0, and the greatest value there is an unset slot at -100
    // samples.
    tap('N');
    // The greatest value below marker 0 is an unset slot's -100.
    EXPECT_EQ(remix->pendingMarker, 2);
    EXPECT_EQ(callsOfFrame(), (Calls{"setPosition -100"}));
}

// Shift+M and Shift+N move the marker nearest the position, chosen among slots 0-9 only, by 1764
// samples (0.04 s) on every press, repeats included. Slot 10 is nearer here but is left alone; the
// nudged marker becomes pending and its flash is cleared.
TEST_F(RemixClock, ShiftNudgesTheNearestOfTheFirstTenOnEveryRepeat)
{
    for (std::int64_t& m : remix->markers)
        m = 100 * kRate;
    setMarkers({1.0, 2.0});
    remix->markers[10] = 2 * kRate + 5; // beyond the digit slots
    remix->markerFlash[1] = 12;
    music.position = 2 * kRate + 10;
    press(kShift);
    press('M');
    press('M');
    EXPECT_EQ(remix->markers[1], 2 * kRate + 2 * 1764);
    EXPECT_EQ(remix->markers[10], 2 * kRate + 5);
    EXPECT_EQ(remix->pendingMarker, 1);
    EXPECT_EQ(remix->markerFlash[1], 0);
    release('M');
    press('N');
    EXPECT_EQ(remix->markers[1], 2 * kRate + 1764);
    release('N');
    release(kShift);
}

// Each fresh press of the same shuttle key climbs 0.04, 0.2, 1.0, 5.0, so the third L press gives
// 1.0 and a seventh J press still gives 5.0. Switching keys or pausing with Space restarts at
// 0.04; releasing the key clears its direction.
TEST_F(RemixClock, TheShuttleSpeedsUpWithEveryTapAndTheOtherKeyStartsSlow)
{
    tap('L');
    tap('L');
    press('L');
    EXPECT_TRUE(remix->seekForward);
    EXPECT_FLOAT_EQ(remix->seekStep, 1.0f);
    release('L');
    EXPECT_FALSE(remix->seekForward);
    press('J');
    EXPECT_TRUE(remix->seekBackward);
    EXPECT_FLOAT_EQ(remix->seekStep, 0.04f);
    release('J');
    tap(kSpace);
    press('J');
    EXPECT_FLOAT_EQ(remix->seekStep, 0.04f);
    release('J');
    for (int i = 0; i < 6; ++i)
        tap('J');
    press('J');
    EXPECT_FLOAT_EQ(remix->seekStep, 5.0f);
}

// A held Space toggles pause only once, and K toggles it too, so the result is pause then resume.
TEST_F(RemixClock, PauseTogglesOnFreshPressesOnly)
{
    press(kSpace);
    press(kSpace);
    release(kSpace);
    press('K');
    EXPECT_EQ(music.calls, (Calls{"pause", "resume"}));
}

// S and T toggle on every repeat: three S presses give volume 0, 100, 0 and leave sound off, and
// three T presses leave info shown. F1 to F4 set the step on release.
TEST_F(RemixClock, VolumeAndInfoActOnEveryRepeatAndF1ToF4PickTheStep)
{
    press('S');
    press('S');
    press('S');
    EXPECT_EQ(music.calls, (Calls{"setVolume 0", "setVolume 100", "setVolume 0"}));
    EXPECT_FALSE(remix->soundOn);
    press('T');
    press('T');
    press('T');
    EXPECT_TRUE(remix->showInfo);
    const float steps[] = {0.04f, 0.2f, 1.0f, 5.0f};
    for (int k = 0; k < 4; ++k) {
        release(kF1 + k);
        EXPECT_FLOAT_EQ(remix->seekStep, steps[k]) << k;
    }
}

// At 2.4 s the nearest marker is slot 1 at 2 s; it is zeroed only on release, and the others keep
// their positions.
TEST_F(RemixClock, XZeroesTheNearestMarker)
{
    setMarkers({1.0, 2.0, 3.0});
    music.position = std::int64_t(2.4 * kRate);
    press('X');
    EXPECT_EQ(remix->markers[1], 2 * kRate);
    release('X');
    EXPECT_EQ(remix->markers[1], 0);
    EXPECT_EQ(remix->markers[2], 3 * kRate);
}

// In revision 1, seek, sound and digit keys do nothing, while T still toggles info.
TEST_F(RemixClock, OutsideRevisionTwoOnlyTheInfoKeyWorks)
{
    remix->revision = 1;
    press(kPgUp);
    press('S');
    release('3');
    EXPECT_FALSE(remix->seekForward);
    EXPECT_TRUE(remix->soundOn);
    EXPECT_EQ(remix->pendingMarker, -1);
    press('T');
    EXPECT_TRUE(remix->showInfo);
}

TEST_F(RemixClock, F5ResetsRestartsRereadsAndReloadsF6KeepsTheLoad)
{
    // remix.txt on disk is what F5 and F6 reread, so it first holds the same text the remix was
    // built from.
    writeScene("sceneA", "NodeA");
    const std::string first = "= loadScene ( 1 , &sceneA )\n1 2 setKey ( 0 )\n3 1 setKey ( 1 )";
    dir.write("remix.txt", first);
    remix = nullptr;
    remixWithScript(first, recording::table());
    remix->music = &music;
    remix->revision = 2;
    remix->loadScript();
    // currentRemix points at this remix only until the end of the test, so it does not outlive the
    // remix.
    currentRemix = remix.get();
    for (int i = 0; i < 25; ++i)
        engineContext.setFader(i, 0.5f);
    remix->notes[3] = 90;

    // The file is changed before F6, so its reread script has two commands while its scene list
    // stays [1].
    dir.write("remix.txt", "= loadScene ( 2 , &sceneA )\n1 2 setKey ( 0 )");
    recording::calls().clear();
    // F6 resets faders up to 19 while 20 keeps 0.5, clears notes and starts commands in reverse
    // order, but keeps the load.
    press(kF6);
    std::string started;
    for (const recording::Call& c : recording::calls())
        started += recording::text(c) + " ";
    // Last to first; the loader word has no start.
    EXPECT_EQ(started, "s2 s1 ");
    EXPECT_EQ(engineContext.getFader(19), 0.0f);
    EXPECT_EQ(engineContext.getFader(20), 0.5f);
    EXPECT_EQ(remix->notes[3], 0);
    EXPECT_EQ(remix->script->getCommandCount(), 2);
    EXPECT_EQ(remix->sceneNumbers.getSize(), 1);
    EXPECT_EQ(remix->sceneNumbers[0], 1);

    // F5 acts on release and reloads, so the scene list becomes [2] from the new file.
    release(kF5);
    EXPECT_EQ(remix->sceneNumbers.getSize(), 1);
    EXPECT_EQ(remix->sceneNumbers[0], 2);
    currentRemix = nullptr;
}
