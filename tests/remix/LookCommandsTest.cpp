// The commands on effects, glow, fog, projection and the look: the state each phase leaves.
// Sections: rounding and windows; the switches and setNearFar; the animations with a start
// and an end; the sphere fade, effect time and setMode2; the window commands; the update-only
// commands; end and clearCyclotron.
#include "effects/Effect24.h"
#include "remix/RemixLookCommands.h"
#include "tests/remix/CommandFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class LookCommands : public CommandFixture {};

// One call of one command and what it must leave.
struct LookCase {
    const char* line; // one script command, from 0 for 1 s
    char phase;       // 's' start, 'u' update at t, 'e' end
    float t;
    std::function<bool(const Remix&)> holds;
};

} // namespace

// Rounding of numbers and the windows of the update-only commands.
TEST_F(LookCommands, RoundingAndWindows)
{
    const std::vector<LookCase> cases = {
        {"0 1 setKey ( 2.4 )", 'u', 0.5f, [](const Remix& r) { return r.notes[2] == 1 && r.notes[3] == 0; }},
        {"0 1 setKey ( 2.5 )", 'u', 0.5f, [](const Remix& r) { return r.notes[3] == 1 && r.notes[2] == 0; }},
        {"0 1 setKey ( -0.7 )", 'u', 0.5f, [](const Remix& r) { return r.notes[0] == 1; }},
        {"0 1 enableGlow ( 3.6 )", 'u', 0.5f, [](const Remix& r) { return r.glowType == 4 && r.glowEnabled; }},
        {"0 1 animateFov ( 30 90 )", 'u', 0.25f, [](const Remix& r) { return r.fov == 45.0f; }},
        {"0 1 animateFov ( 30 90 )", 'e', 0.0f, [](const Remix& r) { return r.fov == 90.0f; }},
        {"0 1 animateFov ( 30 90 )", 's', 0.0f, [](const Remix& r) { return r.fov == 30.0f; }},
        {"0 1 animateOverBlend ( 2 0 1 )", 'u', 0.5f,
         [](const Remix& r) { return r.overBlend && r.overBlendMode == 2 && r.overBlendAmount == 0.5f; }},
        {"0 1 animateOverBlend ( 2 0 1 )", 'u', 1.0f, [](const Remix& r) { return !r.overBlend; }},
        {"0 1 animateCyclotronParticlesEmitted ( 0 10 )", 'u', 0.39f,
         [](const Remix& r) { return r.effect46->emitMax == 3; }},
        {"0 1 animateCyclotronParticlesEmitted ( 0 -10 )", 'u', 0.39f,
         [](const Remix& r) { return r.effect46->emitMax == -3; }},
        {"0 1 animateBumpParams ( 1 2 )", 'u', 0.5f, [](const Remix& r) { return r.water->bumpScale == 2.5f; }},
        // At the window's ends the bump value is not written.
        {"0 1 animateBumpParams ( 1 2 )", 'u', 0.0f, [](const Remix& r) { return r.water->bumpScale == -7.0f; }},
        {"0 1 animateBumpParams ( 1 2 )", 'u', 1.0f, [](const Remix& r) { return r.water->bumpScale == -7.0f; }},
    };
    std::string script;
    for (const LookCase& c : cases)
        script += std::string(c.line) + "\n";
    Remix& r = start(script);
    for (int i = 0; i < int(cases.size()); ++i) {
        const LookCase& c = cases[i];
        for (std::int32_t& note : r.notes)
            note = 0;
        r.water->bumpScale = -7.0f;
        if (c.phase == 's')
            startOf(i);
        else if (c.phase == 'e')
            endOf(i);
        else
            updateAt(i, c.t);
        EXPECT_TRUE(c.holds(r)) << c.line << " " << c.phase << " " << c.t;
    }
    // The bump value starts at b and moves away from a.
    EXPECT_EQ(remixLookCommands::bumpValue(1.0f, 2.0f, 0.0f), 2.0f);
    EXPECT_EQ(remixLookCommands::bumpValue(1.0f, 2.0f, 0.5f), 2.5f);
    EXPECT_EQ(remixLookCommands::bumpValue(3.0f, 1.0f, 1.0f), -1.0f);
}

