#pragma once

#include "app/LoadingScreen.h"
#include "core/FileIO.h"
#include "production/Cube.h"
#include "production/SectionRunState.h"
#include "production/ShowProgress.h"
#include "production/StandInSection.h"
#include "production/StandInTrace.h"
#include "tests/support/EffectFixture.h"
#include "tests/support/TempDirectory.h"

#include <string>
#include <vector>

// The effect fixture with the data set the build wrote as the program's data (the bundled
// configuration's folders under the build tree) and a Cube made on its renderer. The stand-in
// sections report to `trace` ("Part3 render 16", "Part1 update 0", ...); the run's flags
// start false for every test.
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
        StandInTrace::listen(
            [](const char* who, const char* call, int value, void* user) {
                static_cast<std::vector<std::string>*>(user)->push_back(std::string(who) + " " + call + " " +
                                                                        std::to_string(value));
            },
            &trace);
    }
    void TearDown() override
    {
        StandInTrace::listen(nullptr, nullptr);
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
        trace.clear();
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
    // Whether section i is still a stand-in (the real ones report no trace and clear with
    // colours of their own).
    bool standIn(int i) const { return dynamic_cast<StandInSection*>(cube->getSection(i)) != nullptr; }
    // The trace lines "PartN <call> <value>" of the stand-in sections, in section order.
    std::vector<std::string> standInLines(const std::string& call, int value = 0) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < StandInSection::SECTION_COUNT; ++i)
            if (standIn(i))
                out.push_back(std::string(StandInSection::nameOf(i)) + " " + call + " " + std::to_string(value));
        return out;
    }
    // The sections (by index) and the plain clears (-1) the renders since `from` cleared the
    // target with (depth-only clears left out).
    std::vector<int> clears(int from) const
    {
        std::vector<int> out;
        for (const RendererSpy::Call& call : spy->find(RendererRequest::CLEAR, from)) {
            if (!(call.value & Renderer::CLEAR_TARGET))
                continue;
            int which = -1;
            for (int i = 0; i < StandInSection::SECTION_COUNT; ++i) {
                const Color c = StandInSection::colourOf(i);
                if (c.r == call.color.r && c.g == call.color.g && c.b == call.color.b)
                    which = i;
            }
            out.push_back(which);
        }
        return out;
    }
    // The trace lines of one object ("" for all) with one call ("" for all).
    std::vector<std::string> traceOf(const std::string& who, const std::string& call = "render") const
    {
        std::vector<std::string> out;
        for (const std::string& line : trace) {
            const bool byWho = who.empty() || line.compare(0, who.size() + 1, who + " ") == 0;
            if (byWho && (call.empty() || line.find(" " + call + " ") != std::string::npos))
                out.push_back(line);
        }
        return out;
    }

    std::string bundled;
    SmartPtr<Cube> cube;
    std::vector<std::string> trace;
};
