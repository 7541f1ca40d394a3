#pragma once

#include "app/DemoClock.h"
#include "app/ProgramState.h"
#include "remix/RemixCommandArgs.h"
#include "tests/remix/RemixFixture.h"
#include "tests/remix/StateText.h"
#include "tests/support/FaderFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// A table case over a script: the state a probe reads after the dispatch at each time.
struct StateCase {
    const char* what;
    const char* script;
    std::string (*probe)(Remix&);
    std::vector<std::pair<float, const char*>> steps;
};

// Remixes for the command handlers. stage: a remix without init, the script read from text and
// loaded, ten matrix routers, made the running remix, then dispatched at chosen times; start:
// one started as the application starts it (below).
class CommandFixture : public RemixFixture {
protected:
    void SetUp() override
    {
        RemixFixture::SetUp();
        RemixCommandArgs::forgetReports();
        setFixedTime(0.0);
    }
    void TearDown() override
    {
        // An "end" may have asked the program to quit.
        programState.quit = false;
        resetTime();
        RemixFixture::TearDown();
    }

    Remix& stage(const std::string& script, int revision = 2)
    {
        remixWithScript(script);
        remix->revision = revision;
        for (int i = 0; i < Remix::ROUTER_COUNT; ++i) {
            SmartPtr<RemixMatrixRouter> router = new RemixMatrixRouter();
            router->owner = remix.get();
            remix->matrixRouters.add(router);
        }
        remix->loadScript();
        currentRemix = remix.get();
        return *remix;
    }

    // Each case on a fresh remix of the loader words and its script, in revision 2.
    template <std::size_t N>
    void runCases(const std::string& loader, const StateCase (&cases)[N])
    {
        for (const StateCase& c : cases) {
            stage(loader + c.script);
            for (const auto& [now, expected] : c.steps) {
                at(now);
                EXPECT_EQ(c.probe(*remix), expected) << c.what << " at " << now;
            }
        }
        EXPECT_TRUE(capture.boxes().empty());
    }

    // The dispatch of the remix's revision at now.
    void at(float now)
    {
        if (remix->revision == 1)
            remix->processEventsIncremental(now);
        else
            remix->processEvents(now);
    }

    // A whole update ending at now after dt: the dispatch, then the scene clocks.
    void frame(double now, double dt)
    {
        remix->time = now - dt;
        remix->update(dt);
    }

    // The program's faders come back after the test.
    FaderFixture faders;

    RemixScene& scene(int n) { return *remix->getScene(n); }
    RemixImageContainer& layer(int n) { return *remix->getImageContainer(n); }
    RemixMatrixRouter& router(int n) { return *remix->matrixRouters[n]; }

    // The debug lines that name a text.
    int linesWith(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : capture.lines())
            n += line.find(text) != std::string::npos;
        return n;
    }

    // -- A remix started as the application starts it (construction, init) on the built
    // pictures and scenes and a script of the test's, its commands run phase by phase.
    // Commands written from 0 for 1 s get their progress as the time: updateAt(i, t) runs the
    // update phase with that t.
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

