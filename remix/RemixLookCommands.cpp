#include "remix/RemixLookCommands.h"

#include "remix/ASCommand.h"

namespace remixLookCommands {

void setKeyReset(ASCommand* command) {}
void setKeyUpdate(ASCommand* command, float t) {}
void enableEffectReset(ASCommand* command) {}
void enableEffectUpdate(ASCommand* command, float t) {}
void setEffectCameraReset(ASCommand* command) {}
void setEffectCameraUpdate(ASCommand* command, float t) {}
void setEffectObjectTransformReset(ASCommand* command) {}
void setEffectObjectTransformFrame(ASCommand* command) {}
void enableGlowReset(ASCommand* command) {}
void enableGlowFrame(ASCommand* command) {}
void setNearFarStart(ASCommand* command) {}
void setNearFarApply(ASCommand* command) {}
void animateFovStart(ASCommand* command) {}
void animateFovUpdate(ASCommand* command, float t) {}
void animateFovEnd(ASCommand* command) {}
void animateGlowStart(ASCommand* command) {}
void animateGlowUpdate(ASCommand* command, float t) {}
void animateGlowEnd(ASCommand* command) {}
void enableFogReset(ASCommand* command) {}
void enableFogFrame(ASCommand* command) {}
void animateFogColorStart(ASCommand* command) {}
void animateFogColorUpdate(ASCommand* command, float t) {}
void animateFogColorEnd(ASCommand* command) {}
void animateFogNearFarStart(ASCommand* command) {}
void animateFogNearFarUpdate(ASCommand* command, float t) {}
void animateFogNearFarEnd(ASCommand* command) {}
void animateSphereFadeInd(ASCommand* command, float t) {}
void setEffectTime(ASCommand* command, float t) {}
void setMode2(ASCommand* command, float t) {}
void animateOverBlend(ASCommand* command, float t) {}
void animateOverBlendColor(ASCommand* command, float t) {}
void setMaxDistance(ASCommand* command, float t) {}
void setScale(ASCommand* command, float t) {}
void animateZoomRot(ASCommand* command, float t) {}
void animateBias(ASCommand* command, float t) {}
void setWaterColor(ASCommand* command, float t) {}
void animateScreenMultiply(ASCommand* command, float t) {}
void endPerformance(ASCommand* command, float t) {}
void animateGlow4Times(ASCommand* command, float t) {}
void animateCyclotronParticleSize(ASCommand* command, float t) {}
void animateCyclotronParticlesEmitted(ASCommand* command, float t) {}
void setCyclotronLightPosition(ASCommand* command, float t) {}
void animateCyclotronLightRadius(ASCommand* command, float t) {}
void animateCyclotronLightColor(ASCommand* command, float t) {}
void clearCyclotron(ASCommand* command, float t) {}
void animateDust(ASCommand* command, float t) {}
void animateGlowRadius(ASCommand* command, float t) {}
void animateBumpParams(ASCommand* command, float t) {}
void setDustParams(ASCommand* command, float t) {}
void animateWireFrameColor(ASCommand* command, float t) {}

} // namespace remixLookCommands
