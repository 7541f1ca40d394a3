/*
 * Tests how TextureFormat::getFormat turns a request into a format index under adapter profiles
 * that RenderFixture subclasses narrow through adjustProfile, and how getFallback steps between
 * indices. DebugCapture collects the message boxes shown when no supported format is found.
 */
#include "tests/support/DebugCapture.h"
#include "tests/support/RenderFixture.h"

#include "platform/gfx/GfxProfile.h"

namespace {

// An adapter whose only colour texture format is A8R8G8B8.
class AlphaOnlyFormatTest : public RenderFixture {
protected:
    void adjustProfile(platform::GfxProfile& p) override
    {
        // Clears every texture format so only the two set below stay supported.
        for (bool& f : p.textureFormats)
            f = false;
        p.setTexture(platform::Format::A8R8G8B8, true);
        p.setTexture(platform::Format::V8U8, true);
    }
};

TEST_F(AlphaOnlyFormatTest, FallBackWalkGivesUpAfterSeventeenChecks)
{
    struct Case {
        void (*request)(TextureFormat&);
        int expected; // the index reached after the 17th unsupported check
        const char* text;
    };
    const Case cases[] = {
        {[](TextureFormat& f) { f.set16Bit(); }, 0, "TextureFormat::getFormat - format not found( a:0 d:16 b:0l:0"},
        {[](TextureFormat& f) { f.set15Bit(true); }, 0, "TextureFormat::getFormat - format not found( a:1 d:15 b:0l:0"},
        {[](TextureFormat& f) { f.kind = 3; }, 13, "TextureFormat::getFormat - format not found( a:1 d:32 b:0l:0"},
    };
    for (const Case& c : cases) {
        DebugCapture capture;
        TextureFormat f;
        c.request(f);
        EXPECT_EQ(f.getFormat(), c.expected) << c.text;
        // One box per failed request, with the same message as both text and caption.
        ASSERT_EQ(capture.boxes().size(), 1u) << c.text;
        EXPECT_EQ(capture.boxes()[0].text, c.text);
        EXPECT_EQ(capture.boxes()[0].caption, c.text);
    }
    TextureFormat plain;
    EXPECT_EQ(plain.getFormat(), 5);
    TextureFormat bump;
    bump.set32Bit(false);
    bump.bump = true;
    EXPECT_EQ(bump.getFormat(), 6); // V16U16 falls back to V8U8, never to a colour format
}

class NoX8R8G8B8FormatTest : public RenderFixture {
protected:
    void adjustProfile(platform::GfxProfile& p) override { p.setTexture(platform::Format::X8R8G8B8, false); }
};

TEST_F(NoX8R8G8B8FormatTest, ThirtyTwoBitsFallBackToTwentyFour)
{
    TextureFormat f;
    f.set32Bit(false);
    // With X8R8G8B8 turned off, a 32-bit request without alpha lands on index 3, which toD3DFormat
    // maps to R8G8B8.
    EXPECT_EQ(f.getFormat(), 3);
    EXPECT_EQ(TextureFormat::toD3DFormat(f.getFormat()), platform::Format::R8G8B8);
}

TEST(TextureFormatRequestTest, RequestsNamingNoFormatGiveMinusOneQuietly)
{
    DebugCapture capture;
    TextureFormat f;
    f.set24Bit();
    f.bump = true;
    // A bump request with 24 bits names no format: -1 comes back without a box.
    EXPECT_EQ(f.getFormat(), -1);
    f.bump = false;
    f.set32Bit(true);
    f.bits = 16; // alpha with 16 bits names nothing
    EXPECT_EQ(f.getFormat(), -1);
    EXPECT_TRUE(capture.boxes().empty());
    int index = 9;
    // getFallback changes its argument in place; from 9 the steps run 7, 6, 8 and back to 6.
    for (int expected : {7, 6, 8, 6}) {
        TextureFormat::getFallback(index);
        EXPECT_EQ(index, expected);
    }
    index = 12;
    // From 12 the index is left unchanged.
    TextureFormat::getFallback(index);
    EXPECT_EQ(index, 12);
}

} // namespace
