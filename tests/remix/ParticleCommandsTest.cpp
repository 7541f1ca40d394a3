// The commands on the particle system and the scene lights, on the stand-in scenes: the stage
// "fxStage" (its ball "Emitter01", the box "Box01", the directional light "Sun01") and the
// prop "fxProp" (the point light "Omni01" and the spot light "Spot01").
#include "render/Renderer.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneLight.h"
#include "scene/nodes/OneOmni.h"
#include "scene/nodes/OneSpot.h"
#include "tests/remix/CommandFixture.h"

#include <string>
#include <vector>

namespace {

const char* const kScenes = "= loadScene ( 0 , &fxStage )\n= loadScene ( 1 , &fxProp )\n";

class ParticleCommands : public CommandFixture {
protected:
    Remix& startWith(const std::string& commands, const std::string& keys = "revision 2\n")
    {
        return start(kScenes + commands, keys);
    }
    SmartPtr<OneMesh> node(int scene, const char* name) { return remix->getSceneContainer(scene)->getOneMeshByName(name); }
    SmartPtr<OneLight> light(int scene, const char* name)
    {
        return remix->getSceneContainer(scene)->getOneLightByName(name);
    }
    // Emitters bound to the ball, after a frame at now.
    int emittersAt(float now, bool incremental = false)
    {
        if (incremental)
            remix->processEventsIncremental(now);
        else
            remix->processEvents(now);
        const SmartPtr<OneMesh> ball = node(0, "Emitter01");
        int bound = 0;
        for (const Effect48Emitter& e : remix->particles->emitters)
            bound += e.mesh == ball ? 1 : 0;
        return bound;
    }
};

struct ParticleFrame {
    float now;
    float value;
};

} // namespace

// An emitter is bound exactly inside its command's window, in both dispatches.
TEST_F(ParticleCommands, AnEmitterIsBoundOnlyInsideItsWindow)
{
    for (bool incremental : {false, true}) {
        startWith("1 2 setParticleEmitter ( 0 , &Emitter01 )\n9 1 setKey ( 0 )\n",
                  incremental ? "revision 1\n" : "revision 2\n");
        for (const ParticleFrame& f : {ParticleFrame{0.5f, 0}, ParticleFrame{1.0f, 0}, ParticleFrame{1.04f, 1}, ParticleFrame{2.5f, 1}, ParticleFrame{3.0f, 0},
                               ParticleFrame{3.5f, 0}})
            EXPECT_EQ(emittersAt(f.now, incremental), int(f.value)) << f.now << (incremental ? " r1" : " r2");
        EXPECT_TRUE(capture.boxes().empty());
    }
}

// Two commands on one node bind one emitter; the first to end unbinds it, and the other,
// still running, binds it again in its next frame.
TEST_F(ParticleCommands, TwoEmittersOnOneNodeBindOnce)
{
    startWith("1 3 setParticleEmitter ( 0 , &Emitter01 )\n"
              "1.5 1 setParticleEmitter ( 0 , &Emitter01 )\n",
              "revision 1\n");
    for (const ParticleFrame& f : {ParticleFrame{1.2f, 1}, ParticleFrame{2.0f, 1}, ParticleFrame{2.6f, 0}, ParticleFrame{2.64f, 1}, ParticleFrame{3.5f, 1},
                           ParticleFrame{4.1f, 0}})
        EXPECT_EQ(emittersAt(f.now, true), int(f.value)) << f.now;
    EXPECT_EQ(remix->particles->emitters.getSize(), 0);
}

