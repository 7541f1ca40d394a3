/*
 * Keeps one listener and its user pointer for the whole program: listen replaces both, and note
 * forwards each report only while a listener is set.
 */
#include "production/StandInTrace.h"

namespace {

StandInTrace::Listener currentListener = nullptr;
void* currentUser = nullptr;

} // namespace

void StandInTrace::listen(Listener listener, void* user)
{
    currentListener = listener;
    currentUser = user;
}

void StandInTrace::note(const char* who, const char* call, int value)
{
    // The user pointer given to listen comes back to the listener with every report.
    if (currentListener)
        currentListener(who, call, value, currentUser);
}
