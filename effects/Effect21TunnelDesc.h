#pragma once

#include "core/Object.h"

// One attractor of the funnel tunnel: where it sits in the tile's plane, how far it reaches,
// how deep it pulls and how far it turns the texture. Elements made by the array carry no
// values until the tunnel first places them.
class Effect21TunnelDesc : public Object {
public:
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
    float strength = 0.0f;
    float phase = 0.0f;
};
