#pragma once

class Matrix;
class Renderer;

// A world matrix set to exactly the matrix given. Renderer::setObjectTransform multiplies in
// the global object transform, and getObjectTransform hands back that product; code that
// puts back a world matrix it read, or places something in absolute terms (the sky box
// around the eye, recorded shadow casters), suspends the global transform for the call.
class WorldMatrix {
public:
    static void setExact(Renderer& renderer, const Matrix& matrix, int index = 0);
};
