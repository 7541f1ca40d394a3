/*
 * Saves the engine context's fader values at construction, then empties the array. fill and set
 * rebuild it through setFader, and the destructor empties it again and writes the saved values
 * back in index order.
 */
#include "tests/support/FaderFixture.h"

#include "render/EngineContext.h"

FaderFixture::FaderFixture()
{
    const Array<float>& faders = engineContext.getFaders();
    for (int i = 0; i < faders.getSize(); ++i)
        kept.push_back(faders[i]);
    empty();
}

FaderFixture::FaderFixture(int count, float value) : FaderFixture() { fill(count, value); }

FaderFixture::~FaderFixture()
{
    // Emptied first so that faders a case added beyond the saved count do not survive.
    empty();
    for (size_t i = 0; i < kept.size(); ++i)
        engineContext.setFader(int(i), kept[i]);
}

void FaderFixture::empty() { engineContext.getFaders().clear(); }

void FaderFixture::fill(std::initializer_list<float> values)
{
    empty();
    int i = 0;
    for (float v : values)
        engineContext.setFader(i++, v);
}

void FaderFixture::fill(int count, float value)
{
    empty();
    for (int i = 0; i < count; ++i)
        engineContext.setFader(i, value);
}

void FaderFixture::set(int index, float value) { engineContext.setFader(index, value); }

int FaderFixture::size() const { return engineContext.getFaders().getSize(); }
