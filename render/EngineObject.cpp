#include "render/EngineObject.h"

// Out of line so the class's virtual table lives in this library.
EngineObject::~EngineObject() = default;
