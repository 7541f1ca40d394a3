// A frame or a screenshot whose folder cannot take it: the fatal report says why, in the
// system's words, on one line.
#include "tests/app/AppFixture.h"

#include "app/ScreenShot.h"
#include "core/FileIO.h"

#include <string>
#include <unistd.h>

// Render-out into a folder that is not there: no frame, and the cause on the report.
TEST_F(AppFixture, RenderOutIntoAMissingFolderNamesTheCause)
{
    configure("renderOut true\nframeRate 25\nrenderOutX 32\nrenderOutY 24\njpegPrefix \"" + temp.path() +
              "gone/frame\"\n");
    start(64, 48);
    EXPECT_LT(run(10), 10);
    finish();
    ASSERT_EQ(debug.boxes().size(), 1u);
    const std::string text = "JpegFile : Can't open " + temp.path() +
                             "gone/frame00001.jpg (opening its folder failed: No such file or directory)";
    EXPECT_EQ(debug.boxes()[0].text, text);
    EXPECT_EQ(debug.userCount(text), 1);
    EXPECT_TRUE(folderEntries(temp.path()).empty());
}

// A screenshot taken in a folder removed under the running program.
TEST_F(AppFixture, ScreenShotIntoAMissingFolderNamesTheCause)
{
    start(64, 48);
    run(1);
    const std::string before = currentDirectory().getCString();
    const std::string gone = temp.path() + "gone";
    ASSERT_EQ(::mkdir(gone.c_str(), 0755), 0);
    ASSERT_EQ(::chdir(gone.c_str()), 0);
    ASSERT_EQ(::rmdir(gone.c_str()), 0);
    const bool saved = saveScreenShot(app->getRenderer());
    ASSERT_EQ(::chdir(before.c_str()), 0);
    EXPECT_FALSE(saved);
    ASSERT_EQ(debug.boxes().size(), 1u);
    const std::string text =
        "JpegFile : Can't open screenShot.jpg (creating the temporary file failed: No such file or directory)";
    EXPECT_EQ(debug.boxes()[0].text, text);
    EXPECT_EQ(debug.userCount(text), 1);
}
