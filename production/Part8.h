#pragma once

#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "effects/Effect34.h"
#include "effects/Effect35.h"
#include "production/BoxSphereSection.h"

// Section 8 of the production (note 1): 600 "ufonew" boxes on a sphere of radius 1400 on grey,
// with the second object asset tumbling and drifting in the middle, trailing lines (Effect35);
// a press of note 12 cuts to the next of four shots, the third of them fixed. Takes the glow.
class Part8 : public BoxSphereSection {
public:
    // The scene the tumbling object is (Part11 shows it too).
    static const char* const OBJECT_SCENE;
    static const Color CLEAR_COLOR;

    explicit Part8(MainPart* owner);
    // The object goes before the boxes.
    ~Part8() override;

    // The object, the boxes (1200 random draws), shot 0.
    void init();

    Vector eye(int shot, float t) const override;
    // The object's world matrix at part time t: scale 5, turned about x, y and z, then moved.
    static Matrix tumble(float t);

    Effect34* getBoxes() const { return effect34.get(); }
    Effect35* getObject() const { return effect35.get(); }

protected:
    void drawEffects(EngineObject* requester, int pass) override;

private:
    SmartPtr<Effect34> effect34;
    SmartPtr<Effect35> effect35;
};
