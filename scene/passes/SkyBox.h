#pragma once

#include "core/Matrix.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "render/EngineObject.h"

class Mesh;
class Renderer;

// A textured cube around the eye as the scene's background. In the passes that start a
// picture it clears the target itself: pass 4 (glow sources) only clears; pass 32 (shadow
// maps) is left alone; passes 1, 2 and 16 clear, then draw the cube over everything (depth
// test ALWAYS in 1 and 2); the other passes (the mirror) draw it with the depth test.
class SkyBox : public EngineObject {
public:
    explicit SkyBox(Renderer* renderer);
    ~SkyBox() override;

    // The cube of eight corners at +-0.5, each side two triangles with a material of its own
    // showing the texture; replaces an earlier one.
    void create(const String& textureName);

    void render(EngineObject* requester, int pass) override;
    void update(double) override {}

    // Edge of the drawn cube: its corners stand 5500 from the centre.
    static float edgeLength();
    // The cube's world matrix for a camera (placement) matrix and near distance: scaled to
    // the edge length, centred at the eye moved by `near` along its view direction.
    static Matrix placement(const Matrix& camera, float near);

    Mesh* getMesh() const { return mesh.get(); }
    float getSize() const { return size; }

private:
    SmartPtr<Mesh> mesh;
    Renderer* renderer;
    float size;
};
