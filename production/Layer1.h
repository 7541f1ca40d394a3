#pragma once

#include "core/Image.h"
#include "core/SmartPtr.h"
#include "effects/common/GridMesh.h"
#include "scene/passes/ScreenPass.h"
#include "production/Layer.h"

class Dot3Texture;
class Mesh;
class Texture;
class Vector;

// The photo over the production: "FotoLayer1" with the alpha "AlphaMaskLayer1", alpha-blended
// and lit per pixel by the normal map "NormalMapLayer1" under a light that circles with the
// layer's time. It lies on a 20 x 20 grid in eye space; each grid vertex shifts the photo to
// the right by its level, mask - 1 + shown (clamped to 0..1) with mask the blue byte of the
// vertex's pixel of "einblend1" at 21 x 21, so the photo slides in region by region as the
// value falls from 2 to 0 (dark regions of the mask first). Fed 2 - 2 x fader 10; on while the
// value is at most the single-precision 1.9999999.
class Layer1 : public Layer {
public:
    enum { COLUMNS = 20, ROWS = 20, NORMAL_MAP_SIZE = 512 };

    explicit Layer1(MainPart* owner);
    ~Layer1() override;

    // The mask, the grid (two texture layers) with its display, the photo, and the normal map
    // (its picture's colours are the normals, alpha 255); time, value and shown 0.
    void init();
    // On while v <= 1.9999999f (both widened to double), then keeps v.
    void setValue(float v);
    // While on: time += dt (the light turns only then).
    void update(double dt) override;
    // Every call smooths shown; the frame's pass draws while on.
    void render(EngineObject* requester, int pass) override;

    // Every vertex (column i, row j) of a grid laid out like this layer's: white, and in every
    // texture layer the coordinates (i / columns - level, j / rows), level from the mask
    // pixel j x (columns + 1) + i (a missing pixel reads black) and shown.
    static void slideCoordinates(Mesh& grid, const GridDesc& layout, const Image& mask, float shown);
    // The light's direction at a time: normalised (sin 1.9 t, cos 1.9 t, -1).
    static Vector lightDirection(double time);

    double getTime() const { return time; }
    Mesh* getGrid() const { return grid.get(); }
    Dot3Texture* getNormalMap() const { return normalMap.get(); }
    Texture* getPhoto() const { return photo.get(); }
    const Image* getMask() const { return mask.get(); }

private:
    SmartPtr<Mesh> grid;
    SmartPtr<Texture> photo;
    SmartPtr<Dot3Texture> normalMap;
    GridDesc layout;
    double time = 0.0;
    SmartPtr<Image> mask;
    ScreenPass screen;
};
