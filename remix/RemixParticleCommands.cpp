#include "remix/RemixParticleCommands.h"

#include "remix/ASCommand.h"

namespace remixParticleCommands {

void animateLightIntensity(ASCommand* command, float t) {}
void enableParticles(ASCommand* command, float t) {}
void setParticleEmitter(ASCommand* command, float t) {}
void animateParticleEmitterSpeed(ASCommand* command, float t) {}
void animateParticleEmitterRate(ASCommand* command, float t) {}
void animateParticleSize(ASCommand* command, float t) {}
void animateParticleColor(ASCommand* command, float t) {}
void setParticleTexture(ASCommand* command, float t) {}
void useParticleNewtonField(ASCommand* command, float t) {}
void animateNewtonConst(ASCommand* command, float t) {}
void usePatricleForceField(ASCommand* command, float t) {}
void setLightAttenuation(ASCommand* command, float t) {}
void useParticleAccelField(ASCommand* command, float t) {}
void animateLightAttenuation(ASCommand* command, float t) {}
void setParticleRenderType(ASCommand* command, float t) {}
void animateParticleMoveSpeed(ASCommand* command, float t) {}
void useParticleTwirlField(ASCommand* command, float t) {}
void clearParticles(ASCommand* command, float t) {}

} // namespace remixParticleCommands
