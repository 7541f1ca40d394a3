/*
 * Replays the built performance file through the application's Midi class, polling it at fixed
 * times as the application does. The tests check the file's records, then that the twelve sections
 * come on the beat with one section note held each. They also check that the fade fader rises and
 * drops before the first change, that the end screen follows Part4 before the music ends, and that
 * the section notes, faders and lyric steps all appear. Replay fixes the time before each update,
 * so each poll reflects the performance at that moment.
 */
#include "tests/datagen/DataSetFixture.h"

#include "app/DemoFile.h"
#include "app/Midi.h"
#include "core/wFile.h"
#include "tools/datagen/PerformanceScript.h"
#include "tools/datagen/SongSynth.h"

#include <cmath>
#include <memory>

namespace {

// The production's walk: Part1, Part2, Part3, then Part5 to Part12, and Part4 last; each
// section's note as the production reads it (note = key - 48).
const int walkNotes[12] = {0, 2, 4, 7, 9, 11, 1, 3, 6, 8, 10, 5};
// The order in which the production tests the section notes; the last held one wins.
const int testOrder[12] = {0, 2, 4, 5, 7, 9, 11, 1, 3, 6, 8, 10};
// Gives the zero-based Part of a section note: for example, note 7 is the fourth walk step, Part5,
// so 4, and note 5 is Part4, so 3.
const int sectionOfNote[12] = {0, 7, 1, 8, 2, 3, 9, 4, 10, 5, 11, 6};
// Part4's zero-based index, as sectionOfNote gives it for note 5.
constexpr int kPart4 = 3;
// One poll per frame at 25 frames a second.
constexpr double kFrameStep = 1.0 / 25.0;

// The replayed performance, polled as the application polls it.
class Replay {
public:
    // Loads the demo named in the configuration; ready() is false when port 0 was not set up.
    Replay()
    {
        midi.setDemoFileName(demoConfig.getString("demoFileName"));
        midi.loadDemo();
    }
    bool ready() const { return midi.getPort(0) != nullptr; }
    void at(double seconds)
    {
        // The time is fixed before the port updates, so the update takes that time as now.
        setFixedTime(seconds);
        midi.getPort(0)->update(true, true);
    }
    bool held(int note) const { return midi.getNoteState(note) != 0; }
    float fader(int i) const { return midi.getFader(0, i); }
    // Notes 0 to 11 are the section notes.
    int heldSectionNotes() const
    {
        int count = 0;
        for (int n = 0; n < 12; ++n)
            count += held(n);
        return count;
    }
    Midi midi;
};

} // namespace

class Performance : public DataSetFixture {};

TEST_F(Performance, TheFileHoldsValidRecordsInAscendingTime)
{
    wFile file(builtPath("demo", "performance", "dmo").c_str(), false);
    ASSERT_TRUE(file.isOpen());
    DemoFile demo;
    demo.import(&file);
    EXPECT_FALSE(file.isDamaged());
    ASSERT_GT(demo.getMessageCount(), 100);
    float last = 0.0f;
    for (int i = 0; i < demo.getMessageCount(); ++i) {
        const DemoFileMessage& m = demo.getMessage(i);
        SCOPED_TRACE(i);
        // Record times never decrease.
        ASSERT_GE(m.time, last);
        last = m.time;
        ASSERT_TRUE(m.type == DemoFileMessage::Controller || m.type == DemoFileMessage::Note);
        ASSERT_GE(m.value, 0.0f);
        ASSERT_LE(m.value, 127.0f);
        // Values are whole numbers from 0 to 127.
        ASSERT_EQ(m.value, std::floor(m.value));
        if (m.type == DemoFileMessage::Note) {
            // With note = key - 48, keys 48 to 72 give notes 0 to 24.
            ASSERT_GE(m.index, 48) << "every note has a slot";
            ASSERT_LE(m.index, 72);
        } else {
            // Controllers 10 to 17 are the faders the later tests read.
            ASSERT_GE(m.index, 10);
            ASSERT_LE(m.index, 17);
        }
    }
    // The last record comes before the music ends.
    EXPECT_LT(last, SongSynth::lengthSeconds());
}

TEST_F(Performance, WalksTheTwelveSectionsOnTheBeatWithOneSectionNoteHeld)
{
    Replay replay;
    ASSERT_TRUE(replay.ready());
    const auto& sections = PerformanceScript::sections();
    ASSERT_EQ(sections.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const double start = PerformanceScript::sectionStart(i);
        // fmod gives exactly 0 only when the start is an exact multiple of the beat length.
        EXPECT_EQ(std::fmod(start, SongSynth::secondsPerBeat()), 0.0) << "on the beat";
        replay.at(start);
        EXPECT_EQ(replay.heldSectionNotes(), 1);
        EXPECT_TRUE(replay.held(walkNotes[i]));
        // Still the only one just before the next section.
        const double end = i + 1 < 12 ? PerformanceScript::sectionStart(i + 1) : PerformanceScript::endScreenTime();
        // 10 ms before the next section, or before the end screen for the last one.
        replay.at(end - 0.01);
        EXPECT_EQ(replay.heldSectionNotes(), 1);
        EXPECT_TRUE(replay.held(walkNotes[i]));
    }
    // The third section: Part3, note 4 alone.
    Replay again;
    // A fresh replay polled straight at this time, with no earlier polls, holds the same single
    // note.
    again.at(PerformanceScript::sectionStart(2));
    for (int n = 0; n < 12; ++n)
        EXPECT_EQ(again.held(n), n == 4) << n;
}

