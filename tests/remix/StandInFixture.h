#pragma once

#include "app/DemoClock.h"
#include "app/ProgramState.h"
#include "core/FileIO.h"
#include "tests/remix/RecordingTable.h"
#include "tests/remix/RemixFixture.h"
#include "tests/remix/StagingScript.h"

#include <set>
#include <string>

// Mode 8 on the data set the build wrote, with the bundled configuration as the program reads
// it beside itself (the keys given first win over it).
class RemixOnStandInData : public RemixFixture {
protected:
    Remix& start(const std::string& keys, const RemixCommandEntry* table)
    {
        baseDirectory = builtTree().c_str();
        const std::string bundled = readWholeFile(builtTree() + "demo.cfg");
        EXPECT_FALSE(bundled.empty());
        config(keys + "mode 8\ngenerateQVN false\n" + bundled);
        remix = new Remix(renderer);
        remix->commandTable = table;
        remix->init();
        remix->setGlow(true);
        remix->precache();
        return *remix;
    }

    // The key that makes the remix read the staging script (written into the test's folder
    // with the fonts the remix reads beside it) instead of the data set's sample.
    std::string stagingKeys()
    {
        dir.write("misc/remix.txt", stagingScript());
        for (const char* font : {"FONT1.rlc", "FONT2.rlc"})
            dir.write(std::string("misc/") + font, readWholeFile(builtTree() + "data/misc/" + font));
        return "miscPath \"" + dir.path() + "misc/\"\n";
    }

    // Frames at the pinned times, each updated and rendered as the application frame does;
    // the rows the dispatch ran.
    std::set<int> play(std::initializer_list<float> times)
    {
        std::set<int> rows;
        for (float t : times) {
            recording::calls().clear();
            remix->time = t;
            remix->update(0.0);
            for (const recording::Call& c : recording::calls())
                rows.insert(c.row);
            renderer->beginScene();
            remix->render(nullptr, 1);
            renderer->endScene();
        }
        return rows;
    }

    void SetUp() override
    {
        RemixFixture::SetUp();
        setFixedTime(0.0);
    }
    void TearDown() override
    {
        // A script's "end" may have asked the program to quit.
        programState.quit = false;
        resetTime();
        RemixFixture::TearDown();
    }
};

