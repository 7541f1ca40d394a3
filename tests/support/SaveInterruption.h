#pragma once

#include "core/SafeFile.h"

#include <functional>

// Runs work in a forked child process and kills it with SIGKILL the moment one of its saves
// reaches the nth call of step (counted from 1 over the child's whole run): a power cut or
// kill -9 at a chosen point of a save. The child never returns into the test.
// Returns true when the child was killed there, false when it finished without reaching it.
bool killSaveAt(SafeFile::Step step, int nth, const std::function<void()>& work);
