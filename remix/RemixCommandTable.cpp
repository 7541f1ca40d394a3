/*
 * Defines the alias list and the two lookups over the command table, and checks both at compile
 * time. One check rejects an unnamed row before the end or a non-null last row; another rejects an
 * alias naming no row. findAliasRow resolves an alias only in a table that holds its target row.
 */
#include "remix/RemixCommandTable.h"

#include <cstring>

// Pairs of {script name, row name}; for example, "faderTo" runs row 1, "faderTp".
constexpr RemixCommandAlias remixCommandAliases[kRemixCommandAliasCount] = {
    {"faderTo", "faderTp"},
    {"animateSphereFadeIn", "animateSphereFadeInd"},
    {"animateMaxDistance", "setMaxDistance"},
    {"animateScale", "setScale"},
    {"IAnimateImageAlphaCompare", "animateImageAlphaCompare"},
};

namespace {

// Compares text inside constant expressions, where std::strcmp cannot run; equal only when both
// strings end together.
constexpr bool sameText(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Every row before the last has a name, and the last is the null row, all null.
constexpr bool endsWithItsOnlyNullRow()
{
    for (int i = 0; i < kRemixCommandCount; ++i)
        if (!remixCommandTable[i].name)
            return false;
    const RemixCommandEntry& last = remixCommandTable[kRemixCommandCount];
    return !last.name && !last.onStart && !last.onUpdate && !last.onEnd && !last.onFrame;
}

constexpr bool everyAliasNamesARow()
{
    for (const RemixCommandAlias& alias : remixCommandAliases) {
        bool found = false;
        for (int i = 0; i < kRemixCommandCount; ++i)
            found = found || sameText(alias.rowName, remixCommandTable[i].name);
        if (!found)
            return false;
    }
    return true;
}

} // namespace

static_assert(endsWithItsOnlyNullRow(),
              "remixCommandTable (RemixCommandTable.h): add a command as a named row above the last row, and "
              "keep {nullptr, nullptr, nullptr, nullptr, nullptr} last, as the row that ends the table");
static_assert(everyAliasNamesARow(), "remixCommandAliases: each alias's second name must be a row of remixCommandTable");

const RemixCommandEntry* findCommandRow(const RemixCommandEntry* table, const char* name)
{
    if (!table || !name)
        return nullptr;
    // The walk stops at the first null name.
    for (const RemixCommandEntry* row = table; row->name; ++row)
        if (std::strcmp(row->name, name) == 0)
            return row;
    return nullptr;
}

const RemixCommandEntry* findAliasRow(const RemixCommandEntry* table, const char* name)
{
    if (!name)
        return nullptr;
    for (const RemixCommandAlias& alias : remixCommandAliases)
        if (std::strcmp(alias.name, name) == 0)
            return findCommandRow(table, alias.rowName);
    return nullptr;
}
