#pragma once

#include "production/StandInSection.h"

// Section 11 of the production (stand-in until its scene lands); precaches itself.
class Part11 : public StandInSection {
public:
    explicit Part11(MainPart* owner) : StandInSection(owner, 10) {}
    using StandInSection::precache;
};
