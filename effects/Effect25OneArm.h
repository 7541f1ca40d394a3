#pragma once

#include "effects/common/StrandArm.h"

// One strand of the fuzzy ball.
class Effect25OneArm : public StrandArm {};
