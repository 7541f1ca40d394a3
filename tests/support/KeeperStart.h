#pragma once

// A desktop keeper that a case starts ends, is sent a signal, or hangs before its own first line,
// as the variable kVariable says ("exit 3", "raise 15", "hang": until SIGKILL): a keeper that dies
// as it starts, a stop that reaches it while the loader and the static objects run, or one that
// never answers, as the program's side meets them.
// The test executables' main runs it in a keeper's process, before the keeper's life.
namespace keeperStart {

constexpr const char* kVariable = "ENGINE_KEEPER_START";
void beforeTheKeeper();

} // namespace keeperStart
