// Effect48, the particle fields. Sections:
//   construction and init
//   the step clock and update
//   emitters and fields: find, add, remove
//   the simulation: emission, steps forward and backward, the fields' sum
//   drawing
#include "effects/Effect48.h"

#include "core/MathHelpers.h"
#include "effects/common/ParticleDrawing.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"

#include <cmath>

namespace {

// Linear search by pointer identity. addBound refuses a second record for the same object, so the
// first match is the only one; an empty array gives -1.
template <class Record>
int findBound(const Array<Record>& records, const OneMesh* mesh)
{
    for (int i = 0; i < records.getSize(); ++i)
        if (records[i].mesh == mesh)
            return i;
    return -1;
}

// A new record bound to the object, or null when the object has one already (or is none).
template <class Record>
Record* addBound(Array<Record>& records, const SmartPtr<OneMesh>& mesh)
{
    // A refused add returns null, so the add* callers skip their settings and an existing record
    // keeps its own values.
    if (!mesh || findBound(records, mesh.get()) >= 0)
        return nullptr;
    Record record;
    record.mesh = mesh;
    // add returns the new record's index; the pointer lets the add* methods fill in their settings
    // at once.
    return &records[records.add(record)];
}

// The last record takes the removed one's place.
template <class Record>
void removeBound(Array<Record>& records, const SmartPtr<OneMesh>& mesh)
{
    // Removal does not keep order: with records A, B, C, removing A leaves C, B. An index taken
    // from a find* before a remove may name another record after it.
    const int i = findBound(records, mesh.get());
    if (i < 0)
        return;
    const int last = records.getSize() - 1;
    if (i != last)
        records[i] = records[last];
    records.setSize(last);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and init

Effect48::Effect48(Renderer* owner) : Effect(owner) {}

Effect48::~Effect48() = default;

void Effect48::init()
{
    // Assigning a new set drops the effect's hold on any previous one, so a second init starts
    // from a fresh set.
    particles = new Particles(renderer);
    ParticleDrawing::addMaterial(*particles, "particle_dust", BLEND_SRCALPHA, BLEND_INVSRCALPHA, BLENDOP_ADD);
    particles->addParticles(PARTICLE_COUNT);
    // One slot per particle of the set, also when init runs again.
    particleList.setSize(particles->getCount());
    // Velocities are left as they were; a parked slot still moves by its velocity in every step,
    // like any other slot.
    for (Effect48Particle& slot : particleList) {
        slot.park();
        slot.size = randomUnit();
        slot.color.set(1.0f, 1.0f, 1.0f, 1.0f);
        slot.life = 0;
    }
    // Both clocks go to 0 so the next update counts steps from a clean start; nextParticle 0
    // restarts the ring.
    time = 0.0;
    simTime = 0.0;
    nextParticle = 0;
    sizeFactor = 1.0f;
    color.set(1.0f, 1.0f, 1.0f, 1.0f);
    texture = nullptr;
    newtonConstant = 0.0981f;
    renderType = 0;
    timeScale = 1.0f;
}

// ---------------------------------------------------------------------------------------------
// The step clock and update

int Effect48::takeSteps(double time, double& simTime)
{
    // Whole milliseconds, then whole steps, both toward zero; counted as doubles so that a
    // clock jump of any size is measured without overflowing an integer.
    const double steps = std::trunc(std::trunc((time - simTime) * 1000.0) / 10.0);
    // A NaN in either clock gives NaN here; then no step is taken and simTime stays where it was.
    if (std::isnan(steps))
        return 0;
    // simTime moves by every whole step, even those past the cap. A gap of 0.5 s is 500 ms or 50
    // steps: simTime gains 0.5 and 20 are returned. A gap of -0.037 s is -37 ms or -3 steps:
    // simTime loses 0.03 and the 7 ms remainder waits for later updates.
    simTime += steps * 10.0 / 1000.0;
    if (steps > MAX_STEPS)
        return MAX_STEPS;
    if (steps < -MAX_STEPS)
        return -MAX_STEPS;
    return int(steps);
}

void Effect48::update(double dt)
{
    // A stopped effect keeps both clocks and every slot where they are.
    if (!running)
        return;
    // A negative timeScale runs the clock back, and takeSteps turns that into backward steps.
    time += double(timeScale) * dt;
    const int steps = takeSteps(time, simTime);
    // Taken once before the steps, so every step of this update, forward or backward, sees the
    // objects where they are now.
    takeWorldMatrices();
    // Only one of the two loops runs, chosen by the sign of steps.
    for (int i = 0; i < steps; ++i)
        stepForward();
    for (int i = 0; i < -steps; ++i)
        stepBackward();
}

void Effect48::takeWorldMatrices()
{
    for (Effect48Emitter& emitter : emitters)
        emitter.takeWorldMatrix();
    for (Effect48NewtonField& field : newtonFields)
        field.takeWorldMatrix();
    for (Effect48ForceField& field : forceFields)
        field.takeWorldMatrix();
    for (Effect48AccelField& field : accelFields)
        field.takeWorldMatrix();
    for (Effect48TwirlField& field : twirlFields)
        field.takeWorldMatrix();
}

// ---------------------------------------------------------------------------------------------
// Emitters and fields

int Effect48::findEmitter(const SmartPtr<OneMesh>& mesh) const { return findBound(emitters, mesh.get()); }
int Effect48::findNewtonField(const SmartPtr<OneMesh>& mesh) const { return findBound(newtonFields, mesh.get()); }
int Effect48::findForceField(const SmartPtr<OneMesh>& mesh) const { return findBound(forceFields, mesh.get()); }
int Effect48::findAccelField(const SmartPtr<OneMesh>& mesh) const { return findBound(accelFields, mesh.get()); }
int Effect48::findTwirlField(const SmartPtr<OneMesh>& mesh) const { return findBound(twirlFields, mesh.get()); }

// A new emitter emits nothing until setEmitterRate and setEmitterSpeed give it values.
void Effect48::addEmitter(const SmartPtr<OneMesh>& mesh) { addBound(emitters, mesh); }
void Effect48::removeEmitter(const SmartPtr<OneMesh>& mesh) { removeBound(emitters, mesh); }

void Effect48::setEmitterSpeed(const SmartPtr<OneMesh>& mesh, float speed)
{
    const int i = findEmitter(mesh);
    if (i >= 0)
        emitters[i].speed = speed;
}

void Effect48::setEmitterRate(const SmartPtr<OneMesh>& mesh, float rate)
{
    const int i = findEmitter(mesh);
    if (i >= 0)
        emitters[i].rate = rate;
}

void Effect48::addNewtonField(const SmartPtr<OneMesh>& mesh, float strength)
{
    // Only a newly added field takes this strength; adding again to the same object leaves the old
    // strength in place.
    if (Effect48NewtonField* field = addBound(newtonFields, mesh))
        field->strength = strength;
}

void Effect48::removeNewtonField(const SmartPtr<OneMesh>& mesh) { removeBound(newtonFields, mesh); }

void Effect48::addForceField(const SmartPtr<OneMesh>& mesh, float strength, float extra)
{
    if (Effect48ForceField* field = addBound(forceFields, mesh)) {
        field->strength = strength;
        field->extra = extra;
    }
}

void Effect48::removeForceField(const SmartPtr<OneMesh>& mesh) { removeBound(forceFields, mesh); }

void Effect48::addAccelField(const SmartPtr<OneMesh>& mesh, float factor, float falloff)
{
    if (Effect48AccelField* field = addBound(accelFields, mesh)) {
        field->factor = factor;
        field->falloff = falloff;
    }
}

void Effect48::removeAccelField(const SmartPtr<OneMesh>& mesh) { removeBound(accelFields, mesh); }

void Effect48::addTwirlField(const SmartPtr<OneMesh>& mesh, float innerSpeed, float outerSpeed, float push)
{
    if (Effect48TwirlField* field = addBound(twirlFields, mesh)) {
        field->innerSpeed = innerSpeed;
        field->outerSpeed = outerSpeed;
        field->push = push;
    }
}

void Effect48::removeTwirlField(const SmartPtr<OneMesh>& mesh) { removeBound(twirlFields, mesh); }

// ---------------------------------------------------------------------------------------------
// The simulation

void Effect48::clearParticles()
{
    // Velocities, sizes and colours are kept; life 0 restarts the shared step count that
    // stepBackward uses to park slots.
    for (Effect48Particle& slot : particleList) {
        slot.life = 0;
        slot.park();
    }
    nextParticle = 0;
}

void Effect48::emit()
{
    const int count = particleList.getSize();
    // With no slots there is nowhere to put a spawn, and the ring index could not wrap.
    if (count == 0)
        return;
    for (const Effect48Emitter& emitter : emitters) {
        // More than a turn of the ring in one step would only overwrite this step's own spawns.
        const int n = emitter.drawCount(count);
        for (int k = 0; k < n; ++k) {
            Vector position, velocity;
            // A failed draw ends this emitter's spawns for the step; the emitters after it still
            // get their turn.
            if (!emitter.drawSpawn(position, velocity))
                break;
            // The ring reuses the slot at nextParticle whatever it holds, so once every slot is
            // taken, the one filled longest ago gives way. Its life is left alone, so the slot
            // keeps the shared count.
            Effect48Particle& slot = particleList[nextParticle];
            slot.position = position;
            slot.velocity = velocity;
            slot.size = 1.0f;
            slot.color.set(1.0f, 1.0f, 1.0f, 1.0f);
            // Example with 2000 slots: after index 1999 the ring goes back to 0.
            if (++nextParticle >= count)
                nextParticle = 0;
        }
    }
}

// The field kinds add into one sum in a fixed order; stepBackward calls this too, so both
// directions sum the same way for the same position and velocity.
Vector Effect48::fieldAcceleration(const Vector& p, const Vector& v) const
{
    Vector a(0.0f, 0.0f, 0.0f);
    for (const Effect48NewtonField& field : newtonFields)
        field.accelerate(p, newtonConstant, a);
    for (const Effect48ForceField& field : forceFields)
        field.accelerate(p, a);
    for (const Effect48TwirlField& field : twirlFields)
        field.accelerate(p, a);
    for (const Effect48AccelField& field : accelFields)
        field.accelerate(p, v, a);
    return a;
}

void Effect48::stepForward()
{
    // Emission comes first, so a new particle already moves in the step that brings it.
    emit();
    for (Effect48Particle& slot : particleList) {
        ++slot.life;
        // Position moves first, then velocity takes the acceleration at the new position.
        // stepBackward undoes the two in reverse order, so it reads the same position this step
        // read.
        slot.position.add(slot.velocity);
        slot.velocity.add(fieldAcceleration(slot.position, slot.velocity));
    }
}

void Effect48::stepBackward()
{
    const int count = particleList.getSize();
    // From the last slot down, each slot whose life falls below 0 is parked and takes nextParticle
    // back by one, wrapping from 0 to count - 1.
    for (int i = count - 1; i >= 0; --i) {
        Effect48Particle& slot = particleList[i];
        if (--slot.life < 0) {
            slot.park();
            if (--nextParticle < 0)
                nextParticle = count - 1;
        }
        // Velocity first, with the acceleration at the current position, which is the one
        // stepForward read after moving; then position, with the restored velocity.
        slot.velocity.sub(fieldAcceleration(slot.position, slot.velocity));
        slot.position.sub(slot.velocity);
    }
}

// ---------------------------------------------------------------------------------------------
// Drawing

namespace {

// Any renderType other than 1, 2 or 3, 0 included, gets the same alpha blend the material was
// added with.
void blendFor(int renderType, std::uint32_t& src, std::uint32_t& dest)
{
    switch (renderType) {
    case 1:
        src = BLEND_ONE, dest = BLEND_ONE;
        break;
    case 2:
        src = BLEND_DESTCOLOR, dest = BLEND_ZERO;
        break;
    case 3:
        src = BLEND_DESTCOLOR, dest = BLEND_ONE;
        break;
    default:
        src = BLEND_SRCALPHA, dest = BLEND_INVSRCALPHA;
        break;
    }
}

} // namespace

void Effect48::fillSet()
{
    // The smaller of the two counts: if there are fewer slots, the set's remaining particles keep
    // what they last held.
    const int n = particleList.getSize() < particles->getCount() ? particleList.getSize() : particles->getCount();
    Particle particle;
    // Material 0 is the one init added; the squares are not rotated.
    particle.material = 0;
    particle.angle = 0.0f;
    for (int i = 0; i < n; ++i) {
        const Effect48Particle& slot = particleList[i];
        particle.position = slot.position;
        // Example: a slot size of 0.5 with sizeFactor 2 draws a square of half side 1.
        particle.size = slot.size * sizeFactor;
        particle.color.set(slot.color.r * color.r, slot.color.g * color.g, slot.color.b * color.b,
                            slot.color.a * color.a);
        particles->setParticle(i, particle);
    }
}

void Effect48::render(EngineObject*, int pass)
{
    // Before init there is no set to draw.
    if (!running || (pass != PASS_FRAME && pass != PASS_GLOW) || !particles)
        return;
    renderer->setRenderState(RS_LIGHTING, 0);
    renderer->setObjectTransform(Matrix(), 0);
    // The view is kept here so it can be put back after drawing.
    const Matrix view = renderer->getViewTransform();
    renderer->setViewTransform(view);

    // The blend of the render type holds against the material's own factors.
    std::uint32_t src = 0, dest = 0;
    blendFor(renderType, src, dest);
    renderer->setRenderState(RS_SRCBLEND, src);
    renderer->setRenderState(RS_DESTBLEND, dest);
    renderer->setStateChangeable(RS_SRCBLEND, false);
    renderer->setStateChangeable(RS_DESTBLEND, false);
    // So does the texture (none: untextured squares).
    renderer->setTexture(0, texture.get());
    renderer->setTexture(1, texture.get());
    renderer->setStateChangeable(CHANGEABLE_TEXTURE, false);

    // Only the frame pass refills the set; the glow pass draws it as the frame pass left it.
    if (pass == PASS_FRAME)
        fillSet();
    // The glow's pass shows what the frame's pass built.
    ParticleDrawing::drawAtOnce(renderer, *particles, pass == PASS_FRAME);

    // Unlocked again, so later drawing can set blend and textures itself.
    renderer->setStateChangeable(RS_SRCBLEND, true);
    renderer->setStateChangeable(RS_DESTBLEND, true);
    renderer->setStateChangeable(CHANGEABLE_TEXTURE, true);
    // The alpha test is left off after the draw.
    renderer->setRenderState(RS_ALPHATESTENABLE, 0);
    renderer->setViewTransform(view);
}
