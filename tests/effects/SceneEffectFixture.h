#pragma once

#include "platform/win/MessageQueue.h"
#include "scene/RM_Object.h"
#include "tests/support/EffectFixture.h"

#include <cstdio>
#include <string>

// The effect fixture for effects that load scenes by name: a scene manager of the test's own,
// installed as the program's, reading VRML files that the test writes into its directory
// (textures, scenes and caches all there). Fatal errors' quit messages are dropped afterwards.
class SceneEffectFixture : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        config("texturePath \"\"\nvrmlPath \"\"\nobjectPath \"\"\n");
        previousObjects = RM_Object::setGlobal(&objects);
        objects.setRenderer(renderer);
    }
    void TearDown() override
    {
        RM_Object::setGlobal(previousObjects);
        platform::resetMessageQueue();
        EffectFixture::TearDown();
    }
    // A text file in the test's directory (a scene: "name.wrl").
    void writeText(const std::string& name, const std::string& text)
    {
        std::FILE* f = std::fopen((dir.path() + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    RM_Object objects;
    RM_Object* previousObjects = nullptr;
};
