#pragma once

#include "core/Color.h"
#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "effects/Effect15.h"
#include "effects/Effect25.h"
#include "production/Part7.h"
#include "production/ShotCounter.h"
#include "render/Part.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"
#include "scene/mesh/Mesh.h"

// Section 9 of the production (note 3), on half time: a room of six rippling chrome walls (one
// Effect15 placed six times) around a fuzzy ball (Effect25), seen from a camera circling the
// origin; a press of note 12 cuts to the next of four shots. Note 16 adds six more balls;
// note 14 shows a framed live picture of a second Part7 that slides across the screen (the
// slide's state lives in sectionRunState). Draws only in odd passes and 16; no glow.
class Part9 : public Part {
public:
    enum { SHOT_COUNT = 4, WALL_COUNT = 6, EXTRA_BALLS = 6, PICTURE_SIZE = 256 };
    // The picture quad's half size; the frame is 2 % larger.
    static constexpr float kPictureHalfX = 0.3f;
    static constexpr float kPictureHalfY = 0.24f;
    static constexpr float kFrameScale = 1.02f;

    explicit Part9(MainPart* owner);
    // The members go in reverse order.
    ~Part9() override;

    // The wall, the ball, the inner Part7, the picture's target, frame texture and quad,
    // shot 0; then one draw of the section (pass 1), also outside a scene.
    void init();
    // update(0), the inner part drawn into the current target, then the section (pass 1).
    void precache();
    // Half the step for the clock, the wall, the ball and the inner part.
    void update(double dt) override;
    void render(EngineObject* requester, int pass) override;

    double getTime() const { return partTime; }
    int getShot() const { return shots.shot; }
    Part7* getInnerPart() const { return innerPart.get(); }
    Effect15* getWall() const { return effect15.get(); }
    Effect25* getBall() const { return effect25.get(); }
    RenderTarget* getScreenTarget() const { return screenTarget.get(); }
    Texture* getFrameTexture() const { return frameTexture.get(); }
    Mesh* getScreenQuad() const { return screenQuad.get(); }

    // --- The arrangement, plain functions ---
    static const Color CLEAR_COLOR;
    // The camera's eye in shot 0..3 at part time t.
    static Vector eye(int shot, float t);
    // Wall i (0..5) of the room.
    static Matrix wallMatrix(int wall);
    // Extra ball i (0..5): its translation, then the balls' scale of 1.5.
    static Matrix ballMatrix(int ball);
    // The scale of every ball.
    static Matrix ballScale();
    // The picture's world matrix (frame: scaled by FRAME_SCALE first) for its offset and the
    // camera matrix: the quad keeps its place on the screen whatever the camera does.
    static Matrix pictureWorld(const Vector& offset, const Matrix& camera, bool frame);

private:
    void drawRoom(EngineObject* requester, int pass);
    void drawPicture(EngineObject* requester, int pass);
    void buildScreenQuad();

    double partTime = 0.0;
    SmartPtr<Effect15> effect15;
    SmartPtr<Effect25> effect25;
    SmartPtr<Part7> innerPart;
    SmartPtr<RenderTarget> screenTarget;
    SmartPtr<Texture> frameTexture;
    SmartPtr<Mesh> screenQuad;
    ShotCounter shots;
};
