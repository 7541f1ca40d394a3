#pragma once

#include "remix/Remix.h"
#include "remix/RemixCommandTable.h"

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// The command table with every handler the remix table binds replaced by one that records its
// call: the row, the phase, t, the remix's startCrossed and the command's position. Names and
// filled columns are the remix table's.
namespace recording {

struct Call {
    int row;
    char phase; // 's' start, 'u' update, 'e' end, 'f' frame
    float t;
    bool crossed;
    int position;
};

inline std::vector<Call>& calls()
{
    static std::vector<Call> list;
    return list;
}

inline void note(int row, char phase, float t, const ASCommand* command)
{
    calls().push_back({row, phase, t, currentRemix && currentRemix->startCrossed, command->position});
}

template <int R>
void start(ASCommand* c) { note(R, 's', 0.0f, c); }
template <int R>
void update(ASCommand* c, float t) { note(R, 'u', t, c); }
template <int R>
void end(ASCommand* c) { note(R, 'e', 0.0f, c); }
template <int R>
void frame(ASCommand* c) { note(R, 'f', 0.0f, c); }

// Whether a column holds a handler. A function of its own: the table is a constant, and a
// handler's address tested in place draws the compiler's "never null" warning.
template <typename Handler>
bool filled(Handler handler)
{
    return handler != nullptr;
}

template <int R>
RemixCommandEntry row()
{
    const RemixCommandEntry& r = remixCommandTable[R];
    return {r.name, filled(r.onStart) ? start<R> : nullptr, filled(r.onUpdate) ? update<R> : nullptr,
            filled(r.onEnd) ? end<R> : nullptr, filled(r.onFrame) ? frame<R> : nullptr};
}

template <std::size_t... I>
std::array<RemixCommandEntry, kRemixCommandCount + 1> build(std::index_sequence<I...>)
{
    return {{row<int(I)>()..., {nullptr, nullptr, nullptr, nullptr, nullptr}}};
}

inline const RemixCommandEntry* table()
{
    static const std::array<RemixCommandEntry, kRemixCommandCount + 1> rows =
        build(std::make_index_sequence<kRemixCommandCount>());
    return rows.data();
}

// "u1:0.25*": phase, command position, t for updates, '*' when startCrossed was set.
inline std::string text(const Call& c)
{
    std::string s(1, c.phase);
    s += std::to_string(c.position);
    if (c.phase == 'u') {
        char t[32];
        std::snprintf(t, sizeof t, ":%g", double(c.t));
        s += t;
    }
    // A start sees whatever the last dispatched command left in startCrossed: not shown.
    if (c.crossed && c.phase != 's')
        s += '*';
    return s;
}

} // namespace recording
