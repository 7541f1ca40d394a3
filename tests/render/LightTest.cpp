/*
 * Checks how lights claim and free renderer slots, what each light type writes into the device
 * light record, how AmbientLight drives the RS_AMBIENT state across locks and frames, and that
 * material colours reach the device field by field. The fixture helpers read the device's stored
 * light record and enable flag through RendererTestAccess, not the renderer's cache.
 * DeviceCallCounter counts only the device calls made after it is created, so it is built just
 * before the calls under test. One test also draws a lit quad and reads pixels back to confirm the
 * lighting on screen.
 */
#include "tests/support/DeviceCallCounter.h"
#include "tests/support/RenderFixture.h"

#include "platform/gfx/Device.h"
#include "render/AmbientLight.h"
#include "render/DirectionalLight.h"
#include "render/PointLight.h"
#include "render/SpotLight.h"

#include <cfloat>
#include <cmath>
#include <vector>

using platform::DeviceCall;

namespace {

class LightTest : public RenderFixture {
protected:
    // Starts from a value-initialised record, so any field the device query leaves unset reads as
    // zero.
    platform::Light deviceLight(int slot)
    {
        platform::Light light{};
        RendererTestAccess::device(renderer)->getLight(uint32_t(slot), &light);
        return light;
    }
    // Reports false unless the device says the slot is enabled.
    bool deviceLightEnabled(int slot)
    {
        bool on = false;
        RendererTestAccess::device(renderer)->getLightEnable(uint32_t(slot), &on);
        return on;
    }
};

// a, b and c take slots 0, 1 and 2 in enable order. Freeing b's slot 1 clears it in the renderer
// and on the device, and d, enabled next, gets slot 1 back instead of a new slot.
TEST_F(LightTest, FreedSlotIsReused)
{
    DirectionalLight a(renderer), b(renderer), c(renderer), d(renderer);
    a.setEnabled(true);
    b.setEnabled(true);
    c.setEnabled(true);
    EXPECT_EQ(b.getSlot(), 1);
    b.setEnabled(false);
    EXPECT_EQ(b.getSlot(), -1);
    EXPECT_EQ(renderer->getLightInSlot(1), nullptr);
    EXPECT_FALSE(deviceLightEnabled(1));
    d.setEnabled(true);
    EXPECT_EQ(d.getSlot(), 1);
    EXPECT_TRUE(deviceLightEnabled(1));

    // Repeated requests change nothing.
    DeviceCallCounter calls(RendererTestAccess::device(renderer));
    d.setEnabled(true);
    b.setEnabled(false);
    EXPECT_EQ(calls.count(DeviceCall::LightEnable), 0);
    EXPECT_EQ(d.getSlot(), 1);

    // disableLights must turn every enabled light off, including slot 0 held by a.
    renderer->disableLights();
    for (Light* light : {static_cast<Light*>(&a), static_cast<Light*>(&c), static_cast<Light*>(&d)})
        EXPECT_FALSE(light->isEnabled());
    EXPECT_FALSE(deviceLightEnabled(0));
}

// Diffuse (1, 0.5, 0) at intensity 2 is expected on the device as (2, 1, 0) with alpha left at 1.
// Ambient stays zero, and range and phi take the fixed values compared below.
TEST_F(LightTest, DirectionalDiffuseIsScaledByIntensity)
{
    DirectionalLight light(renderer);
    light.setDiffuse(Color(1.0f, 0.5f, 0.0f, 1.0f));
    light.setIntensity(2.0f);
    light.setDirection(Vector(0.0f, 0.0f, 1.0f));
    light.setEnabled(true);
    const platform::Light sent = deviceLight(light.getSlot());
    EXPECT_EQ(sent.type, platform::LightType::Directional);
    EXPECT_FLOAT_EQ(sent.diffuse.r, 2.0f);
    EXPECT_FLOAT_EQ(sent.diffuse.g, 1.0f);
    EXPECT_FLOAT_EQ(sent.diffuse.b, 0.0f);
    EXPECT_FLOAT_EQ(sent.diffuse.a, 1.0f);
    EXPECT_FLOAT_EQ(sent.ambient.r, 0.0f);
    EXPECT_FLOAT_EQ(sent.range, std::sqrt(FLT_MAX - 23.0f));
    EXPECT_FLOAT_EQ(sent.phi, 1.0f);

    // On screen: a white quad facing the light saturates to yellow.
    renderer->beginScene();
    renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0, 0, 0, 1), 0, 1.0f);
    orthoCamera();
    renderer->setRenderState(RS_CULLMODE, CULL_NONE);
    renderer->setRenderState(RS_LIGHTING, 1);
    // Stage 0 passes through only the lit diffuse colour, so the pixel shows the lighting result
    // alone.
    renderer->setTextureState(0, TSS_COLORARG1, TA_DIFFUSE);
    renderer->setTextureState(0, TSS_COLOROP, TOP_SELECTARG1);
    LightingMaterial material;
    material.diffuse = Color(1.0f, 1.0f, 1.0f, 1.0f);
    renderer->setMaterial(material);
    // A white quad at depth 10 under the orthographic camera covers the screen centre.
    renderer->drawIndexedTriangles(makeQuad(-0.3f, -0.3f, 0.3f, 0.3f, 10.0f, 0xFFFFFFFF), quadIndices(), 0, -1);
    renderer->endScene();
    renderer->present();
    const std::vector<uint32_t> pixels = readBack();
    // Red 2 and green 1 saturate to full and blue stays 0, so the centre pixel reads as opaque
    // yellow.
    EXPECT_TRUE(near(pixel(pixels, width / 2, height / 2), 0xFFFFFF00));
}

