/*
 * Checks the message queue's delivery order and its waits: posted messages come out first in,
 * first out, and a pending quit comes only after every other posted message, whenever it was
 * posted. waitMessage returns true at once when a message is pending, wakes for a post from
 * another thread, and returns false when its time limit passes on an empty queue.
 */
#include "platform/win/MessageQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace platform;

class MessageQueueTest : public ::testing::Test {
protected:
    // Reset before and after each case, so a message a failed case leaves never reaches the next.
    void SetUp() override { resetMessageQueue(); }
    void TearDown() override { resetMessageQueue(); }
};

TEST_F(MessageQueueTest, QuitComesAfterPendingMessages)
{
    postQuitMessage(3);
    postMessage(nullptr, WM_DESTROY, 0, 0);
    postMessage(nullptr, WM_SIZE, 1, 2);

    MSG msg;
    ASSERT_TRUE(peekMessage(msg, PM_REMOVE));
    EXPECT_EQ(msg.message, unsigned(WM_DESTROY));
    ASSERT_TRUE(peekMessage(msg, PM_REMOVE));
    EXPECT_EQ(msg.message, unsigned(WM_SIZE));
    EXPECT_EQ(msg.lParam, 2);
    // PM_NOREMOVE leaves the quit queued, so the next PM_REMOVE returns it again, carrying 3 in
    // wParam.
    ASSERT_TRUE(peekMessage(msg, PM_NOREMOVE));
    EXPECT_EQ(msg.message, unsigned(WM_QUIT));
    ASSERT_TRUE(peekMessage(msg, PM_REMOVE));
    EXPECT_EQ(msg.message, unsigned(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(peekMessage(msg, PM_REMOVE));
}

TEST_F(MessageQueueTest, WaitReturnsAtOnceWhenQuitPending)
{
    postQuitMessage(0);
    // A wait that sat out its time limit would take the minute; one that returns at once
    // is far inside it however busy the machine.
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitMessage(60000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(MessageQueueTest, WaitWakesForAPostFromAnotherThread)
{
    std::thread poster([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        postMessage(nullptr, WM_USER, 7, 0);
    });
    EXPECT_TRUE(waitMessage(60000));
    poster.join();
    MSG msg;
    ASSERT_TRUE(peekMessage(msg, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    // The one message was removed, so this wait runs out its 10 ms.
    EXPECT_FALSE(waitMessage(10));
}
