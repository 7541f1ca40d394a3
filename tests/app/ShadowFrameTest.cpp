#include "tests/app/AppFixture.h"

#include "core/Frustum.h"
#include "core/Image.h"
#include "render/RenderTarget.h"
#include "render/Renderer.h"
#include "scene/MeshContainer.h"
#include "scene/passes/Shadow.h"
#include "scene/vrml/VrmlImport.h"

#include <string>

namespace {

// A wall 0.8 grey at depth 60 and, in a scene of its own that casts shadows, a red cube of
// half-edge 0.2 at depth 25 (file coordinates are ten times the engine's, z turned).
const char* const kWall = R"(#VRML V2.0 utf8
DEF Wall Transform { children [ Shape {
  appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0.8 0.8 0.8 } }
  geometry IndexedFaceSet { solid FALSE
    coord Coordinate { point [ -15 -15 -600, 15 -15 -600, 15 15 -600, -15 15 -600 ] } coordIndex [ 0 1 2 3 -1 ] } } ] }
)";
const char* const kCube = R"(#VRML V2.0 utf8
DEF Cube Transform { children [ Shape {
  appearance Appearance { material Material { diffuseColor 0 0 0 emissiveColor 0.8 0.1 0.1 } }
  geometry IndexedFaceSet {
    coord Coordinate { point [ -2 -2 -230, 2 -2 -230, 2 2 -230, -2 2 -230,
                               -2 -2 -270, 2 -2 -270, 2 2 -270, -2 2 -270 ] }
    coordIndex [ 0 1 2 3 -1, 5 4 7 6 -1, 1 5 6 2 -1, 4 0 3 7 -1, 3 2 6 7 -1, 4 5 1 0 -1 ] } } ] }
)";

SmartPtr<MeshContainer> sceneOf(Renderer* renderer, const char* text)
{
    VrmlImport reader(renderer);
    reader.incRef(); // lives on the stack
    reader.parseText(text, int(std::string(text).size()));
    SmartPtr<MeshContainer> scene = reader.createMeshContainer();
    scene->link();
    return scene;
}

// Draws the wall and the shadow-casting cube under an orthographic camera looking down +z
// (x and y in -1..1, depth 0..100), the light before the cube and a little to the right.
class ShadowSceneMainPart : public MainPart {
public:
    explicit ShadowSceneMainPart(Renderer* renderer) : renderer(renderer) { setCurrent(this); }
    void init() override
    {
        wall = sceneOf(renderer, kWall);
        cube = sceneOf(renderer, kCube);
        cube->setShadowCasting(Vector(0.3f, 0.0f, -40.0f), 2000.0f, true);
    }
    void render(EngineObject*, int) override
    {
        renderer->clear(Renderer::CLEAR_TARGET | Renderer::CLEAR_ZBUFFER, Color(0.0f, 0.0f, 0.0f, 1.0f), 0, 1.0f);
        Frustum lens(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, 100.0f, true);
        lens.setUseAspect(false);
        renderer->setFrustum(lens);
        renderer->setViewTransform(Matrix());
        renderer->setObjectTransform(Matrix(), 0);
        renderer->setTexture(0, nullptr);
        wall->render(Matrix());
        cube->render(Matrix());
    }
    void update(double) override {}
    Renderer* getRenderer() override { return renderer; }

private:
    Renderer* renderer;
    SmartPtr<MeshContainer> wall;
    SmartPtr<MeshContainer> cube;
};

} // namespace

class ShadowFrameTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Application::registerMode(1, [](Renderer* renderer) -> MainPart* { return new ShadowSceneMainPart(renderer); });
    }

    // The frame the application presented, after one main-loop pass.
    std::uint32_t wallPixelInTheShadow()
    {
        start(128, 96);
        EXPECT_EQ(run(1), 1);
        SmartPtr<RenderTarget> target = app->getRenderer()->getTarget();
        SmartPtr<Image> picture = target->getImage(0);
        EXPECT_TRUE(picture && picture->getWidth() == 128);
        if (!picture || picture->getWidth() != 128)
            return 0;
        // World x -0.37 on the middle row: on the wall, inside the cube's shadow.
        const std::uint32_t shadowed = picture->getPixels()[48 * 128 + 16];
        // World x 0.8: on the wall, in the light.
        const std::uint32_t lit = picture->getPixels()[48 * 128 + 115];
        EXPECT_NEAR(int((lit >> 16) & 255u), 204, 3);
        return shadowed;
    }
};

// stencilShadows with a stencil buffer: the scene's caster darkens the wall where its shadow
// falls, to 40 %.
TEST_F(ShadowFrameTest, StencilShadowsDarkenWhatTheCastersShadow)
{
    configure("stencilShadows true\nstencilSelfShadow false\nstencilDirectional false");
    stencil = true;
    const std::uint32_t p = wallPixelInTheShadow();
    ASSERT_NE(Shadow::getGlobal(), nullptr);
    EXPECT_NEAR(int((p >> 16) & 255u), 82, 3);
    EXPECT_NEAR(int(p & 255u), 82, 3);
    // The shadows go with the application, before its renderer.
    finish();
    EXPECT_EQ(getGlobalShadow(), nullptr);
}

TEST_F(ShadowFrameTest, WithoutStencilShadowsNothingIsDarkened)
{
    configure("stencilShadows false");
    stencil = true;
    const std::uint32_t p = wallPixelInTheShadow();
    EXPECT_EQ(getGlobalShadow(), nullptr);
    EXPECT_NEAR(int((p >> 16) & 255u), 204, 3);
}

// Without a stencil buffer every pixel would pass the darkening's test: the shadows stay
// off, which the log says once.
TEST_F(ShadowFrameTest, StencilShadowsWithoutAStencilBufferStayOff)
{
    configure("stencilShadows true");
    stencil = false;
    const std::uint32_t p = wallPixelInTheShadow();
    EXPECT_EQ(getGlobalShadow(), nullptr);
    EXPECT_NEAR(int((p >> 16) & 255u), 204, 3);
    EXPECT_EQ(debug.count("Application::init - stencilShadows needs the stencil buffer (isStencil) - shadows off"), 1);
}
