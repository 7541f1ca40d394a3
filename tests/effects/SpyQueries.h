#pragma once

#include "tests/support/RendererSpy.h"

#include <cstdint>
#include <vector>

// What held at a draw, read from the spy's record: effects that change states between several
// draws of one render are checked draw by draw.
namespace spyQueries {

// The value of a render state in force at call `at`: the last accepted request in [from, at),
// or `otherwise` when there was none.
inline std::uint32_t stateAt(const RendererSpy& spy, int from, int at, RenderState state, std::uint32_t otherwise)
{
    std::uint32_t value = otherwise;
    for (const RendererSpy::Call& c : spy.between(from, at))
        if (!c.isNote && c.kind == RendererRequest::RENDER_STATE && c.index == state && !c.refused)
            value = c.value;
    return value;
}

// Marks of the triangle draws since `from`.
inline std::vector<int> draws(const RendererSpy& spy, int from)
{
    std::vector<int> at;
    const std::vector<RendererSpy::Call> all = spy.between(from);
    for (size_t i = 0; i < all.size(); ++i)
        if (!all[i].isNote && all[i].kind == RendererRequest::DRAW_TRIANGLES)
            at.push_back(from + int(i));
    return at;
}

} // namespace spyQueries
