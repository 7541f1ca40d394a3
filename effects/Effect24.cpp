/*
 * Builds one static mesh of 5000 boxes at random places and sizes and draws it with a cube map. It
 * can then draw the mesh again with a second cube map, added on top and scaled about the origin by
 * a factor that cycles once a second.
 */
#include "effects/Effect24.h"

#include "core/MathHelpers.h"
#include "effects/common/EffectStates.h"
#include "effects/common/MeshBox.h"
#include "render/RenderState.h"
#include "render/Renderer.h"
#include "scene/mesh/RM_Texture.h"

namespace {
// A spike is a tenth as thick along an axis as it lies far out along it, and at least 3.
constexpr float kMinHalfSize = 3.0f;
constexpr float kSpread = 30.0f;
} // namespace

Effect24::Effect24(Renderer* owner) : Effect(owner) {}

Effect24::~Effect24() = default;

void Effect24::init()
{
    time = 0.0;
    cubeMap = RM_Texture::global().getCubeTexture("cubomat");
    secondCubeMap = RM_Texture::global().getCubeTexture("cubomat2");
    buildSpikeMesh();
}

Vector Effect24::randomSpikePosition()
{
    // Example: a = 1 and b = c = 0.1 give x = 1 / 0.01 x 30 = 3000 and y = z = 30; a = b = c = 1
    // gives 30 on each axis. Each coordinate's size therefore lies between 3 and 3000.
    float a = 0.1f + 0.9f * randomUnit();
    float b = 0.1f + 0.9f * randomUnit();
    float c = 0.1f + 0.9f * randomUnit();
    if (randomBelow(2) == 0)
        a = -a;
    if (randomBelow(2) == 0)
        b = -b;
    if (randomBelow(2) == 0)
        c = -c;
    // Dividing by the product of the other two pushes most spikes far out along one axis.
    return Vector(a / mathFabs(b * c) * kSpread, b / mathFabs(a * c) * kSpread, c / mathFabs(a * b) * kSpread);
}

void Effect24::buildSpikeMesh()
{
    mesh = new Mesh();
    mesh->setMaterialCount(1);
    mesh->getMaterial(0).twoSided = false;
    mesh->setTextureSetCount(1);
    mesh->addColors(1, false);
    mesh->getColor(0).set(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < SPIKE_COUNT; ++i)
        addSpike(randomSpikePosition());
    mesh->createMeshDisplay(renderer, false);
}

void Effect24::addSpike(const Vector& position)
{
    const auto halfSize = [](float coordinate) {
        // Example: x = 3000 gives half size 300; any coordinate under 30 in size gets the floor of
        // 3.
        const float h = mathFabs(coordinate / 100.0f) * 10.0f;
        return h < kMinHalfSize ? kMinHalfSize : h;
    };
    MeshBox::append(*mesh, position, Vector(halfSize(position.x), halfSize(position.y), halfSize(position.z)));
}

// Example: t = 2.4 gives 1 + 5 x 0.4 = 3.
float Effect24::secondPassScale(double t) { return 1.0f + 5.0f * mathFmod(float(t), 1.0f); }

void Effect24::render(EngineObject*, int pass)
{
    if (!running || !(pass == PASS_FRAME || pass == PASS_LAYER))
        return;
    renderer->setRenderState(RS_LIGHTING, 0);
    // The first copy is drawn unscaled at the origin; the second copy replaces this matrix with
    // the scale.
    renderer->setObjectTransform(Matrix(), 0);
    renderer->setTexture(0, cubeMap.get());
    mesh->renderMeshDisplay();
    if (!secondPass)
        return;

    renderer->setTexture(0, secondCubeMap.get());
    // The second copy is added onto the first instead of covering it.
    EffectStates::additive(renderer);
    Matrix scale;
    scale.scaleGlobal(secondPassScale(time));
    renderer->setObjectTransform(scale, 0);
    mesh->renderMeshDisplay();

    EffectStates::putBack(renderer, true);
}
