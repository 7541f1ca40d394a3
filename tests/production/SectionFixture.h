#pragma once

#include "core/FileIO.h"
#include "core/Frustum.h"
#include "core/MathHelpers.h"
#include "effects/Effect34.h"
#include "effects/Glow.h"
#include "production/SectionRunState.h"
#include "render/MainPart.h"
#include "scene/RM_Object.h"
#include "tests/support/MatrixCompare.h"
#include "tests/support/EffectFixture.h"

#include <cmath>
#include <memory>
#include <set>
#include <string>

// A main part that owns sections for a test: the notes and the float value are the test's
// to set; renders asked of it (the glow's source pass) are handed on to what it holds.
class NoteOwner : public FakeMainPart {
public:
    using FakeMainPart::FakeMainPart;
    enum { NOTE_COUNT = 50 };

    int getNote(int index) override { return index >= 0 && index < NOTE_COUNT ? notes[index] : 0; }
    float getFloatValue() override { return floatValue; }

    int notes[NOTE_COUNT] = {};
    float floatValue = 0.0f;
};

// The effect fixture on the data set the build wrote (the bundled configuration's folders
// under the build tree), with a NoteOwner as the sections' owner and the running main part,
// the application's default projection, and a frame of 96 x 72. The run-wide section state
// starts fresh for every test.
class SectionFixture : public EffectFixture {
protected:
    void SetUp() override
    {
        EffectFixture::SetUp();
        useSectionFrame(96, 72);
        baseDirectory = DATAGEN_TREE;
        const std::string bundled = readWholeFile(DATAGEN_CONFIG);
        ASSERT_FALSE(bundled.empty()) << DATAGEN_CONFIG;
        config(bundled);
        sectionRunState = SectionRunState();
    }
    // A frame of another size, before any section is made: a new renderer, and the owner and
    // the projection on it.
    void useSectionFrame(int w, int h)
    {
        owner.reset();
        useFrame(w, h);
        RM_Object::global().setRenderer(renderer);
        owner = std::make_unique<NoteOwner>(renderer, spy.get());
        renderer->setFrustum(Frustum(-0.15f, -0.15f, 0.15f, 0.15f, 0.25f, 5500.0f, false));
    }
    void TearDown() override
    {
        sectionRunState = SectionRunState();
        owner.reset();
        EffectFixture::TearDown();
    }

    // A section made on the owner and initialised, held by the owner too (so the glow's
    // source pass reaches it).
    template <class Section>
    SmartPtr<Section> make()
    {
        SmartPtr<Section> section = new Section(owner.get());
        section->init();
        owner->add(section.get());
        return section;
    }
    SmartPtr<Glow> makeGlow()
    {
        SmartPtr<Glow> glow = new Glow(renderer);
        glow->init(10, 0.05f);
        return glow;
    }

    void hold(int note) { owner->notes[note] = 100; }
    void release(int note) { owner->notes[note] = 0; }

    // One render of the section in a scene of its own.
    void draw(EngineObject& section, int pass = PASS_FRAME)
    {
        renderer->beginScene();
        section.render(nullptr, pass);
        renderer->endScene();
    }
    // The picture of one pass-1 render.
    std::vector<std::uint32_t> picture(EngineObject& section)
    {
        draw(section);
        return readBack();
    }

    // The views the renders since `from` set.
    std::vector<Matrix> views(int from) const
    {
        std::vector<Matrix> out;
        for (const RendererSpy::Call& call : spy->find(RendererRequest::VIEW_TRANSFORM, from))
            out.push_back(call.matrix);
        return out;
    }
    // The colours of the clears since `from`.
    std::vector<Color> clearColors(int from) const
    {
        std::vector<Color> out;
        for (const RendererSpy::Call& call : spy->find(RendererRequest::CLEAR, from))
            out.push_back(call.color);
        return out;
    }
    // The eyes of the views set since `from` (a camera matrix holds its eye in row 3).
    std::vector<Vector> eyesSet(int from) const
    {
        std::vector<Vector> out;
        for (const Matrix& view : views(from))
            out.push_back(view.getTranslation());
        return out;
    }
    // A press and a release of a note (12 by default), each seen by one render.
    void pressAndRelease(EngineObject& section, int note = 12)
    {
        hold(note);
        draw(section);
        release(note);
        draw(section);
    }
    // The vertex buffers the triangle and line draws since `from` used.
    std::set<const void*> buffersDrawn(int from) const
    {
        std::set<const void*> out;
        for (RendererRequest::Kind kind : {RendererRequest::DRAW_TRIANGLES, RendererRequest::DRAW_LINES})
            for (const RendererSpy::Call& c : spy->find(kind, from))
                out.insert(c.object);
        return out;
    }
    // Whether `run` and `reference` leave the runtime generator at the same place: the three
    // values after each, from the same seed, agree.
    template <class F, class G> static bool sameDraws(F run, G reference)
    {
        int after[3];
        engineSrand(4321);
        run();
        for (int& value : after)
            value = engineRand();
        engineSrand(4321);
        reference();
        for (int value : after)
            if (engineRand() != value)
                return false;
        return true;
    }
    // Whether `run` takes exactly n runtime random draws.
    template <class F> static bool takesDraws(F run, int n)
    {
        return sameDraws(run, [n] {
            for (int k = 0; k < n; ++k)
                engineRand();
        });
    }
    // The centre of cube n of a box set: the mean of its eight vertices (counted from the
    // mesh's start, not from its build mark).
    static Vector boxCentre(Effect34& boxes, int n)
    {
        Vector sum(0.0f, 0.0f, 0.0f);
        for (int k = 0; k < 8; ++k)
            sum = sum + boxes.mesh->getVertex(8 * n + k - boxes.mesh->getVertexBase());
        return sum * 0.125f;
    }
    // Whether fog was switched on since `from`.
    bool fogOn(int from) const
    {
        for (const auto& state : spy->renderStates(from))
            if (state.first == RS_FOGENABLE && state.second != 0)
                return true;
        return false;
    }

    std::unique_ptr<NoteOwner> owner;
};

// Near enough for a camera position computed in single precision.
inline ::testing::AssertionResult sameVector(const Vector& a, const Vector& b, float tolerance = 1e-2f)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") against (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

