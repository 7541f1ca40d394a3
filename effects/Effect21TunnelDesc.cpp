#include "effects/Effect21TunnelDesc.h"