// A note index outside the fifty notes is not written, by no phase.
TEST_F(LookCommands, SetKeyIgnoresNotesTheRemixDoesNotHave)
{
    for (const char* k : {"60", "50", "-1.6", "1e30", "-1e30"}) {
        Remix& r = start(std::string("0 1 setKey ( ") + k + " )\n");
        const std::int32_t before = r.currentNote;
        for (int& n : r.notes)
            n = 7;
        startOf(0);
        updateAt(0, 0.5f);
        endOf(0);
        for (int i = 0; i < Remix::NOTE_COUNT; ++i)
            EXPECT_EQ(r.notes[i], 7) << k << " note " << i;
        EXPECT_EQ(r.currentNote, before) << k;
    }
    // 49 is the last note.
    Remix& r = start("0 1 setKey ( 49 )\n");
    updateAt(0, 0.5f);
    EXPECT_EQ(r.getNote(49), 1);
    endOf(0);
    EXPECT_EQ(r.getNote(49), 0);
}

// The switches: start and end put the default, the update or frame handler the value.
TEST_F(LookCommands, SwitchesHoldTheirValueOnlyWhileActive)
{
    Remix& r = start("0 1 enableEffect ( 38.2 )\n"
                     "0 1 setEffectCamera ( 3.5 )\n"
                     "0 1 setEffectObjectTransform ( 6 )\n"
                     "0 1 enableGlow ( 2 )\n"
                     "0 1 enableFog ( )\n"
                     "0 1 setKey ( 5 )\n");
    for (int i = 0; i < 6; ++i)
        startOf(i);
    EXPECT_FALSE(r.water->running);
    EXPECT_EQ(r.effectCamera, -1);
    EXPECT_EQ(r.effectObjectTransform, -1);
    EXPECT_FALSE(r.glowEnabled);
    EXPECT_FALSE(r.fog->running);

    for (int i = 0; i < 6; ++i)
        updateAt(i, 0.5f);
    EXPECT_TRUE(r.water->running);
    EXPECT_EQ(r.effectCamera, 4);
    EXPECT_EQ(r.effectObjectTransform, 6);
    EXPECT_TRUE(r.glowEnabled);
    EXPECT_EQ(r.glowType, 2);
    EXPECT_TRUE(r.fog->running);
    EXPECT_EQ(r.getNote(5), 1);

    for (int i = 0; i < 6; ++i)
        endOf(i);
    EXPECT_FALSE(r.water->running);
    EXPECT_EQ(r.effectCamera, -1);
    EXPECT_EQ(r.effectObjectTransform, -1);
    EXPECT_FALSE(r.glowEnabled);
    // The type stays; only the switch goes off.
    EXPECT_EQ(r.glowType, 2);
    EXPECT_FALSE(r.fog->running);
    EXPECT_EQ(r.getNote(5), 0);
}

// "setNearFar" keeps its distances after its end; only a start puts the defaults back.
TEST_F(LookCommands, NearFarStaysAfterItsEnd)
{
    Remix& r = start("0 1 setNearFar ( 2 900 )\n");
    updateAt(0, 0.5f);
    EXPECT_EQ(r.zNear, 2.0f);
    EXPECT_EQ(r.zFar, 900.0f);
    r.zNear = 1.0f;
    endOf(0);
    EXPECT_EQ(r.zNear, 2.0f);
    EXPECT_EQ(r.zFar, 900.0f);
    startOf(0);
    EXPECT_EQ(r.zNear, 0.25f);
    EXPECT_EQ(r.zFar, 5500.0f);
}

// The animations with a start and an end: first value, lerp, last value.
TEST_F(LookCommands, AnimationsRunFromTheirFirstToTheirLastValue)
{
    Remix& r = start("0 1 animateGlow ( 0.1 0.9 )\n"
                     "0 1 animateFogColor ( 0 0.2 1 1 0.6 0 )\n"
                     "0 1 animateFogNearFar ( 10 20 100 300 )\n");
    for (int i = 0; i < 3; ++i)
        startOf(i);
    EXPECT_FLOAT_EQ(r.glowAlpha, 0.1f);
    EXPECT_FLOAT_EQ(r.fog->getColor().g, 0.2f);
    EXPECT_FLOAT_EQ(r.fog->near, 10.0f);
    EXPECT_FLOAT_EQ(r.fog->far, 100.0f);

    for (int i = 0; i < 3; ++i)
        updateAt(i, 0.5f);
    EXPECT_FLOAT_EQ(r.glowAlpha, 0.5f);
    const Color mid = r.fog->getColor();
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.g, 0.4f);
    EXPECT_FLOAT_EQ(mid.b, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 1.0f);
    EXPECT_FLOAT_EQ(r.fog->near, 15.0f);
    EXPECT_FLOAT_EQ(r.fog->far, 200.0f);

    for (int i = 0; i < 3; ++i)
        endOf(i);
    EXPECT_FLOAT_EQ(r.glowAlpha, 0.9f);
    EXPECT_FLOAT_EQ(r.fog->getColor().r, 1.0f);
    EXPECT_FLOAT_EQ(r.fog->getColor().b, 0.0f);
    EXPECT_FLOAT_EQ(r.fog->near, 20.0f);
    EXPECT_FLOAT_EQ(r.fog->far, 300.0f);
}

