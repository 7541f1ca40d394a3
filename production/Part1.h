#pragma once

#include "production/StandInSection.h"

// Section 1 of the production (stand-in until its scene lands).
class Part1 : public StandInSection {
public:
    explicit Part1(MainPart* owner) : StandInSection(owner, 0) {}
};
