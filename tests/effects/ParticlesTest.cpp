// The particle set: the squares it writes, when it rebuilds, refills or makes a new display,
// and how it draws.
#include "core/MathHelpers.h"
#include "effects/common/Particles.h"
#include "platform/gfx/Device.h"
#include "scene/mesh/Material.h"
#include "scene/mesh/MeshDisplay.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Exact log text counted with capture.count; the tests expect one line per dirty render while
// renderType is PARTICLE3D.
const char* const kParticle3D = "Particles::buildDisplayList - PARTICLE3D not yet implemented";

class ParticlesTest : public EffectFixture {
protected:
    // Particle i sits at (i, 2, 3) with size 0.5 and colour (1, 0.5, 0.25, 1), all on material 0;
    // so particle 1's corners have x = 1 ± 0.5, and its colour's green 0.5 is what
    // mesh.colors[1].g must show.
    SmartPtr<Particles> makeSet(int count)
    {
        SmartPtr<Particles> set = new Particles(renderer);
        set->addMaterials(1);
        for (int i = 0; i < count; ++i) {
            Particle p;
            p.position.set(float(i), 2.0f, 3.0f);
            p.size = 0.5f;
            p.color.set(1.0f, 0.5f, 0.25f, 1.0f);
            set->addParticle(p);
        }
        return set;
    }

    // What one render did to the device: vertex buffers made, and bytes handed to GL.
    struct Work {
        int created;
        std::uint64_t bytes;
    };
    // The CREATE calls are searched only from the mark, and the stats are read on either side of
    // the scene, so earlier renders never count towards this one.
    Work renderOnce(Particles& set)
    {
        renderer->beginScene();
        const std::uint64_t before = RendererTestAccess::device(renderer)->stats().bufferBytes;
        const int from = spy->mark();
        set.render();
        renderer->endScene();
        int created = 0;
        for (const RendererSpy::Call& call : spy->find(RendererRequest::CREATE, from))
            if (call.index == RendererRequest::VERTEX_BUFFER)
                ++created;
        return Work{created, RendererTestAccess::device(renderer)->stats().bufferBytes - before};
    }

    // Rotation about y, then the translation; a camera given only a translation lets the tests
    // tell a move from a turn.
    static Matrix camera(float turn, const Vector& position)
    {
        Matrix m;
        m.rotationY(turn);
        m.setTranslation(position);
        return m;
    }
};

} // namespace

TEST_F(ParticlesTest, ANewSetAndItsOperations)
{
    SmartPtr<Particles> set = new Particles(renderer);
    EXPECT_EQ(set->renderType, Particles::BILLBOARD);
    EXPECT_TRUE(set->isDirty());
    EXPECT_EQ(set->getLastBuiltCount(), 0);
    EXPECT_TRUE(set->getCameraOrientation().equals(Matrix()));
    EXPECT_EQ(set->getMesh()->getTextureSetCount(), 1);
    EXPECT_EQ(set->getCount(), 0);

    EXPECT_EQ(set->addMaterials(2), 1);
    EXPECT_EQ(set->addMaterials(1), 2);
    set->addParticles(3);
    EXPECT_EQ(set->getCount(), 3);
    // A particle added by count is opaque black at the origin: alpha 1, red 0, x 0.
    const Particle& fresh = *set->getParticle(2);
    EXPECT_EQ(fresh.color.a, 1.0f);
    EXPECT_EQ(fresh.color.r, 0.0f);
    EXPECT_EQ(fresh.position.x, 0.0f);
    Particle p;
    p.material = 2;
    p.size = 4.0f;
    // addParticle returns the new particle's index: 3 after three particles.
    EXPECT_EQ(set->addParticle(p), 3);
    p.size = 5.0f;
    set->setParticle(1, p);
    EXPECT_EQ(set->getParticle(1)->size, 5.0f);
    EXPECT_EQ(set->getParticle(3)->size, 4.0f);
    EXPECT_EQ(set->getParticle(3)->material, 2);
    // A negative count adds and removes nothing; the count stays 4.
    set->addParticles(-2);
    EXPECT_EQ(set->getCount(), 4);
}

