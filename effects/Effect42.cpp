/*
 * Builds a swarm of copies circling the y axis. makeSwarm stores each point's height, radius and
 * speed, and copyPosition turns them into a position at the current time.
 */
#include "effects/Effect42.h"

#include "core/MathHelpers.h"

#include <cmath>

Effect42::Effect42(Renderer* owner) : AimedCopies(owner) {}

Effect42::~Effect42() = default;

void Effect42::init(const String& objectName)
{
    resetSettings();
    const int n = makeSwarm();
    buildCopies(objectName, n);
}

int Effect42::makeSwarm()
{
    points.setSize(points.getSize() + SWARM_SIZE);
    for (Vector& p : points) {
        const float r1 = randomUnit();
        const float r2 = randomUnit();
        const float r3 = randomUnit();
        // r3 x 10 degrees is converted to radians, at most about 0.1745 per second.
        p.set((r1 - 0.5f) * 1000.0f, r2 * 100.0f + 500.0f, r3 * 10.0f / 360.0f * 2.0f * 3.1415927f);
    }
    return points.getSize();
}

Vector Effect42::swarmPosition(const Vector& parameters, double seconds)
{
    // The offset means each point starts at its own angle at time 0; phi is computed in double.
    const double phi = (seconds + 1234.1234) * double(parameters.z);
    return Vector(parameters.y * float(std::sin(phi)), parameters.x, parameters.y * float(std::cos(phi)));
}

Vector Effect42::copyPosition(int j) const { return swarmPosition(points[j], time); }
