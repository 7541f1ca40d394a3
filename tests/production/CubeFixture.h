#pragma once

#include "app/LoadingScreen.h"
#include "core/FileIO.h"
#include "production/Cube.h"
#include "production/SectionRunState.h"
#include "production/ShowProgress.h"
#include "tests/support/EffectFixture.h"
#include "tests/support/TempDirectory.h"

#include <string>
#include <vector>

// The effect fixture with the data set the build wrote as the program's data (the bundled
// configuration's folders under the build tree) and a Cube made on its renderer; the run's
// flags start false for every test.
class CubeFixture : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        baseDirectory = DATAGEN_TREE;
        bundled = readWholeFile(DATAGEN_CONFIG);
        ASSERT_FALSE(bundled.empty()) << DATAGEN_CONFIG;
        config(bundled);
        showProgress = ShowProgress();
        sectionRunState = SectionRunState();
    }
    void TearDown() override
    {
        cube.release();
        LoadingScreen::discard();
        showProgress = ShowProgress();
        sectionRunState = SectionRunState();
        EffectFixture::TearDown();
    }

    // A Cube through init, setGlow and precache, as the application frame starts it; the
    // configuration's own keys come first (they win over the bundled ones).
    void makeCube(const std::string& keys = "", bool glow = true)
    {
        config(keys + "\n" + bundled);
        cube = new Cube(renderer);
        cube->init();
        cube->setGlow(glow);
        cube->precache();
    }

    // One frame as the application frame renders it.
    void frame(int pass = PASS_FRAME)
    {
        renderer->beginScene();
        cube->render(nullptr, pass);
        renderer->endScene();
    }
    void hold(std::initializer_list<int> notes, int velocity = 100)
    {
        for (int n : notes)
            cube->setNote(n, velocity);
    }
    void releaseAll()
    {
        for (int n = 0; n < Cube::NOTE_COUNT; ++n)
            cube->setNote(n, 0);
    }
    // The clears of the colour target the renders since `from` asked for (depth-only clears
    // left out).
    int targetClears(int from) const
    {
        int count = 0;
        for (const RendererSpy::Call& call : spy->find(RendererRequest::CLEAR, from))
            count += (call.value & Renderer::CLEAR_TARGET) != 0;
        return count;
    }

    std::string bundled;
    SmartPtr<Cube> cube;
};
