/*
 * Defines the one program-wide ProgramState, holding its members' defaults until start-up writes
 * it.
 */
#include "app/ProgramState.h"

ProgramState programState;
