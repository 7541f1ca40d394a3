#pragma once

#include "production/StandInSection.h"

// Section 12 of the production (stand-in until its scene lands); takes the glow.
class Part12 : public StandInSection {
public:
    explicit Part12(MainPart* owner) : StandInSection(owner, 11) {}
    using StandInSection::setGlow;
};
