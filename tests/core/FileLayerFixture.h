#pragma once

#include "core/FileIO.h"
#include "core/IniFile.h"
#include "core/wContainer.h"
#include "platform/win/MessageQueue.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/SavedFileLayer.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>

// A 32-bit value as the bytes a record holds it in.
inline std::string u32(std::int32_t v)
{
    std::string bytes(4, '\0');
    std::memcpy(&bytes[0], &v, 4);
    return bytes;
}

// Every file-layer test runs with a fresh base directory, an empty configuration and
// container, and the container flags off; the globals come back afterwards.
class FileLayerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        baseDirectory = dir.path().c_str();
        demoConfig.clear();
        demoContainer.clear();
        demoContainer.init("-empty-", false);
        platform::resetMessageQueue();
        capture.clear();
    }

    void TearDown() override
    {
        demoConfig.clear();
        demoContainer.clear();
        platform::resetMessageQueue();
    }

    void config(const std::string& text)
    {
        demoConfig.clear();
        demoConfig.parseText(text.data(), static_cast<int>(text.size()));
    }

    // Text of the message boxes shown so far (a fatal error shows one).
    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : capture.boxes())
            texts.push_back(box.text);
        return texts;
    }

    TempDirectory dir;
    DebugCapture capture;
    // Put back when the fixture goes, after TearDown.
    SavedFileLayer savedFileLayer;
};

// Runs a block in another working directory and comes back.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& path)
    {
        char buffer[4096];
        previous = ::getcwd(buffer, sizeof(buffer)) ? buffer : ".";
        if (::chdir(path.c_str()) != 0)
            ADD_FAILURE() << "chdir " << path;
    }
    ~WorkingDirectory()
    {
        if (::chdir(previous.c_str()) != 0)
            ADD_FAILURE() << "chdir back";
    }

private:
    std::string previous;
};
