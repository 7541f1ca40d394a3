/*
 * Checks an effect against the pass mask it claims and the render state it leaves. passGating
 * renders it once per pass in a scene of its own and uses spy marks to see what it requested;
 * restored reads the renderer's current states afterwards.
 */
#include "tests/support/EffectChecks.h"

#include "render/EngineObject.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"
#include "tests/support/RendererSpy.h"

#include <string>
#include <vector>

namespace effectChecks {

::testing::AssertionResult passGating(Renderer* renderer, RendererSpy& spy, EngineObject& effect,
                                      const PassGating& gating)
{
    for (int pass : kRenderPasses) {
        renderer->beginScene();
        // The marks bracket only the effect's render, so the scene's own begin and end calls are
        // never attributed to it.
        const int from = spy.mark();
        effect.render(gating.requester, pass);
        const int to = spy.mark();
        renderer->endScene();
        // With drawPasses 5, passes 1 and 4 are handled and pass 2 must request nothing; the first
        // offending pass ends the check.
        const bool handled = (pass & gating.drawPasses) != 0;
        if (!handled && spy.anything(from, to)) {
            std::string calls;
            for (const std::string& call : spy.sequence(from, to))
                calls += "\n  " + call;
            return ::testing::AssertionFailure() << "pass " << pass << " is not the effect's, yet:" << calls;
        }
        if (handled && gating.mustDraw && !spy.anything(from, to))
            return ::testing::AssertionFailure() << "pass " << pass << " requested nothing";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult restored(const Renderer* renderer, bool glowFamily)
{
    struct Expected {
        RenderState state;
        uint32_t value;
    };
    std::vector<Expected> expected = {{RS_ZWRITEENABLE, 1}, {RS_ALPHABLENDENABLE, 0}};
    if (glowFamily)
        expected.push_back({RS_ZFUNC, CMP_LESSEQUAL});
    // Every mismatch is gathered first, so one failure names all states left wrong.
    std::string problems;
    for (const Expected& e : expected) {
        const uint32_t value = renderer->getRenderState(e.state);
        if (value != e.value)
            problems += std::string(RendererSpy::renderStateName(e.state)) + " left at " + std::to_string(value) +
                        " (expected " + std::to_string(e.value) + "); ";
    }
    if (renderer->getDeferMode() != 1)
        problems += "defer mode left at " + std::to_string(renderer->getDeferMode()) + " (expected 1)";
    if (!problems.empty())
        return ::testing::AssertionFailure() << problems;
    return ::testing::AssertionSuccess();
}

} // namespace effectChecks
