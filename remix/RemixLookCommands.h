#pragma once

class ASCommand;

// The handlers behind the commands on effects, glow, fog, projection, overblend, screen
// multiply, the note flags and the end of the performance.
// Each reaches the running Remix through currentRemix and reads its parameters through the
// script's accessors; a row of remixCommandTable binds them to a command name.
// Start, end and frame handlers take the command; update handlers also its progress t.
namespace remixLookCommands {

// The water's bump value of "animateBumpParams" at t: b + (b - a) t, so it starts at b.
float bumpValue(float a, float b, float t);

// "setKey"
void setKeyReset(ASCommand* command);
void setKeyUpdate(ASCommand* command, float t);

// "enableEffect"
void enableEffectReset(ASCommand* command);
void enableEffectUpdate(ASCommand* command, float t);

// "setEffectCamera"
void setEffectCameraReset(ASCommand* command);
void setEffectCameraUpdate(ASCommand* command, float t);

// "setEffectObjectTransform"
void setEffectObjectTransformReset(ASCommand* command);
void setEffectObjectTransformFrame(ASCommand* command);

// "enableGlow"
void enableGlowReset(ASCommand* command);
void enableGlowFrame(ASCommand* command);

// "setNearFar"
void setNearFarStart(ASCommand* command);
void setNearFarApply(ASCommand* command);

// "animateFov"
void animateFovStart(ASCommand* command);
void animateFovUpdate(ASCommand* command, float t);
void animateFovEnd(ASCommand* command);

// "animateGlow"
void animateGlowStart(ASCommand* command);
void animateGlowUpdate(ASCommand* command, float t);
void animateGlowEnd(ASCommand* command);

// "enableFog"
void enableFogReset(ASCommand* command);
void enableFogFrame(ASCommand* command);

// "animateFogColor"
void animateFogColorStart(ASCommand* command);
void animateFogColorUpdate(ASCommand* command, float t);
void animateFogColorEnd(ASCommand* command);

// "animateFogNearFar"
void animateFogNearFarStart(ASCommand* command);
void animateFogNearFarUpdate(ASCommand* command, float t);
void animateFogNearFarEnd(ASCommand* command);

// "animateSphereFadeInd"
void animateSphereFadeInd(ASCommand* command, float t);

// "setEffectTime"
void setEffectTime(ASCommand* command, float t);

// "setMode2"
void setMode2(ASCommand* command, float t);

// "animateOverBlend"
void animateOverBlend(ASCommand* command, float t);

// "animateOverBlendColor"
void animateOverBlendColor(ASCommand* command, float t);

// "setMaxDistance"
void setMaxDistance(ASCommand* command, float t);

// "setScale"
void setScale(ASCommand* command, float t);

// "animateZoomRot"
void animateZoomRot(ASCommand* command, float t);

// "animateBias"
void animateBias(ASCommand* command, float t);

// "setWaterColor"
void setWaterColor(ASCommand* command, float t);

// "animateScreenMultiply"
void animateScreenMultiply(ASCommand* command, float t);

// "end"
void endPerformance(ASCommand* command, float t);

// "animateGlow4Times"
void animateGlow4Times(ASCommand* command, float t);

// "animateCyclotronParticleSize"
void animateCyclotronParticleSize(ASCommand* command, float t);

// "animateCyclotronParticlesEmitted"
void animateCyclotronParticlesEmitted(ASCommand* command, float t);

// "setCyclotronLightPosition"
void setCyclotronLightPosition(ASCommand* command, float t);

// "animateCyclotronLightRadius"
void animateCyclotronLightRadius(ASCommand* command, float t);

// "animateCyclotronLightColor"
void animateCyclotronLightColor(ASCommand* command, float t);

// "clearCyclotron"
void clearCyclotron(ASCommand* command, float t);

// "animateDust"
void animateDust(ASCommand* command, float t);

// "animateGlowRadius"
void animateGlowRadius(ASCommand* command, float t);

// "animateBumpParams"
void animateBumpParams(ASCommand* command, float t);

// "setDustParams"
void setDustParams(ASCommand* command, float t);

// "animateWireFrameColor"
void animateWireFrameColor(ASCommand* command, float t);

} // namespace remixLookCommands
