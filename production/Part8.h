#pragma once

#include "production/StandInSection.h"

// Section 8 of the production (stand-in until its scene lands); takes the glow.
class Part8 : public StandInSection {
public:
    explicit Part8(MainPart* owner) : StandInSection(owner, 7) {}
    using StandInSection::setGlow;
};
