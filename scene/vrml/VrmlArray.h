#pragma once

#include "core/Array.h"
#include "core/Object.h"
#include "scene/vrml/VrmlVar.h"

// The elements of one bracketed VRML list, in file order; elements carry no name.
class VrmlArray : public Object {
public:
    // A new empty element at the end. The reference is good until the next append.
    VrmlVar& append();
    int getCount() const { return elements.getSize(); }
    const VrmlVar& getElement(int i) const { return elements[i]; }

    Array<VrmlVar> elements;
};
