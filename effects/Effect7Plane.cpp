#include "effects/Effect7Plane.h"

// One step: velocity bends towards the target, position follows, the matrix is rebuilt, age grows
// by one.
void Effect7Plane::step(const Vector& target, float steering, float speed)
{
    const Vector towards = (target - position).getNormalized();
    velocity.add((towards - velocity) * steering);
    position.add(velocity * speed);
    transform.lookAt(position, position - velocity, Vector(0.0f, 1.0f, 0.0f));
    ++age;
}
