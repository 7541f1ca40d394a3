// The bundled show on the data set the build wrote shows every section: from the recorded
// performance's own events, each section's note-driven features stand on screen with no layer
// at full over them, and layers 2 and 3 reach full only briefly, away from them; rendered out
// small with the bundled configuration (glow on), a stretch of every section is neither
// uniform nor blown, and not dark; and where white came easiest (Part1's letters under their
// flash, Part7's bubble boxes) the frames are not washed out.
#include "app/DemoFile.h"
#include "core/wFile.h"
#include "tests/production/PerformanceTimeline.h"
#include "tests/production/ProductionRun.h"
#include "tests/support/PixelRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kCameraNote = 12;
// The layers' faders (the fade, 13, apart) and the two that hide a section under black (the
// spots, 11) or white (the grey flash, 12) when at full.
const int layerFaders[] = {10, 11, 12, 14, 15, 16, 17};
constexpr int kFadeFader = 13;
const int hidingFaders[] = {11, 12};

// The notes each section reads: its camera step (on the press or on the release of note 12;
// Part4's press restarts its arch) and the notes that show a feature while held.
struct SectionNotes {
    int part;
    bool stepOnRelease;
    std::vector<int> features;
};
const SectionNotes sectionNotes[] = {
    {1, false, {14}},         // the background's flash
    {2, false, {14, 16}},     // no fog; the bump-mapped mesh
    {3, false, {14, 15, 16}}, // the torus; the funnel stopped; no fog and no sky box
    {4, false, {}},
    {5, false, {14}},         // the spikes' second pass
    {6, false, {}},
    {7, false, {}},
    {8, false, {}},
    {9, false, {14, 16}},     // the sliding picture; six more hairy balls
    {10, true, {14, 16}},     // the spheres; the branches
    {11, true, {14, 16}},     // the trail switched off; the kaleidoscope
    {12, true, {}},
};

// Features must stand this long in one piece; layers 2 and 3 may stay at full this long and
// must keep this far from the features.
constexpr double kFeatureSeconds = 2.0;
constexpr double kBriefSeconds = 1.0;
constexpr double kAwaySeconds = 0.5;

void loadBundledPerformance(DemoFile& demo)
{
    wFile file((std::string(DATAGEN_TREE) + "data/demo/performance.dmo").c_str(), false);
    ASSERT_TRUE(file.isOpen());
    demo.import(&file);
    ASSERT_FALSE(file.isDamaged());
    ASSERT_GT(demo.getMessageCount(), 100);
}

const SectionNotes& notesOf(int part)
{
    return sectionNotes[part - 1];
}

// Where a layer at full, or the full-screen fade at any level, lies over the section.
TimeSpans covered(const PerformanceTimeline& show)
{
    TimeSpans spans = show.faderAbove(kFadeFader, 0.0f);
    for (int fader : layerFaders)
        spans = timeSpans::unite(spans, show.faderAtLeast(fader, 1.0f));
    return spans;
}

} // namespace

TEST(BundledShowTest, EverySectionsFeaturesStandClearOfTheLayers)
{
    DemoFile demo;
    ASSERT_NO_FATAL_FAILURE(loadBundledPerformance(demo));
    const PerformanceTimeline show(demo);
    ASSERT_EQ(show.sections().size(), 12u);
    const TimeSpans hidden = covered(show);
    for (const PerformanceTimeline::Section& section : show.sections()) {
        const SectionNotes& notes = notesOf(section.part);
        SCOPED_TRACE("Part" + std::to_string(section.part));
        const TimeSpans steps = show.steps(kFirstKey + kCameraNote, notes.stepOnRelease, section.span);
        EXPECT_GE(timeSpans::longest(timeSpans::subtract(steps, hidden)), kFeatureSeconds) << "a camera step";
        for (int note : notes.features) {
            const TimeSpans held = timeSpans::within(show.held(kFirstKey + note), section.span);
            EXPECT_GE(timeSpans::longest(timeSpans::subtract(held, hidden)), kFeatureSeconds) << "note " << note;
        }
    }
}

