// What the modes rely on of the libraries below them, checked once more from the modes' side:
// one table per service.
#include "core/Image.h"
#include "core/MathHelpers.h"
#include "core/Matrix.h"
#include "core/Parser.h"
#include "core/String.h"
#include "effects/Effect16.h"
#include "effects/Effect20.h"
#include "scene/passes/ScreenPass.h"
#include "scene/passes/ScreenQuad.h"
#include "render/EngineContext.h"
#include "render/Part.h"
#include "scene/MeshContainer.h"
#include "scene/nodes/OneCamera.h"
#include "scene/nodes/OneMesh.h"
#include "scene/nodes/OneOmni.h"
#include "scene/passes/SkyBox.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Seq = std::vector<std::string>;

class ModeServicesTest : public EffectFixture {};

Seq tokensOf(const char* text)
{
    Parser parser;
    parser.setText(text, int(std::string(text).size()));
    Seq out;
    int position = 0;
    while (position < parser.getFileSize()) {
        const String token = parser.nextToken(position);
        if (token.getLength() > 0)
            out.push_back(token.getCString());
    }
    return out;
}

} // namespace

// Blanks, tabs, line breaks and comments separate; { } [ ] ( ) = and the comma stand alone;
// the end gives an empty token with the position at the size.
TEST_F(ModeServicesTest, ParserTokens)
{
    struct Case {
        const char* text;
        Seq tokens;
    };
    for (const Case& c : {
             Case{"a b\tc\r\nd", {"a", "b", "c", "d"}},
             Case{"key{1,2}[x](y)=z", {"key", "{", "1", ",", "2", "}", "[", "x", "]", "(", "y", ")", "=", "z"}},
             Case{"# all comment\nword # tail\n# more", {"word"}},
             Case{"\"quoted\" 1.5e3 -x", {"\"quoted\"", "1.5e3", "-x"}},
             Case{"   \n\t ", {}},
         })
        EXPECT_EQ(tokensOf(c.text), c.tokens) << c.text;

    Parser parser;
    parser.setText("one  ", 5);
    int position = 0;
    EXPECT_STREQ(parser.nextToken(position).getCString(), "one");
    EXPECT_STREQ(parser.nextToken(position).getCString(), "");
    EXPECT_EQ(position, parser.getFileSize());
}

// The text between the next pair of quotes; "-empty-" without moving when the next character
// is no quote.
TEST_F(ModeServicesTest, ParserQuotedStrings)
{
    struct Case {
        const char* text;
        int start;
        const char* expected;
        int end;
    };
    for (const Case c : {Case{"\"two words\" next", 0, "two words", 11}, Case{"x \"y\"", 0, "-empty-", 0},
                         Case{"x \"y\"", 2, "y", 5}, Case{"\"\"", 0, "", 2}, Case{"= \"a\"", 0, "-empty-", 0}}) {
        Parser parser;
        parser.setText(c.text, int(std::string(c.text).size()));
        int position = c.start;
        EXPECT_STREQ(parser.nextQuotedString(position).getCString(), c.expected) << c.text;
        EXPECT_EQ(position, c.end) << c.text;
    }
}

// Sign, digits, fraction, lower-case exponent with its sign; the first other character ends
// the number; nothing gives 0.
TEST_F(ModeServicesTest, GetFloatForms)
{
    struct Case {
        const char* text;
        float value;
    };
    for (const Case c : {Case{"42", 42.0f}, Case{"-3.5", -3.5f}, Case{"+.25", 0.25f}, Case{"1e3", 1000.0f},
                         Case{"2.5e-2", 0.025f}, Case{"-1.5e+2", -150.0f}, Case{"7px", 7.0f}, Case{"1.2.3", 1.2f},
                         Case{"4E2", 4.0f}, Case{"", 0.0f}, Case{"x1", 0.0f}, Case{"1e10", 1e10f},
                         Case{"6e-9", 6e-9f}})
        EXPECT_FLOAT_EQ(String(c.text).getFloat(), c.value) << c.text;
}

// state := state x 214013 + 2531011; the result is bits 10 to 24; the unit value / 32767.
TEST_F(ModeServicesTest, TheSharedLinearCongruentialGenerator)
{
    const std::int32_t kept = getLcgRandomState();
    struct Case {
        std::int32_t seed;
        int values[4];
    };
    for (const Case& c : {Case{0, {2471, 2531, 15766, 24904}}, Case{12345, {26636, 14106, 12484, 6988}},
                          Case{-1, {2262, 2761, 19339, 24948}}}) {
        setLcgRandomState(c.seed);
        for (int v : c.values)
            EXPECT_EQ(lcgRandom(), v) << c.seed;
        setLcgRandomState(c.seed);
        EXPECT_FLOAT_EQ(lcgRandomUnit(), float(c.values[0] / 32767.0)) << c.seed;
    }
    setLcgRandomState(kept);
}

