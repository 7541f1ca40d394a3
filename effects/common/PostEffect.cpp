/*
 * Gives post effects their renderer and a frame update that does nothing.
 */
#include "effects/common/PostEffect.h"

PostEffect::PostEffect(Renderer* owner) : renderer(owner) {}

PostEffect::~PostEffect() = default;

void PostEffect::update(double) {}
