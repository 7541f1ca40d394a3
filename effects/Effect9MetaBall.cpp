/*
 * Defines the ball's constructor and destructor as defaults; the fields carry their own
 * initialisers.
 */
#include "effects/Effect9MetaBall.h"

Effect9MetaBall::Effect9MetaBall() = default;

Effect9MetaBall::~Effect9MetaBall() = default;
