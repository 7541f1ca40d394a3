#include "render/Renderable.h"

// Out of line so the class's virtual table lives in this library.
Renderable::~Renderable() = default;
