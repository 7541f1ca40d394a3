#pragma once

#include "app/DemoClock.h"
#include "remix/RemixCommandArgs.h"
#include "tests/remix/RemixFixture.h"
#include "tests/remix/StateText.h"
#include "tests/support/FaderFixture.h"

#include <string>
#include <vector>

// A table case over a script: the state a probe reads after the dispatch at each time.
struct StateCase {
    const char* what;
    const char* script;
    std::string (*probe)(Remix&);
    std::vector<std::pair<float, const char*>> steps;
};

// A remix without init staged for its command handlers: the script read from text and
// loaded, ten matrix routers, made the running remix; then dispatched at chosen times.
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
};

