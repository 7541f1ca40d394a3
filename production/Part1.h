#pragma once

#include "core/Array.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/Effect10.h"
#include "effects/Effect2.h"
#include "effects/Effect5.h"
#include "production/ShotCounter.h"
#include "render/DirectionalLight.h"
#include "render/Part.h"

// The production's first section, shown from the start and on note 0: the logo's nine
// letters as box reliefs fly towards the viewer along z through ten nested, turning tunnel
// rings, in front of a flowing background that flashes white on note 14. Note 12 steps
// through five viewpoints aimed at the second letter; the owner's float value can pulse the
// picture in a pattern of sixteen steps. It takes no glow.
class Part1 : public Part {
public:
    enum { TUNNEL_COUNT = 10, LETTER_COUNT = 9, SHOT_COUNT = 5, CAMERA_NOTE = 12, FLASH_NOTE = 14 };

    explicit Part1(MainPart* owner);
    ~Part1() override;

    // The rings, the letters (each from its 32 x 32 picture), the light and the background.
    void init();
    // The clock, the rings, the letters' flight, the background and its flash.
    void update(double dt) override;
    void render(EngineObject* requester, int pass) override;

    // --- Plain functions of the section ---
    // "QV-LOGO1" and the letter: the alpha picture; its colour picture ends in "C".
    static String letterName(int i);
    // Letter i at time t: (0, 0, 500 (i + 1) - 200 t).
    static Vector letterPosition(int i, float t);
    // The eye of viewpoint shot.
    static Vector eye(int shot);
    // What the camera looks at: the second letter, or the origin when there are fewer.
    static Vector cameraTarget(const Array<SmartPtr<Effect5>>& letters);
    // The stretches of world y (p1) and x (p2) the float value f asks for: 1.15 + 0.15
    // sin(pi frac(g)), g = f mod 16, in the steps of the pattern, else 1; both 1 while f <= 0.
    struct Pulse {
        float p1, p2;
    };
    static Pulse pulse(float f);
    // The camera from eye towards target, stretched by the pulse of f.
    static Matrix view(const Vector& eye, const Vector& target, float f);
    // Ring i of n at the section's time: scaled (s, s, 1), s = 0.5 + 0.009 n i, then turned
    // about z by (1 + i / n) t / 3.
    static Matrix tunnelTransform(int i, int n, double t);
    // Texture scroll speed of ring i: 0.4 (1 + 0.2 i).
    static float tunnelScroll(int i);

    double getTime() const { return partTime; }
    float getFlash() const { return flash; }
    int getShot() const { return shot.shot; }
    int getLetterCount() const { return letters.getSize(); }
    Effect5* getLetter(int i) const { return letters[i].get(); }
    Effect10* getTunnel(int i) const { return tunnels[i].get(); }
    Effect2* getBackground() const { return background.get(); }
    DirectionalLight* getLight() const { return light.get(); }

private:
    double partTime = 0.0;
    Array<SmartPtr<Effect10>> tunnels;
    Array<SmartPtr<Effect5>> letters;
    SmartPtr<Effect2> background;
    SmartPtr<DirectionalLight> light;
    float flash = 0.0f;
    ShotCounter shot;
};
