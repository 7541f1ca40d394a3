/*
 * Out-of-line logging defaults for Object's serialisation hooks, plus the reference release that
 * deletes an object once it is unheld.
 */
#include "core/Object.h"

#include "core/Debug.h"

void Object::serialize(wFile*)
{
    debugOutput("Object::serialize - called but not implemented");
}

void Object::import(wFile*)
{
    debugOutput("Object::import - called but not implemented");
}

void Object::releaseReference(Object* object)
{
    object->decRef();
    if (!object->isReferenced())
        delete object;
}
