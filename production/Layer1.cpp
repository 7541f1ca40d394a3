/*
 * Draws a photo on an eye-space grid, lit per pixel by a normal map whose light circles with the
 * layer's time. Each grid vertex's texture coordinates are shifted by a level taken from a mask,
 * so the photo slides in. init builds the mask, grid, photo and normal map once, and update
 * advances time only while the layer is on. render smooths shown on every call. In the frame's
 * pass it rewrites the coordinates, binds the normal map to stage 0 and the photo to stage 1,
 * draws, and puts the changed states back.
 */
#include "production/Layer1.h"

#include "core/MathHelpers.h"
#include "core/Vector.h"
#include "effects/Effect11.h"
#include "render/Dot3Texture.h"
#include "render/RenderPass.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "render/TextureFormat.h"
#include "scene/mesh/Mesh.h"
#include "scene/mesh/RM_Texture.h"

Layer1::Layer1(MainPart* owner) : Layer(owner) {}

Layer1::~Layer1()
{
    mask.release();
    normalMap.release();
    photo.release();
    grid.release();
}

void Layer1::init()
{
    Renderer* renderer = getRenderer();
    screen.setRenderer(renderer);
    layout.columns = COLUMNS;
    layout.rows = ROWS;
    // One mask pixel per grid vertex.
    mask = loadImage("einblend1", nullptr, COLUMNS + 1, ROWS + 1);
    layout.halfWidth = 0.5f;
    layout.halfHeight = 0.5f;
    layout.textureScale = 1.0f;
    layout.depth = 50.0f;
    layout.colors = GridDesc::COLOR_PER_VERTEX;
    layout.normals = true;
    layout.textureSets = 2;
    time = 0.0;
    // The layout must be complete before the build, because columns, rows, two texture sets,
    // per-vertex colours and normals decide which arrays the mesh gets.
    grid = GridMesh::build(layout);
    photo = RM_Texture::global().getTexture("FotoLayer1+AlphaMaskLayer1");
    grid->createMeshDisplay(renderer, true);

    // The picture's colours are the normals themselves: no height conversion.
    normalMap = renderer->createDot3Texture();
    normalMap->create(NORMAL_MAP_SIZE, NORMAL_MAP_SIZE, false, defaultTextureFormat, false);
    SmartPtr<Image> normals = loadImage("NormalMapLayer1", nullptr);
    std::uint32_t* pixels = normals->getPixels();
    // Only the alpha byte is forced to 255; the colour bytes that hold the normal stay as loaded.
    for (int i = 0, n = normals->getWidth() * normals->getHeight(); i < n; ++i)
        pixels[i] |= 0xFF000000u;
    // Only the top level receives the picture; if it is absent, the texture is finalised without
    // it.
    if (SmartPtr<Image> top = normalMap->getImage(0))
        top->blit(*normals, 0, 0);
    normalMap->finalize();

    value = 0.0f;
    shown = 0.0f;
}

void Layer1::setValue(float v)
{
    // Example: 2 switches the layer off, while 1.9999999f and every lower value switch it on,
    // including 0 and negatives.
    setActive(double(v) <= double(1.9999999f));
    value = v;
}

void Layer1::update(double dt)
{
    // Time stands still while the layer is off, so the light resumes from the angle where it
    // stopped.
    if (active)
        time += dt;
}