// The sphere fade skips exactly 0 and exactly 1 and keeps the last value it wrote.
TEST_F(LookCommands, SphereFadeSkipsOnlyTheExactEnds)
{
    Remix& r = start("0 1 animateSphereFadeInd ( 0 1 )\n");
    r.sphereFade = 0.3f;
    for (float t : {0.0f, 1.0f}) {
        updateWith(0, t);
        EXPECT_EQ(r.sphereFade, 0.3f) << t;
    }
    updateWith(0, 0.75f);
    EXPECT_EQ(r.sphereFade, 0.75f);
    endOf(0);
    EXPECT_EQ(r.sphereFade, 0.75f);
    // Beyond the ends the value is written as it comes.
    updateWith(0, 1.5f);
    EXPECT_EQ(r.sphereFade, 1.5f);
}

// "setEffectTime" acts only while crossed at t == 1 exactly; a number outside its list is fatal.
TEST_F(LookCommands, EffectTimeOnlyWhenCrossedAtTheEnd)
{
    Remix& r = start("0 0 setEffectTime ( 7 3.0 )\n"
                     "0 0 setEffectTime ( 20 0.0 )\n"
                     "0 0 setEffectTime ( 47.6 2.5 )\n"
                     "0 0 setEffectTime ( 24 1.0 )\n"
                     "0 0 setEffectTime ( 4 1.0 )\n"
                     "0 0 setEffectTime ( 49 1.0 )\n");
    capture.clear();
    updateWith(0, 0.5f, true);
    updateWith(0, 1.0f, false);
    EXPECT_TRUE(capture.boxes().empty());
    endOf(0, true);
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "Could not set effect Time:7");
    EXPECT_EQ(capture.boxes()[0].caption, "Could not set effect Time:7");

    r.fog->time = 5.0;
    r.particles->time = 9.0;
    updateWith(1, 0.999f, true);
    updateWith(2, 1.0f, false);
    EXPECT_EQ(r.fog->time, 5.0);
    EXPECT_EQ(r.particles->time, 9.0);
    endOf(1, true);
    endOf(2, true);
    EXPECT_EQ(r.fog->time, 0.0);
    EXPECT_EQ(r.particles->time, 2.5);

    // Listed numbers without a built effect: nothing to set, nothing reported.
    capture.clear();
    endOf(3, true);
    endOf(4, true);
    EXPECT_TRUE(capture.boxes().empty());
    endOf(5, true);
    ASSERT_EQ(capture.boxes().size(), 1u);
    EXPECT_EQ(capture.boxes()[0].text, "Could not set effect Time:49");
}

// "setMode2" reaches the spike star's slot, which the remix leaves empty; with one in it the
// second pass is on exactly inside the window.
TEST_F(LookCommands, Mode2SwitchesTheSecondPassOfAStarInTheSlot)
{
    Remix& r = start("0 1 setMode2 ( )\n");
    startOf(0);
    updateAt(0, 0.5f);
    endOf(0);
    EXPECT_EQ(r.effect24, nullptr);

    SmartPtr<Effect24> star = new Effect24(renderer);
    r.effect24 = star;
    updateAt(0, 0.5f);
    EXPECT_TRUE(star->secondPass);
    updateWith(0, kNaN);
    EXPECT_FALSE(star->secondPass);
    updateAt(0, 0.25f);
    endOf(0);
    EXPECT_FALSE(star->secondPass);
}

