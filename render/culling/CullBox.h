#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

// A box around vertex positions, grown one position at a time. It is known once it holds a
// position, unless a position was no number or something in it could not be placed: such a box
// has no place to test against, and what it bounds is always drawn.
class CullBox {
public:
    float low[3] = {kFar, kFar, kFar};
    float high[3] = {-kFar, -kFar, -kFar};

    bool known() const { return state == HOLDS; }
    void take(const float p[3])
    {
        if (state == SPOILT)
            return;
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            state = SPOILT;
            return;
        }
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
        state = HOLDS;
    }
    void spoil() { state = SPOILT; }

private:
    static constexpr float kFar = std::numeric_limits<float>::infinity();
    enum State { EMPTY, HOLDS, SPOILT };
    State state = EMPTY;
};
