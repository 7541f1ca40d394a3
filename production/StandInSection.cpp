#include "production/StandInSection.h"

#include "production/StandInTrace.h"
#include "render/RenderPass.h"
#include "render/Renderer.h"

namespace {

// 0..255 levels, easy to tell apart after a JPEG round trip.
const unsigned char standInColours[StandInSection::SECTION_COUNT][3] = {
    {40, 80, 200},  {200, 60, 40},  {60, 180, 60},  {220, 200, 40}, {40, 190, 200},  {150, 90, 200},
    {230, 130, 30}, {120, 120, 120}, {200, 120, 160}, {90, 140, 40}, {30, 90, 90}, {240, 240, 240},
};

// In step with the colour table: entry i names Part(i + 1).
const char* const sectionNames[StandInSection::SECTION_COUNT] = {
    "Part1", "Part2", "Part3", "Part4", "Part5", "Part6", "Part7", "Part8", "Part9", "Part10", "Part11", "Part12",
};

} // namespace

StandInSection::StandInSection(MainPart* owner, int sectionIndex) : Part(owner), index(sectionIndex) {}

StandInSection::~StandInSection() = default;

Color StandInSection::colourOf(int i)
{
    if (i < 0 || i >= SECTION_COUNT)
        return Color(0.0f, 0.0f, 0.0f, 1.0f);
    const unsigned char* c = standInColours[i];
    // Each level is divided by 255, so 255 gives 1.0 and 51 gives 0.2; alpha is always 1.
    return Color(float(c[0]) / 255.0f, float(c[1]) / 255.0f, float(c[2]) / 255.0f, 1.0f);
}

const char* StandInSection::nameOf(int i)
{
    return i >= 0 && i < SECTION_COUNT ? sectionNames[i] : "";
}

void StandInSection::init()
{
    time = 0.0;
    StandInTrace::note(nameOf(index), "init");
}

void StandInSection::render(EngineObject*, int pass)
{
    StandInTrace::note(nameOf(index), "render", pass);
    // The render is reported even with no renderer. The stencil is left alone, unlike in
    // SectionFrame::clear.
    if (Renderer* renderer = getRenderer())
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, colourOf(index), 0, 1.0f);
}

void StandInSection::update(double dt)
{
    time += dt;
    StandInTrace::note(nameOf(index), "update");
}

void StandInSection::setGlow(SmartPtr<Glow> newGlow)
{
    glow = newGlow;
    // glowOn follows whether the pointer is set, so passing null turns the glow off.
    glowOn = bool(glow);
}

void StandInSection::precache()
{
    StandInTrace::note(nameOf(index), "precache");
    // The trace then shows precache, update and render with pass 1, in that order.
    update(0.0);
    render(nullptr, PASS_FRAME);
}