// Angle 0 under an identity camera: the corners around the position and the texture corners.
TEST_F(ParticlesTest, ASquareAroundItsPositionFacingTheCamera)
{
    SmartPtr<Particles> set = makeSet(2);
    renderOnce(*set);
    const Mesh& mesh = *set->getMesh();
    // Two particles: four corners each (8 vertices), two triangles each (4), one colour each (2),
    // and no normals.
    ASSERT_EQ(mesh.getVertexCount(), 8);
    ASSERT_EQ(mesh.getTriangleCount(), 4);
    ASSERT_EQ(mesh.getColorCount(), 2);
    EXPECT_EQ(mesh.getNormalCount(), 0);
    const float s = 0.5f;
    // Corner order top-left, top-right, bottom-right, bottom-left at half side s = size 0.5,
    // paired with texture corners (0,0), (1,0), (1,1), (0,1).
    const float corners[4][2] = {{-s, s}, {s, s}, {s, -s}, {-s, -s}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const TextureVertexSet& coords = *mesh.getTextureVertexSet(0);
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(p * 4 + k);
            const Vector& v = mesh.vertices[p * 4 + k];
            EXPECT_NEAR(v.x, float(p) + corners[k][0], 1e-6f);
            EXPECT_NEAR(v.y, 2.0f + corners[k][1], 1e-6f);
            EXPECT_NEAR(v.z, 3.0f, 1e-6f);
            EXPECT_EQ(coords.vertices[p * 4 + k].coords[0], uv[k][0]);
            EXPECT_EQ(coords.vertices[p * 4 + k].coords[1], uv[k][1]);
        }
    // Triangle 3 is particle 1's second triangle: corners 2, 3, 0 shifted by 4 give 6, 7, 4, and
    // its colour index 1 is particle 1's colour.
    const Triangle& second = mesh.triangles[3];
    EXPECT_EQ(second.vertices[0], 6);
    EXPECT_EQ(second.vertices[1], 7);
    EXPECT_EQ(second.vertices[2], 4);
    EXPECT_EQ(second.colors[0], 1);
    EXPECT_EQ(mesh.getTextureTriangleSet(0)->triangles[3].indices[2], 4);
    EXPECT_EQ(mesh.colors[1].g, 0.5f);
}

// Under a turned camera and with an angle, the square stays in the camera's view plane with
// its half side s around the position.
TEST_F(ParticlesTest, TurnedCameraAndAngleKeepTheSquareFacingTheViewer)
{
    Particle p;
    p.position.set(1.0f, -2.0f, 5.0f);
    // Size 2 is the half side, so each corner lies 2·√2 from the centre.
    p.size = 2.0f;
    const float turns[] = {0.0f, 0.7f, 1.5707963f, -2.0f};
    for (float turn : turns)
        for (float angle : {0.0f, 0.4f, 3.0f}) {
            SCOPED_TRACE(std::to_string(turn) + " " + std::to_string(angle));
            p.angle = angle;
            Matrix orientation = camera(turn, Vector(0, 0, 0));
            Vector c[4];
            Particles::corners(p, orientation, c);
            // Row 2 of the orientation is the camera's forward axis; no corner may have a
            // component along it.
            const Vector forward(orientation.m[2][0], orientation.m[2][1], orientation.m[2][2]);
            // Corners 0 and 2 are diagonal, so their midpoint must be the particle's position.
            Vector centre = (c[0] + c[2]) * 0.5f;
            EXPECT_NEAR((centre - p.position).length(), 0.0f, 1e-5f);
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR((c[k] - p.position).dot(forward), 0.0f, 1e-5f) << k;
                EXPECT_NEAR((c[k] - p.position).length(), 2.0f * std::sqrt(2.0f), 1e-5f) << k;
            }
            // Corner 0 to corner 1 runs along the camera's x axis turned by the angle.
            const Vector side = (c[1] - c[0]) * 0.25f;
            const Vector right(orientation.m[0][0], orientation.m[0][1], orientation.m[0][2]);
            EXPECT_NEAR(side.dot(right), std::cos(angle), 1e-5f);
        }
}

