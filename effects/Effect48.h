#pragma once

#include "core/Array.h"
#include "core/Color.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/common/Effect.h"
#include "effects/Effect48AccelField.h"
#include "effects/Effect48Emitter.h"
#include "effects/Effect48ForceField.h"
#include "effects/Effect48NewtonField.h"
#include "effects/Effect48Particle.h"
#include "effects/Effect48TwirlField.h"
#include "effects/common/Particles.h"
#include "render/RenderTexture.h"

#include <cstdint>

class OneMesh;

// A reversible particle system bound to objects of a loaded scene: emitters spray particles
// from an object's triangle corners along their normals; Newton, force, twirl and
// acceleration fields, each following its object's world matrix, bend their paths. It steps
// in whole 10 ms steps of its own clock and steps backward when the clock goes back, so the
// motion rewinds with it (exactly for the Newton, force and twirl fields; the acceleration
// field reads the velocity). Drawn through a set of 2000 camera-facing squares.
//
// Each kind of record holds at most one record per object. The remix mode writes the public
// settings directly.
class Effect48 : public Effect {
public:
    enum { PARTICLE_COUNT = 2000, MAX_STEPS = 20 };
    // Seconds of one step.
    static constexpr double kStep = 0.01;

    explicit Effect48(Renderer* renderer);
    ~Effect48() override;

    // A new drawing set of 2000 particles ("particle_dust", alpha-blended), every slot parked
    // with a random size, clocks at 0 and every setting at its default. Emitters and fields stay.
    void init();

    // While running: time += timeScale x dt; the steps since simTime (takeSteps); every
    // record's world matrix taken anew; then that many steps forward or backward.
    void update(double dt) override;
    // Passes 1 and 4 while running: the slots copied into the set and drawn in pass 1, the
    // same display drawn again in pass 4; blend by renderType, texture on stages 0 and 1.
    void render(EngineObject* requester, int pass) override;

    // Whole 10 ms steps from simTime to time, toward zero; simTime moves over all of them,
    // but at most 20 are returned (with their sign): the rest of a large jump is dropped.
    static int takeSteps(double time, double& simTime);

    // Index of the record bound to the object, or -1.
    int findEmitter(const SmartPtr<OneMesh>& mesh) const;
    int findNewtonField(const SmartPtr<OneMesh>& mesh) const;
    int findForceField(const SmartPtr<OneMesh>& mesh) const;
    int findAccelField(const SmartPtr<OneMesh>& mesh) const;
    int findTwirlField(const SmartPtr<OneMesh>& mesh) const;

    // Adding to an object that has a record of that kind, or to no object, changes nothing.
    // Removing moves the last record of the kind into the gap.
    void addEmitter(const SmartPtr<OneMesh>& mesh);
    void removeEmitter(const SmartPtr<OneMesh>& mesh);
    // Nothing when the object has no emitter.
    void setEmitterSpeed(const SmartPtr<OneMesh>& mesh, float speed);
    void setEmitterRate(const SmartPtr<OneMesh>& mesh, float rate);
    void addNewtonField(const SmartPtr<OneMesh>& mesh, float strength);
    void removeNewtonField(const SmartPtr<OneMesh>& mesh);
    void addForceField(const SmartPtr<OneMesh>& mesh, float strength, float extra);
    void removeForceField(const SmartPtr<OneMesh>& mesh);
    void addAccelField(const SmartPtr<OneMesh>& mesh, float factor, float falloff);
    void removeAccelField(const SmartPtr<OneMesh>& mesh);
    void addTwirlField(const SmartPtr<OneMesh>& mesh, float innerSpeed, float outerSpeed, float push);
    void removeTwirlField(const SmartPtr<OneMesh>& mesh);

    // Every slot parked with life 0, nextParticle 0; velocities, sizes and colours stay.
    void clearParticles();
    // The colour every particle's is multiplied by (all four channels).
    void setColor(Color newColor) { color.set(newColor); }

    // Emission, then every slot (parked ones too): life + 1, position += velocity, velocity +=
    // the fields' acceleration at the new position with the old velocity.
    void stepForward();
    // Every slot from the last: life - 1 (below 0: parked and nextParticle back by one), then
    // velocity -= the acceleration there, position -= velocity.
    void stepBackward();
    // The fields' acceleration, summed Newton, force, twirl, acceleration.
    Vector fieldAcceleration(const Vector& p, const Vector& v) const;
    // Every record's world matrix (and what derives from it) from its object.
    void takeWorldMatrices();

    // The time up to which the simulation was stepped: whole steps from 0.
    double simTime = 0.0;
    SmartPtr<Particles> particles;
    Array<Effect48Particle> particleList;
    Array<Effect48Emitter> emitters;
    Array<Effect48NewtonField> newtonFields;
    Array<Effect48ForceField> forceFields;
    Array<Effect48AccelField> accelFields;
    Array<Effect48TwirlField> twirlFields;
    // The ring slot the next emitted particle takes.
    std::int32_t nextParticle = 0;
    // Multiplies every particle's size when drawn.
    float sizeFactor = 1.0f;
    // Multiplies every particle's colour when drawn.
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    // Counted: the layer that handed it over may let it go while it is still drawn. Null draws
    // untextured.
    SmartPtr<RenderTexture> texture;
    float newtonConstant = 0.0981f;
    // 1 additive, 2 multiplying, 3 brightening by the frame, anything else alpha-blended.
    std::int32_t renderType = 0;
    // Multiplies dt before it reaches the clock.
    float timeScale = 1.0f;

private:
    void emit();
    // The set's particles from the slots, sized and coloured by the effect's settings.
    void fillSet();
};