// Window commands: the value inside, the else branch at the ends; some act at their start too.
TEST_F(LookCommands, WindowCommandsAndTheirElseBranches)
{
    Remix& r = start("0 1 animateScreenMultiply ( 1 1 1 0.5 0.5 0.5 )\n"
                     "0 1 setWaterColor ( 1 2 3 4 5 6 )\n"
                     "0 1 animateWireFrameColor ( 0 0 0 1 0.5 0.25 )\n"
                     "0 1 animateGlowRadius ( 2 4 )\n"
                     "0 1 animateDust ( 30 2 4 0 1 )\n"
                     "0 1 setDustParams ( 0.7 0.9 )\n"
                     "0 1 animateGlow4Times ( 0 1 2 4 -1 1 )\n");

    // Screen multiply: off at the ends unless the start is crossed.
    updateAt(0, 0.5f);
    EXPECT_TRUE(r.screenMultiply);
    EXPECT_FLOAT_EQ(r.screenMultiplyColor.r, 0.75f);
    EXPECT_FLOAT_EQ(r.screenMultiplyColor.b, 0.75f);
    updateAt(0, 0.0f, true);
    EXPECT_TRUE(r.screenMultiply);
    EXPECT_FLOAT_EQ(r.screenMultiplyColor.g, 1.0f);
    endOf(0);
    EXPECT_FALSE(r.screenMultiply);
    EXPECT_EQ(r.screenMultiplyColor.a, 1.0f);

    // Water colours: multiply then add, only inside or when crossed.
    r.water->multiplyColor[0] = -1.0f;
    startOf(1);
    EXPECT_EQ(r.water->multiplyColor[0], -1.0f);
    updateAt(1, 0.0f, true);
    EXPECT_EQ(r.water->multiplyColor[0], 1.0f);
    EXPECT_EQ(r.water->multiplyColor[2], 3.0f);
    EXPECT_EQ(r.water->addColor[0], 4.0f);
    EXPECT_EQ(r.water->addColor[2], 6.0f);

    // Wire frame colour: the base colour outside the window.
    updateAt(2, 0.5f);
    EXPECT_FLOAT_EQ(r.wireFrameColor.r, 0.5f);
    EXPECT_FLOAT_EQ(r.wireFrameColor.g, 0.25f);
    EXPECT_FLOAT_EQ(r.wireFrameColor.b, 0.125f);
    endOf(2);
    EXPECT_EQ(r.wireFrameColor.r, r.wireFrameBaseColor.r);
    EXPECT_EQ(r.wireFrameColor.g, 0.0f);

    // Glow radius: written inside only, kept after.
    updateAt(3, 0.5f);
    EXPECT_EQ(r.glowRadius, 3.0f);
    endOf(3);
    EXPECT_EQ(r.glowRadius, 3.0f);

    // Dust: running inside, the three values; stopped outside.
    updateAt(4, 0.5f);
    EXPECT_TRUE(r.effect47->running);
    EXPECT_EQ(r.effect47->extent, 30.0f);
    EXPECT_EQ(r.effect47->sizeMin, 1.0f);
    EXPECT_EQ(r.effect47->sizeMax, 2.0f);
    endOf(4);
    EXPECT_FALSE(r.effect47->running);
    EXPECT_EQ(r.effect47->extent, 30.0f);

    startOf(5);
    EXPECT_NE(r.effect47->speed, 0.7f);
    updateAt(5, 0.5f);
    EXPECT_FLOAT_EQ(r.effect47->speed, 0.7f);
    EXPECT_FLOAT_EQ(r.effect47->wobble, 0.9f);

    // The distorter's sample positions in pairs.
    updateAt(6, 0.5f);
    EXPECT_EQ(r.glowDistorter->sampleX0, 0.5f);
    EXPECT_EQ(r.glowDistorter->sampleX1, 3.0f);
    EXPECT_EQ(r.glowDistorter->sampleX2, 0.0f);
    endOf(6);
    EXPECT_EQ(r.glowDistorter->sampleX1, 3.0f);
}

