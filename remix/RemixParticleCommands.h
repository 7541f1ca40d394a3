#pragma once

class ASCommand;

// The handlers behind the commands on the particle system and the scene lights.
// Each reaches the running Remix through currentRemix and reads its parameters through the
// script's accessors; a row of remixCommandTable binds them to a command name.
// Start, end and frame handlers take the command; update handlers also its progress t.
namespace remixParticleCommands {

// "animateLightIntensity"
void animateLightIntensity(ASCommand* command, float t);

// "enableParticles"
void enableParticles(ASCommand* command, float t);

// "setParticleEmitter"
void setParticleEmitter(ASCommand* command, float t);

// "animateParticleEmitterSpeed"
void animateParticleEmitterSpeed(ASCommand* command, float t);

// "animateParticleEmitterRate"
void animateParticleEmitterRate(ASCommand* command, float t);

// "animateParticleSize"
void animateParticleSize(ASCommand* command, float t);

// "animateParticleColor"
void animateParticleColor(ASCommand* command, float t);

// "setParticleTexture"
void setParticleTexture(ASCommand* command, float t);

// "useParticleNewtonField"
void useParticleNewtonField(ASCommand* command, float t);

// "animateNewtonConst"
void animateNewtonConst(ASCommand* command, float t);

// "usePatricleForceField"
void usePatricleForceField(ASCommand* command, float t);

// "setLightAttenuation"
void setLightAttenuation(ASCommand* command, float t);

// "useParticleAccelField"
void useParticleAccelField(ASCommand* command, float t);

// "animateLightAttenuation"
void animateLightAttenuation(ASCommand* command, float t);

// "setParticleRenderType"
void setParticleRenderType(ASCommand* command, float t);

// "animateParticleMoveSpeed"
void animateParticleMoveSpeed(ASCommand* command, float t);

// "useParticleTwirlField"
void useParticleTwirlField(ASCommand* command, float t);

// "clearParticles"
void clearParticles(ASCommand* command, float t);

} // namespace remixParticleCommands
