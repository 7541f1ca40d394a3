#include "render/NoteSlots.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Every slot holds a velocity of its own, so a write that lands on the wrong slot shows.
NoteSlots numbered()
{
    NoteSlots notes;
    for (int i = 0; i < NoteSlots::COUNT; ++i)
        notes.set(i, 100 + i);
    return notes;
}

TEST(NoteSlots, ReadsAndWritesOnlyTheFiftyNotes)
{
    struct Case {
        int index;
        bool held; // one of the fifty
    };
    const Case cases[] = {
        {0, true}, {1, true}, {48, true}, {49, true},
        {-1, false}, {50, false}, {51, false}, {INT_MIN, false}, {INT_MAX, false},
    };
    for (const Case& c : cases) {
        NoteSlots notes = numbered();
        EXPECT_EQ(notes.get(c.index), c.held ? 100 + c.index : 0) << c.index;
        notes.set(c.index, 7);
        EXPECT_EQ(notes.get(c.index), c.held ? 7 : 0) << c.index;
        // The other slots are as they were.
        for (int i = 0; i < NoteSlots::COUNT; ++i) {
            if (i != c.index) {
                EXPECT_EQ(notes[i], 100 + i) << c.index << " slot " << i;
            }
        }
    }
}

TEST(NoteSlots, StartAndClearLetEveryNoteGo)
{
    const NoteSlots fresh;
    NoteSlots held = numbered();
    held.clear();
    for (int i = 0; i < NoteSlots::COUNT; ++i) {
        EXPECT_EQ(fresh.get(i), 0) << i;
        EXPECT_EQ(held.get(i), 0) << i;
    }
}

} // namespace
