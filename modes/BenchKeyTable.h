#pragma once

#include <functional>
#include <map>
#include <vector>

class Effect;

// The test bench's letter keys: each key has a row with two banks, the first (Shift up) and
// the Shift bank. A bank holds what the key's press and release do: effects run while it is
// down, or actions given the key's down state. A row whose Shift bank was never bound acts
// the same with or without Shift; a bank bound to nothing does nothing.
class BenchKeyTable {
public:
    enum Bank { FIRST, SHIFT };
    using Action = std::function<void(bool down)>;

    // setRunning(down) on the effect when the key goes down or up in that bank (a null
    // effect, one not built, binds the bank to nothing).
    void bind(int key, Bank bank, Effect* effect);
    void bind(int key, Bank bank, Action action);
    // The bank is bound, to nothing.
    void bindNothing(int key, Bank bank);

    // The key went down (or up) with Shift held or not: the chosen bank's effects and actions
    // in binding order. False when the key has no row.
    bool onKey(int key, bool shift, bool down) const;

    // Every bound (key, bank) pair, keys in ascending order, the first bank first.
    struct Binding {
        int key;
        Bank bank;
    };
    std::vector<Binding> bindings() const;
    // The effects a bank runs, in binding order (empty for actions and nothing).
    std::vector<Effect*> effectsOf(int key, Bank bank) const;

private:
    struct Entry {
        bool bound = false;
        std::vector<Action> actions;
        std::vector<Effect*> effects;
    };
    struct Row {
        Entry banks[2];
    };
    std::map<int, Row> rows;
};
