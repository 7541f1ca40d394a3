#include "tests/modes/ExporterScene.h"

#include "app/Application.h"
#include "app/DemoClock.h"
#include "app/ProgramState.h"
#include "app/SoundSystem.h"
#include "app/WinMain.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "modes/ObjectViewer.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "render/Renderer.h"
#include "scene/MeshContainer.h"
#include "scene/RM_Object.h"
#include "scene/mesh/RM_Texture.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/RenderFixture.h"
#include "tests/support/TempDirectory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the viewer held when the first frame had been updated.
struct Seen {
    bool created = false;
    int meshes = -1;
    int renders = 0;
};
Seen seen;

// The scene viewer, ending the run after its first frame.
class OneFrameViewer : public ObjectViewer {
public:
    using ObjectViewer::ObjectViewer;
    void update(double dt) override
    {
        ObjectViewer::update(dt);
        seen.meshes = getScene() ? getScene()->getOneMeshCount() : 0;
        programState.quit = true;
    }
    void render(EngineObject* requester, int pass) override
    {
        ObjectViewer::render(requester, pass);
        ++seen.renders;
    }
};

// The program started through its entry point in a folder of the test's own, in mode 2, with
// the data set's pictures and fonts; the scene files lie elsewhere and come from the command
// line.
class CommandLineScene : public RenderFixture {
protected:
    void SetUp() override
    {
        RenderFixture::SetUp();
        platform::resetMessageQueue();
        programState = ProgramState();
        programState.baseDirectoryOverride = program.path().c_str();
        soundSystem.setUseDevice(false);
        seen = Seen();
        Application::registerMode(2, [](Renderer* renderer) -> MainPart* {
            seen.created = true;
            return new OneFrameViewer(renderer);
        });
        const std::string data = std::string(DATAGEN_TREE) + "data/";
        program.write("demo.cfg", "mode 2\nfastStart true\nfullScreen false\nscreenWidth 64\nscreenHeight 48\n"
                                  "musicOn false\ncreateMidi false\ndemoFileName \"take\"\nrenderOut false\n"
                                  "generateContainer false\ngenerateQVN false\nvrmlEveryTime false\n"
                                  "useFirstFileCam true\nisGlow false\n"
                                  "texturePath \"" + data + "textures/\"\nmiscPath \"" + data + "misc/\"\n"
                                  "vrmlPath \"" + data + "vrml/\"\nobjectPath \"" + program.path() + "objects/\"\n" +
                                      readWholeFile(DATAGEN_CONFIG));
    }

    void TearDown() override
    {
        platform::setCallProcHook({});
        setFileOpenHook(nullptr);
        Application::registerMode(2, nullptr);
        programState = ProgramState();
        demoConfig.clear();
        soundSystem.shutdown();
        resetTime();
        platform::resetMessageQueue();
        platform::unregisterClass("MyWindow");
        RenderFixture::TearDown();
    }

    // The scene cache of the exporter-style scene, written into folder as "exported.qvn" by
    // the scene manager (with the test's own renderer, which then goes).
    void writeCache(const TempDirectory& folder)
    {
        TempDirectory source;
        source.write("exported.wrl", exporterSceneText(true));
        const String savedBase = baseDirectory;
        baseDirectory = "/";
        const std::string keys = "generateQVN true\nvrmlEveryTime true\nvrmlPath \"" + source.path() +
                                 "\"\nobjectPath \"" + folder.path() + "\"\ntexturePath \"" + DATAGEN_TREE +
                                 "data/textures/\"\n";
        demoConfig.clear();
        demoConfig.parseText(keys.c_str(), int(keys.size()));
        {
            RM_Texture textures;
            RM_Texture* previousTextures = RM_Texture::setGlobal(&textures);
            textures.setContext(renderer);
            RM_Object objects;
            objects.setRenderer(renderer);
            EXPECT_TRUE(objects.getObject("exported"));
            textures.clear();
            RM_Texture::setGlobal(previousTextures);
        }
        baseDirectory = savedBase;
        demoConfig.clear();
        destroyRenderer();
    }

    TempDirectory program;
    TempDirectory elsewhere;
    DebugCapture debug;
};

} // namespace

// A VRML file outside the data folders: its base name becomes loadedObject, its folder
// vrmlPath, and the viewer opens it.
TEST_F(CommandLineScene, VrmlPathOpensInTheViewer)
{
    destroyRenderer();
    elsewhere.write("scenes/exported.wrl", exporterSceneText(true));
    const std::string path = elsewhere.path() + "scenes/exported.wrl";
    EXPECT_EQ(WinMain(nullptr, nullptr, path.c_str(), 1), 0);
    EXPECT_STREQ(demoConfig.getString("loadedObject").getCString(), "exported");
    EXPECT_STREQ(demoConfig.getString("vrmlPath").getCString(), (elsewhere.path() + "scenes/").c_str());
    EXPECT_TRUE(seen.created);
    EXPECT_GT(seen.meshes, 0);
    EXPECT_GE(seen.renders, 1);
    for (const DebugCapture::Box& box : debug.boxes())
        ADD_FAILURE() << box.text;
}

// A scene cache likewise, through objectPath.
TEST_F(CommandLineScene, CachePathOpensInTheViewer)
{
    writeCache(elsewhere);
    ASSERT_TRUE(elsewhere.exists("exported.qvn"));
    const std::string path = elsewhere.path() + "exported.qvn";
    EXPECT_EQ(WinMain(nullptr, nullptr, path.c_str(), 1), 0);
    EXPECT_STREQ(demoConfig.getString("loadedObject").getCString(), "exported");
    EXPECT_STREQ(demoConfig.getString("objectPath").getCString(), elsewhere.path().c_str());
    EXPECT_TRUE(seen.created);
    EXPECT_GT(seen.meshes, 0);
    EXPECT_GE(seen.renders, 1);
    for (const DebugCapture::Box& box : debug.boxes())
        ADD_FAILURE() << box.text;
}

// A texture the command-line scene names but the data set lacks ends the run with a report
// that says which file was looked for and which scene wanted it.
TEST_F(CommandLineScene, AMissingTextureNamesTheFileLookedForAndTheScene)
{
    destroyRenderer();
    std::string text = exporterSceneText(true);
    const std::string used = "samplechecker.jpg";
    text.replace(text.find(used), used.size(), "lion.jpg");
    elsewhere.write("scenes/savanna.wrl", text);
    const std::string path = elsewhere.path() + "scenes/savanna.wrl";
    EXPECT_EQ(WinMain(nullptr, nullptr, path.c_str(), 1), 1);
    const std::string expected = "Image::loadJPG - file not found:lion, looked for as " + std::string(DATAGEN_TREE) +
                                 "data/textures/lion.jpg (texturePath \"" + DATAGEN_TREE + "data/textures/\") by the scene " + path;
    std::vector<std::string> texts;
    for (const DebugCapture::Box& box : debug.boxes())
        texts.push_back(box.text);
    EXPECT_EQ(texts, std::vector<std::string>{expected});
    EXPECT_EQ(debug.userCount(expected), 1);
}
