/*
 * Runs the homing picture planes on a fixed step. update turns elapsed time into whole steps, and
 * each step may release a plane into the first free slot and moves every live plane towards the
 * view's translation. render draws the one shared quad once per live plane, with that plane's
 * picture and matrix.
 */
#include "effects/Effect7.h"

#include "core/MathHelpers.h"
#include "effects/common/MeshQuad.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/mesh/RM_Texture.h"

#include <cmath>
#include <limits>

Effect7::Effect7(Renderer* owner) : Effect(owner) {}

Effect7::~Effect7() = default;

void Effect7::init()
{
    time = lastStepTime = 0.0;
    stepCount = 0;
    halfWidth = 100.0f;
    halfHeight = 60.0f;
    stepLength = double(1.0f / 60.0f);
    speed = 3.0f;
    steering = 0.03f;

    mesh = new Mesh();
    mesh->setMaterialCount(1);
    // Two-sided, since the planes turn as they steer and may show either face.
    mesh->getMaterial(0).twoSided = true;
    mesh->setTextureSetCount(1);
    MeshQuad quad;
    quad.corners[0].set(-halfWidth, halfHeight, 0.0f);
    quad.corners[1].set(halfWidth, halfHeight, 0.0f);
    quad.corners[2].set(halfWidth, -halfHeight, 0.0f);
    quad.corners[3].set(-halfWidth, -halfHeight, 0.0f);
    quad.color.set(0.5f, 0.5f, 0.5f, 1.0f);
    quad.appendTo(*mesh);
    mesh->createMeshDisplay(renderer, false);

    textures.setSize(0);
    for (const char* name : {"portraitA", "portraitB", "portraitC"})
        textures.add(RM_Texture::global().getTexture(name));
}

int Effect7::getPlaneCount() const
{
    int n = 0;
    for (const SmartPtr<Effect7Plane>& plane : planes)
        n += plane ? 1 : 0;
    return n;
}

void Effect7::update(double dt)
{
    if (!running)
        return;
    time += dt;
    // For example, 0.04 s since the last step gives 2.4, truncated to 2 steps; lastStepTime then
    // moves by 2/60 and about 0.0067 s carries over.
    const double steps = std::trunc((time - lastStepTime) / stepLength);
    // Also passes over a span that is not a number.
    if (!(steps >= 1.0))
        return;
    // Capped at the int maximum so the conversion stays defined for a huge or infinite span.
    const long long n = steps < double(std::numeric_limits<int>::max()) ? (long long)(steps)
                                                                         : std::numeric_limits<int>::max();
    for (long long i = 0; i < n; ++i) {
        step();
        // Advanced by whole steps rather than set to time, so the leftover fraction is kept for
        // the next update.
        lastStepTime += stepLength;
    }
}

int Effect7::addPlane(const Vector& where, const Vector& direction, const SmartPtr<Texture>& picture)
{
    // Slots [A, null, B] give slot 1; [A, B] has no gap, so the list grows to three and the plane
    // takes slot 2.
    int slot = 0;
    while (slot < planes.getSize() && planes[slot])
        ++slot;
    if (slot == planes.getSize())
        planes.setSize(slot + 1);
    SmartPtr<Effect7Plane> plane = new Effect7Plane();
    plane->position = where;
    plane->velocity = direction.getNormalized();
    plane->texture = picture;
    plane->age = 0;
    planes[slot] = plane;
    return slot;
}

void Effect7::step()
{
    // The release comes before the steering loop, so a new plane is stepped at once and has age 1
    // when the step ends.
    if (stepCount % RELEASE_EVERY == 0 && textures.getSize() > 0)
        addPlane(Vector(0.0f, 100.0f, 0.0f), Vector(0.0f, 0.0f, -1.0f), textures[randomBelow(textures.getSize())]);
    const Vector target = renderer->getViewTransform().getTranslation();
    for (SmartPtr<Effect7Plane>& plane : planes) {
        if (!plane)
            continue;
        plane->step(target, steering, speed);
        if (plane->age > LIFETIME)
            plane = SmartPtr<Effect7Plane>();
    }
    ++stepCount;
}

void Effect7::render(EngineObject*, int pass)
{
    if (!running || !(pass == PASS_FRAME || pass == PASS_GLOW || pass == PASS_MIRROR || pass == PASS_LAYER))
        return;
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    // One and one: the quad's colour is added onto the frame.
    renderer->setRenderState(RS_SRCBLEND, BLEND_ONE);
    renderer->setRenderState(RS_DESTBLEND, BLEND_ONE);
    renderer->setDeferMode(0);
    for (SmartPtr<Effect7Plane>& plane : planes) {
        if (!plane)
            continue;
        renderer->setTexture(0, plane->texture.get());
        renderer->setObjectTransform(plane->transform, 0);
        mesh->renderMeshDisplay();
    }
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
}
