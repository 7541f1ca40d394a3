#pragma once

class Particles;
class Renderer;

// What the particle effects do alike around their drawing set: give it a material of one
// texture with its blend, and draw it at once rather than deferred.
class ParticleDrawing {
public:
    // A material of the set drawing `texture` unlit with back faces culled, with those blend
    // factors and blend operation (0 draws opaque). Returns its index.
    static int addMaterial(Particles& set, const char* texture, int srcBlend, int destBlend, int blendOp);

    // Defer mode 0, locked so that the set's own requests cannot defer its blended squares;
    // the set rebuilt and drawn (rebuild) or drawn as last built; then the lock released and
    // defer mode 1 again.
    static void drawAtOnce(Renderer* renderer, Particles& set, bool rebuild);
};