// Under the orthographic screen projection a quad of +-0.5 in eye space covers the whole
// viewport, at eye depth 0 as at 50.
TEST_F(ModeServicesTest, AnEyeSpaceQuadOfHalfAUnitCoversTheViewport)
{
    ScreenQuad quad;
    quad.build(renderer, 0, true);
    for (float z : {0.0f, 50.0f}) {
        startFrame(0xFF000000u);
        Matrix camera;
        camera.rotationY(0.6f);
        camera.setTranslation(4.0f, -2.0f, 9.0f);
        renderer->setViewTransform(camera);
        renderer->setFrustum(ScreenPass::screenFrustum());
        Matrix world;
        world.setTranslation(0.0f, 0.0f, z);
        world *= camera;
        renderer->setObjectTransform(world, 0);
        renderer->setRenderState(RS_LIGHTING, 0);
        renderer->setRenderState(RS_ZFUNC, CMP_LESSEQUAL);
        quad.setColor(Color(1.0f, 0.5f, 0.25f, 1.0f));
        quad.refresh();
        quad.draw();
        const std::vector<std::uint32_t> frame = endFrame();
        EXPECT_TRUE(pixels::meanNear(frame, width, pixels::Rect{0, 0, width, height}, 255, 128, 64, 1)) << z;
        int missed = 0;
        for (std::uint32_t p : frame)
            missed += (p & 0xFFFFFF) == 0 ? 1 : 0;
        EXPECT_EQ(missed, 0) << z;
    }
}

// scaleGlobal multiplies columns 0 to 2 of every row; 0 on the identity leaves only the 1 in
// the corner.
TEST_F(ModeServicesTest, ScaleGlobal)
{
    struct Case {
        Matrix start;
        float s;
        Matrix expected;
    };
    for (const Case& c : {Case{Matrix(), 0.0f, Matrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1)},
                          Case{Matrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16), 2.0f,
                               Matrix(2, 4, 6, 4, 10, 12, 14, 8, 18, 20, 22, 12, 26, 28, 30, 16)}}) {
        Matrix m = c.start;
        m.scaleGlobal(c.s);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(m.m[r][k], c.expected.m[r][k]) << r << "," << k;
    }
}

// -1 for a size takes the larger of the loaded pictures' sizes, each side on its own.
TEST_F(ModeServicesTest, LoadImageSizes)
{
    config("texturePath \"\"");
    writeJpeg("wide", 32, 8, 0xFFFF0000u);
    writeJpeg("tall", 8, 64, 0xFFFFFFFFu);
    const String tall("tall");
    struct Case {
        const String* alpha;
        int w, h;
        int expectedW, expectedH;
    };
    for (const Case c : {Case{nullptr, -1, -1, 32, 8}, Case{&tall, -1, -1, 32, 64}, Case{&tall, -1, 16, 32, 16},
                         Case{&tall, 5, -1, 5, 64}, Case{nullptr, 20, 10, 20, 10}}) {
        SmartPtr<Image> image = loadImage("wide", c.alpha, c.w, c.h);
        EXPECT_EQ(image->getWidth(), c.expectedW) << c.w << "x" << c.h;
        EXPECT_EQ(image->getHeight(), c.expectedH) << c.w << "x" << c.h;
    }
    EXPECT_TRUE(capture.boxes().empty());
}