// The commands without a window write their lerp at every t, the ends included.
TEST_F(LookCommands, UpdateOnlyCommandsWithoutAWindow)
{
    Remix& r = start("0 1 animateOverBlendColor ( 0 0 0 1 0.5 0.25 )\n"
                     "0 1 setMaxDistance ( 100 200 )\n"
                     "0 1 setScale ( 1 3 )\n"
                     "0 1 animateZoomRot ( 1 2 0 90 )\n"
                     "0 1 animateBias ( 0 0.4 )\n"
                     "0 1 animateCyclotronParticleSize ( 2 4 )\n"
                     "0 1 setCyclotronLightPosition ( 1 2 3 )\n"
                     "0 1 animateCyclotronLightRadius ( 10 20 )\n"
                     "0 1 animateCyclotronLightColor ( 0 0 0 1 1 0 )\n"
                     "0 1 animateMaxDistance ( 5 7 )\n"
                     "0 1 animateScale ( 8 9 )\n");
    r.overBlendColor.a = 0.5f;
    for (int i = 0; i < 9; ++i)
        endOf(i);
    EXPECT_EQ(r.overBlendColor.r, 1.0f);
    EXPECT_EQ(r.overBlendColor.g, 0.5f);
    EXPECT_EQ(r.overBlendColor.b, 0.25f);
    EXPECT_EQ(r.overBlendColor.a, 0.5f);
    EXPECT_EQ(r.effect41->fadeDistance, 200.0f);
    EXPECT_EQ(r.effect42->fadeDistance, 200.0f);
    EXPECT_EQ(r.effect41->lengthScale, 3.0f);
    EXPECT_EQ(r.effect42->lengthScale, 3.0f);
    EXPECT_EQ(r.glowMotionBlur->zoom, 2.0f);
    EXPECT_EQ(r.glowMotionBlur->rotation, 90.0f);
    EXPECT_FLOAT_EQ(r.glowMotionBlur->bias, 0.4f);
    EXPECT_EQ(r.effect46->particleSize, 4.0f);
    EXPECT_EQ(r.effect46->lightPosition.z, 3.0f);
    EXPECT_EQ(r.effect46->lightRadius, 20.0f);
    EXPECT_EQ(r.effect46->lightColor.x, 1.0f);
    EXPECT_EQ(r.effect46->lightColor.y, 1.0f);
    EXPECT_EQ(r.effect46->lightColor.z, 0.0f);

    for (int i = 0; i < 9; ++i)
        startOf(i);
    EXPECT_EQ(r.overBlendColor.r, 0.0f);
    EXPECT_EQ(r.effect41->fadeDistance, 100.0f);
    EXPECT_EQ(r.glowMotionBlur->rotation, 0.0f);
    EXPECT_EQ(r.effect46->lightColor.x, 0.0f);
    // The position takes no t.
    EXPECT_EQ(r.effect46->lightPosition.x, 1.0f);

    // The other names of "setMaxDistance" and "setScale" run them.
    updateAt(9, 0.5f);
    updateAt(10, 0.5f);
    EXPECT_EQ(r.effect42->fadeDistance, 6.0f);
    EXPECT_EQ(r.effect41->lengthScale, 8.5f);
}

// "end" asks the program to quit from t = 1 on; a NaN t does not count.
TEST_F(LookCommands, EndQuitsFromItsEnd)
{
    start("0 1 end ( )\n");
    for (float t : {0.0f, 0.5f, 0.99f, kNaN}) {
        updateWith(0, t);
        EXPECT_FALSE(programState.quit) << t;
    }
    updateWith(0, 1.0f);
    EXPECT_TRUE(programState.quit);
    programState.quit = false;
    updateWith(0, 3.0f);
    EXPECT_TRUE(programState.quit);
}

// "clearCyclotron" empties the cyclotron only in the dispatch that crosses its start.
TEST_F(LookCommands, ClearCyclotronActsOnlyInACrossingDispatch)
{
    // A later command leaves the crossing flag clear for the next frame's start loop.
    // Its start lies between frames: a frame landing on it exactly would count on both sides.
    Remix& r = start("1.02 2 clearCyclotron ( )\n9 1 setKey ( 0 )\n");
    auto fill = [&r] {
        for (Effect46Particle& slot : r.effect46->particleList) {
            slot.life = 5;
            slot.active = true;
        }
    };
    auto cleared = [&r] { return r.effect46->particleList[0].life == 0 && !r.effect46->particleList[0].active; };
    for (int i = 0; i < 4; ++i)
        r.effect46->particleList.add(Effect46Particle());
    struct Step {
        float now;
        bool clears;
    };
    for (const Step& s : {Step{0.0f, false}, Step{0.96f, false}, Step{1.04f, true}, Step{1.08f, false},
                          Step{2.5f, false}, Step{0.5f, true}, Step{0.54f, false}, Step{3.2f, true}, Step{3.24f, false}}) {
        fill();
        r.processEvents(s.now);
        EXPECT_EQ(cleared(), s.clears) << s.now;
    }
}
