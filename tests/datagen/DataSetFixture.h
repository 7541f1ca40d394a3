#pragma once

#include "app/DemoClock.h"
#include "core/FileIO.h"
#include "core/Image.h"
#include "core/IniFile.h"
#include "platform/win/MessageQueue.h"
#include "scene/MeshContainer.h"
#include "scene/vrml/VrmlImport.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/PixelRegion.h"
#include "tests/support/SavedFileLayer.h"
#include "tests/support/TempDirectory.h"
#include "tools/datagen/DataGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

// The data set the build wrote (the program's directory, where data/ lies) and the bundled
// configuration whose paths it followed; both come from the build.
inline std::string builtTree()
{
    return DATAGEN_TREE;
}
inline std::string bundledConfig()
{
    return readWholeFile(DATAGEN_CONFIG);
}

// A scene of the data set as the engine's reader builds it, linked (the reader's scene
// folder: the bundled configuration's).
inline SmartPtr<MeshContainer> builtScene(const char* name)
{
    VrmlImport reader(nullptr);
    reader.loadVrml(name);
    SmartPtr<MeshContainer> scene(reader.createMeshContainer());
    scene->link();
    return scene;
}

// A pixel of a loaded picture (0xAARRGGBB), and its red, green and blue levels.
inline std::uint32_t pixelAt(const Image& image, int x, int y)
{
    return image.getPixels()[y * image.getWidth() + x];
}
struct Rgb {
    int r, g, b;
    int sum() const { return r + g + b; }
};
inline Rgb rgbAt(const Image& image, int x, int y)
{
    const std::uint32_t p = pixelAt(image, x, y);
    return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)};
}
inline int greyAt(const Image& image, int x, int y)
{
    return pixels::channel(pixelAt(image, x, y), 8);
}
inline int alphaAt(const Image& image, int x, int y)
{
    return pixels::channel(pixelAt(image, x, y), 24);
}
// The brightest of a pixel's red, green and blue, and the largest difference of two pixels'.
inline int brightest(std::uint32_t c)
{
    return std::max({pixels::channel(c, 16), pixels::channel(c, 8), pixels::channel(c, 0)});
}
inline int largestDifference(std::uint32_t a, std::uint32_t b)
{
    int d = 0;
    for (int shift : {16, 8, 0})
        d = std::max(d, std::abs(pixels::channel(a, shift) - pixels::channel(b, shift)));
    return d;
}

// Every test sees the built data set through the file layer, as the program would, and gets
// the file-layer globals and the clock back afterwards.
class DataSetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        config = bundledConfig();
        ASSERT_FALSE(config.empty()) << DATAGEN_CONFIG;
        DataGenerator::useTree(builtTree(), config);
        platform::resetMessageQueue();
    }
    void TearDown() override
    {
        demoConfig.clear();
        resetTime();
        platform::resetMessageQueue();
    }

    // The path of a built file (which must be in the manifest).
    std::string builtPath(const char* category, const char* name, const char* extension) const
    {
        const AssetEntry* entry = AssetManifest::find(category, name, extension);
        EXPECT_NE(entry, nullptr) << category << " " << name << "." << extension;
        return entry ? DataGenerator::pathOf(*entry) : std::string();
    }

    DebugCapture capture;
    std::string config;
    SavedFileLayer savedFileLayer;
};
