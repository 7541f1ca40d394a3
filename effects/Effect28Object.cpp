/*
 * Builds the sheet's index grid of points and quads, and finds each pin's place on its quad by
 * bilinear blending of the four corners.
 */
#include "effects/Effect28Object.h"

void Effect28Object::build(int columns, int rows)
{
    points.setSize(points.getSize() + (columns + 1) * (rows + 1));
    quads.setSize(quads.getSize() + columns * rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int k = (columns + 1) * r + c;
            Effect28QuadPoly& quad = quads[columns * r + c];
            quad.k1 = k;
            quad.k2 = k + 1;
            // Example with columns 30: quad (1, 0) has k = 31 and corners 31, 32, 62, 61, going
            // round the cell.
            quad.k3 = k + columns + 2;
            quad.k4 = k + columns + 1;
        }
}

Vector Effect28Object::pinPosition(const Effect28Particle& pin) const
{
    const Effect28QuadPoly& quad = quads[pin.quad];
    const Vector& k1 = points[quad.k1];
    const Vector& k2 = points[quad.k2];
    const Vector& k3 = points[quad.k3];
    const Vector& k4 = points[quad.k4];
    const Vector p1 = k1 + (k2 - k1) * pin.u;
    const Vector p2 = k4 + (k3 - k4) * pin.u;
    // With u = v = 0.5 the result is the average of the quad's four corners.
    return p2 + (p1 - p2) * pin.v;
}