// When the set rebuilds, refills its buffers in place or makes new ones.
TEST_F(ParticlesTest, RebuildsOnlyWhenItMustAndMakesBuffersOnlyForANewCount)
{
    // Each case builds with one render, applies its action, then renders again; newBuffers says
    // whether vertex buffers are created on that second render, and refilled whether any bytes are
    // uploaded.
    struct Case {
        const char* name;
        std::function<void(Particles&)> action;
        bool newBuffers;
        bool refilled;
    };
    // A camera translation neither rebuilds nor uploads, but a turn does; any writable access
    // (getParticle, getMaterial, addParticles(0), setParticle) refills the existing buffers; only
    // a new count, or forceRebuild followed by a write, makes new buffers.
    const std::vector<Case> cases = {
        {"untouched", [](Particles&) {}, false, false},
        {"camera moved", [this](Particles&) { renderer->setViewTransform(camera(0.0f, Vector(4, 5, 6))); }, false,
         false},
        {"camera turned", [this](Particles&) { renderer->setViewTransform(camera(0.2f, Vector(0, 0, 0))); }, false,
         true},
        {"getParticle alone", [](Particles& s) { s.getParticle(0); }, false, true},
        {"addParticles(0)", [](Particles& s) { s.addParticles(0); }, false, true},
        {"getMaterial", [](Particles& s) { s.getMaterial(0); }, false, true},
        {"setParticle", [](Particles& s) { s.setParticle(1, *s.getParticle(0)); }, false, true},
        {"count changed", [](Particles& s) { s.addParticles(1); }, true, true},
        {"forceRebuild and a write", [](Particles& s) { s.forceRebuild(), s.getParticle(0); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for every case, so each first build uses the identity camera and both camera cases
        // compare against the same starting corner.
        renderer->setViewTransform(Matrix());
        SmartPtr<Particles> set = makeSet(20);
        const Work first = renderOnce(*set);
        EXPECT_GT(first.created, 0);
        EXPECT_GT(first.bytes, 0u);
        EXPECT_FALSE(set->isDirty());
        const MeshDisplay* display = set->getMesh()->getMeshDisplay();
        const Vector firstCorner = set->getMesh()->vertices[0];

        c.action(*set);
        const Work next = renderOnce(*set);
        EXPECT_EQ(next.created > 0, c.newBuffers);
        EXPECT_EQ(next.bytes > 0, c.refilled);
        // Without new buffers the very same display object must be kept.
        if (!c.newBuffers) {
            EXPECT_EQ(set->getMesh()->getMeshDisplay(), display);
        }
        // After either render the last build matches the particle count, at four vertices per
        // particle.
        EXPECT_EQ(set->getLastBuiltCount(), set->getCount());
        EXPECT_EQ(set->getMesh()->getVertexCount(), set->getCount() * 4);
        if (std::string(c.name) == "camera moved") {
            EXPECT_EQ(set->getMesh()->vertices[0].x, firstCorner.x) << "a move is not a turn";
        }
        if (std::string(c.name) == "camera turned") {
            EXPECT_NE(set->getMesh()->vertices[0].x, firstCorner.x);
        }
    }
}

// A material changed after the first build shows once a new display is made.
TEST_F(ParticlesTest, AMaterialChangeShowsWithTheNextNewDisplay)
{
    SmartPtr<Particles> set = makeSet(3);
    renderOnce(*set);
    // Blend op of the material held by the display's first buffer, i.e. the one that actually gets
    // drawn.
    auto drawnBlendOp = [&] { return set->getMesh()->getMeshDisplay()->buffers[0]->material->blendOp; };
    EXPECT_EQ(drawnBlendOp(), 0);
    // getMaterial marks the set dirty, but the next render only refills, so the drawn material
    // keeps blend op 0.
    set->getMaterial(0)->blendOp = BLENDOP_ADD;
    renderOnce(*set);
    EXPECT_EQ(drawnBlendOp(), 0) << "refilled: materials are not read again";
    set->forceRebuild();
    renderOnce(*set);
    EXPECT_EQ(drawnBlendOp(), 0) << "forceRebuild alone does not rebuild";
    // The write after forceRebuild makes a new display, which reads the materials again and picks
    // up BLENDOP_ADD.
    set->getParticle(0);
    renderOnce(*set);
    EXPECT_EQ(drawnBlendOp(), BLENDOP_ADD);
}

// An empty set builds nothing (a display of no vertices would be a fatal error) and draws
// nothing until it has particles.
TEST_F(ParticlesTest, AnEmptySetWaitsForParticles)
{
    SmartPtr<Particles> set = new Particles(renderer);
    set->addMaterials(1);
    // addParticles(0) marks the set dirty, yet with no particles the render creates no buffers and
    // leaves the display null.
    set->addParticles(0);
    const int from = spy->mark();
    const Work work = renderOnce(*set);
    EXPECT_EQ(work.created, 0);
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 0);
    EXPECT_EQ(set->getMesh()->getMeshDisplay(), nullptr);
    EXPECT_TRUE(capture.boxes().empty());
    // Once particles exist, the next render builds buffers and 8 vertices.
    set->addParticles(2);
    EXPECT_GT(renderOnce(*set).created, 0);
    EXPECT_EQ(set->getMesh()->getVertexCount(), 8);
}

TEST_F(ParticlesTest, RenderTypeOneLogsOnceWhileDirtyAndKeepsTheEarlierDisplay)
{
    SmartPtr<Particles> set = makeSet(4);
    renderOnce(*set);
    const MeshDisplay* display = set->getMesh()->getMeshDisplay();
    set->renderType = Particles::PARTICLE3D;
    set->getParticle(0);
    // Two renders: the first is dirty and logs; the second is clean, so it neither logs nor
    // rebuilds.
    const int from = spy->mark();
    renderOnce(*set);
    renderOnce(*set);
    EXPECT_EQ(capture.count(kParticle3D), 1);
    EXPECT_FALSE(set->isDirty());
    // The failed build empties the mesh and frees its vertex storage, yet the display from the
    // earlier BILLBOARD build stays and is drawn on both renders.
    EXPECT_EQ(set->getMesh()->getVertexCount(), 0);
    EXPECT_EQ(set->getMesh()->vertices.getCapacity(), 0) << "storage released";
    EXPECT_EQ(set->getMesh()->getMeshDisplay(), display);
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 2) << "the earlier display is drawn";
    // Another write makes the set dirty again, so the next render logs a second time.
    set->getParticle(1);
    renderOnce(*set);
    EXPECT_EQ(capture.count(kParticle3D), 2);
    // Any other type builds nothing and logs nothing.
    set->renderType = 0;
    set->getParticle(1);
    renderOnce(*set);
    EXPECT_EQ(capture.count(kParticle3D), 2);
    // With an unknown type the render leaves the set dirty.
    EXPECT_TRUE(set->isDirty());
}

