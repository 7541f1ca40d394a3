/*
 * Keeps two banks of bindings for each key in an ordered map. Any bind marks its bank bound, even
 * with nothing in it. onKey uses the Shift bank only when Shift is held and that bank was bound.
 */
#include "modes/BenchKeyTable.h"

#include "effects/common/Effect.h"

void BenchKeyTable::bind(int key, Bank bank, Effect* effect)
{
    // operator[] makes the row on its first bind.
    Entry& entry = rows[key].banks[bank];
    entry.bound = true;
    // A null effect still marks the bank bound, so a Shift bank bound this way hides the first
    // bank instead of falling back to it.
    if (!effect)
        return;
    entry.effects.push_back(effect);
    // Only the raw pointer is captured: the effect has to outlive any key sent through this table.
    entry.actions.push_back([effect](bool down) { effect->setRunning(down); });
}

void BenchKeyTable::bind(int key, Bank bank, Action action)
{
    Entry& entry = rows[key].banks[bank];
    entry.bound = true;
    entry.actions.push_back(std::move(action));
}

void BenchKeyTable::bindNothing(int key, Bank bank)
{
    rows[key].banks[bank].bound = true;
}

bool BenchKeyTable::onKey(int key, bool shift, bool down) const
{
    const auto row = rows.find(key);
    if (row == rows.end())
        return false;
    const Entry& shifted = row->second.banks[SHIFT];
    // Example: a key bound only in FIRST and pressed with Shift finds its Shift bank unbound, so
    // FIRST's actions run.
    const Entry& entry = shift && shifted.bound ? shifted : row->second.banks[FIRST];
    for (const Action& action : entry.actions)
        action(down);
    // True whenever the row exists, even when the chosen bank has no actions.
    return true;
}

std::vector<BenchKeyTable::Binding> BenchKeyTable::bindings() const
{
    std::vector<Binding> result;
    for (const auto& row : rows)
        for (int bank = FIRST; bank <= SHIFT; ++bank)
            if (row.second.banks[bank].bound)
                result.push_back({row.first, Bank(bank)});
    return result;
}

std::vector<Effect*> BenchKeyTable::effectsOf(int key, Bank bank) const
{
    const auto row = rows.find(key);
    if (row == rows.end())
        return {};
    return row->second.banks[bank].effects;
}
