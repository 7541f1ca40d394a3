#pragma once

#include "core/Array.h"
#include "core/SmartPtr.h"
#include "effects/common/Effect.h"
#include "modes/BenchKeyTable.h"

#include <functional>
#include <utility>

class Renderer;

// One row of the test bench: what a key bank runs, how its effects are made, and where the
// frame draws them. The bench holds its rows in one list, and init (making the effects and
// binding the keys), update and render all walk it in order: a new effect on the bench is
// one row of that list.
class BenchRow {
public:
    // Where the frame draws a row's effects. The stages come one after another in this order;
    // within a stage the rows are drawn in list order.
    enum Stage {
        // Drawn by the frame's own steps at their own places (the fog, the mirror, the shadow
        // map, the overlay), never by the stage walk.
        OWN,
        // Right after the background, lighting as the background left it (off).
        AFTER_BACKGROUND,
        // Under the white key light, set up just before.
        KEY_LIGHT,
        // With the renderer's lights enabled and updated and lighting on.
        ALL_LIGHTS,
        // Each after the row lighting: lighting off (an effect that lights itself switches it
        // on), the bench's lights on. Where a new effect goes.
        ROW_LIGHTING,
        // As ROW_LIGHTING, after the transparent triangles gathered so far are drawn.
        AFTER_DEFERRED,
    };
    // Makes copy `copy` (from 0) of the row's effect, its init done.
    using Make = std::function<SmartPtr<Effect>(Renderer* renderer, int copy)>;
    // Before copy `copy` is drawn in a frame, from the bench's clock t (seconds).
    using Place = std::function<void(Effect& effect, int copy, float t)>;
    // What the key does to the row's (first) effect instead of running it while it is down.
    using Action = std::function<void(Effect& effect, bool down)>;

    BenchRow(int key, BenchKeyTable::Bank bank, Stage stage, Make make)
        : key(key), bank(bank), stage(stage), make(std::move(make))
    {
    }

    // The key bank makes and runs this many copies.
    BenchRow& times(int count)
    {
        copies = count;
        return *this;
    }
    BenchRow& placedBy(Place value)
    {
        place = std::move(value);
        return *this;
    }
    // The key does this instead of running the row's effects.
    BenchRow& keyDoes(Action value)
    {
        action = std::move(value);
        return *this;
    }
    // Left running after it is made; every other row starts stopped.
    BenchRow& runsFromTheStart()
    {
        startsRunning = true;
        return *this;
    }

    int key;
    BenchKeyTable::Bank bank;
    Stage stage;
    Make make;
    int copies = 1;
    Place place;
    Action action;
    bool startsRunning = false;
    // The copies made, in order.
    Array<SmartPtr<Effect>> effects;
};

// A Make for effects of type T whose init takes the given arguments (the same for every copy).
template <typename T, typename... Args>
BenchRow::Make benchEffect(Args... args)
{
    return [args...](Renderer* renderer, int) -> SmartPtr<Effect> {
        SmartPtr<T> effect = new T(renderer);
        effect->init(args...);
        return effect;
    };
}

// A Place for effects of type T.
template <typename T, typename F>
BenchRow::Place benchPlace(F place)
{
    return [place](Effect& effect, int copy, float t) { place(static_cast<T&>(effect), copy, t); };
}

// An Action for effects of type T.
template <typename T, typename F>
BenchRow::Action benchAction(F action)
{
    return [action](Effect& effect, bool down) { action(static_cast<T&>(effect), down); };
}