// draw: defer mode 1, the mesh, everything deferred at once, defer mode 1 again; the mesh
// draws with its material (blending, culling) and leaves the caller's world transform alone.
TEST_F(ParticlesTest, DrawShowsTheDisplayAndTheDeferredDrawsAtOnce)
{
    SmartPtr<Particles> set = makeSet(2);
    // Blending and one-sided culling come from the material, which the display carries into the
    // draw.
    Material& material = *set->getMaterial(0);
    material.srcBlend = BLEND_ONE;
    material.destBlend = BLEND_ONE;
    material.blendOp = BLENDOP_ADD;
    material.twoSided = false;
    renderer->beginScene();
    int from = spy->mark();
    set->draw();
    // Before buildDisplayList there is no display, and draw issues no request at all.
    EXPECT_FALSE(spy->anything(from)) << "no display yet";
    set->buildDisplayList();
    from = spy->mark();
    set->draw();
    // OBJECT_TRANSFORM is in the filter, yet none appears in the expected sequence: the draw never
    // sets the world transform.
    EXPECT_EQ(spy->sequence(from, -1,
                            {RendererRequest::DEFER_MODE, RendererRequest::DRAW_TRIANGLES,
                             RendererRequest::DRAW_DEFERRED, RendererRequest::OBJECT_TRANSFORM}),
              (std::vector<std::string>{"deferMode 1", "draw deferred", "drawDeferred", "deferMode 1"}));
    EXPECT_TRUE(effectChecks::restored(renderer));
    renderer->endScene();
}
