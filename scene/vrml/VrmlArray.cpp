/*
 * Grows the element list by one and hands back the new last element.
 */
#include "scene/vrml/VrmlArray.h"

VrmlVar& VrmlArray::append()
{
    const int i = elements.getSize();
    elements.setSize(i + 1);
    return elements[i];
}
