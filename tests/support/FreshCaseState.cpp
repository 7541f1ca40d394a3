#include "tests/support/FreshCaseState.h"

#include "app/ProgramState.h"
#include "core/MathHelpers.h"
#include "platform/win/MessageQueue.h"

// Before each case, empties the message queue, replaces program state with a default one and
// reseeds both generators.
void FreshCaseState::OnTestStart(const ::testing::TestInfo&)
{
    platform::resetMessageQueue();
    programState = ProgramState();
    engineSrand(kEngineRandStartSeed);
    setLcgRandomState(kLcgRandomStartState);
}
