#pragma once

#include "core/Color.h"
#include "core/SmartPtr.h"
#include "effects/Glow.h"
#include "render/Part.h"

// A section of the production until its real scene lands: in every pass it clears colour and
// depth to its own colour of one table, so a frame shows at a glance which section the input
// chose. It offers what the Cube calls on a section (constructor with the owner, init, update,
// render); the sections that take the glow or precache themselves expose setGlow and precache
// (see Part1.h ... Part12.h), so a real section drops in class by class with the same calls.
class StandInSection : public Part {
public:
    enum { SECTION_COUNT = 12 };

    // index: 0 for Part1 ... 11 for Part12.
    StandInSection(MainPart* owner, int index);
    ~StandInSection() override;

    void init();
    void render(EngineObject* requester, int pass) override;
    void update(double dt) override;

    // The stand-in colours, one per section, all distinct and none black or magenta (the
    // production's clear and end screen); colourOf(i) for Part(i + 1).
    static Color colourOf(int index);
    // "Part1" ... "Part12".
    static const char* nameOf(int index);

    int getIndex() const { return index; }
    // Seconds of update steps received.
    double getTime() const { return time; }
    Glow* getGlow() const { return glow.get(); }
    bool hasGlow() const { return glowOn; }

protected:
    // The glow the section draws with (null: none); exposed by the sections that take it.
    void setGlow(SmartPtr<Glow> newGlow);
    // A section's own precache: update(0.0), then render(null, 1); exposed by the sections the
    // Cube precaches through their own.
    void precache();

private:
    int index;
    double time = 0.0;
    SmartPtr<Glow> glow;
    bool glowOn = false;
};
