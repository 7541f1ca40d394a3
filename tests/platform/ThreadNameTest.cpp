// A thread's name as `top -H` lists it: the system keeps 15 bytes, and the cut falls between
// UTF-8 letters.
#include "platform/os/Thread.h"

#include "tests/support/Utf8Letters.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <string>
#include <thread>

namespace {

// The name a thread has after naming itself name.
std::string nameTaken(const std::string& name)
{
    std::string taken;
    std::thread named([&] {
        platform::Thread::nameCallingThread(name.c_str());
        char got[64] = {};
        pthread_getname_np(pthread_self(), got, sizeof got);
        taken = got;
    });
    named.join();
    return taken;
}

} // namespace

TEST(ThreadName, ALongNameIsCutBetweenLetters)
{
    EXPECT_EQ(nameTaken("sound"), "sound");
    EXPECT_EQ(nameTaken("a name far longer than fifteen"), "a name far long");
    for (const LetterAcrossCut& row : kLettersAcrossACut) {
        SCOPED_TRACE(describe(row));
        const std::string name = textWithLetterAt(std::size_t(15 + row.from), row.letter, 24, 'n');
        EXPECT_EQ(nameTaken(name), name.substr(0, std::size_t(15 + row.cut)));
    }
}
