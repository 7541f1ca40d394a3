#pragma once

#include "production/StandInSection.h"

// Section 9 of the production (stand-in until its scene lands); precaches itself.
class Part9 : public StandInSection {
public:
    explicit Part9(MainPart* owner) : StandInSection(owner, 8) {}
    using StandInSection::precache;
};
