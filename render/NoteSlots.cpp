/*
 * Bounds-checked reads and writes of the note velocities; clear sets every slot to 0.
 */
#include "render/NoteSlots.h"

int NoteSlots::get(int index) const
{
    return index >= 0 && index < COUNT ? slots[index] : 0;
}

void NoteSlots::set(int index, int velocity)
{
    if (index >= 0 && index < COUNT)
        slots[index] = velocity;
}

void NoteSlots::clear()
{
    for (int& slot : slots)
        slot = 0;
}