// A locked state turns requests away (the pending value stays) until it is unlocked; so does
// a locked texture binding.
TEST_F(ModeServicesTest, LockedStatesIgnoreRequests)
{
    renderer->beginScene();
    struct Case {
        RenderState state;
        std::uint32_t kept, asked;
    };
    for (const Case c : {Case{RS_ALPHABLENDENABLE, 0, 1}, Case{RS_ZWRITEENABLE, 1, 0}, Case{RS_LIGHTING, 0, 1},
                         Case{RS_FOGENABLE, 0, 1}}) {
        renderer->setRenderState(c.state, c.kept);
        renderer->setStateChangeable(c.state, false);
        renderer->setRenderState(c.state, c.asked);
        EXPECT_EQ(renderer->getRenderState(c.state), c.kept) << c.state;
        renderer->setStateChangeable(c.state, true);
        renderer->setRenderState(c.state, c.asked);
        EXPECT_EQ(renderer->getRenderState(c.state), c.asked) << c.state;
    }
    writeJpeg("first", 4, 4, 0xFFFF0000u);
    writeJpeg("second", 4, 4, 0xFF00FF00u);
    config("texturePath \"\"");
    SmartPtr<Texture> first = textures.getTexture("first");
    SmartPtr<Texture> second = textures.getTexture("second");
    renderer->setTexture(0, first.get());
    renderer->setStateChangeable(CHANGEABLE_TEXTURE, false);
    const int from = spy->mark();
    renderer->setTexture(0, second.get());
    renderer->setStateChangeable(CHANGEABLE_TEXTURE, true);
    const std::vector<RendererSpy::Call> binds = spy->find(RendererRequest::SET_TEXTURE, from);
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_TRUE(binds[0].refused);
    renderer->endScene();
}

// A Part's five queries go to its owner with the same arguments.
TEST_F(ModeServicesTest, PartQueriesGoToTheOwner)
{
    struct Owner : MainPart {
        explicit Owner(Renderer* r) : r(r) {}
        int getCurrentNote() override { return 61; }
        int getNote(int i) override { return 1000 + i; }
        float getFader(int i) override { return 0.5f * float(i); }
        float getFloatValue() override { return 2.25f; }
        Renderer* getRenderer() override { return r; }
        Renderer* r;
    };
    SmartPtr<Owner> owner = new Owner(renderer);
    struct Section : Part {
        using Part::Part;
        void render(EngineObject*, int) override {}
        void update(double) override {}
    };
    SmartPtr<Section> section = new Section(owner.get());
    EXPECT_EQ(section->getCurrentNote(), 61);
    for (int i : {-3, 0, 23, 49, 50})
        EXPECT_EQ(section->getNote(i), 1000 + i);
    for (int i : {-1, 13, 254})
        EXPECT_EQ(section->getFader(i), 0.5f * float(i));
    EXPECT_EQ(section->getFloatValue(), 2.25f);
    EXPECT_EQ(section->getRenderer(), renderer);
    EXPECT_EQ(section->getOwner(), owner.get());
}

// setFader grows the array to index + 1 (new faders read 0.0) and stores the value; a read
// outside the array is 0.0.
TEST_F(ModeServicesTest, SetFaderGrowsTheArray)
{
    struct Case {
        int index;
        float value;
        int size;
    };
    for (const Case c : {Case{3, 0.5f, 4}, Case{1, 0.25f, 4}, Case{254, 1.0f, 255}, Case{-1, 0.75f, 255}}) {
        engineContext.setFader(c.index, c.value);
        EXPECT_EQ(faders.size(), c.size) << c.index;
        EXPECT_EQ(engineContext.getFader(c.index), c.index < 0 ? 0.0f : c.value) << c.index;
    }
    EXPECT_EQ(engineContext.getFader(2), 0.0f);
    EXPECT_EQ(engineContext.getFader(255), 0.0f);
}

// A missing name is reported with the class, the operation, the kind and the name; the
// caller gets an empty pointer and goes on.
TEST_F(ModeServicesTest, MissingSceneNodesAreReportedByName)
{
    SmartPtr<MeshContainer> scene = new MeshContainer(renderer);
    scene->addOneMesh(new Mesh(), "hull", "");
    scene->addCamera(new OneCamera("eye"));
    scene->addLight(new OneOmni("lamp", renderer), "");
    EXPECT_TRUE(scene->getOneMeshByName("hull"));
    EXPECT_TRUE(scene->getOneCameraByName("eye"));
    EXPECT_TRUE(scene->getOneLightByName("lamp"));
    EXPECT_TRUE(capture.boxes().empty());
    EXPECT_FALSE(scene->getOneMeshByName("Hull"));
    EXPECT_FALSE(scene->getOneCameraByName("ear"));
    EXPECT_FALSE(scene->getOneLightByName("lamp "));
    ASSERT_EQ(capture.boxes().size(), 3u);
    EXPECT_EQ(capture.boxes()[0].text, "MeshContainer::getOneMeshByName - mesh:Hull not found");
    EXPECT_EQ(capture.boxes()[1].text, "MeshContainer::getOneCameraByName - camera:ear not found");
    EXPECT_EQ(capture.boxes()[2].text, "MeshContainer::getOneLightByName - light:lamp  not found");
}