void Layer1::slideCoordinates(Mesh& mesh, const GridDesc& desc, const Image& maskImage, float shownValue)
{
    // The pixel count guards the read below: a mask smaller than (columns + 1) x (rows + 1) reads
    // black for the vertices it lacks.
    const int pixels = maskImage.getWidth() * maskImage.getHeight();
    for (int j = 0; j <= desc.rows; ++j) {
        for (int i = 0; i <= desc.columns; ++i) {
            const int index = GridMesh::vertexIndex(desc, j, i);
            // The mask is read row by row at the grid's own width, apart from the mesh's
            // vertexIndex order.
            const int at = j * (desc.columns + 1) + i;
            const std::uint32_t pixel = at < pixels ? maskImage.getPixels()[at] : 0u;
            const float level = Effect11::level(float(pixel & 0xFFu) / 255.0f, shownValue);
            mesh.getColor(index).set(1.0f, 1.0f, 1.0f, 1.0f);
            // Every texture set gets the same coordinates, so the normal map on stage 0 and the
            // photo on stage 1 stay aligned.
            for (int set = 0; set < mesh.getTextureSetCount(); ++set)
                mesh.getTextureVertexSet(set)->getVertex(index).set(float(i) / float(desc.columns) - level,
                                                                   float(j) / float(desc.rows));
        }
    }
}

Vector Layer1::lightDirection(double t)
{
    // Example: at t = 0 the direction is (0, 1, -1) before normalising, about (0, 0.707, -0.707)
    // after; one full turn takes 2π / 1.9, about 3.3 units of time.
    const float angle = 1.9f * float(t);
    Vector direction(mathSin(angle), mathCos(angle), -1.0f);
    direction.normalize();
    return direction;
}

void Layer1::render(EngineObject*, int pass)
{
    // Smoothing comes before the early return, so shown keeps moving towards the value in every
    // pass, even while the layer is off.
    smoothShown();
    if (!active || pass != PASS_FRAME || !grid)
        return;
    Renderer* renderer = getRenderer();

    renderer->setRenderState(RS_LIGHTING, 0);
    // The grid in eye space, under the screen projection.
    screen.beginAtCamera();
    renderer->setRenderState(RS_ALPHABLENDENABLE, 1);
    renderer->setRenderState(RS_SRCBLEND, BLEND_SRCALPHA);
    renderer->setRenderState(RS_DESTBLEND, BLEND_INVSRCALPHA);
    renderer->setRenderState(RS_ZWRITEENABLE, 0);
    renderer->setDeferMode(0);
    for (int stage = 0; stage < 2; ++stage) {
        renderer->setTextureState(stage, TSS_ADDRESSU, TADDRESS_CLAMP);
        renderer->setTextureState(stage, TSS_ADDRESSV, TADDRESS_CLAMP);
    }

    // The coordinates are recomputed from shown every frame and then uploaded, so the slide
    // follows the smoothed value rather than the raw one.
    slideCoordinates(*grid, layout, *mask, shown);
    grid->updateMeshDisplay(false, true, true, true);

    normalMap->setLightDirection(lightDirection(time));
    // Bound, the normal map makes its stage the dot product with the light.
    renderer->setTexture(0, normalMap.get());
    renderer->setTexture(1, photo.get());
    // Stage 1 multiplies stage 0's lit result by the photo's colour and takes the photo's alpha,
    // which the blend states above use to mix the photo over the frame.
    renderer->setTextureState(1, TSS_COLOROP, TOP_MODULATE);
    renderer->setTextureState(1, TSS_COLORARG1, TA_CURRENT);
    renderer->setTextureState(1, TSS_COLORARG2, TA_TEXTURE);
    renderer->setTextureState(1, TSS_ALPHAOP, TOP_SELECTARG2);
    renderer->setTextureState(1, TSS_ALPHAARG1, TA_CURRENT);
    renderer->setTextureState(1, TSS_ALPHAARG2, TA_TEXTURE);
    grid->renderMeshDisplay();

    // Stage 1 is unbound and its colour and alpha operations are disabled, so later draws see a
    // single stage; the clamp addressing set earlier stays in place.
    renderer->setTexture(1, nullptr);
    renderer->setTextureState(1, TSS_COLOROP, TOP_DISABLE);
    renderer->setTextureState(1, TSS_ALPHAOP, TOP_DISABLE);
    screen.restoreFrustum();
    renderer->setRenderState(RS_ZWRITEENABLE, 1);
    renderer->setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
    renderer->setRenderState(RS_ALPHABLENDENABLE, 0);
    renderer->setDeferMode(1);
}
