// The names pages: the page table, the layout of a page, the page turns, the fades and the
// fonts.
#include "production/LayerText.h"
#include "tests/production/NotesFixture.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kPageNote = 24;

class LayerTextTest : public NotesFixture {
protected:
    SmartPtr<LayerText> make()
    {
        SmartPtr<LayerText> names = new LayerText(owner);
        names->init();
        names->setActive(true);
        return names;
    }
    // The triangles one drawing of the text puts into an effect's font.
    static int triangles(Effect13* text) { return text->fonts[0]->mesh->getTriangleCount(); }
    // The triangles one drawText of a name makes in a font set.
    int perName(int fontSet, const char* name)
    {
        SmartPtr<Effect13> text = new Effect13(renderer);
        text->init(true, fontSet);
        text->clearText();
        text->drawText(0.1f, 0.1f, String(name), Color(1.0f, 1.0f, 1.0f, 1.0f), 0.1f);
        return triangles(text.get());
    }
    // One press of the page note: held for a frame, then let go for one.
    void turn(LayerText& names)
    {
        press({kPageNote});
        frameOf(names, 0.0);
        release({kPageNote});
        frameOf(names, 0.0);
    }
};

std::vector<std::string> texts(const std::vector<String>& list)
{
    std::vector<std::string> out;
    for (const String& s : list)
        out.push_back(s.getCString());
    return out;
}

} // namespace

// 1, 1, 1, 1, 2, 3, 1, 1, 1, 1, 1 names on pages 0 to 10, each of the fourteen once in order,
// a blank on page 11; a page's outgoing names are the page before's, none on page 0.
TEST_F(LayerTextTest, ThePagesHoldEveryNameOnceThenTheBlank)
{
    const int counts[LayerText::PAGE_COUNT] = {1, 1, 1, 1, 2, 3, 1, 1, 1, 1, 1, 1};
    std::vector<std::string> all;
    for (int page = 0; page < LayerText::PAGE_COUNT; ++page) {
        const std::vector<std::string> in = texts(LayerText::incomingOf(page));
        EXPECT_EQ(int(in.size()), counts[page]) << page;
        if (page < 11)
            all.insert(all.end(), in.begin(), in.end());
        EXPECT_EQ(texts(LayerText::outgoingOf(page)), page ? texts(LayerText::incomingOf(page - 1)) : std::vector<std::string>())
            << page;
    }
    EXPECT_EQ(texts(LayerText::incomingOf(11)), std::vector<std::string>{" "});
    ASSERT_EQ(all.size(), 14u);
    for (int i = 0; i < 14; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "NAME%02d", i + 1);
        EXPECT_EQ(all[i], name);
    }
}

// Seven copies of each name, stacked about the middle at scale x 0.4 / L: the first in place,
// the others shaken by at most half the shake each way; no names, nothing placed (no size
// from an empty list).
TEST_F(LayerTextTest, APageIsLaidOutInSevenCopiesPerName)
{
    const std::vector<String> three = {String("AB"), String("ABCD"), String("A")};
    const std::vector<LayerText::Placed> placed = LayerText::place(three, 2.0f, 0.5f);
    ASSERT_EQ(placed.size(), 21u);
    const float size = 2.0f * 0.4f / 4.0f;
    for (std::size_t k = 0; k < three.size(); ++k) {
        const float y = 0.5f - 0.5f * 3.0f * size + float(k) * size;
        const float x = 0.5f - 0.5f * float(three[k].getLength()) * size;
        const LayerText::Placed& first = placed[k * 7];
        EXPECT_FLOAT_EQ(first.x, x) << k;
        EXPECT_FLOAT_EQ(first.y, y) << k;
        for (int copy = 0; copy < 7; ++copy) {
            const LayerText::Placed& p = placed[k * 7 + copy];
            EXPECT_EQ(std::string(p.text.getCString()), std::string(three[k].getCString()));
            EXPECT_FLOAT_EQ(p.size, size);
            EXPECT_LE(std::abs(p.x - x), 0.25f) << k << " " << copy;
            EXPECT_LE(std::abs(p.y - y), 0.25f) << k << " " << copy;
        }
    }
    EXPECT_TRUE(LayerText::place({}, 1.0f, 1.0f).empty());
}

