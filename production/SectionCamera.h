#pragma once

#include "core/Matrix.h"
#include "core/Vector.h"
#include "production/ShotCounter.h"
#include "render/Part.h"
#include "render/Renderer.h"

// The camera of the production's sections: they set it in the frame's pass, the other odd
// passes and the layers' pass 16; the passes of the glow sources, the water and the shadow
// maps draw with the camera the last of those left.
class SectionCamera {
public:
    // Which note steps a section's shots, on which edge, and after how many shots it wraps.
    struct ShotRule {
        int note;
        ShotEdge edge;
        int shotCount;
    };

    // Odd, or 16.
    static bool ownPass(int pass);
    // The camera matrix from eye towards target, up along +y.
    static Matrix lookingAt(const Vector& eye, const Vector& target = Vector(0.0f, 0.0f, 0.0f));

    // How a section's render starts, in every pass: the renderer's lights off, one step of
    // the shot counter by the rule's note as the section's owner reports it, then, in the
    // camera's passes, cameraOf(shot) (a camera matrix) as the view.
    template <class CameraOf>
    static void begin(Part& section, int pass, ShotCounter& counter, const ShotRule& rule, CameraOf cameraOf)
    {
        Renderer& renderer = *section.getRenderer();
        renderer.disableLights();
        advanceShot(counter, section.getNote(rule.note) != 0, rule.edge, rule.shotCount);
        if (ownPass(pass))
            renderer.setViewTransform(cameraOf(counter.shot));
    }
};
