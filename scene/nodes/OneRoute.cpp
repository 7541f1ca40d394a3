/*
 * Writes and reads a route as its four names in one fixed order, so import must mirror serialize
 * exactly.
 */
#include "scene/nodes/OneRoute.h"

void OneRoute::serialize(wFile* file)
{
    fromNode.serialize(file);
    fromField.serialize(file);
    toNode.serialize(file);
    toField.serialize(file);
}

void OneRoute::import(wFile* file)
{
    fromNode.import(file);
    fromField.import(file);
    toNode.import(file);
    toField.import(file);
}