// An adder keeps the node's first record: the strength of the first field command stays.
TEST_F(ParticleCommands, ANodesFirstFieldKeepsItsValues)
{
    Remix& r = startWith("1 2 useParticleNewtonField ( 0 , &Box01 , 5 )\n"
                         "1 2 usePatricleForceField ( 0 , &Box01 , 1 , 2 )\n"
                         "1 2 useParticleAccelField ( 0 , &Box01 , 3 , 4 )\n"
                         "1 2 useParticleTwirlField ( 0 , &Box01 , 5 , 6 , 7 )\n"
                         "1.04 2 useParticleNewtonField ( 0 , &Box01 , 9 )\n"
                         "9 1 setKey ( 0 )\n");
    r.processEvents(1.0f);
    EXPECT_EQ(r.particles->newtonFields.getSize(), 0);
    for (float now : {1.02f, 1.06f, 2.0f}) {
        r.processEvents(now);
        ASSERT_EQ(r.particles->newtonFields.getSize(), 1) << now;
        EXPECT_EQ(r.particles->newtonFields[0].strength, 5.0f) << now;
        EXPECT_EQ(r.particles->forceFields.getSize(), 1) << now;
        EXPECT_EQ(r.particles->accelFields.getSize(), 1) << now;
        EXPECT_EQ(r.particles->twirlFields.getSize(), 1) << now;
    }
    const SmartPtr<OneMesh> box = node(0, "Box01");
    EXPECT_GE(r.particles->findForceField(box), 0);
    EXPECT_GE(r.particles->findTwirlField(box), 0);
    // Past both ends every field is unbound.
    r.processEvents(3.1f);
    EXPECT_EQ(r.particles->newtonFields.getSize(), 0);
    EXPECT_EQ(r.particles->forceFields.getSize(), 0);
    EXPECT_EQ(r.particles->accelFields.getSize(), 0);
    EXPECT_EQ(r.particles->twirlFields.getSize(), 0);
}

// Emitter speed and rate change only a bound emitter.
TEST_F(ParticleCommands, SpeedAndRateReachOnlyABoundEmitter)
{
    Remix& r = startWith("0 1 animateParticleEmitterSpeed ( 0 , &Emitter01 , 2 , 4 )\n"
                         "0 1 animateParticleEmitterRate ( 0 , &Emitter01 , 10 , 20 )\n");
    updateAt(0, 0.5f);
    EXPECT_EQ(r.particles->emitters.getSize(), 0);
    r.particles->addEmitter(node(0, "Emitter01"));
    updateAt(0, 0.5f);
    updateAt(1, 0.5f);
    EXPECT_EQ(r.particles->emitters[0].speed, 3.0f);
    EXPECT_EQ(r.particles->emitters[0].rate, 15.0f);
    // Not at the ends.
    endOf(0);
    EXPECT_EQ(r.particles->emitters[0].speed, 3.0f);
}

// What the settings leave behind: the Newton constant returns to its own value, the move
// speed ends at its second value, the render type stays.
TEST_F(ParticleCommands, SettingsAndWhatTheyLeaveBehind)
{
    Remix& r = startWith("1 1 animateNewtonConst ( 0.5 1.0 )\n"
                         "1 1 animateParticleMoveSpeed ( 1 3 )\n"
                         "9 1 setKey ( 0 )\n");
    struct Step {
        float now;
        float newton;
        float speed;
    };
    for (const Step& s : {Step{0.5f, 0.0981f, 1.0f}, Step{1.5f, 0.75f, 2.0f}, Step{2.0f, 0.0981f, 3.0f},
                          Step{2.5f, 0.0981f, 3.0f}}) {
        r.processEvents(s.now);
        EXPECT_FLOAT_EQ(r.particles->newtonConstant, s.newton) << s.now;
        EXPECT_FLOAT_EQ(r.particles->timeScale, s.speed) << s.now;
    }

    startWith("0 1 setParticleRenderType ( 1.6 )\n"
              "0 1 animateParticleSize ( 2 4 )\n"
              "0 1 animateParticleColor ( 0 0 0 1 0.5 1 )\n"
              "0 1 enableParticles ( )\n");
    Remix& s = *remix;
    for (int i = 0; i < 4; ++i)
        updateAt(i, 0.5f);
    EXPECT_EQ(s.particles->renderType, 2);
    EXPECT_EQ(s.particles->sizeFactor, 3.0f);
    EXPECT_FLOAT_EQ(s.particles->color.r, 0.5f);
    EXPECT_FLOAT_EQ(s.particles->color.g, 0.25f);
    EXPECT_FLOAT_EQ(s.particles->color.b, 0.5f);
    EXPECT_FLOAT_EQ(s.particles->color.a, 1.0f);
    EXPECT_TRUE(s.particles->running);
    for (int i = 0; i < 4; ++i)
        endOf(i);
    EXPECT_EQ(s.particles->renderType, 2);
    EXPECT_EQ(s.particles->sizeFactor, 3.0f);
    EXPECT_FLOAT_EQ(s.particles->color.g, 0.25f);
    EXPECT_FALSE(s.particles->running);
}

