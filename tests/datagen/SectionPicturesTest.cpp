#include "tests/datagen/DataSetFixture.h"
#include "tests/support/PixelRegion.h"

#include "core/Image.h"
#include "tools/datagen/SectionPictures.h"

#include <algorithm>

namespace {

using pixels::channel;

} // namespace

class SectionPictures : public DataSetFixture {};

// The picture frame: bright everywhere (its thin edge around the picture must show), white
// along every side, stripes inside.
TEST_F(SectionPictures, TheFrameIsBrightWithAWhiteRim)
{
    SmartPtr<Image> frame = loadImage("tunnel2", nullptr);
    ASSERT_TRUE(frame);
    const int side = SectionPictureLayout::kFrameSide;
    ASSERT_EQ(frame->getWidth(), side);
    ASSERT_EQ(frame->getHeight(), side);
    auto at = [&](int x, int y) { return frame->getPixels()[y * side + x]; };
    int darkest = 255;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (int shift : {16, 8, 0})
                darkest = std::min(darkest, channel(at(x, y), shift));
    EXPECT_GE(darkest, SectionPictureLayout::kFrameDarkest);
    for (int k : {0, side / 3, side - 1})
        for (std::uint32_t p : {at(k, 1), at(1, k), at(side - 2, k), at(k, side - 2)})
            for (int shift : {16, 8, 0})
                EXPECT_GE(channel(p, shift), 235) << k;
    // The stripes: the inside is not one colour.
    const int inside = SectionPictureLayout::kFrameRim + 4;
    EXPECT_NE(channel(at(inside, inside), 0) / 20, channel(at(inside + 8, inside), 0) / 20);
    EXPECT_TRUE(capture.boxes().empty());
}
