#pragma once

#include "app/DemoFile.h"
#include "tests/production/TimeSpans.h"

#include <map>
#include <vector>

// Note index i of the production is MIDI key kFirstKey + i.
constexpr int kFirstKey = 48;

// A recorded performance read as the production reads it, over music time: which section is
// on (the section notes tested in the production's order, the last held one winning, none
// held keeping the last), when the end screen comes on (note 5 let go once Part4 has been
// on), when each note is held and where each fader stands. Notes are MIDI keys as recorded
// (note index + 48); faders are controller numbers, valued 0 to 1.
class PerformanceTimeline {
public:
    // Spans run until `end` (by default the last message's time).
    explicit PerformanceTimeline(const DemoFile& demo, double end = -1.0);

    struct Section {
        int part; // 1 to 12: Part1 ... Part12
        TimeSpan span;
    };
    // The sections shown, in order, up to the end screen.
    const std::vector<Section>& sections() const { return shown; }
    // When the end screen comes on (the end when it never does).
    double endScreen() const { return endScreenAt; }
    double end() const { return endTime; }

    TimeSpans held(int key) const;
    TimeSpans faderAtLeast(int fader, float level) const;
    TimeSpans faderAbove(int fader, float level) const;
    // From each press (or each release) of the key inside `span` until the next one or the
    // span's end: how long each camera step stands.
    TimeSpans steps(int key, bool onRelease, TimeSpan span) const;

    // A performance that plays the windows of this one back to back from time 0. Each window
    // begins with the keys and faders as they stand at its start (the ones that differ from
    // the end of the window before), then carries the window's own messages, shifted.
    void excerpt(const TimeSpans& windows, DemoFile& out) const;

private:
    struct State {
        std::map<int, int> keys;       // key -> velocity, 0 released
        std::map<int, float> faders;   // controller -> value as recorded, 0..127
    };
    // The state after every message up to time t (included).
    State stateAt(double t) const;
    template <class Test>
    TimeSpans spansWhere(int type, int index, Test test) const;

    std::vector<DemoFileMessage> messages;
    std::vector<Section> shown;
    double endScreenAt = 0.0;
    double endTime = 0.0;
};
