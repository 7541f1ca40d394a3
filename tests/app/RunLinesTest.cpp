// One end line a run, said by whichever thread ends it first, and no start line after it.
#include "app/RunLines.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The lines said, from any thread.
class LinesSaid {
public:
    RunLines::Say say()
    {
        return [this](const char* line) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lines.push_back(line);
        };
    }
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace

// The main thread's end and the stop watch's (or the display's loss) at once: one says its line
// and its status stands; the other says nothing. Many rounds, so that the two claims meet.
TEST(RunLines, TwoEndsAtOnceSayOneEndLineAndItsStatus)
{
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        LinesSaid said;
        RunLines lines(said.say());
        lines.begin();
        std::atomic<int> ready{0};
        bool saidByMain = false;
        bool saidByWatch = false;
        auto end = [&](bool& saidIt, const char* line, int status) {
            ++ready;
            while (ready.load() < 2) {
            }
            saidIt = lines.sayEnd(line, status);
        };
        std::thread watch(end, std::ref(saidByWatch), "ended by the watch", 1);
        end(saidByMain, "ended by Escape", 0);
        watch.join();
        EXPECT_NE(saidByMain, saidByWatch);
        const std::vector<std::string> all = said.lines();
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0], saidByMain ? "ended by Escape" : "ended by the watch");
        EXPECT_EQ(lines.endStatus(), saidByMain ? 0 : 1);
    }
}

// The display lost while the show comes up: the end another thread said is the run's last line,
// and the start line the main thread reaches after it is not said. A new run in the process
// says both again.
TEST(RunLines, NoStartLineAfterAnEndAnotherThreadSaid)
{
    LinesSaid said;
    RunLines lines(said.say());
    lines.begin();
    EXPECT_EQ(lines.endStatus(), -1);
    std::thread([&lines] { EXPECT_TRUE(lines.sayEnd("the display lost", 1)); }).join();
    EXPECT_FALSE(lines.sayStart("the show up"));
    EXPECT_FALSE(lines.sayEnd("ended by Escape", 0));
    EXPECT_EQ(said.lines(), std::vector<std::string>{"the display lost"});
    EXPECT_EQ(lines.endStatus(), 1);

    lines.begin();
    EXPECT_TRUE(lines.sayStart("the show up"));
    EXPECT_TRUE(lines.sayEnd("ended by Escape", 0));
    EXPECT_EQ(said.lines(), (std::vector<std::string>{"the display lost", "the show up", "ended by Escape"}));
    EXPECT_EQ(lines.endStatus(), 0);
}
