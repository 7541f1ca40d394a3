/*
 * Holds the helpers the image layers share: the on threshold, a halfway smoothing step, switching
 * from a value, and setting a stage's three filters.
 */
#include "production/Layer.h"

#include "render/RenderState.h"
#include "render/Renderer.h"

Layer::Layer(MainPart* owner) : Part(owner) {}

Layer::~Layer() = default;

void Layer::setActive(bool on) { active = on; }

bool Layer::reachesThreshold(float v)
{
    return double(v) >= double(1e-7f);
}

float Layer::smoothed(float shown, float target)
{
    // Example: shown 0 towards 1 gives 0.5, then 0.75, then 0.875, so shown approaches the value
    // geometrically and never overshoots it.
    return shown + (target - shown) * 0.5f;
}

void Layer::setValueSwitched(float v)
{
    setActive(reachesThreshold(v));
    value = v;
}

void Layer::setStageFilters(Renderer* renderer, int stage, std::uint32_t mag, std::uint32_t minAndMip)
{
    renderer->setTextureState(stage, TSS_MAGFILTER, mag);
    renderer->setTextureState(stage, TSS_MINFILTER, minAndMip);
    renderer->setTextureState(stage, TSS_MIPFILTER, minAndMip);
}
