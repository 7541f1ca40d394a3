// The performance, built layer by layer onto one demo file (which keeps its messages in
// time order):
//   sections   - one section note held per section, released as the next is pressed;
//   section play - a six-bar figure per section: notes 12, 14, 15 and 16, each feature held
//                for longer than a bar with no layer at full over it, then the section's
//                layer lifted briefly;
//   faders     - start values, the start signal, the layer lifts, one fade;
//   lyrics     - the test line (notes 20-22) and the song lines (notes 17-19);
//   names page - note 23 held, note 24 turning the pages;
//   end        - note 5 let go a few bars before the music ends.
#include "tools/datagen/PerformanceScript.h"

#include "app/DemoFile.h"
#include "tools/datagen/AssetWriter.h"
#include "tools/datagen/SongSynth.h"

#include <cmath>

namespace {

// Sections of six bars, the last (Part4, note 5) running until the end screen.
const std::vector<SectionCue> walk = {
    {0, 0, 6, 17},  {2, 6, 6, 10},  {4, 12, 6, 11}, {7, 18, 6, 12}, {9, 24, 6, 14},  {11, 30, 6, 15},
    {1, 36, 6, 16}, {3, 42, 6, 10}, {6, 48, 6, 11}, {8, 54, 6, 12}, {10, 60, 6, 14}, {5, 66, 20, 17},
};

// Notes the sections read themselves.
constexpr int kCameraNote = 12;
constexpr int kAccentNote = 14;
constexpr int kStopNote = 15;
constexpr int kExtraNote = 16;

// The lyric layers: the test line (show, next, reset) and the song.
constexpr int kTestShowNote = 20;
constexpr int kTestNextNote = 21;
constexpr int kTestResetNote = 22;
constexpr int kSongShowNote = 17;
constexpr int kSongResetNote = 18;
constexpr int kSongNextNote = 19;

// The names page: shown while held, and the page turn.
constexpr int kNamesShowNote = 23;
constexpr int kNamesPageNote = 24;

// Fader messages every sixteenth of a bar during a ramp.
constexpr double kRampStep = 1.0 / 16.0;

// The figure every section plays, in bars from its start. The notes the sections read are held
// for more than a bar each with no layer at full over them; note 15 comes in under note 14 (Part3's
// funnel stopped leaves only fog, so the torus stays over it), note 16 on its own. The layer
// comes last and stays at full for a beat only (layers 2 and 3 at full hide the section under
// black or white).
struct Figure {
    static constexpr double kBars = 6.0;
    static constexpr double kCameraStep = 0.5;
    static constexpr double kAccentFrom = 1.0, kAccentTo = 2.75;
    static constexpr double kStopFrom = 1.75, kStopTo = 3.0;
    static constexpr double kExtraFrom = 3.25, kExtraTo = 4.5;
    static constexpr double kSecondCameraStep = 4.5;
    static constexpr double kLayerUp = 5.0, kLayerFull = 5.25, kLayerDown = 5.5, kLayerOff = 5.75;
};

// Writes onto the demo file with times in bars.
class Score {
public:
    explicit Score(DemoFile& demo) : demo(demo) {}

