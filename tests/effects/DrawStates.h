#pragma once

// What an effect requested before its first draw, for the protocol tests of the overlays and
// tunnels.

#include "tests/support/RendererSpy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace drawStates {

using States = std::vector<std::pair<int, std::uint32_t>>;

// Unlit, blended with the weights ONE and ONE, without depth writes; then `more`.
inline States oneOneUnlit(const States& more = {})
{
    States states = {{RS_LIGHTING, 0}, {RS_ALPHABLENDENABLE, 1}, {RS_SRCBLEND, BLEND_ONE}, {RS_DESTBLEND, BLEND_ONE},
                     {RS_ZWRITEENABLE, 0}};
    states.insert(states.end(), more.begin(), more.end());
    return states;
}

// The mark of the first triangle draw from `from` on (the end when there is none).
inline int firstDraw(const RendererSpy& spy, int from)
{
    int draw = from;
    while (draw < spy.mark() && spy.calls()[size_t(draw)].kind != RendererRequest::DRAW_TRIANGLES)
        ++draw;
    return draw;
}

// Each of `wanted` was requested from `from` up to the first draw, and the texture and defer
// requests there were `bindings` in order.
inline ::testing::AssertionResult beforeFirstDraw(const RendererSpy& spy, int from, const States& wanted,
                                                  const std::vector<std::string>& bindings)
{
    const int draw = firstDraw(spy, from);
    if (draw == spy.mark())
        return ::testing::AssertionFailure() << "nothing drawn";
    const States before = spy.renderStates(from, draw);
    std::string missing;
    for (const std::pair<int, std::uint32_t>& s : wanted)
        if (std::find(before.begin(), before.end(), s) == before.end())
            missing += std::string(" ") + RendererSpy::renderStateName(s.first) + "=" + std::to_string(s.second);
    if (!missing.empty())
        return ::testing::AssertionFailure() << "not requested before the draw:" << missing;
    const std::vector<std::string> got =
        spy.sequence(from, draw, {RendererRequest::SET_TEXTURE, RendererRequest::DEFER_MODE});
    if (got != bindings) {
        std::string text;
        for (const std::string& g : got)
            text += " [" + g + "]";
        return ::testing::AssertionFailure() << "textures and defer modes:" << text;
    }
    return ::testing::AssertionSuccess();
}

// The last render states requested from `from` on are `tail`, in order.
inline ::testing::AssertionResult endsWith(const RendererSpy& spy, int from, const States& tail)
{
    const States all = spy.renderStates(from);
    if (all.size() < tail.size() || !std::equal(tail.begin(), tail.end(), all.end() - long(tail.size())))
        return ::testing::AssertionFailure() << "the render states end otherwise";
    return ::testing::AssertionSuccess();
}

} // namespace drawStates
