#pragma once

#include "production/StandInSection.h"

// Section 2 of the production (stand-in until its scene lands); takes the glow.
class Part2 : public StandInSection {
public:
    explicit Part2(MainPart* owner) : StandInSection(owner, 1) {}
    using StandInSection::setGlow;
};
