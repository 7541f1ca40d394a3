#include "tests/sound/FakeDevicePlayback.h"
#include "tests/support/OggTestMusic.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

// The sound thread comes late (a busy machine) by more than half a turn of the one-second
// ring, a whole turn or several, while a test device plays on: what the device took is held
// frame by frame against the music. No frame is heard twice or away from its time; what the
// ring was not refilled for in time is silence; once the thread is back, the music heard is
// the music at the clock's time.

namespace {

constexpr double kLateOneMs = 44100.0 / 1000.0;

// Frame by frame, what the device took since the restart against the music from there.
struct Judged {
    std::int64_t music = 0;
    std::int64_t silent = 0;
    // Heard, but not the music due at that frame: music from before (a turn replayed) or after.
    std::int64_t wrong = 0;
    std::int64_t firstWrong = -1;
    // The first frame that was not the music due then (silent or wrong).
    std::int64_t firstNotMusic = -1;
};

Judged judge(const FakeDevicePlayback& rig, const std::vector<std::int16_t>& music, std::size_t from = 0)
{
    const std::vector<std::int16_t>& taken = rig.takenSinceRestart();
    const std::int64_t musicFrames = std::int64_t(music.size() / 2);
    Judged j;
    for (std::size_t k = from; k < taken.size() / 2; ++k) {
        const std::int16_t* got = &taken[2 * k];
        const std::int64_t due = rig.restartFrame() + std::int64_t(k);
        // The decoder gives the same samples after a seek as straight through, to the bit.
        const bool atItsTime = due < musicFrames && got[0] == music[2 * due] && got[1] == music[2 * due + 1];
        if (atItsTime) {
            ++j.music;
            continue;
        }
        if (j.firstNotMusic < 0)
            j.firstNotMusic = std::int64_t(k);
        if (got[0] == 0 && got[1] == 0) {
            ++j.silent;
        } else {
            if (j.firstWrong < 0)
                j.firstWrong = std::int64_t(k);
            ++j.wrong;
        }
    }
    return j;
}

// The music heard at a reading, 50 ms of it, is the music at the position read then: the
// best match within 2.5 ms either way lies within a millisecond of it. Empty when it is;
// else what was heard instead.
std::string heardAtTheClocksTime(const FakeDevicePlayback& rig, const std::vector<std::int16_t>& music, const HeardReading& r)
{
    const std::vector<std::int16_t>& taken = rig.takenSinceRestart();
    const std::size_t span = 2205;
    const std::size_t at = std::size_t(r.heard) - std::size_t(rig.restartFrame());
    if ((at + span) * 2 > taken.size())
        return "not played yet";
    double best = -1;
    long bestLag = 0;
    for (long lag = -110; lag <= 110; ++lag) {
        const std::int64_t m = r.position + lag;
        if (m < 0 || std::size_t(m + std::int64_t(span)) * 2 > music.size())
            continue;
        const double c = oggtest::correlation(taken.data() + at * 2, music.data() + m * 2, span * 2);
        if (c > best) {
            best = c;
            bestLag = lag;
        }
    }
    if (best > 0.99 && std::abs(bestLag) <= long(kLateOneMs))
        return {};
    return "at position " + std::to_string(r.position) + " the best match is " + std::to_string(bestLag) +
           " frames away, correlating " + std::to_string(best);
}

// Whether the 50 ms heard at a reading hold a stretch of silence (a refill that came late).
bool heardSilenceAt(const FakeDevicePlayback& rig, const HeardReading& r)
{
    const std::vector<std::int16_t>& taken = rig.takenSinceRestart();
    const std::size_t at = std::size_t(r.heard) - std::size_t(rig.restartFrame());
    std::size_t zeros = 0;
    for (std::size_t k = at; k < at + 2205 && 2 * k + 1 < taken.size(); ++k) {
        zeros = taken[2 * k] == 0 && taken[2 * k + 1] == 0 ? zeros + 1 : 0;
        if (zeros >= 32)
            return true;
    }
    return false;
}

// Reads the position every 2.9 ms up to `until`, each reading held against what the device has
// played (the position never past the music's end, otherwise within a millisecond of the
// device's account) and against the one before it.
void followToTheEnd(FakeDevicePlayback& rig, double until, std::int64_t end, std::int64_t& previous)
{
    while (rig.now() + 0.0029 <= until && rig.sound().isPlaying()) {
        rig.runTo(rig.now() + 0.0029);
        if (!rig.sound().isPlaying())
            break;
        const std::int64_t position = rig.sound().getPosition();
        ASSERT_LE(position, end) << "past the music's end at " << rig.now() << " s";
        ASSERT_NEAR(double(position), std::min(rig.heardFrames(), double(end)), kLateOneMs) << "at " << rig.now() << " s";
        ASSERT_GE(position, previous) << "the position ran backwards at " << rig.now() << " s";
        previous = position;
    }
}

} // namespace

