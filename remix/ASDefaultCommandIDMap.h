#pragma once

#include "core/Object.h"

#include <cstdint>

// One slot of the script's id map: binding sizes the map to one slot per numbered command.
// Nothing reads it.
class ASDefaultCommandIDMap : public Object {
public:
    std::int32_t id = 0;
};
