#pragma once

#include "production/StandInSection.h"

// Section 4 of the production (stand-in until its scene lands); takes the glow.
class Part4 : public StandInSection {
public:
    explicit Part4(MainPart* owner) : StandInSection(owner, 3) {}
    using StandInSection::setGlow;
};
