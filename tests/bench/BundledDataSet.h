#pragma once

// For the benchmarks that run modes on the data set the build wrote (their targets define
// DATAGEN_TREE and DATAGEN_CONFIG).

#include "core/Debug.h"
#include "core/FileIO.h"
#include "tests/support/TempDirectory.h"

#include <cstdio>
#include <string>

namespace bench {

// Takes the data set's folder as the program's, reads the bundled configuration into `bundled`
// and sends the engine's debug lines to a log in `folder`, not between the figures. False, with
// a line printed, when there is no configuration.
inline bool useBundledDataSet(const TempDirectory& folder, std::string& bundled)
{
    baseDirectory = DATAGEN_TREE;
    bundled = readWholeFile(DATAGEN_CONFIG);
    if (bundled.empty()) {
        std::printf("no bundled configuration at %s\n", DATAGEN_CONFIG);
        return false;
    }
    openProgramLog(folder.file("demo.log").c_str(), false);
    return true;
}

} // namespace bench