TEST(BundledShowTest, LayersTwoAndThreeReachFullOnlyBrieflyAwayFromTheFeatures)
{
    DemoFile demo;
    ASSERT_NO_FATAL_FAILURE(loadBundledPerformance(demo));
    const PerformanceTimeline show(demo);
    for (int fader : hidingFaders)
        EXPECT_FALSE(show.faderAtLeast(fader, 1.0f).empty()) << "fader " << fader << " never reaches full";
    for (const PerformanceTimeline::Section& section : show.sections()) {
        SCOPED_TRACE("Part" + std::to_string(section.part));
        TimeSpans full;
        for (int fader : hidingFaders)
            full = timeSpans::unite(full, timeSpans::within(show.faderAtLeast(fader, 1.0f), section.span));
        for (const TimeSpan& span : full)
            EXPECT_LE(span.length(), kBriefSeconds) << "at full from " << span.from;
        TimeSpans features;
        for (int note : notesOf(section.part).features)
            features = timeSpans::unite(features, timeSpans::within(show.held(kFirstKey + note), section.span));
        EXPECT_GE(timeSpans::gap(full, features), kAwaySeconds);
    }
}

namespace {

// A stretch of each section rendered out: small frames, few of them.
constexpr int kStretchWidth = 160;
constexpr int kStretchHeight = 120;
constexpr int kStretchRate = 5;
constexpr double kStretchSeconds = 3.0;
// Per section, outside the fade: at most this share of frames uniform (luma standard
// deviation below 3) or blown (mean luma above 240), and a median frame at least this bright.
constexpr double kUniformBelow = 3.0;
constexpr double kBlownAbove = 240.0;
constexpr double kLargestShare = 0.10;
constexpr double kDarkestMedian = 25.0;

struct Luma {
    double mean, deviation;
};

Luma lumaOf(const std::vector<std::uint32_t>& frame)
{
    double sum = 0.0, squares = 0.0;
    for (std::uint32_t p : frame) {
        const double y = pixels::luma(p);
        sum += y;
        squares += y * y;
    }
    const double n = double(frame.size());
    const double mean = sum / n;
    return {mean, std::sqrt(std::max(0.0, squares / n - mean * mean))};
}

class BundledShowFrames : public ProductionRun {
protected:
    // The windows of the show played back to back, rendered out small with the bundled
    // configuration (the setup dialog's choice: the glow); each frame that is not under the
    // fade goes to `take` with its window's index and the show's time whose input it shows.
    void playStretches(const PerformanceTimeline& show, const TimeSpans& windows,
                       const std::function<void(std::size_t, double, const std::vector<std::uint32_t>&)>& take)
    {
        DemoFile cut;
        show.excerpt(windows, cut);
        wFile file((temp.path() + "stretches.dmo").c_str(), true);
        cut.serialize(&file);
        file.close();
        glow = true;
        startRun("frames", "demoFileName \"stretches\"\ngenerateQVN false", kStretchRate, kStretchWidth, kStretchHeight);
        const int frames = int(std::lround(timeSpans::total(windows) * kStretchRate));
        EXPECT_EQ(run(frames), frames);
        endRun();

        const TimeSpans fade = show.faderAbove(kFadeFader, 0.0f);
        double start = 0.0;
        for (std::size_t w = 0; w < windows.size(); ++w) {
            // A frame shows the input read a frame earlier: a window's first frame is the last one's.
            for (double t = 1.0 / kStretchRate; t < windows[w].length() - 1e-6; t += 1.0 / kStretchRate) {
                const double source = windows[w].from + t - 1.0 / kStretchRate;
                if (!timeSpans::within(fade, {source, source + 1e-6}).empty())
                    continue;
                take(w, source, frameAt("frames", start + t, kStretchRate, kStretchWidth, kStretchHeight));
            }
            start += windows[w].length();
        }
    }
};

const PerformanceTimeline::Section& sectionOf(const PerformanceTimeline& show, int part)
{
    for (const PerformanceTimeline::Section& section : show.sections())
        if (section.part == part)
            return section;
    ADD_FAILURE() << "no Part" << part;
    return show.sections().front();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

// Each section's stretch starts half a second before its first accent (note 14), or a second
// and a half into it, and runs three seconds; the stretches play back to back.
TEST_F(BundledShowFrames, AStretchOfEverySectionIsNeitherUniformNorBlownNorDark)
{
    DemoFile demo;
    ASSERT_NO_FATAL_FAILURE(loadBundledPerformance(demo));
    const PerformanceTimeline show(demo);
    const TimeSpans accents = show.held(kFirstKey + 14);
    TimeSpans windows;
    std::vector<int> parts;
    for (const PerformanceTimeline::Section& section : show.sections()) {
        const TimeSpans inside = timeSpans::within(accents, section.span);
        const double from = inside.empty() ? section.span.from + 1.5 : inside.front().from - 0.5;
        windows.push_back({from, std::min(from + kStretchSeconds, section.span.to)});
        parts.push_back(section.part);
    }
    std::map<int, std::vector<Luma>> byPart;
    playStretches(show, windows, [&](std::size_t w, double, const std::vector<std::uint32_t>& frame) {
        byPart[parts[w]].push_back(lumaOf(frame));
    });
    ASSERT_EQ(byPart.size(), 12u);
    for (auto& [part, lumas] : byPart) {
        SCOPED_TRACE("Part" + std::to_string(part));
        ASSERT_GE(lumas.size(), 10u);
        int uniform = 0, blown = 0;
        for (const Luma& l : lumas) {
            uniform += l.deviation < kUniformBelow;
            blown += l.mean > kBlownAbove;
        }
        const double n = double(lumas.size());
        EXPECT_LE(uniform / n, kLargestShare) << uniform << " uniform of " << lumas.size();
        EXPECT_LE(blown / n, kLargestShare) << blown << " blown of " << lumas.size();
        std::sort(lumas.begin(), lumas.end(), [](const Luma& a, const Luma& b) { return a.mean < b.mean; });
        EXPECT_GE(lumas[lumas.size() / 2].mean, kDarkestMedian) << "the median frame";
    }
}

namespace {

// Washed out: a frame's share of pixels with every channel at 250 or more. The median frame
// may have this much, no frame more than a quarter.
constexpr double kClippedMedian = 0.05;
constexpr double kClippedMost = 0.25;

} // namespace

// Where white came easiest: Part1's letters while its background flashes (note 14 held; the
// letters' flight runs from the show's start, so the stretch does too) and Part7's 600 bubble
// boxes, which lighten one another under the glow. Neither runs together into white.
TEST_F(BundledShowFrames, TheFlashedLettersAndTheBubbleBoxesStayClearOfWhite)
{
    DemoFile demo;
    ASSERT_NO_FATAL_FAILURE(loadBundledPerformance(demo));
    const PerformanceTimeline show(demo);
    const TimeSpan part1 = sectionOf(show, 1).span, part7 = sectionOf(show, 7).span;
    const TimeSpans flash = timeSpans::within(show.held(kFirstKey + 14), part1);
    ASSERT_FALSE(flash.empty());
    ASSERT_GE(flash.front().length(), 2.0);
    const TimeSpans windows = {{part1.from, flash.front().to}, {part7.from + 2.0, part7.from + 5.0}};
    std::vector<double> clipped[2];
    playStretches(show, windows, [&](std::size_t w, double source, const std::vector<std::uint32_t>& frame) {
        if (w == 1 || flash.front().from <= source)
            clipped[w].push_back(pixels::clippedShare(frame));
    });
    for (int w : {0, 1}) {
        SCOPED_TRACE(w == 0 ? "Part1 under its flash" : "Part7");
        ASSERT_GE(clipped[w].size(), 10u);
        EXPECT_LE(median(clipped[w]), kClippedMedian);
        EXPECT_LE(*std::max_element(clipped[w].begin(), clipped[w].end()), kClippedMost);
    }
}
