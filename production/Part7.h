#pragma once

#include "core/SmartPtr.h"
#include "effects/Effect31.h"
#include "effects/Effect34.h"
#include "production/BoxSphereSection.h"

// Section 7 of the production (note 11): 600 "bubble" boxes on a sphere of radius 1400 added
// over a deep blue (source ONE, destination INVSRCCOLOR, no depth writes) around the delayed
// spinning rings of Effect31; a press of note 12 cuts to the next of four circling shots. Takes
// the glow. Part9 holds a second one, drawn into its picture, with its own clock and shots.
class Part7 : public BoxSphereSection {
public:
    static const Color CLEAR_COLOR;

    explicit Part7(MainPart* owner);
    // The boxes go before the rings.
    ~Part7() override;

    // The rings, the boxes (1200 random draws), shot 0.
    void init();

    Effect31* getRings() const { return effect31.get(); }
    Effect34* getBoxes() const { return effect34.get(); }

protected:
    void drawEffects(EngineObject* requester, int pass) override;

private:
    SmartPtr<Effect31> effect31;
    SmartPtr<Effect34> effect34;
};
