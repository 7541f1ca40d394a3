#pragma once

#include "scene/RM_Object.h"
#include "tests/production/CubeFixture.h"

#include <initializer_list>

// The data set of CubeFixture with, instead of a Cube, a main part whose notes the test
// holds: for the layers that follow the performer's notes, made on their own.
class NotesFixture : public CubeFixture {
protected:
    // The fake main part that answers getNote from `notes`.
    class NoteOwner : public FakeMainPart {
    public:
        using FakeMainPart::FakeMainPart;
        int getNote(int index) override { return index >= 0 && index < NOTES ? notes[index] : 0; }
        enum { NOTES = 50 };
        int notes[NOTES] = {};
    };

    void SetUp() override
    {
        CubeFixture::SetUp();
        // The replaced part goes first, so the owner becomes and stays the current one.
        mainPart.reset();
        mainPart = std::make_unique<NoteOwner>(renderer, spy.get());
        owner = static_cast<NoteOwner*>(mainPart.get());
        spy->name(owner, "main");
        setResourceContext(renderer);
    }

    void press(std::initializer_list<int> indices, int velocity = 100)
    {
        for (int n : indices)
            owner->notes[n] = velocity;
    }
    void release(std::initializer_list<int> indices) { press(indices, 0); }

    // One frame of a layer as the Cube gives it: update, then render for a pass.
    template <class L>
    void frameOf(L& layer, double dt, int pass = PASS_FRAME)
    {
        layer.update(dt);
        renderer->beginScene();
        layer.render(nullptr, pass);
        renderer->endScene();
    }

    NoteOwner* owner = nullptr;
};
