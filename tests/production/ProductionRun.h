#pragma once

#include "core/MathHelpers.h"
#include "production/CubeFactory.h"
#include "production/SectionRunState.h"
#include "production/ShowProgress.h"
#include "render/EngineContext.h"
#include "tests/support/DataSetRun.h"

#include <string>

// The production played by the application frame in the test's process on the data set the
// build wrote, rendered out with the bundled configuration under the test's keys; each run
// starts from what a new process starts with.
class ProductionRun : public DataSetRun {
protected:
    ProductionRun() : DataSetRun(1, &createCube, DATAGEN_TREE, DATAGEN_CONFIG) {}
    void SetUp() override
    {
        DataSetRun::SetUp();
        freshRun();
    }
    void TearDown() override
    {
        DataSetRun::TearDown();
        freshRun();
    }
    // What a new process starts with: the run's flags false, no faders.
    static void freshRun()
    {
        showProgress = ShowProgress();
        sectionRunState = SectionRunState();
        engineContext.getFaders().setSize(0);
    }
    void endRun()
    {
        textures.clear();
        finish();
        freshRun();
    }
    // Starts the production rendering out into folder/ (rate frames a second, width x height)
    // with these keys over the bundled ones; demo files are read from the test's folder.
    void startRun(const std::string& folder, const std::string& keys, int rate, int width, int height)
    {
        const std::string text =
            renderOutKeys(folder, rate, width, height) + "demoPath \"" + temp.path() + "\"\n" + keys;
        configure(text + "\n" + bundled);
        // The sections scatter their boxes with the runtime generator: every run draws alike.
        engineSrand(1);
        start(width, height);
        ASSERT_NE(app->getMainPart(), nullptr);
        ASSERT_TRUE(app->isRenderingOut());
    }
};
