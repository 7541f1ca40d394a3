/*
 * Holds RemixScene's out-of-line defaulted destructor.
 */
#include "remix/RemixScene.h"

RemixScene::~RemixScene() = default;