// Running only above the single-precision 1e-7: the float 1e-7 itself stops it.
TEST_F(ModeServicesTest, Effect16RunsAboveTheFloat1e7)
{
    SmartPtr<Effect16> spots = new Effect16(renderer);
    spots->init();
    struct Case {
        float level;
        bool running;
    };
    for (const Case c : {Case{1e-7f, false}, Case{std::nextafter(1e-7f, 1.0f), true}, Case{0.0f, false},
                         Case{-1.0f, false}, Case{0.5f, true}}) {
        spots->setLevel(c.level);
        EXPECT_EQ(spots->running, c.running) << c.level;
    }
}

// The fog is black for the glow sources (pass 4) and its colour in every other pass.
TEST_F(ModeServicesTest, Effect20FogIsBlackInTheGlowPass)
{
    SmartPtr<Effect20> fog = new Effect20(renderer);
    fog->init();
    fog->setColor(Color(1.0f, 0.5f, 0.0f, 1.0f));
    for (int pass : kRenderPasses) {
        renderer->beginScene();
        const int from = spy->mark();
        fog->render(nullptr, pass);
        std::uint32_t color = 0x12345678u;
        for (const auto& s : spy->renderStates(from))
            if (s.first == RS_FOGCOLOR)
                color = s.second;
        EXPECT_EQ(color, pass == PASS_GLOW ? 0u : 0xFFFF7F00u) << pass;
        renderer->endScene();
    }
}

// Every pass with bit 4 only clears; otherwise bit 32 leaves the target alone; passes with bit
// 1, 2 or 16 clear and then draw the cube (the depth test ALWAYS with bit 1 or 2); the others
// (the mirror) draw it without clearing.
TEST_F(ModeServicesTest, SkyBoxPasses)
{
    config("texturePath \"\"");
    writeJpeg("sky", 8, 8, 0xFF3060A0u);
    SmartPtr<SkyBox> sky = new SkyBox(renderer);
    sky->create("sky");
    struct Case {
        int pass;
        Seq shape;
        std::uint32_t zfunc; // at the draw; 0 when nothing is drawn
    };
    const Seq clearOnly{"clear 3"}, clearAndDraw{"clear 3", "draw"}, drawOnly{"draw"}, nothing{};
    for (const Case& c : {Case{PASS_GLOW, clearOnly, 0}, Case{PASS_GLOW | PASS_FRAME, clearOnly, 0},
                          Case{PASS_GLOW | PASS_LAYER, clearOnly, 0}, Case{PASS_GLOW | PASS_SHADOW, clearOnly, 0},
                          Case{PASS_FRAME, clearAndDraw, CMP_ALWAYS}, Case{PASS_WATER, clearAndDraw, CMP_ALWAYS},
                          Case{PASS_LAYER, clearAndDraw, CMP_LESSEQUAL},
                          Case{PASS_LAYER | PASS_FRAME, clearAndDraw, CMP_ALWAYS},
                          Case{PASS_MIRROR, drawOnly, CMP_LESSEQUAL}, Case{PASS_SHADOW, nothing, 0},
                          Case{PASS_SHADOW | PASS_FRAME, nothing, 0}}) {
        renderer->beginScene();
        renderer->setFrustum(Frustum(-0.15f, -0.15f, 0.15f, 0.15f, 0.25f, 5500.0f, false));
        const int from = spy->mark();
        sky->render(nullptr, c.pass);
        // The cube draws one batch per side: consecutive draws count as one step.
        Seq shape;
        for (const std::string& step : spy->targetSequence(from))
            if (shape.empty() || step != "draw" || shape.back() != "draw")
                shape.push_back(step);
        EXPECT_EQ(shape, c.shape) << c.pass;
        std::uint32_t zfunc = 0;
        for (const RendererSpy::Call& call : spy->between(from)) {
            if (call.isNote)
                continue;
            if (call.kind == RendererRequest::DRAW_TRIANGLES)
                break;
            if (call.kind == RendererRequest::RENDER_STATE && call.index == RS_ZFUNC)
                zfunc = call.value;
        }
        if (c.zfunc != 0) {
            EXPECT_EQ(zfunc == 0 ? std::uint32_t(CMP_LESSEQUAL) : zfunc, c.zfunc) << c.pass;
        }
        EXPECT_EQ(spy->pendingRenderState(RS_ZFUNC), std::uint32_t(CMP_LESSEQUAL)) << c.pass;
        renderer->endScene();
    }
}
