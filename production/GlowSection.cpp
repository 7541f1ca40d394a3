/*
 * Keeps a glow and renders it under the GLOW profile scope, but only while one is held and
 * SectionCamera::ownPass accepts the pass.
 */
#include "production/GlowSection.h"

#include "production/FrameProfile.h"
#include "production/SectionCamera.h"

GlowSection::GlowSection(MainPart* owner) : Part(owner) {}

GlowSection::~GlowSection() = default;

void GlowSection::setGlow(SmartPtr<Glow> newGlow)
{
    glow = newGlow;
    glowOn = bool(glow);
}

void GlowSection::drawGlow(EngineObject* requester, int pass)
{
    if (!glowOn || !SectionCamera::ownPass(pass))
        return;
    // The scope times only the glow's render; an early return above skips both the timing and the
    // draw.
    const FrameProfile::Scope profile(FrameProfile::GLOW);
    glow->render(requester, pass);
}
