#pragma once

#include "production/StandInSection.h"

// Section 3 of the production (stand-in until its scene lands); takes the glow, precaches itself.
class Part3 : public StandInSection {
public:
    explicit Part3(MainPart* owner) : StandInSection(owner, 2) {}
    using StandInSection::setGlow;
    using StandInSection::precache;
};
