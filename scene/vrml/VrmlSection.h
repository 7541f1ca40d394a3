#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "scene/vrml/VrmlVar.h"

// The fields, arrays and child nodes of one read VRML node, in the order they were read. A
// section knows neither its type nor its name: both stand in the entry that holds it.
class VrmlSection : public Object {
public:
    // A new empty entry at the end. The reference is good until the next append.
    VrmlVar& append();
    int getCount() const { return entries.getSize(); }
    const VrmlVar& getEntry(int i) const { return entries[i]; }

    Array<VrmlVar> entries;
};
