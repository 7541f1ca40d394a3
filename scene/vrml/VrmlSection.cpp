/*
 * Grows the entry array by one and hands back the new slot.
 */
#include "scene/vrml/VrmlSection.h"

VrmlVar& VrmlSection::append()
{
    const int i = entries.getSize();
    entries.setSize(i + 1);
    return entries[i];
}
