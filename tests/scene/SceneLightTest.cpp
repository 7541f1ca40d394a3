/*
 * These tests run scene lights against the fixture's renderer and read back, through
 * RendererTestAccess, what the device holds for each light's slot. Each light class is checked for
 * its own scaling rules: omni and directional lights send half their intensity while a spot sends
 * it as is, and attenuation is divided by the radius. The tests also cover following a parent
 * node, placement by the scene and global transforms, interpolator-driven colour and direction,
 * switching every light, and the byte layout of light records with their read-back. DebugCapture
 * catches the reports that odd input produces.
 */
#include "platform/gfx/Device.h"
#include "scene/nodes/OneDirectional.h"
#include "scene/nodes/OneMesh.h"
#include "scene/nodes/OneOmni.h"
#include "scene/nodes/OnePositionInterPolator.h"
#include "scene/nodes/OneRotationInterPolator.h"
#include "scene/nodes/OneSpot.h"
#include "scene/nodes/SceneAnimation.h"
#include "scene/nodes/SceneLightMatrix.h"
#include "scene/nodes/SceneNodes.h"
#include "tests/support/MatrixCompare.h"
#include "tests/scene/RecordBytes.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/RenderFixture.h"
#include "tests/support/TempDirectory.h"

#include <cmath>
#include <string>

namespace {

class SceneLightTest : public RenderFixture {
protected:
    // What the device holds for a light's slot.
    platform::Light sent(Light* light)
    {
        // The light is zero-filled so any field the device leaves unset reads as zero.
        platform::Light out{};
        EXPECT_GE(light->getSlot(), 0);
        RendererTestAccess::device(renderer)->getLight(uint32_t(light->getSlot()), &out);
        return out;
    }
    bool sentOn(Light* light)
    {
        // A light with no slot has nothing on the device, so it counts as off without asking.
        bool on = false;
        if (light->getSlot() < 0)
            return false;
        RendererTestAccess::device(renderer)->getLightEnable(uint32_t(light->getSlot()), &on);
        return on;
    }
    static void expectNear(const platform::Vector3& actual, const Vector& expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
    }

    SmartPtr<OneOmni> omni(float radius)
    {
        // setOn comes last, so the device is first filled once every field has been set.
        SmartPtr<OneOmni> light = new OneOmni("lamp", renderer);
        light->setColor(Color(1.0f, 0.5f, 0.25f, 1.0f));
        light->setIntensity(1.0f);
        light->setAttenuation(Vector(1.0f, 2.0f, 4.0f));
        light->setRadius(radius);
        light->setLocation(Vector(1, 2, 3));
        light->setOn(true);
        return light;
    }

