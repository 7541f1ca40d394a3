#pragma once

#include "effects/common/StrandArm.h"

// One strand (column) of a flag.
class Effect26OneArm : public StrandArm {};
