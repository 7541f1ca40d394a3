#pragma once

#include "production/StandInSection.h"

// Section 5 of the production (stand-in until its scene lands); takes the glow.
class Part5 : public StandInSection {
public:
    explicit Part5(MainPart* owner) : StandInSection(owner, 4) {}
    using StandInSection::setGlow;
};
