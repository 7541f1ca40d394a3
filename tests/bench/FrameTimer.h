#pragma once

// Times whole frames of several candidates in one run, interleaved round by round so that a
// busy machine slows them alike. The first frame of each candidate (program links, first
// uploads) is reported apart; warm-up frames after it are not timed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Candidate {
    std::string name;
    std::function<void()> frame; // draws one frame and waits for GL to finish it
};

struct FrameTimes {
    double firstMs = 0;  // the first frame alone
    double medianMs = 0; // median over rounds of the mean frame time of a round
    double bestMs = 0;   // fastest round
};

inline double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct TimerSettings {
    int warmUpFrames = 10;
    int rounds = 15;
    int framesPerRound = 10;
};

inline std::vector<FrameTimes> timeFrames(const std::vector<Candidate>& candidates, const TimerSettings& s = {})
{
    std::vector<FrameTimes> out(candidates.size());
    for (size_t c = 0; c < candidates.size(); ++c) {
        const double t0 = nowMs();
        candidates[c].frame();
        out[c].firstMs = nowMs() - t0;
        for (int i = 0; i < s.warmUpFrames; ++i)
            candidates[c].frame();
    }
    std::vector<std::vector<double>> rounds(candidates.size());
    for (int r = 0; r < s.rounds; ++r)
        for (size_t c = 0; c < candidates.size(); ++c) {
            const double t0 = nowMs();
            for (int i = 0; i < s.framesPerRound; ++i)
                candidates[c].frame();
            rounds[c].push_back((nowMs() - t0) / s.framesPerRound);
        }
    for (size_t c = 0; c < candidates.size(); ++c) {
        std::vector<double>& v = rounds[c];
        std::sort(v.begin(), v.end());
        out[c].medianMs = v[v.size() / 2];
        out[c].bestMs = v.front();
    }
    return out;
}

inline void printTimes(const std::vector<Candidate>& candidates, const std::vector<FrameTimes>& times)
{
    for (size_t c = 0; c < candidates.size(); ++c)
        std::printf("%-34s first frame %8.2f ms   frame median %8.3f ms   best %8.3f ms\n", candidates[c].name.c_str(),
                    times[c].firstMs, times[c].medianMs, times[c].bestMs);
}

} // namespace bench
