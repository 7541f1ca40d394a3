/*
 * The object's lifetime is one display wait, begun at construction and ended at destruction.
 */
#include "platform/os/DisplayWait.h"

#include "platform/os/StopSignals.h"

namespace platform {

DisplayWait::DisplayWait()
{
    beginDisplayWait();
}

DisplayWait::~DisplayWait()
{
    endDisplayWait();
}

} // namespace platform
