#include "tests/datagen/DataSetFixture.h"

#include "core/Image.h"
#include "tools/datagen/TexturePictures.h"

class LoadingPictures : public DataSetFixture {};

TEST_F(LoadingPictures, AllThreeLoadAtOneSize)
{
    for (const char* name : {"LoadingScreen_nomipmap", "LoadingScreen_bar_nomipmap", "LoadingScreen_bar_fade_nomipmap"}) {
        SmartPtr<Image> image = loadImage(name, nullptr);
        EXPECT_EQ(image->getWidth(), 256) << name;
        EXPECT_EQ(image->getHeight(), 256) << name;
    }
    EXPECT_TRUE(capture.boxes().empty());
}

// The loading screen draws the bar with its fade picture as alpha and an alpha test
// "greater than 254 - p x 254" for p, the share of files loaded: the bar must grow from the
// left with p, stay inside its band, and be whole when everything is loaded.
TEST_F(LoadingPictures, TheAlphaTestRevealsTheBarFromTheLeft)
{
    const String fade = "LoadingScreen_bar_fade_nomipmap";
    SmartPtr<Image> bar = loadImage("LoadingScreen_bar_nomipmap", &fade);
    ASSERT_TRUE(capture.boxes().empty());
    const int middle = (LoadingBarBand::kTop + LoadingBarBand::kBottom) / 2;
    int previous = -1;
    for (double p : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        SCOPED_TRACE(p);
        const int reference = static_cast<int>(254 - p * 254);
        int shown = 0;
        while (shown < bar->getWidth() && alphaAt(*bar, shown, middle) > reference)
            ++shown;
        for (int x = shown + 4; x < bar->getWidth(); ++x)
            ASSERT_LE(alphaAt(*bar, x, middle), reference) << "one run from the left, at " << x;
        EXPECT_NEAR(shown, p * bar->getWidth(), 0.1 * bar->getWidth());
        EXPECT_GE(shown, previous);
        previous = shown;
        for (int x = 0; x < bar->getWidth(); x += 5) {
            ASSERT_LE(alphaAt(*bar, x, LoadingBarBand::kTop - 6), reference + 2) << "above the band";
            ASSERT_LE(alphaAt(*bar, x, LoadingBarBand::kBottom + 6), reference + 2) << "below the band";
        }
    }
    EXPECT_EQ(previous, bar->getWidth()) << "the whole bar when every file is in";
}