// "clearParticles" clears once, in the frame that crosses its start, however long it lasts.
TEST_F(ParticleCommands, ClearParticlesClearsOnceOverItsDuration)
{
    // Its start lies between frames: a frame landing on it exactly would count on both sides.
    Remix& r = startWith("1.02 5 clearParticles ( )\n9 1 setKey ( 0 )\n");
    int clears = 0;
    float when = -1.0f;
    for (int frame = 0; frame <= 200; ++frame) {
        const float now = float(frame) / 25.0f;
        r.particles->nextParticle = 7;
        r.processEvents(now);
        if (r.particles->nextParticle == 0) {
            ++clears;
            when = now;
        }
    }
    EXPECT_EQ(clears, 1);
    EXPECT_NEAR(when, 1.04f, 0.001f);
}

// Light intensity by type: directional and spot, omni; a light of another type is not touched.
TEST_F(ParticleCommands, LightIntensityByType)
{
    Remix& r = startWith("0 1 animateLightIntensity ( 0 , &Sun01 , 0.2 , 0.6 )\n"
                         "0 1 animateLightIntensity ( 1 , &Omni01 , 0.2 , 0.6 )\n"
                         "0 1 animateLightIntensity ( 1 , &Spot01 , 0.2 , 0.6 )\n"
                         "0 1 animateLightIntensity ( 1 , &Plain01 , 0.2 , 0.6 )\n");
    SmartPtr<OneLight> plain = new OneLight("Plain01", renderer);
    r.getSceneContainer(1)->addLight(plain, "");
    ASSERT_EQ(light(1, "Plain01"), plain);
    const float plainBefore = plain->getIntensity();
    for (int i = 0; i < 4; ++i)
        updateAt(i, 0.5f);
    EXPECT_EQ(light(0, "Sun01")->getType(), OneLight::TYPE_DIRECTIONAL);
    EXPECT_FLOAT_EQ(light(0, "Sun01")->getIntensity(), 0.4f);
    EXPECT_FLOAT_EQ(light(1, "Omni01")->getIntensity(), 0.4f);
    EXPECT_FLOAT_EQ(light(1, "Spot01")->getIntensity(), 0.4f);
    EXPECT_EQ(plain->getIntensity(), plainBefore);
    // No window: the start gives the first value, the end the second, which stays.
    startOf(1);
    EXPECT_FLOAT_EQ(light(1, "Omni01")->getIntensity(), 0.2f);
    endOf(1);
    EXPECT_FLOAT_EQ(light(1, "Omni01")->getIntensity(), 0.6f);
    EXPECT_TRUE(capture.boxes().empty());
}

