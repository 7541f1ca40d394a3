/*
 * Fallback answers for the five queries: each logs one line under PartSTDFunctions and returns 0,
 * 0.0f or null, which is what callers get when no override answers.
 */
#include "render/PartSTDFunctions.h"

#include "core/Debug.h"

namespace {

void notImplemented()
{
    debugLine("PartSTDFunctions", "function not implemented");
}

} // namespace

PartSTDFunctions::~PartSTDFunctions() = default;

int PartSTDFunctions::getCurrentNote()
{
    notImplemented();
    return 0;
}

int PartSTDFunctions::getNote(int)
{
    notImplemented();
    return 0;
}

float PartSTDFunctions::getFader(int)
{
    notImplemented();
    return 0.0f;
}

float PartSTDFunctions::getFloatValue()
{
    notImplemented();
    return 0.0f;
}

Renderer* PartSTDFunctions::getRenderer()
{
    notImplemented();
    return nullptr;
}
