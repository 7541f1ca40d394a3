#pragma once

#include "app/SetupAdapter.h"

// One line of the setup dialog's display-mode list, copied by value.
struct ResolutionDesc {
    int width = 0;
    int height = 0;
    // The back-buffer format: 32 bits with alpha unless a full-screen mode says otherwise.
    SetupAdapter::Format format = SetupAdapter::Format::A8R8G8B8;
    int refreshRate = 0; // Hz; 0 for window sizes
};
