#pragma once

#include "effects/StrandArm.h"

// One strand (column) of a flag.
class Effect26OneArm : public StrandArm {};
