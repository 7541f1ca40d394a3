#pragma once

#include "core/FileIO.h"
#include "core/String.h"

// Keeps the file layer's globals (the base directory and the container flags) while a test
// changes them, and puts them back when it goes. The flags are off meanwhile.
class SavedFileLayer {
public:
    SavedFileLayer()
        : base(baseDirectory)
        , use(useContainer)
        , generate(generateContainer)
    {
        useContainer = false;
        generateContainer = false;
    }
    ~SavedFileLayer()
    {
        baseDirectory = base;
        useContainer = use;
        generateContainer = generate;
    }
    SavedFileLayer(const SavedFileLayer&) = delete;
    SavedFileLayer& operator=(const SavedFileLayer&) = delete;

private:
    String base;
    bool use;
    bool generate;
};
