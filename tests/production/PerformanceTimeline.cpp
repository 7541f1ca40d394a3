/*
 * Replays a recorded message list the way the production reads it, turning notes and controllers
 * into time spans. The constructor walks the messages once, a time group at a time, to fix the
 * end, the sections shown and the end-screen time. held, faderAtLeast and faderAbove share
 * spansWhere, which opens or shuts a span whenever a test on one key's or controller's value
 * flips. excerpt rebuilds each window's starting state through stateAt.
 */
#include "tests/production/PerformanceTimeline.h"

#include <algorithm>

namespace {

// The production tests the section notes in this order; the last one held wins.
const int testOrder[12] = {0, 2, 4, 5, 7, 9, 11, 1, 3, 6, 8, 10};
// The section (Part number) of each section note.
const int partOfNote[12] = {1, 8, 2, 9, 3, 4, 10, 5, 11, 6, 12, 7};
constexpr int kEndNote = 5;
constexpr int kPart4 = 4;

// Controllers are recorded 0 to 127. So 64 reads as about 0.504, which is at least 0.5, and only
// 127 reaches 1.
float faderLevel(float recorded)
{
    return recorded / 127.0f;
}

} // namespace

PerformanceTimeline::PerformanceTimeline(const DemoFile& demo, double end)
{
    for (int i = 0; i < demo.getMessageCount(); ++i)
        messages.push_back(demo.getMessage(i));
    endTime = end >= 0.0 ? end : messages.empty() ? 0.0 : double(messages.back().time);
    endScreenAt = endTime;

    std::map<int, int> keys;
    int part = 1;
    double from = 0.0;
    bool part4Shown = false;
    for (std::size_t i = 0; i < messages.size();) {
        const double t = messages[i].time;
        if (t >= endTime)
            break;
        // Every consecutive message at time t is applied before the section is chosen, so presses
        // and releases at the same instant are judged together.
        for (; i < messages.size() && double(messages[i].time) == t; ++i)
            if (messages[i].type == DemoFileMessage::Note)
                keys[messages[i].index] = int(messages[i].value);
        const int before = part;
        // Each held note overwrites part, so the last held note in testOrder wins, and with none
        // held the old part stays. With keys 48 and 49 held, note 1 comes later in the order and
        // gives Part8.
        for (int note : testOrder)
            if (keys[kFirstKey + note] > 0)
                part = partOfNote[note];
        if (part != before) {
            if (t > from)
                shown.push_back({before, {from, t}});
            from = t;
        }
        // Part4 counts as shown from the frame after it was drawn.
        if (part4Shown && keys[kFirstKey + kEndNote] <= 0) {
            endScreenAt = t;
            break;
        }
        // This is marked only after the end check, so the end screen needs a later time group than
        // the one that first chose Part4.
        if (part == kPart4)
            part4Shown = true;
    }
    if (endScreenAt > from)
        shown.push_back({part, {from, endScreenAt}});
}

template <class Test>
TimeSpans PerformanceTimeline::spansWhere(int type, int index, Test test) const
{
    TimeSpans out;
    // The value counts as 0 before any message, so a test that is true at 0 opens a span at time
    // 0.
    bool on = test(0.0f);
    double since = 0.0;
    for (const DemoFileMessage& m : messages) {
        if (m.time >= endTime)
            break;
        if (m.type != type || m.index != index)
            continue;
        const bool now = test(m.value);
        // Repeated values, or values on the same side of the level, neither close the open span
        // nor start a new one.
        if (now != on) {
            if (on)
                out.push_back({since, m.time});
            on = now;
            since = m.time;
        }
    }
    if (on)
        out.push_back({since, endTime});
    return timeSpans::normalized(out);
}

TimeSpans PerformanceTimeline::held(int key) const
{
    return spansWhere(DemoFileMessage::Note, key, [](float v) { return v > 0.0f; });
}

TimeSpans PerformanceTimeline::faderAtLeast(int fader, float level) const
{
    return spansWhere(DemoFileMessage::Controller, fader, [level](float v) { return faderLevel(v) >= level; });
}

TimeSpans PerformanceTimeline::faderAbove(int fader, float level) const
{
    return spansWhere(DemoFileMessage::Controller, fader, [level](float v) { return faderLevel(v) > level; });
}

TimeSpans PerformanceTimeline::steps(int key, bool onRelease, TimeSpan span) const
{
    std::vector<double> edges;
    bool down = false;
    for (const DemoFileMessage& m : messages) {
        if (m.type != DemoFileMessage::Note || m.index != key)
            continue;
        const bool now = m.value > 0.0f;
        // down follows every message of the key, also those outside span. So a press before
        // span.from gives no edge at its start, and a new velocity while the key is held is no
        // edge.
        if (now != down && now != onRelease && m.time >= span.from && m.time < span.to)
            edges.push_back(m.time);
        down = now;
    }
    TimeSpans out;
    for (std::size_t k = 0; k < edges.size(); ++k)
        out.push_back({edges[k], k + 1 < edges.size() ? edges[k + 1] : span.to});
    return out;
}

PerformanceTimeline::State PerformanceTimeline::stateAt(double t) const
{
    State s;
    for (const DemoFileMessage& m : messages) {
        if (m.time > t)
            break;
        if (m.type == DemoFileMessage::Note)
            s.keys[m.index] = int(m.value);
        else if (m.type == DemoFileMessage::Controller)
            s.faders[m.index] = m.value;
    }
    return s;
}

void PerformanceTimeline::excerpt(const TimeSpans& windows, DemoFile& out) const
{
    out.clear();
    State now;
    double at = 0.0;
    for (const TimeSpan& w : windows) {
        const float start = float(at);
        // stateAt includes messages at exactly w.from, and the copy loop below skips them, so each
        // such message counts once.
        State wanted = stateAt(w.from);
        // Keys held only in an earlier window are let go; faders moved only there go back.
        for (const auto& key : now.keys)
            wanted.keys.emplace(key.first, 0);
        for (const auto& fader : now.faders)
            wanted.faders.emplace(fader.first, 0.0f);
        // now.keys[] reads a key the output has never set as 0, so a wanted 0 for it sends
        // nothing. Keys go out before faders, each in ascending order.
        for (const auto& key : wanted.keys)
            if (now.keys[key.first] != key.second)
                out.addMessage(DemoFileMessage(DemoFileMessage::Note, key.first, float(key.second), start));
        for (const auto& fader : wanted.faders)
            if (now.faders[fader.first] != fader.second)
                out.addMessage(DemoFileMessage(DemoFileMessage::Controller, fader.first, fader.second, start));
        now = wanted;
        for (const DemoFileMessage& m : messages) {
            if (!(m.time > w.from && m.time < w.to))
                continue;
            out.addMessage(DemoFileMessage(m.type, m.index, m.value, float(at + (m.time - w.from))));
            if (m.type == DemoFileMessage::Note)
                now.keys[m.index] = int(m.value);
            else if (m.type == DemoFileMessage::Controller)
                now.faders[m.index] = m.value;
        }
        at += w.length();
    }
}
