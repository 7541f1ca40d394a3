#pragma once

#include "core/SmartPtr.h"
#include "effects/Glow.h"
#include "render/Part.h"

// A section the Cube hands its glow to (or null, when the glow is off). The sections that
// draw it do so last, in the passes that set their camera; some only keep it.
class GlowSection : public Part {
public:
    explicit GlowSection(MainPart* owner);
    ~GlowSection() override;

    // Keeps the glow; the section draws with it while it is not null.
    void setGlow(SmartPtr<Glow> newGlow);
    Glow* getGlow() const { return glow.get(); }
    bool hasGlow() const { return glowOn; }

protected:
    // Odd passes and 16, while a glow is held: the glow drawn over the section.
    void drawGlow(EngineObject* requester, int pass);

private:
    SmartPtr<Glow> glow;
    bool glowOn = false;
};
