#pragma once

#include "core/Array.h"
#include "core/SmartPtr.h"
#include "effects/common/Effect.h"
#include "effects/Effect33MainSpline.h"
#include "render/CubeTexture.h"
#include "render/SphereTexture.h"

// Forty closed tubes winding up wide, wobbling spirals, each turning about the vertical axis
// at its own rate while all of them scroll down through 20000 units; they reflect the cube
// texture "spirals_cube". Built once in init; a frame places and draws each tube.
//
// After drawing, the sphere map "spirals_envi" stays bound to stage 0 and SRCBLEND and
// DESTBLEND stay ONE: the (never filled) connector step between the tubes asks for them.
class Effect33 : public Effect {
public:
    enum { SPLINE_COUNT = 40 };

    explicit Effect33(Renderer* renderer);
    ~Effect33() override;

    // time 0, the two textures, and the 40 tubes built.
    void init();
    // Sets every parameter group of tube i of the set (segments, shape, frequencies, spin).
    static void configureSpline(Effect33MainSpline& spline, int i);

    // While running, in pass 1, 16 or any pass with the glow bit.
    void render(EngineObject* requester, int pass) override;

    SmartPtr<CubeTexture> environment;
    SmartPtr<SphereTexture> sphereMap;
    Array<SmartPtr<Effect33MainSpline>> splines;
};
