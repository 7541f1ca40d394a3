#pragma once

#include "app/ProgramState.h"
#include "tests/remix/RemixFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

// A remix started as the application starts it (construction, init) on the built pictures and
// scenes and a script of the test's, whose commands the test runs phase by phase. Commands
// written from 0 for 1 s get their progress as the time: updateAt(i, t) runs the update phase
// with that t.
class StartedRemixFixture : public RemixFixture {
protected:
    void TearDown() override
    {
        programState.quit = false;
        RemixFixture::TearDown();
    }

    Remix& start(const std::string& script, const std::string& keys = "revision 2\n")
    {
        useBuiltPicturesAndScenes(keys);
        dir.write("remix.txt", script);
        remix = new Remix(renderer);
        remix->init();
        return *remix;
    }

    // The i-th timed command: the loader words ("= ...") are skipped.
    ASCommand& command(int i)
    {
        AktionsSkript& script = *remix->script;
        for (int k = 0; k < script.getCommandCount(); ++k)
            if (!script.getCommand(k).immediate && i-- == 0)
                return script.getCommand(k);
        ADD_FAILURE() << "no timed command " << i;
        return script.getCommand(0);
    }

    // The phases as the dispatch runs them; crossed is the startCrossed the handler sees.
    void startOf(int i) { remix->startCommand(&command(i), 0.0f); }
    void endOf(int i, bool crossed = false)
    {
        remix->startCrossed = crossed;
        remix->endCommand(&command(i), 0.0f);
    }
    void updateAt(int i, float t, bool crossed = false)
    {
        remix->startCrossed = crossed;
        ASCommand& c = command(i);
        remix->updateCommand(&c, c.start + t * c.duration);
    }
    // The update handler itself with any t (a NaN included), as a handler sees it.
    void updateWith(int i, float t, bool crossed = false)
    {
        remix->startCrossed = crossed;
        ASCommand& c = command(i);
        c.onUpdate(&c, t);
    }

    static constexpr float kNaN = NAN;
};