    void noteOn(double bar, int note) { add(DemoFileMessage::Note, PerformanceScript::kFirstKey + note, PerformanceScript::kVelocity, bar); }
    void noteOff(double bar, int note) { add(DemoFileMessage::Note, PerformanceScript::kFirstKey + note, 0, bar); }
    void hold(int note, double fromBar, double toBar)
    {
        noteOn(fromBar, note);
        noteOff(toBar, note);
    }
    // A press of one beat.
    void press(int note, double bar) { hold(note, bar, bar + 0.25); }
    void fader(int index, double bar, int value) { add(DemoFileMessage::Controller, index, value, bar); }
    // From one value to another in even steps, both ends included.
    void ramp(int index, double fromBar, double toBar, int from, int to)
    {
        const int steps = static_cast<int>(std::lround((toBar - fromBar) / kRampStep));
        int last = -1;
        for (int s = 0; s <= steps; ++s) {
            const int value = static_cast<int>(std::lround(from + double(to - from) * s / steps));
            if (value != last)
                fader(index, fromBar + s * kRampStep, value);
            last = value;
        }
    }

private:
    void add(int type, int index, int value, double bar)
    {
        demo.addMessage(DemoFileMessage(type, index, static_cast<float>(value), static_cast<float>(PerformanceScript::barTime(bar))));
    }
    DemoFile& demo;
};

void addSections(Score& score)
{
    for (std::size_t i = 0; i < walk.size(); ++i) {
        const SectionCue& cue = walk[i];
        // The previous note goes first, so exactly one section note is held from here on.
        if (i > 0)
            score.noteOff(cue.firstBar, walk[i - 1].note);
        score.noteOn(cue.firstBar, cue.note);
    }
    score.noteOff(walk.back().firstBar + walk.back().bars, walk.back().note);
}

// The figure as often as it fits in each section.
template <class Play>
void eachFigure(Play play)
{
    for (const SectionCue& cue : walk)
        for (double at = cue.firstBar; at + Figure::kBars <= cue.firstBar + cue.bars; at += Figure::kBars)
            play(cue, at);
}

void addSectionPlay(Score& score)
{
    eachFigure([&](const SectionCue&, double at) {
        score.press(kCameraNote, at + Figure::kCameraStep);
        score.hold(kAccentNote, at + Figure::kAccentFrom, at + Figure::kAccentTo);
        score.hold(kStopNote, at + Figure::kStopFrom, at + Figure::kStopTo);
        score.hold(kExtraNote, at + Figure::kExtraFrom, at + Figure::kExtraTo);
        score.press(kCameraNote, at + Figure::kSecondCameraStep);
    });
}

void addFaders(Score& score)
{
    for (int index = 10; index <= 17; ++index)
        score.fader(index, 0.0, 0);
    // The start signal: a short lift of the fade fader, back to 0 well before the first
    // section change (it also fades the whole screen, so it rests at 0).
    score.ramp(PerformanceScript::kFadeFader, 0.25, 0.5, 0, 40);
    score.ramp(PerformanceScript::kFadeFader, 0.5, 0.75, 40, 0);
    // Each figure lifts its section's layer after the features: up over a beat, a beat at
    // full, down over a beat.
    eachFigure([&](const SectionCue& cue, double at) {
        score.ramp(cue.fader, at + Figure::kLayerUp, at + Figure::kLayerFull, 0, 127);
        score.ramp(cue.fader, at + Figure::kLayerDown, at + Figure::kLayerOff, 127, 0);
    });
    // A fade through black into the last section.
    const double last = walk.back().firstBar;
    score.ramp(PerformanceScript::kFadeFader, last - 0.5, last, 0, 127);
    score.ramp(PerformanceScript::kFadeFader, last, last + 0.5, 127, 0);
}

void addLyrics(Score& score)
{
    // The test line in the second section: shown, stepped once, and reset.
    score.hold(kTestShowNote, 7, 11);
    score.press(kTestNextNote, 9);
    score.press(kTestResetNote, 11);
    // The song from the seventh section on: a new line every two bars, through two
    // strophes and the pause after the second.
    score.press(kSongResetNote, 36);
    score.hold(kSongShowNote, 36, 70);
    for (int bar = 37; bar <= 69; bar += 2)
        score.press(kSongNextNote, bar);
}

void addNamesPage(Score& score)
{
    // Eleven page turns: every name, then the blank last page.
    score.hold(kNamesShowNote, 72, 85);
    for (int bar = 73; bar <= 83; ++bar)
        score.press(kNamesPageNote, bar);
}

} // namespace

const std::vector<SectionCue>& PerformanceScript::sections()
{
    return walk;
}

double PerformanceScript::barTime(double bar)
{
    return bar * SongSynth::secondsPerBar();
}

double PerformanceScript::endScreenTime()
{
    return barTime(walk.back().firstBar + walk.back().bars);
}

void PerformanceScript::build(DemoFile& demo)
{
    demo.clear();
    Score score(demo);
    addSections(score);
    addSectionPlay(score);
    addFaders(score);
    addLyrics(score);
    addNamesPage(score);
}

bool writePerformance(const AssetEntry&, AssetWriter& out)
{
    DemoFile demo;
    PerformanceScript::build(demo);
    return out.writePacked(demo);
}