// While enabled, the ambient light writes its colour packed as ARGB into RS_AMBIENT; setColor on
// an enabled light rewrites it, and disabling writes 0.
TEST_F(LightTest, AmbientLightDrivesTheAmbientState)
{
    renderer->beginScene();
    AmbientLight ambient(renderer, Color(1.0f, 1.0f, 1.0f, 1.0f));
    ambient.setEnabled(true);
    EXPECT_EQ(renderer->getRenderState(RS_AMBIENT), 0xFFFFFFFFu);
    ambient.setColor(Color(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(renderer->getRenderState(RS_AMBIENT), 0xFF00FF00u);
    ambient.setEnabled(false);
    EXPECT_EQ(renderer->getRenderState(RS_AMBIENT), 0u);

    renderer->setRenderState(RS_AMBIENT, 0xFF101010);
    // With RS_AMBIENT locked, neither enabling nor disabling may overwrite the value set just
    // before the lock.
    renderer->setStateChangeable(RS_AMBIENT, false);
    ambient.setEnabled(true);
    EXPECT_EQ(renderer->getRenderState(RS_AMBIENT), 0xFF101010u);
    ambient.setEnabled(false);
    EXPECT_EQ(renderer->getRenderState(RS_AMBIENT), 0xFF101010u);

    // Every frame forgets the ambient state; updateLights sends it again.
    renderer->endScene();
    // The new frame lifts the lock, so this enable writes green again.
    renderer->beginScene();
    ambient.setEnabled(true);
    renderer->endScene();
    renderer->beginScene();
    // After beginScene RS_AMBIENT is back to 0 even though the light is still enabled;
    // updateLights must restore its colour.
    EXPECT_EQ(renderer->getRenderState(RS_AMBIENT), 0u);
    renderer->updateLights();
    EXPECT_EQ(renderer->getRenderState(RS_AMBIENT), 0xFF00FF00u);
}

// A point light sends its position and its three attenuation factors unchanged.
TEST_F(LightTest, PointAndSpotLightsSendTheirShape)
{
    PointLight point(renderer);
    point.setPosition(Vector(1.0f, 2.0f, 3.0f));
    point.setAttenuation(0.0f, 1.0f, 0.5f);
    point.setEnabled(true);
    platform::Light sent = deviceLight(point.getSlot());
    EXPECT_EQ(sent.type, platform::LightType::Point);
    EXPECT_FLOAT_EQ(sent.position.x, 1.0f);
    EXPECT_FLOAT_EQ(sent.position.y, 2.0f);
    EXPECT_FLOAT_EQ(sent.position.z, 3.0f);
    EXPECT_FLOAT_EQ(sent.attenuation0, 0.0f);
    EXPECT_FLOAT_EQ(sent.attenuation1, 1.0f);
    EXPECT_FLOAT_EQ(sent.attenuation2, 0.5f);

    SpotLight spot(renderer);
    // The spot light is enabled before its shape is set, so the later setters must still update
    // the device record read below; falloff keeps the value 1.
    spot.setEnabled(true);
    spot.setDirection(Vector(0.0f, -1.0f, 0.0f));
    spot.setTheta(0.25f);
    spot.setPhi(0.5f);
    sent = deviceLight(spot.getSlot());
    EXPECT_EQ(sent.type, platform::LightType::Spot);
    EXPECT_FLOAT_EQ(sent.direction.x, 0.0f);
    EXPECT_FLOAT_EQ(sent.direction.y, -1.0f);
    EXPECT_FLOAT_EQ(sent.direction.z, 0.0f);
    EXPECT_FLOAT_EQ(sent.theta, 0.25f);
    EXPECT_FLOAT_EQ(sent.phi, 0.5f);
    EXPECT_FLOAT_EQ(sent.falloff, 1.0f);
}

// setMaterial must copy the material into the device material record.
TEST_F(LightTest, MaterialReachesTheDevice)
{
    LightingMaterial material;
    material.diffuse = Color(0.1f, 0.2f, 0.3f, 0.4f);
    material.emissive = Color(0.5f, 0.0f, 0.0f, 1.0f);
    material.power = 12.0f;
    renderer->setMaterial(material);
    platform::Material sent{};
    RendererTestAccess::device(renderer)->getMaterial(&sent);
    EXPECT_FLOAT_EQ(sent.diffuse.b, 0.3f);
    EXPECT_FLOAT_EQ(sent.emissive.r, 0.5f);
    EXPECT_FLOAT_EQ(sent.power, 12.0f);

    // Every channel of every colour goes to its own field (distinct values catch swaps).
    material.diffuse = Color(0.01f, 0.02f, 0.03f, 0.04f);
    material.ambient = Color(0.11f, 0.12f, 0.13f, 0.14f);
    material.specular = Color(0.21f, 0.22f, 0.23f, 0.24f);
    material.emissive = Color(0.31f, 0.32f, 0.33f, 0.34f);
    material.power = 7.5f;
    renderer->setMaterial(material);
    RendererTestAccess::device(renderer)->getMaterial(&sent);
    // The order diffuse, ambient, specular, emissive matches bases 0.0, 0.1, 0.2 and 0.3; for
    // example, specular at i = 2 expects r = 0.21 and a = 0.24.
    const platform::ColorValue* fields[4] = {&sent.diffuse, &sent.ambient, &sent.specular, &sent.emissive};
    for (int i = 0; i < 4; ++i) {
        const float base = 0.1f * float(i);
        EXPECT_NEAR(fields[i]->r, base + 0.01f, 1e-6f) << i;
        EXPECT_NEAR(fields[i]->g, base + 0.02f, 1e-6f) << i;
        EXPECT_NEAR(fields[i]->b, base + 0.03f, 1e-6f) << i;
        EXPECT_NEAR(fields[i]->a, base + 0.04f, 1e-6f) << i;
    }
    EXPECT_FLOAT_EQ(sent.power, 7.5f);
}

} // namespace