    DebugCapture capture;
    TempDirectory dir;
};

TEST_F(SceneLightTest, OmniSendsHalfItsIntensityAndAttenuationOverTheRadius)
{
    // With colour (1,0.5,0.25) at intensity 1, the device gets half of it, (0.5,0.25,0.125).
    // Attenuation (1,2,4) over radius 2 becomes 1, 2/2 = 1 and 4/2² = 1.
    SmartPtr<OneOmni> light = omni(2.0f);
    const platform::Light l = sent(light->getLight());
    EXPECT_EQ(l.type, platform::LightType::Point);
    // The device light scales its diffuse colour by the intensity it was given: 0.5.
    EXPECT_FLOAT_EQ(l.diffuse.r, 0.5f);
    EXPECT_FLOAT_EQ(l.diffuse.g, 0.25f);
    EXPECT_FLOAT_EQ(l.diffuse.b, 0.125f);
    EXPECT_FLOAT_EQ(l.specular.g, 0.5f);
    EXPECT_FLOAT_EQ(l.attenuation0, 1.0f);
    EXPECT_FLOAT_EQ(l.attenuation1, 1.0f);
    EXPECT_FLOAT_EQ(l.attenuation2, 1.0f);
    expectNear(l.position, Vector(1, 2, 3), "position");
    EXPECT_TRUE(sentOn(light->getLight()));
}

TEST_F(SceneLightTest, ZeroRadiusSendsFiniteAttenuationAndIsReportedOnce)
{
    SmartPtr<OneOmni> light = omni(0.0f);
    // With radius 0, dividing would give no finite attenuation, so the radius is taken as 1.
    // Attenuation 1 and 2 keep their stored 2 and 4, and the report appears once even though the
    // light was applied twice.
    light->setAgain();
    const platform::Light l = sent(light->getLight());
    EXPECT_TRUE(std::isfinite(l.attenuation1));
    EXPECT_TRUE(std::isfinite(l.attenuation2));
    EXPECT_FLOAT_EQ(l.attenuation1, 2.0f);
    EXPECT_FLOAT_EQ(l.attenuation2, 4.0f);
    EXPECT_EQ(capture.count("OneOmni::setAgain - radius gives no finite attenuation, taken as 1:lamp"), 1);

    SmartPtr<OneSpot> spot = new OneSpot("beam", renderer);
    spot->setAttenuation(Vector(0, 1, 1));
    spot->setRadius(0.0f);
    spot->setOn(true);
    // The spot uses the same radius rule, so its second attenuation term stays finite too.
    EXPECT_TRUE(std::isfinite(sent(spot->getLight()).attenuation2));
}

TEST_F(SceneLightTest, LightsFollowTheirParentNode)
{
    OneMesh arm(SmartPtr<Mesh>(), "arm");
    arm.setScale(Vector(1, 1, 1));
    arm.setTranslation(Vector(0, 5, 0));
    SmartPtr<OneOmni> lamp = omni(1.0f);
    lamp->setParent(&arm);
    lamp->setAgain();
    // The lamp's own location (1,2,3) plus the arm's translation (0,5,0) gives (1,7,3).
    expectNear(sent(lamp->getLight()).position, Vector(1, 7, 3), "hanging on the arm");

    // The arm turns a quarter about z and moves back: the next setAgain follows.
    arm.setRotation(Quaternion(0, 0, 1, kQuarterTurn));
    arm.setTranslation(Vector(0, 0, 0));
    // The arm must be marked dirty or its cached world matrix would still be used. A quarter turn
    // about z maps (x,y) to (-y,x), so (1,2,3) becomes (-2,1,3).
    arm.setDirty();
    lamp->setAgain();
    expectNear(sent(lamp->getLight()).position, Vector(-2, 1, 3), "turned with the arm");

    SmartPtr<OneDirectional> sun = new OneDirectional("sun", renderer);
    sun->setDirection(Vector(1, 0, 0));
    sun->setParent(&arm);
    sun->setOn(true);
    // A direction turns but does not move.
    expectNear(sent(sun->getLight()).direction, Vector(0, 1, 0), "direction turned");
}

TEST_F(SceneLightTest, SpotSendsItsIntensityAsItIsAndItsConesAsStored)
{
    SmartPtr<OneSpot> spot = new OneSpot("beam", renderer);
    spot->setColor(Color(1, 1, 1, 1));
    spot->setIntensity(0.8f);
    spot->setLocation(Vector(0, 1, 0));
    spot->setDirection(Vector(0, -1, 0));
    spot->setAttenuation(Vector(1, 4, 8));
    spot->setRadius(2.0f);
    spot->setBeamWidth(0.3f);
    spot->setCutOffAngle(0.6f);
    spot->setOn(true);
    const platform::Light l = sent(spot->getLight());
    EXPECT_EQ(l.type, platform::LightType::Spot);
    // A spot sends intensity 0.8 unhalved. Attenuation (1,4,8) over radius 2 gives 4/2 = 2 and
    // 8/2² = 2.
    EXPECT_FLOAT_EQ(l.diffuse.r, 0.8f);
    EXPECT_FLOAT_EQ(l.theta, 0.3f);
    EXPECT_FLOAT_EQ(l.phi, 0.6f);
    EXPECT_FLOAT_EQ(l.attenuation1, 2.0f);
    EXPECT_FLOAT_EQ(l.attenuation2, 2.0f);
    expectNear(l.position, Vector(0, 1, 0), "position");
    expectNear(l.direction, Vector(0, -1, 0), "direction");

    SmartPtr<OneDirectional> sun = new OneDirectional("sun", renderer);
    sun->setColor(Color(1, 1, 1, 1));
    sun->setIntensity(0.8f);
    sun->setOn(true);
    // The directional light halves the same intensity of 0.8 to 0.4.
    EXPECT_FLOAT_EQ(sent(sun->getLight()).diffuse.r, 0.4f);
}

TEST_F(SceneLightTest, AnimatedColorAndDirectionComeFromTheirInterPolators)
{
    OnePositionInterPolator glow("glow");
    glow.addKey(0.0f);
    glow.addKeyValue(Vector(0.2f, 0.4f, 0.6f));
    OneRotationInterPolator sweep("sweep");
    sweep.addKey(0.0f);
    sweep.addKeyValue(0, 0, 2, 1.0f);
    SmartPtr<OneDirectional> sun = new OneDirectional("sun", renderer);
    // The interpolators are used without a timer and read their only key. The colour takes the
    // glow key as r, g, b with alpha 1.
    sun->setColorInterPolator(&glow);
    sun->setDirectionInterPolator(&sweep);
    const Color c = sun->getColor();
    EXPECT_FLOAT_EQ(c.g, 0.4f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    const Vector d = sun->getDirection();
    EXPECT_FLOAT_EQ(d.z, 1.0f); // the normalised rotation axis
}

// setLights switches every light in the list, and reapplyLights places each one again.
TEST_F(SceneLightTest, SwitchingAndReapplyingGoThroughEveryLight)
{
    SceneNodes nodes;
    nodes.renderer = renderer;
    SmartPtr<OneOmni> lamp = omni(1.0f);
    SmartPtr<OneDirectional> sun = new OneDirectional("sun", renderer);
    sun->setDirection(Vector(0, 0, 1));
    nodes.lights.add(SmartPtr<OneLight>(lamp));
    nodes.lights.add(SmartPtr<OneLight>(sun));

    sceneAnimation::setLights(nodes, true);
    EXPECT_TRUE(sentOn(lamp->getLight()));
    EXPECT_TRUE(sentOn(sun->getLight()));

    // Placed by the scene matrix times the renderer's global object transform.
    Matrix global;
    global.m[0][0] = 2.0f;
    renderer->setGlobalObjectTransform(global);
    const Matrix sceneMatrix(Vector(10, 0, 0));
    // The lamp at (1,2,3) is first moved by the scene matrix to (11,2,3); the global transform
    // then doubles x to give (22,2,3). The light matrix is checked to still be the identity
    // afterwards.
    sceneAnimation::reapplyLights(nodes, sceneMatrix);
    expectNear(sent(lamp->getLight()).position, Vector(22, 2, 3), "placed by the scene");
    EXPECT_TRUE(getSceneLightMatrix().equals(Matrix()));

    sceneAnimation::setLights(nodes, false);
    EXPECT_FALSE(sun->getLight()->isEnabled());
    sceneAnimation::reapplyLights(nodes, sceneMatrix);
    EXPECT_FALSE(lamp->getLight()->isEnabled());
    EXPECT_FALSE(sun->getLight()->isEnabled());
    // The global transform is set back to the identity after the test.
    renderer->setGlobalObjectTransform(Matrix());
}

TEST_F(SceneLightTest, LightRecordsCarryTheirFieldsInOrder)
{
    SmartPtr<OneOmni> lamp = omni(2.0f);
    RecordBytes omniBytes;
    // The omni record is: name, type 3, on flag, location (1,2,3), attenuation (1,2,4), intensity
    // 1, colour, and radius 2.
    omniBytes.str("lamp").i32(3).flag(true).vec(1, 2, 3).vec(1, 2, 4).f32(1.0f).color(1, 0.5f, 0.25f, 1).f32(2.0f);
    EXPECT_EQ(recordOf(*lamp, dir), omniBytes.data);

    SmartPtr<OneDirectional> sun = new OneDirectional("sun", renderer);
    sun->setIntensity(0.5f);
    sun->setDirection(Vector(0, -1, 0));
    RecordBytes directionalBytes;
    // A directional light has type 2 and is off. It stores intensity, then the default colour
    // (0,0,0,1), then its direction.
    directionalBytes.str("sun").i32(2).flag(false).f32(0.5f).color(0, 0, 0, 1).vec(0, -1, 0);
    EXPECT_EQ(recordOf(*sun, dir), directionalBytes.data);

    SmartPtr<OneSpot> spot = new OneSpot("beam", renderer);
    spot->setBeamWidth(0.3f);
    RecordBytes spotBytes;
    // A spot has type 4 and writes three vectors after its colour. Its beam width of 0.3 is the
    // first of the three trailing floats.
    spotBytes.str("beam").i32(4).flag(false).f32(0).color(0, 0, 0, 1).vec(0, 0, 0).vec(0, 0, 0).vec(0, 0, 0);
    spotBytes.f32(0.3f).f32(0).f32(1.0f);
    EXPECT_EQ(recordOf(*spot, dir), spotBytes.data);

    // Each record reads back into a fresh light of its type.
    for (const std::string* bytes : {&omniBytes.data, &directionalBytes.data, &spotBytes.data}) {
        std::int32_t type = 0;
        // The type follows the 4-byte name length, the name bytes and the terminating NUL. For
        // "lamp" that is 4 + 4 + 1 = 9. Only the first byte of the length is read, which is enough
        // for these short names.
        std::memcpy(&type, bytes->data() + 4 + (*bytes)[0] + 1, 4);
        SmartPtr<OneLight> copy = OneLight::create(type, "", renderer);
        ASSERT_TRUE(copy);
        ASSERT_TRUE(readRecord(*copy, *bytes, dir));
        EXPECT_EQ(recordOf(*copy, dir), *bytes);
    }
    // 5 is not one of the light types, so create returns nothing.
    EXPECT_FALSE(OneLight::create(5, "x", renderer));
}

TEST_F(SceneLightTest, StoredTypeOfAnotherClassIsReportedAndIgnored)
{
    RecordBytes b;
    b.str("sun").i32(3).flag(false).f32(0.5f).color(0, 0, 0, 1).vec(0, -1, 0);
    OneDirectional sun("", renderer);
    // The record says type 3, but the read still succeeds: the mismatch is reported and the
    // directional light keeps type 2.
    ASSERT_TRUE(readRecord(sun, b.data, dir));
    EXPECT_EQ(sun.getType(), OneLight::TYPE_DIRECTIONAL);
    EXPECT_TRUE(capture.contains("OneLight::import - stored type:3 is not the light's own:2"));
}

TEST_F(SceneLightTest, PlainLightOnlyReports)
{
    OneLight light("plain", renderer);
    // A plain OneLight has no device setup of its own; turning it on only produces the report.
    light.setOn(true);
    EXPECT_TRUE(capture.contains("OneLight::setAgain - called but not implemented"));
}

} // namespace
