/*
 * Clears a 64 x 48 target to one colour, draws a one-pixel red rectangle at the origin, and checks
 * that only that pixel changed.
 */
#include "tests/support/GfxFixture.h"

using namespace platform;

TEST_F(GfxFixture, ClearAndRect)
{
    device->clear(0, nullptr, ClearTarget | ClearZBuffer, 0xFF204060u, 1.0f, 0);
    drawRect(0, 0, 1, 1, 0.5f, 0xFFFF0000u);
    auto px = readBack();
    ASSERT_EQ(px.size(), 64u * 48u);
    EXPECT_TRUE(near(at(px, 0, 0), 0xFFFF0000u));
    EXPECT_TRUE(near(at(px, 1, 0), 0xFF204060u));
    EXPECT_TRUE(near(at(px, 0, 1), 0xFF204060u));
    EXPECT_TRUE(near(at(px, 63, 47), 0xFF204060u));
}
