#pragma once

#include "app/LoadingScreen.h"
#include "core/FileIO.h"
#include "core/IniFile.h"
#include "platform/win/MessageQueue.h"
#include "remix/Remix.h"
#include "scene/RM_Object.h"
#include "tests/support/SceneFixture.h"

#include <string>

// A headless renderer with texture and scene managers of the test's own, every data path in
// the test's folder (extra configuration keys may follow), and a remix made on demand.
class RemixFixture : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        configure("");
        previousObjects = RM_Object::setGlobal(&objects);
        objects.setRenderer(renderer);
    }

    void TearDown() override
    {
        // An init without its precache leaves the loading screen up.
        LoadingScreen::discard();
        remix = nullptr;
        RM_Object::setGlobal(previousObjects);
        platform::resetMessageQueue();
        SceneFixture::TearDown();
    }

    // The given keys, then every path in the test folder and the scene cache off (the first
    // of two equal keys wins).
    void configure(const std::string& extra)
    {
        config(extra + "texturePath \"\"\nvrmlPath \"\"\nobjectPath \"\"\nmiscPath \"\"\ngenerateQVN false\n");
    }

    // A remix without init holding a script read from text (the loader and dispatch need no
    // more).
    Remix& remixWithScript(const std::string& text, const RemixCommandEntry* table = remixCommandTable)
    {
        remix = new Remix(renderer);
        remix->script = new AktionsSkript(table);
        remix->script->readText(text.data(), int(text.size()), "remix.txt");
        return *remix;
    }

    // The data set the build wrote: its folder with a trailing separator.
    static std::string builtTree() { return DATAGEN_TREE; }

    // Pictures and scenes from the built data set; the script and the font maps in the test's
    // folder (the maps copied there), so that a test writes its own remix.txt.
    void useBuiltPicturesAndScenes(const std::string& extra)
    {
        const std::string data = builtTree() + "data/";
        configure("texturePath \"" + data + "textures/\"\nvrmlPath \"" + data + "vrml/\"\n" + extra);
        for (const char* font : {"FONT1.rlc", "FONT2.rlc"})
            dir.write(font, readWholeFile(data + "misc/" + font));
    }

    // A scene file holding one box node of that name.
    void writeScene(const std::string& sceneName, const std::string& nodeName)
    {
        dir.write(sceneName + ".wrl", "#VRML V2.0 utf8\nDEF " + nodeName +
                                          " Transform { children [ Shape { appearance Appearance { material "
                                          "Material { } } geometry IndexedFaceSet { coord Coordinate { point [ 0 "
                                          "0 0, 10 0 0, 0 10 0 ] } coordIndex [ 0, 1, 2, -1 ] } } ] }\n");
    }

    RM_Object objects;
    RM_Object* previousObjects = nullptr;
    SmartPtr<Remix> remix;
};
