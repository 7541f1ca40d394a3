#pragma once

#include <vector>

class DemoFile;
struct AssetEntry;
class AssetWriter;

// One section of the walk: the note that selects it, where it starts in the music and how
// long it lasts (in bars), and the layer fader it shows.
struct SectionCue {
    int note;
    int firstBar;
    int bars;
    int fader;
};

// The recorded performance of the data set: the production walked through its twelve
// sections on the bar lines of the music, with the notes the sections read, the layer
// faders in ramps, the lyric lines, the names page, and the end screen before the music
// ends. Notes are indices of the production (MIDI key - 48); times are music seconds.
class PerformanceScript {
public:
    // Key of note index 0.
    static constexpr int kFirstKey = 48;
    static constexpr int kVelocity = 100;
    // The note that selects the last section and whose release brings the end screen.
    static constexpr int kEndNote = 5;
    // Fader 13: the layer that fades the whole screen, and the start signal.
    static constexpr int kFadeFader = 13;

    // The sections in playing order.
    static const std::vector<SectionCue>& sections();
    static double barTime(double bar);
    static double sectionStart(int i) { return barTime(sections()[i].firstBar); }
    // When note 5 is let go: from then on the end screen shows.
    static double endScreenTime();

    // Every message of the performance, in ascending time.
    static void build(DemoFile& demo);
};

// The demo file: the performance as a packed file.
bool writePerformance(const AssetEntry& entry, AssetWriter& out);
