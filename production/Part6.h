#pragma once

#include "production/StandInSection.h"

// Section 6 of the production (stand-in until its scene lands); takes the glow.
class Part6 : public StandInSection {
public:
    explicit Part6(MainPart* owner) : StandInSection(owner, 5) {}
    using StandInSection::setGlow;
};
