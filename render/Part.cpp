/*
 * Each query is passed straight to the owner, which must be non-null and still alive whenever one
 * is called.
 */
#include "render/Part.h"

#include "render/MainPart.h"

Part::Part(MainPart* owner) : owner(owner) {}

Part::~Part() = default;

int Part::getCurrentNote() { return owner->getCurrentNote(); }
int Part::getNote(int index) { return owner->getNote(index); }
float Part::getFader(int index) { return owner->getFader(index); }
float Part::getFloatValue() { return owner->getFloatValue(); }
Renderer* Part::getRenderer() { return owner->getRenderer(); }
