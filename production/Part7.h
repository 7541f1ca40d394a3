#pragma once

#include "production/StandInSection.h"

// Section 7 of the production (stand-in until its scene lands); takes the glow.
class Part7 : public StandInSection {
public:
    explicit Part7(MainPart* owner) : StandInSection(owner, 6) {}
    using StandInSection::setGlow;
};
