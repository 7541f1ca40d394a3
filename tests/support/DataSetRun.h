#pragma once

#include "app/Application.h"
#include "core/FileIO.h"
#include "core/String.h"
#include "scene/mesh/RM_Texture.h"
#include "tests/support/AppHarness.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// One mode run by the application frame in the test's process on the data set the build
// wrote: the mode registered, the data set's folder taken as the program's, the bundled
// configuration read (the test's keys go before it and win), a texture manager of the test's
// own (emptied before each run's device goes); and the frames a render-out run writes.
class DataSetRun : public ::testing::Test, public AppHarness {
protected:
    DataSetRun(int mode, Application::MainPartFactory factory, std::string tree, std::string config)
        : mode(mode), factory(factory), tree(std::move(tree)), config(std::move(config))
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(setUpProgram());
        Application::registerMode(mode, factory);
        savedBase = baseDirectory;
        baseDirectory = tree.c_str();
        bundled = readWholeFile(config);
        ASSERT_FALSE(bundled.empty());
        previousTextures = RM_Texture::setGlobal(&textures);
    }
    void TearDown() override
    {
        textures.clear();
        tearDownProgram();
        Application::registerMode(mode, nullptr);
        RM_Texture::setGlobal(previousTextures);
        baseDirectory = savedBase;
    }

    // The keys that write every frame into folder/ of the test's folder: rate frames a second
    // of music, width x height, no music file.
    std::string renderOutKeys(const std::string& folder, int rate, int width, int height) const
    {
        return "renderOut true\nframeRate " + std::to_string(rate) + "\nrenderOutX " + std::to_string(width) +
               "\nrenderOutY " + std::to_string(height) + "\njpegPrefix \"" + temp.file(folder + "/frame") +
               "\"\nmusicFileName \"none\"\n";
    }
    // The file of frame n (from 1) in folder/.
    static std::string frameName(const std::string& folder, int n)
    {
        char file[32];
        std::snprintf(file, sizeof file, "frame%05d.jpg", n);
        return folder + "/" + file;
    }
    // The frame written at music time t (frame n shows (n - 1) / rate seconds), checked to be
    // width x height.
    std::vector<std::uint32_t> frameAt(const std::string& folder, double t, int rate, int width, int height)
    {
        const std::string name = frameName(folder, int(std::lround(t * rate)) + 1);
        int w = 0, h = 0;
        std::vector<std::uint32_t> pixels = decodeJpeg(temp.path() + name, w, h);
        EXPECT_EQ(w, width) << name;
        EXPECT_EQ(h, height) << name;
        return pixels;
    }

    TempDirectory temp;
    RM_Texture textures;
    std::string bundled;

private:
    int mode;
    Application::MainPartFactory factory;
    std::string tree;
    std::string config;
    RM_Texture* previousTextures = nullptr;
    String savedBase;
};