TEST_F(Performance, TheStartSignalLiftsTheFadeFaderAndLowersItBeforeTheFirstChange)
{
    Replay replay;
    ASSERT_TRUE(replay.ready());
    bool lifted = false;
    // Polled frame by frame, as fader 13's rise may be brief.
    for (double t = 0.0; t < PerformanceScript::sectionStart(1); t += kFrameStep) {
        replay.at(t);
        lifted = lifted || replay.fader(13) > 1e-7f;
    }
    EXPECT_TRUE(lifted);
    replay.at(PerformanceScript::sectionStart(1) - 0.01);
    // Exactly zero, not just small, before the second section starts.
    EXPECT_EQ(replay.fader(13), 0.0f);
}

// The production's own rules, frame by frame: the section choice, Part4 marked as shown when
// drawn (not under the full-screen fade), and the end screen on the first release of note 5
// after that.
TEST_F(Performance, EndsOnTheEndScreenBeforeTheMusicEnds)
{
    Replay replay;
    ASSERT_TRUE(replay.ready());
    int currentPart = 0;
    bool part4Shown = false;
    double endScreenAt = -1.0;
    const double part4Turn = PerformanceScript::sectionStart(11);
    for (double t = 0.0; t < SongSynth::lengthSeconds() && endScreenAt < 0; t += kFrameStep) {
        replay.at(t);
        // Later notes in testOrder overwrite earlier ones, so the last held note wins.
        for (int n : testOrder)
            if (replay.held(n))
                currentPart = sectionOfNote[n];
        if (t < part4Turn) {
            ASSERT_FALSE(replay.held(5)) << "note 5 before Part4's turn, at " << t;
        }
        // The release is tested before Part4 is marked shown, so it must come in a frame after the
        // one that marks Part4.
        if (!replay.held(5) && part4Shown)
            endScreenAt = t;
        // Fader 13 at or near zero means the full-screen fade is not covering the picture.
        if (currentPart == kPart4 && replay.fader(13) <= 1e-7f)
            part4Shown = true;
    }
    ASSERT_GT(endScreenAt, 0.0) << "the end screen never came on";
    EXPECT_GT(endScreenAt, part4Turn + 10.0) << "Part4 runs for a while first";
    // Within one frame step of the time the script gives.
    EXPECT_NEAR(endScreenAt, PerformanceScript::endScreenTime(), kFrameStep);
    EXPECT_LT(endScreenAt, SongSynth::lengthSeconds() - 4.0) << "with time to see it";
}

TEST_F(Performance, EverySectionPlaysItsOwnNotesAndEveryLayerShows)
{
    Replay replay;
    ASSERT_TRUE(replay.ready());
    // Each of these notes must be held at least once in every section.
    const int sectionNotes[] = {12, 14, 15, 16};
    // Indexed directly by fader number; only 10 to 17 are used.
    float highest[18] = {};
    for (int i = 0; i < 12; ++i) {
        const double end = i + 1 < 12 ? PerformanceScript::sectionStart(i + 1) : PerformanceScript::endScreenTime();
        bool played[4] = {};
        for (double t = PerformanceScript::sectionStart(i); t < end; t += kFrameStep) {
            replay.at(t);
            for (int k = 0; k < 4; ++k)
                played[k] = played[k] || replay.held(sectionNotes[k]);
            for (int f = 10; f <= 17; ++f)
                highest[f] = std::max(highest[f], replay.fader(f));
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(played[k]) << "note " << sectionNotes[k] << " in section " << i;
    }
    for (int f = 10; f <= 17; ++f)
        EXPECT_GE(highest[f], 0.3f) << "fader " << f;
}

TEST_F(Performance, ShowsTheLyricLinesAndTheNamesPage)
{
    Replay replay;
    ASSERT_TRUE(replay.ready());
    // Presses counted on their rising edge while the show note is held.
    struct Steps {
        // A press of next counts only on its rising edge while show is held.
        int show, next;
        int count = 0;
        bool wasHeld = false;
    } steps[] = {{20, 21}, {17, 19}, {23, 24}};
    bool reset[2] = {};
    for (double t = 0.0; t < SongSynth::lengthSeconds(); t += kFrameStep) {
        replay.at(t);
        for (Steps& s : steps) {
            const bool now = replay.held(s.next);
            if (now && !s.wasHeld && replay.held(s.show))
                ++s.count;
            s.wasHeld = now;
        }
        // Notes 22 and 18 must each be held at least once.
        reset[0] = reset[0] || replay.held(22);
        reset[1] = reset[1] || replay.held(18);
    }
    EXPECT_GE(steps[0].count, 1) << "the test line steps";
    EXPECT_GE(steps[1].count, 16) << "two strophes of the song";
    // Exactly eleven, no more: a further press would step past the blank page.
    EXPECT_EQ(steps[2].count, 11) << "every page of names, then the blank one";
    EXPECT_TRUE(reset[0]);
    EXPECT_TRUE(reset[1]);
}
