/*
 * Handlers for the script commands that change the remix's look: camera, clip range, glow, fog,
 * overblend, screen multiply and effect parameters. Most reach the running remix through
 * currentRemix and do nothing when it, or the effect they address, is null. Start, end, reset and
 * frame handlers take only the command. Update handlers also get the progress t, which lerp uses
 * to mix two parameters. Many write only while inWindow(t) holds, and switch off or keep the last
 * value outside it.
 */
#include "remix/RemixLookCommands.h"

// Sections:
//   1. the switches (start and end write the default, update or frame the value)
//   2. the animations with a start and an end
//   3. the update-only commands: fade, effect time, overblend, aimed copies, motion blur,
//      water, screen multiply, the end, distorter, cyclotron, dust, glow radius, wire frame

#include "app/ProgramState.h"
#include "core/Debug.h"
#include "effects/Effect24.h"
#include "remix/ASCommand.h"
#include "remix/RemixCommandArgs.h"
#include "remix/Remix.h"
#include "remix/ScriptNumber.h"

namespace remixLookCommands {

// Starts at b and moves away from a: t 0 gives b, and t 1 gives 2b - a.
float bumpValue(float a, float b, float t)
{
    return b + (b - a) * t;
}

// ---------------------------------------------------------------------------------------------
// 1. Switches

namespace {

// notes[k] := value for a note the remix has; any other index is ignored.
void setNote(ASCommand* command, std::int32_t value)
{
    currentRemix->notes.set(RemixCommandArgs(command).rounded(0), value);
}

} // namespace

void setKeyReset(ASCommand* command)
{
    // Reset writes 0 and update writes 1, so the note reads 1 only while the command runs.
    if (currentRemix)
        setNote(command, 0);
}

void setKeyUpdate(ASCommand* command, float)
{
    if (currentRemix)
        setNote(command, 1);
}

void enableEffectReset(ASCommand* command)
{
    // The effect number is parameter 0, rounded. Reset stops the effect; update starts it on every
    // dispatch.
    if (currentRemix)
        currentRemix->setEffectRunning(RemixCommandArgs(command).rounded(0), false);
}

void enableEffectUpdate(ASCommand* command, float)
{
    if (currentRemix)
        currentRemix->setEffectRunning(RemixCommandArgs(command).rounded(0), true);
}

void setEffectCameraReset(ASCommand*)
{
    if (currentRemix)
        currentRemix->effectCamera = -1;
}

void setEffectCameraUpdate(ASCommand* command, float)
{
    if (currentRemix)
        currentRemix->effectCamera = RemixCommandArgs(command).rounded(0);
}

void setEffectObjectTransformReset(ASCommand*)
{
    if (currentRemix)
        currentRemix->effectObjectTransform = -1;
}

void setEffectObjectTransformFrame(ASCommand* command)
{
    if (currentRemix)
        currentRemix->effectObjectTransform = RemixCommandArgs(command).rounded(0);
}

void enableGlowReset(ASCommand*)
{
    if (currentRemix)
        currentRemix->glowEnabled = false;
}

void enableGlowFrame(ASCommand* command)
{
    if (!currentRemix)
        return;
    // The frame writes the type every frame the command runs. Reset only disables the glow and
    // leaves the last type.
    currentRemix->glowType = RemixCommandArgs(command).rounded(0);
    currentRemix->glowEnabled = true;
}

void setNearFarStart(ASCommand*)
{
    if (!currentRemix)
        return;
    // Start writes the default clip range 0.25 .. 5500. Apply writes parameters 0 and 1.
    currentRemix->zNear = 0.25f;
    currentRemix->zFar = 5500.0f;
}

void setNearFarApply(ASCommand* command)
{
    if (!currentRemix)
        return;
    const RemixCommandArgs args(command);
    currentRemix->zNear = args.number(0);
    currentRemix->zFar = args.number(1);
}

void enableFogReset(ASCommand*)
{
    if (currentRemix && currentRemix->fog)
        currentRemix->fog->setRunning(false);
}

void enableFogFrame(ASCommand*)
{
    if (currentRemix && currentRemix->fog)
        currentRemix->fog->setRunning(true);
}

// ---------------------------------------------------------------------------------------------
// 2. Animations with a start and an end: the start writes the first value, the end the last.

void animateFovStart(ASCommand* command)
{
    // Start and end call update with t pinned to 0 and 1, so the first and last values are exactly
    // parameters 0 and 1.
    animateFovUpdate(command, 0.0f);
}

void animateFovUpdate(ASCommand* command, float t)
{
    if (currentRemix)
        currentRemix->fov = RemixCommandArgs(command).lerp(0, 1, t);
}

void animateFovEnd(ASCommand* command)
{
    animateFovUpdate(command, 1.0f);
}

void animateGlowStart(ASCommand* command)
{
    animateGlowUpdate(command, 0.0f);
}

void animateGlowUpdate(ASCommand* command, float t)
{
    if (currentRemix)
        currentRemix->glowAlpha = RemixCommandArgs(command).lerp(0, 1, t);
}

void animateGlowEnd(ASCommand* command)
{
    animateGlowUpdate(command, 1.0f);
}

void animateFogColorStart(ASCommand* command)
{
    animateFogColorUpdate(command, 0.0f);
}

void animateFogColorUpdate(ASCommand* command, float t)
{
    if (!currentRemix || !currentRemix->fog)
        return;
    currentRemix->fog->setColor(RemixCommandArgs(command).lerpColor(0, t));
}

void animateFogColorEnd(ASCommand* command)
{
    animateFogColorUpdate(command, 1.0f);
}

void animateFogNearFarStart(ASCommand* command)
{
    animateFogNearFarUpdate(command, 0.0f);
}

void animateFogNearFarUpdate(ASCommand* command, float t)
{
    if (!currentRemix || !currentRemix->fog)
        return;
    const RemixCommandArgs args(command);
    // Parameters 0 to 1 give the near distance, and 2 to 3 the far one. Example: 10, 20, 100, 200
    // at t 0.5 give 15 and 150.
    const float nearDistance = args.lerp(0, 1, t);
    const float farDistance = args.lerp(2, 3, t);
    currentRemix->fog->setNearFar(nearDistance, farDistance);
}

void animateFogNearFarEnd(ASCommand* command)
{
    animateFogNearFarUpdate(command, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// 3. Update-only commands

void animateSphereFadeInd(ASCommand* command, float t)
{
    // Only the two ends are skipped: the value stays where the last frame inside left it.
    if (currentRemix && t != 0.0f && t != 1.0f)
        currentRemix->sphereFade = RemixCommandArgs(command).lerp(0, 1, t);
}

void setEffectTime(ASCommand* command, float t)
{
    // Once, in the dispatch that crosses the start and ends the command (a zero duration).
    if (!currentRemix || !currentRemix->startCrossed || t != 1.0f)
        return;
    const RemixCommandArgs args(command);
    const int number = args.rounded(0);
    const double time = args.number(1);
    // A slot count of 0 means the remix has no slots for that number. This is reported as fatal
    // before anything is written.
    const int slots = Remix::effectSlotCount(number);
    if (slots == 0) {
        fatalError(String("Could not set effect Time:") + number);
        return;
    }
    // Numbers the remix knows but never built have empty slots: nothing to set.
    for (int k = 0; k < slots; ++k)
        if (Effect* effect = currentRemix->getEffect(number, k))
            effect->time = time;
}

// The second pass is on only strictly inside the command, with t between 0 and 1 exclusive.
void setMode2(ASCommand*, float t)
{
    if (!currentRemix)
        return;
    // The remix builds no spike star: the slot stays empty and the switch has no target.
    if (auto* star = dynamic_cast<Effect24*>(currentRemix->effect24.get()))
        star->setSecondPass(t > 0.0f && t < 1.0f);
}

void animateOverBlend(ASCommand* command, float t)
{
    if (!currentRemix)
        return;
    // Outside the window, only the switch goes off; mode and amount keep their last values.
    // Example: 2, 0.2, 0.8 at t 0.5 give mode 2 and amount 0.5.
    if (RemixCommandArgs::inWindow(t)) {
        const RemixCommandArgs args(command);
        currentRemix->overBlend = true;
        currentRemix->overBlendMode = args.rounded(0);
        currentRemix->overBlendAmount = args.lerp(1, 2, t);
    } else {
        currentRemix->overBlend = false;
    }
}

void animateOverBlendColor(ASCommand* command, float t)
{
    if (!currentRemix)
        return;
    Color& color = currentRemix->overBlendColor;
    color = RemixCommandArgs(command).lerpColor(0, t, color.a);
}

void setMaxDistance(ASCommand* command, float t)
{
    if (!currentRemix)
        return;
    // effect41 and effect42 get the same value, and an absent one is skipped.
    const float v = RemixCommandArgs(command).lerp(0, 1, t);
    if (currentRemix->effect41)
        currentRemix->effect41->fadeDistance = v;
    if (currentRemix->effect42)
        currentRemix->effect42->fadeDistance = v;
}

void setScale(ASCommand* command, float t)
{
    if (!currentRemix)
        return;
    const float v = RemixCommandArgs(command).lerp(0, 1, t);
    if (currentRemix->effect41)
        currentRemix->effect41->lengthScale = v;
    if (currentRemix->effect42)
        currentRemix->effect42->lengthScale = v;
}

void animateZoomRot(ASCommand* command, float t)
{
    if (!currentRemix || !currentRemix->glowMotionBlur)
        return;
    const RemixCommandArgs args(command);
    // Parameters 0 to 1 give zoom and 2 to 3 give rotation, both mixed by the same t.
    currentRemix->glowMotionBlur->zoom = args.lerp(0, 1, t);
    currentRemix->glowMotionBlur->rotation = args.lerp(2, 3, t);
}

void animateBias(ASCommand* command, float t)
{
    if (currentRemix && currentRemix->glowMotionBlur)
        currentRemix->glowMotionBlur->bias = RemixCommandArgs(command).lerp(0, 1, t);
}

void setWaterColor(ASCommand* command, float t)
{
    if (!currentRemix || !currentRemix->water)
        return;
    // Besides inside the window, the colours are written in the dispatch that crosses the start.
    // They are not mixed: parameters 0..2 multiply and 3..5 add.
    if (!RemixCommandArgs::inWindow(t) && !currentRemix->startCrossed)
        return;
    const RemixCommandArgs args(command);
    Effect38& water = *currentRemix->water;
    for (int i = 0; i < 3; ++i)
        water.multiplyColor[i] = args.number(i);
    for (int i = 0; i < 3; ++i)
        water.addColor[i] = args.number(3 + i);
}

void animateScreenMultiply(ASCommand* command, float t)
{
    if (!currentRemix)
        return;
    // The same rule as the water colour. The start-crossing dispatch also writes the colour and
    // switches multiply on; any other call outside the window switches it off.
    if (RemixCommandArgs::inWindow(t) || currentRemix->startCrossed) {
        Color& color = currentRemix->screenMultiplyColor;
        color = RemixCommandArgs(command).lerpColor(0, t, color.a);
        currentRemix->screenMultiply = true;
    } else {
        currentRemix->screenMultiply = false;
    }
}

void endPerformance(ASCommand*, float t)
{
    // Quits on the first update at or past the end, even when a jump makes t exceed 1. This needs
    // no remix.
    if (t >= 1.0f)
        programState.quit = true;
}

void animateGlow4Times(ASCommand* command, float t)
{
    // Written only inside the window, so the three sample positions keep their last values
    // afterwards. The mixed x, y and z go to samples 0, 1 and 2.
    if (!currentRemix || !currentRemix->glowDistorter || !RemixCommandArgs::inWindow(t))
        return;
    const Vector v = RemixCommandArgs(command).lerpPairs(0, t);
    currentRemix->glowDistorter->sampleX0 = v.x;
    currentRemix->glowDistorter->sampleX1 = v.y;
    currentRemix->glowDistorter->sampleX2 = v.z;
}

void animateCyclotronParticleSize(ASCommand* command, float t)
{
    if (currentRemix && currentRemix->effect46)
        currentRemix->effect46->particleSize = RemixCommandArgs(command).lerp(0, 1, t);
}

void animateCyclotronParticlesEmitted(ASCommand* command, float t)
{
    if (!currentRemix || !currentRemix->effect46)
        return;
    // More a frame than the cyclotron holds would only replace the frame's own particles, one
    // search of the whole list each: the count is held at the limit, so a ramp past it still
    // ramps up to it (t runs past 0..1 on a jump, so the value is what is checked).
    Effect46& cyclotron = *currentRemix->effect46;
    const RemixCommandArgs args(command);
    // The mix is truncated to an int, then held at maxParticles. Example: a ramp from 0 to 5000
    // with 1000 particles gives 1000 from t 0.2 on.
    const int count = ScriptNumber::truncated(double(args.lerp(0, 1, t)));
    cyclotron.emitMax = args.clampedToLimit(count, cyclotron.maxParticles, "particle count");
}

void setCyclotronLightPosition(ASCommand* command, float)
{
    if (!currentRemix || !currentRemix->effect46)
        return;
    const RemixCommandArgs args(command);
    const float x = args.number(0);
    // The position is fixed rather than mixed; t is ignored.
    const float y = args.number(1);
    const float z = args.number(2);
    currentRemix->effect46->setLightPosition(x, y, z);
}

void animateCyclotronLightRadius(ASCommand* command, float t)
{
    if (currentRemix && currentRemix->effect46)
        currentRemix->effect46->lightRadius = RemixCommandArgs(command).lerp(0, 1, t);
}

void animateCyclotronLightColor(ASCommand* command, float t)
{
    if (!currentRemix || !currentRemix->effect46)
        return;
    // The mixed red, green and blue arrive as the vector's x, y and z.
    const Vector c = RemixCommandArgs(command).lerpRgb(0, t);
    currentRemix->effect46->setLightColor(c.x, c.y, c.z);
}

void clearCyclotron(ASCommand*, float)
{
    // Particles are reset only in the dispatch that crosses the start, not on every frame of the
    // command.
    if (currentRemix && currentRemix->effect46 && currentRemix->startCrossed)
        currentRemix->effect46->resetParticles();
}

void animateDust(ASCommand* command, float t)
{
    if (!currentRemix || !currentRemix->effect47)
        return;
    Effect47& dust = *currentRemix->effect47;
    // Outside the window the dust stops. Inside, sizes are parameters 1 and 2 scaled by the mix of
    // 3 to 4. Example: 2, 4 with 0 to 1 at t 0.5 give sizes 1 and 2.
    if (!RemixCommandArgs::inWindow(t)) {
        dust.setRunning(false);
        return;
    }
    dust.setRunning(true);
    const RemixCommandArgs args(command);
    const float v = args.lerp(3, 4, t);
    dust.extent = args.number(0);
    dust.sizeMin = v * args.number(1);
    dust.sizeMax = v * args.number(2);
}

void animateGlowRadius(ASCommand* command, float t)
{
    // Written only inside the window, so the last radius stays afterwards.
    if (currentRemix && RemixCommandArgs::inWindow(t))
        currentRemix->glowRadius = RemixCommandArgs(command).lerp(0, 1, t);
}

void animateBumpParams(ASCommand* command, float t)
{
    if (!currentRemix || !currentRemix->water || !RemixCommandArgs::inWindow(t))
        return;
    const RemixCommandArgs args(command);
    const float a = args.number(0);
    const float b = args.number(1);
    // Example: a 1 and b 3 at t 0.5 give 3 + 2 × 0.5 = 4.
    currentRemix->water->bumpScale = bumpValue(a, b, t);
}

void setDustParams(ASCommand* command, float t)
{
    if (!currentRemix || !currentRemix->effect47 || !RemixCommandArgs::inWindow(t))
        return;
    const RemixCommandArgs args(command);
    // Constant values, written each frame inside the window only.
    currentRemix->effect47->speed = args.number(0);
    currentRemix->effect47->wobble = args.number(1);
}

void animateWireFrameColor(ASCommand* command, float t)
{
    if (!currentRemix)
        return;
    if (RemixCommandArgs::inWindow(t)) {
        currentRemix->wireFrameColor = RemixCommandArgs(command).lerpColor(0, t);
    } else {
        // Outside the window the colour goes back to wireFrameBaseColor.
        currentRemix->wireFrameColor.set(currentRemix->wireFrameBaseColor);
    }
}

} // namespace remixLookCommands
