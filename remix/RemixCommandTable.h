#pragma once

#include "remix/ASCommand.h"

// One row of the command table: a command name and the handlers it is bound to (any may be
// null). A row whose name is null ends a table.
struct RemixCommandEntry {
    const char* name;
    ASStartHandler onStart;
    ASUpdateHandler onUpdate;
    ASEndHandler onEnd;
    ASFrameHandler onFrame;
};

// The 95 command names of the remix mode and their handlers, followed by the null row.
// "animateFogNearFar" stands twice (rows 23 and 25, the same handlers); the first match wins.
constexpr int kRemixCommandCount = 95;
extern const RemixCommandEntry remixCommandTable[kRemixCommandCount + 1];

// The first row of a table (ended by its null row) named exactly name; null when none is.
const RemixCommandEntry* findCommandRow(const RemixCommandEntry* table, const char* name);

// Five names scripts use that have no row of their own, each another name of one row, which
// the dispatch runs in its place: "faderTo", "animateSphereFadeIn", "animateMaxDistance",
// "animateScale", "IAnimateImageAlphaCompare". Binding does not know them, so they are
// reported as unknown names when a script is bound.
struct RemixCommandAlias {
    const char* name;
    const char* rowName;
};
constexpr int kRemixCommandAliasCount = 5;
extern const RemixCommandAlias remixCommandAliases[kRemixCommandAliasCount];

// The row of table that an alias stands for; null for any other name.
const RemixCommandEntry* findAliasRow(const RemixCommandEntry* table, const char* name);

// The words the remix's loader reads when a script is loaded ("loadScene", "loadImages",
// "deutsch", "seed", "setNextMarker", "setMarker"): no row of the table, but no mistake either.
bool isLoaderWord(const char* name);
