#pragma once

#include "production/StandInSection.h"

// Section 10 of the production (stand-in until its scene lands); precaches itself.
class Part10 : public StandInSection {
public:
    explicit Part10(MainPart* owner) : StandInSection(owner, 9) {}
    using StandInSection::precache;
};
