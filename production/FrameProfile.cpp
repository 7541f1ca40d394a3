/*
 * Keeps a stack of open slots and, at every Scope boundary, charges the time since the previous
 * boundary to the slot on top, so nested scopes split the time instead of counting it twice. The
 * totals, the stack and the last mark are file-level state shared by every Scope, so scopes have
 * to close in the reverse order they opened.
 */
#include "production/FrameProfile.h"

#include <chrono>

namespace {

struct SlotTotal {
    double seconds = 0.0;
    int calls = 0;
};

constexpr int kMaxDepth = 64;

bool enabled = false;
void (*boundaryHook)() = nullptr;
SlotTotal totals[FrameProfile::SLOT_COUNT];
FrameProfile::Slot openSlots[kMaxDepth];
int depth = 0;
std::chrono::steady_clock::time_point lastMark;

const char* const slotNames[FrameProfile::SLOT_COUNT] = {
    "frame", "re-render", "section", "Layer1", "Layer2", "Layer3", "Layer4", "Layer5",
    "Layer6", "layers1", "layers2", "logo", "end screen", "LayerText", "glow",
};

// The time since the last mark goes to the innermost open slot.
void chargeInnermost()
{
    if (boundaryHook)
        boundaryHook();
    const auto now = std::chrono::steady_clock::now();
    if (depth > 0)
        totals[openSlots[depth - 1]].seconds += std::chrono::duration<double>(now - lastMark).count();
    lastMark = now;
}

} // namespace

void FrameProfile::enable(bool on) { enabled = on; }

bool FrameProfile::isEnabled() { return enabled; }

void FrameProfile::setBoundaryHook(void (*hook)()) { boundaryHook = hook; }

void FrameProfile::reset()
{
    for (SlotTotal& total : totals)
        total = SlotTotal();
}

double FrameProfile::seconds(Slot slot) { return slot >= 0 && slot < SLOT_COUNT ? totals[slot].seconds : 0.0; }

int FrameProfile::calls(Slot slot) { return slot >= 0 && slot < SLOT_COUNT ? totals[slot].calls : 0; }

FrameProfile::Slot FrameProfile::innermost() { return depth > 0 ? openSlots[depth - 1] : SLOT_COUNT; }

const char* FrameProfile::nameOf(Slot slot) { return slot >= 0 && slot < SLOT_COUNT ? slotNames[slot] : ""; }

// A scope that fails this test (profiling off, 64 already open, or a slot out of range) stays
// closed, and its destructor then leaves depth and the clock alone.
FrameProfile::Scope::Scope(Slot slot) : open(enabled && depth < kMaxDepth && slot >= 0 && slot < SLOT_COUNT)
{
    if (!open)
        return;
    chargeInnermost();
    openSlots[depth++] = slot;
    // calls counts openings; closing adds time only.
    ++totals[slot].calls;
}

FrameProfile::Scope::~Scope()
{
    if (!open)
        return;
    chargeInnermost();
    --depth;
}