// Page 0 from the start: seven drawText calls of NAME01 in the incoming font (textB, the page
// count being even), nothing in the other; the names go on top (the incoming font last).
TEST_F(LayerTextTest, TheFirstPageDrawsSevenCopiesOfItsNameInTheIncomingFont)
{
    SmartPtr<LayerText> names = make();
    spy->name(names->getTextA()->fonts[0]->texture.get(), "fontA");
    spy->name(names->getTextB()->fonts[0]->texture.get(), "fontB");
    const int from = spy->mark();
    frameOf(*names, 0.0);
    EXPECT_EQ(names->incomingFont(), names->getTextB());
    EXPECT_EQ(triangles(names->getTextB()), 7 * perName(2, "NAME01"));
    EXPECT_GT(triangles(names->getTextB()), 0);
    EXPECT_EQ(triangles(names->getTextA()), 0) << "page 0 has no outgoing names";
    const std::vector<std::string> textures = spy->sequence(from, -1, {RendererRequest::SET_TEXTURE});
    ASSERT_FALSE(textures.empty());
    EXPECT_EQ(textures.back(), "setTexture 0 fontB");
}

// Holding the page note turns one page; the fonts swap with the page count's parity; after
// page 11 comes page 0.
TEST_F(LayerTextTest, EachPressTurnsOnePageAndTheFontsSwap)
{
    SmartPtr<LayerText> names = make();
    press({kPageNote});
    for (int i = 0; i < 4; ++i)
        frameOf(*names, 0.02);
    EXPECT_EQ(names->getPage(), 1);
    EXPECT_EQ(names->getPageCount(), 1);
    EXPECT_EQ(names->incomingFont(), names->getTextA()) << "odd count: textA";
    EXPECT_EQ(names->outgoingFont(), names->getTextB());
    // Page 1: NAME02 coming in through textA, NAME01 leaving through textB.
    EXPECT_EQ(triangles(names->getTextA()), 7 * perName(1, "NAME02"));
    EXPECT_EQ(triangles(names->getTextB()), 7 * perName(2, "NAME01"));
    release({kPageNote});
    frameOf(*names, 0.02);
    for (int expected = 2; expected < 12; ++expected) {
        turn(*names);
        EXPECT_EQ(names->getPage(), expected);
    }
    // Page 11: the blank comes in (and draws nothing), NAME14 leaves.
    EXPECT_EQ(triangles(names->incomingFont()), 0);
    EXPECT_EQ(triangles(names->outgoingFont()), 7 * perName(names->outgoingFont() == names->getTextA() ? 1 : 2, "NAME14"));
    turn(*names);
    EXPECT_EQ(names->getPage(), 0);
    EXPECT_EQ(names->getPageCount(), 12);
    EXPECT_EQ(names->incomingFont(), names->getTextB());
    EXPECT_EQ(triangles(names->getTextA()), 0) << "the blank does not leave";
}

// The fades advance by the last update's step (x 240 a second), once per update: fadeIn stops
// at 255, fadeOut at 140; a page turn starts both again.
TEST_F(LayerTextTest, TheFadesAdvanceOncePerUpdateAndStop)
{
    SmartPtr<LayerText> names = make();
    frameOf(*names, 0.0);
    frameOf(*names, 0.25);
    EXPECT_FLOAT_EQ(names->getFadeIn(), 60.0f);
    EXPECT_FLOAT_EQ(names->getFadeOut(), 60.0f);
    // A second drawing without an update advances nothing.
    renderer->beginScene();
    names->render(nullptr, PASS_FRAME);
    renderer->endScene();
    EXPECT_FLOAT_EQ(names->getFadeIn(), 60.0f);
    for (int i = 0; i < 10; ++i)
        frameOf(*names, 0.25);
    EXPECT_EQ(names->getFadeOut(), 140.0f);
    // fadeIn is clamped by the next drawing before it is used.
    frameOf(*names, 0.0);
    EXPECT_EQ(names->getFadeIn(), 255.0f);
    press({kPageNote});
    frameOf(*names, 0.0);
    EXPECT_EQ(names->getFadeIn(), 0.0f);
    EXPECT_EQ(names->getFadeOut(), 0.0f);
    // Off: no update, no drawing.
    names->setActive(false);
    const int from = spy->mark();
    frameOf(*names, 0.25);
    EXPECT_EQ(names->getFadeIn(), 0.0f);
    EXPECT_EQ(spy->count(RendererRequest::DRAW_TRIANGLES, from), 0);
    EXPECT_EQ(spy->count(RendererRequest::RENDER_STATE, from), 0);
}
