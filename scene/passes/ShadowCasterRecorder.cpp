/*
 * A function-local static holds the one shared recorder reference, built on first use; the getter
 * hands out its raw pointer.
 */
#include "scene/passes/ShadowCasterRecorder.h"

namespace {

SmartPtr<ShadowCasterRecorder>& globalShadow()
{
    static SmartPtr<ShadowCasterRecorder> shadow;
    return shadow;
}

} // namespace

ShadowCasterRecorder* getGlobalShadow() { return globalShadow().get(); }

void setGlobalShadow(const SmartPtr<ShadowCasterRecorder>& shadow) { globalShadow() = shadow; }