TEST(LateRefillTest, TheClockMovesWithTheDeviceWhileTheThreadIsLate)
{
    // The thread held off for 0.1 s (the ring still holds music), 0.6 s (more than the half it
    // refills) and 1.3 s (more than the whole ring): the clock read every 2.9 ms keeps to the
    // frames the device takes, within a millisecond, and never falls back (followTo); no frame
    // is heard twice or away from its time, and what music is heard is the music at the
    // clock's time. Only the music goes silent, never the picture's clock.
    const double stalls[] = {0.1, 0.6, 1.3};
    const int musicFrames = 8 * 44100;
    const std::vector<std::int16_t>& music = oggtest::decodedMusic(musicFrames);
    for (const FakeDevice& d : fakeDevices) {
        for (double stall : stalls) {
            SCOPED_TRACE(std::string(d.name) + ", the thread held off " + std::to_string(stall) + " s");
            FakeDevicePlayback rig(d.setup);
            rig.load(musicFrames);
            rig.play();
            std::int64_t previous = 0;
            std::vector<HeardReading> kept;
            followTo(rig, 1.37, 0.0029, previous, &kept, 13);
            rig.stallThread(stall);
            const std::int64_t before = previous;
            followTo(rig, 1.37 + stall + 1.0, 0.0029, previous, &kept, 13);
            ASSERT_FALSE(::testing::Test::HasFatalFailure());
            EXPECT_GT(double(previous - before), (stall + 0.9) * 44100.0 * d.setup.deviceSpeed)
                << "the clock moved on through the stall";
            rig.runTo(rig.now() + 0.1);

            const Judged all = judge(rig, music);
            EXPECT_EQ(all.wrong, 0) << "frame " << all.firstWrong << " after the restart was not the music due then";
            if (stall >= 1.0) {
                EXPECT_GT(all.silent, 0) << "a ring of one second cannot have held the whole stall";
            }
            int off = 0;
            int judged = 0;
            std::string first;
            for (const HeardReading& r : kept) {
                if (heardSilenceAt(rig, r))
                    continue;
                ++judged;
                const std::string heard = heardAtTheClocksTime(rig, music, r);
                if (!heard.empty() && off++ == 0)
                    first = heard;
            }
            EXPECT_GT(judged, int(kept.size()) / 2);
            EXPECT_EQ(off, 0) << "of " << judged << " readings where music was heard, the music heard was not the "
                              << "music at the clock's time; first " << first;
        }
    }
}

TEST(LateRefillTest, ALateThreadNeverReplaysMusicAndPlaysOnAtTheClocksTime)
{
    struct Stall {
        const char* what;
        double at;      // seconds after play()
        double seconds; // the thread makes no pass for this long
    } stalls[] = {
        {"0.7 s, more than half a turn", 1.45, 0.7},
        {"a whole turn", 1.23, 1.0},
        {"a turn and a half", 2.71, 1.5},
        {"several turns", 1.6, 3.3},
    };
    const int musicFrames = 8 * 44100;
    const std::vector<std::int16_t>& music = oggtest::decodedMusic(musicFrames);
    for (const FakeDevice& d : fakeDevices) {
        for (const Stall& stall : stalls) {
            SCOPED_TRACE(std::string(d.name) + ", a stall of " + stall.what);
            FakeDevicePlayback rig(d.setup);
            rig.load(musicFrames);
            rig.play();
            std::int64_t previous = 0;
            followTo(rig, stall.at, 0.0029, previous);
            const Judged before = judge(rig, music);
            ASSERT_EQ(before.firstNotMusic, -1) << "before the stall, frame " << before.firstNotMusic << " was not the music";

            rig.stallThread(stall.seconds);
            const double back = rig.now() + stall.seconds;
            rig.runTo(back - 1e-6);
            const std::size_t takenBeforeThePass = rig.takenSinceRestart().size() / 2;
            previous = rig.sound().getPosition();
            std::vector<HeardReading> kept;
            followTo(rig, back + 1.2, 0.0029, previous, &kept, 37);
            rig.runTo(rig.now() + 0.1);

            const Judged all = judge(rig, music);
            EXPECT_EQ(all.wrong, 0) << "frame " << all.firstWrong << " after the restart was not the music due then";
            if (stall.seconds >= 1.0) {
                EXPECT_GT(all.silent, 0) << "a ring of one second cannot have held the whole stall";
            }
            // The thread's first pass writes from the frame the device takes next: from the
            // chunk after the one taken at that instant, everything is the music.
            const Judged after = judge(rig, music, takenBeforeThePass + d.setup.chunkFrames);
            EXPECT_EQ(after.firstNotMusic, -1) << "frame " << after.firstNotMusic << " after the thread was back";
            ASSERT_FALSE(kept.empty());
            int off = 0;
            std::string first;
            for (const HeardReading& r : kept) {
                const std::string heard = heardAtTheClocksTime(rig, music, r);
                if (!heard.empty() && off++ == 0)
                    first = heard;
            }
            EXPECT_EQ(off, 0) << "of " << kept.size() << " readings after the stall, the music heard was not the "
                              << "music at the clock's time; first " << first;
            EXPECT_TRUE(rig.sound().isPlaying());
        }
    }
}

