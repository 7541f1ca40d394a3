#pragma once

#include "platform/win/MessageQueue.h"
#include "scene/RM_Object.h"
#include "tests/support/EffectFixture.h"

#include <cstdio>
#include <string>

// For effects that load scenes by name, on top of an effect fixture: a scene manager of the
// test's own, installed as the program's, reading VRML files that the test writes into its
// directory (textures, scenes and caches all there). Fatal errors' quit messages are dropped
// afterwards.
template <class Base>
class WithSceneFiles : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        this->config("texturePath \"\"\nvrmlPath \"\"\nobjectPath \"\"\n");
        previousObjects = RM_Object::setGlobal(&objects);
        objects.setRenderer(this->renderer);
    }
    void TearDown() override
    {
        RM_Object::setGlobal(previousObjects);
        platform::resetMessageQueue();
        Base::TearDown();
    }
    // A text file in the test's directory (a scene: "name.wrl").
    void writeText(const std::string& name, const std::string& text)
    {
        std::FILE* f = std::fopen((this->dir.path() + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    RM_Object objects;
    RM_Object* previousObjects = nullptr;
};

using SceneEffectFixture = WithSceneFiles<EffectFixture>;
