#pragma once

#include <gtest/gtest.h>

// Puts back, before every case, the process-wide state that cases change without a fixture
// owning it, so that a case sees what it would as the first case of a process of its own,
// whatever ran before it in the same process (a whole test binary, a shuffled order):
// - the message queue: a fatal report posts a quit message, and a case whose fixture does
//   not empty the queue hands it on;
// - the program state: a loading screen that takes that message sets the quit flag, and the
//   next case's loading screen or main loop would end at once;
// - the two random generators: where a section's random pieces lie would depend on how many
//   numbers the cases before it drew.
class FreshCaseState : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override;
};
