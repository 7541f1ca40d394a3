#pragma once

#include "app/DemoClock.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "platform/win/MessageQueue.h"
#include "scene/MeshContainer.h"
#include "scene/vrml/VrmlImport.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/SavedFileLayer.h"
#include "tests/support/TempDirectory.h"
#include "tools/datagen/DataGenerator.h"

#include <gtest/gtest.h>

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