// Attenuation: pairs per component, inside the window, on omni and spot lights only; kept after.
TEST_F(ParticleCommands, LightAttenuationInPairsPerComponent)
{
    Remix& r = startWith("0 1 animateLightAttenuation ( 1 , &Omni01 , 1 , 2 , 0 , 0 , 0 , 0 )\n"
                         "0 1 animateLightAttenuation ( 1 , &Spot01 , 1 , 2 , 0 , 0 , 0 , 0 )\n"
                         "0 1 setLightAttenuation ( 1 , &Omni01 , 0.5 , 0.25 , 0.125 )\n"
                         "0 1 setLightAttenuation ( 0 , &Sun01 , 0.5 , 0.25 , 0.125 )\n");
    auto omni = [&] { return static_cast<OneOmni&>(*light(1, "Omni01")).getAttenuation(); };
    const Vector before = omni();
    updateAt(0, 0.0f);
    EXPECT_EQ(omni().x, before.x);
    updateAt(0, 0.5f);
    updateAt(1, 0.5f);
    EXPECT_EQ(omni().x, 1.5f);
    EXPECT_EQ(omni().y, 0.0f);
    EXPECT_EQ(omni().z, 0.0f);
    EXPECT_EQ(static_cast<OneSpot&>(*light(1, "Spot01")).getAttenuation().x, 1.5f);
    endOf(0);
    EXPECT_EQ(omni().x, 1.5f);

    updateAt(2, 0.5f);
    EXPECT_EQ(omni().x, 0.5f);
    EXPECT_EQ(omni().y, 0.25f);
    EXPECT_EQ(omni().z, 0.125f);
    endOf(2);
    EXPECT_EQ(omni().y, 0.25f);
    // A directional light has none to set.
    updateAt(3, 0.5f);
    EXPECT_TRUE(capture.boxes().empty());
    EXPECT_FALSE(r.particles->running);
}

// A node the scene lacks is reported by the look-up (on add and on remove); a scene number
// that names no loaded scene is skipped.
TEST_F(ParticleCommands, MissingNodesAndScenes)
{
    Remix& r = startWith("0 1 setParticleEmitter ( 0 , &Nowhere01 )\n"
                         "0 1 setParticleEmitter ( 5 , &Emitter01 )\n"
                         "0 1 animateLightIntensity ( 7 , &Omni01 , 0 , 1 )\n");
    capture.clear();
    updateAt(0, 0.5f);
    updateAt(0, 1.0f);
    EXPECT_EQ(capture.boxes().size(), 2u);
    capture.clear();
    updateAt(1, 0.5f);
    updateAt(2, 0.5f);
    EXPECT_TRUE(capture.boxes().empty());
    EXPECT_EQ(r.particles->emitters.getSize(), 0);
}

// The particles hold their texture: a reload of the layers that lets the layer's picture go
// leaves the particle system drawing with a live texture.
TEST_F(ParticleCommands, ATextureOfAReloadedLayerStaysAliveWhileDrawn)
{
    Remix& r = startWith("= loadImages ( 2 , &solidRed , &solidGreen )\n0 1 setParticleTexture ( 2 )\n");
    r.imageContainers[2]->imageNr = 1;
    updateAt(0, 0.0f);
    EXPECT_EQ(r.particles->texture, nullptr);
    updateAt(0, 0.5f);
    RenderTexture* green = textures.getTexture("solidGreen").get();
    ASSERT_EQ(r.particles->texture, green);
    // An index past the pictures changes nothing.
    r.imageContainers[2]->imageNr = 2;
    updateAt(0, 0.5f);
    EXPECT_EQ(r.particles->texture, green);

    // F5 (pressed and released) reads the script again, which reloads layer 2 with another
    // picture; the cache lets go too.
    dir.write("remix.txt", std::string(kScenes) + "= loadImages ( 2 , &checker )\n");
    r.onKey(0x74, false);
    r.onKey(0x74, true);
    textures.clear();
    EXPECT_NE(r.imageContainers[2]->images[0].get(), green);
    // The particle system is its last holder.
    EXPECT_EQ(green->getRefCount(), 1);

    r.particles->setRunning(true);
    for (int frame = 0; frame < 3; ++frame) {
        r.particles->update(0.04);
        renderer->beginScene();
        r.particles->render(nullptr, 1);
        renderer->endScene();
    }
    EXPECT_EQ(r.particles->texture.get(), green);
}