TEST(LateRefillTest, AStallOverTheMusicsEndEndsItAndLeavesSilence)
{
    // Three seconds of music; the thread stops at 2.2 s and comes back at 3.7 s, after the
    // end: the music has ended, and whatever the device took past its end was silence (no
    // turn of the ring played again).
    const int musicFrames = 3 * 44100;
    const std::vector<std::int16_t>& music = oggtest::decodedMusic(musicFrames);
    for (const FakeDevice& d : fakeDevices) {
        SCOPED_TRACE(d.name);
        FakeDevicePlayback rig(d.setup);
        rig.load(musicFrames);
        rig.play();
        std::int64_t previous = 0;
        followTo(rig, 2.2, 0.0029, previous);
        rig.stallThread(1.5);
        // The clock follows the device to the music's end, and stands there until the thread
        // is back to end the music.
        followToTheEnd(rig, 3.7 - 0.003, rig.musicEnd(), previous);
        EXPECT_EQ(previous, rig.musicEnd());
        rig.runTo(3.7 + 0.05);
        EXPECT_FALSE(rig.sound().isPlaying()) << "the music ended with the thread's first pass after its end";
        EXPECT_EQ(rig.sound().getPosition(), 0);
        rig.runTo(5.0);
        const Judged all = judge(rig, music);
        EXPECT_EQ(all.wrong, 0) << "frame " << all.firstWrong << " after the restart was not the music due then";
    }
}

TEST(LateRefillTest, AStallOverADamageEndsTheMusicAtTheDamage)
{
    // Eight seconds of music without its audio page that ends past 3 s: the decoder finds a
    // gap there, and played through, the music ends at the gap. The thread stops at 1.5 s,
    // before it has decoded that far, and comes back past the gap: the music after the gap,
    // which a seek would reach, is not heard either.
    const int musicFrames = 8 * 44100;
    const std::vector<unsigned char>& whole = oggtest::music(musicFrames);
    const std::vector<oggtest::OggPage> pages = oggtest::pagesOf(whole);
    std::size_t lost = oggtest::firstAudioPage(pages);
    while (lost < pages.size() && pages[lost].granule <= 3 * 44100)
        ++lost;
    ASSERT_LT(lost + 1, pages.size());
    const std::int64_t gap = pages[lost - 1].granule;
    ASSERT_GT(gap, 2 * 44100) << "the ring holds no music from the gap on when the thread stops";
    ASSERT_LT(gap, 4 * 44100) << "the thread comes back past the gap";
    std::vector<unsigned char> holed(whole.begin(), whole.begin() + std::ptrdiff_t(pages[lost].at));
    holed.insert(holed.end(), whole.begin() + std::ptrdiff_t(pages[lost + 1].at), whole.end());
    for (const FakeDevice& d : fakeDevices) {
        SCOPED_TRACE(d.name);
        FakeDevicePlayback rig(d.setup);
        rig.load(holed);
        ASSERT_EQ(rig.musicEnd(), gap);
        rig.play();
        std::int64_t previous = 0;
        followTo(rig, 1.5, 0.0029, previous);
        rig.stallThread(3.0);
        // Known from the music's check, the gap stops the clock though the thread never
        // decoded that far.
        followToTheEnd(rig, 4.5 - 0.003, gap, previous);
        EXPECT_EQ(previous, gap);
        rig.runTo(6.0);
        EXPECT_FALSE(rig.sound().isPlaying()) << "the music ended at the gap";
        const std::vector<std::int16_t>& taken = rig.takenSinceRestart();
        ASSERT_EQ(rig.restartFrame(), 0);
        ASSERT_GT(taken.size() / 2, std::size_t(5 * 44100));
        std::size_t heardPastTheGap = 0;
        for (std::size_t k = std::size_t(gap); k < taken.size() / 2; ++k)
            heardPastTheGap += taken[2 * k] != 0 || taken[2 * k + 1] != 0;
        EXPECT_EQ(heardPastTheGap, 0u) << "frames of music heard past the gap";
    }
}
