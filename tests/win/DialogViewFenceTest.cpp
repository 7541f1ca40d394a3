#include "platform/win/Dialog.h"
#include "platform/win/DialogView.h"

#include <gtest/gtest.h>

#include <memory>

// The dialog's view draws through a GL context of its own on the rasteriser's threads: each
// frame's scene is held as the device holds its own (FenceKeeper), so no look of the driver's
// at a finished scene frees a fence a rasteriser thread may still be signalling.
TEST(DialogViewFence, EveryFrameIsHeld)
{
    platform::DialogTemplate t;
    t.width = 80;
    t.height = 40;
    t.controls = {{10, platform::ControlKind::CheckBox, "box", 6, 6, 60, 10, true}};
    std::unique_ptr<platform::DialogView> view =
        platform::DialogView::create(std::make_shared<platform::DialogModel>(t), 160, 80);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->fencesHeld(), 0u);
    for (int frame = 1; frame <= 20; ++frame) {
        view->render();
        EXPECT_GE(view->fencesHeld(), 1u) << "frame " << frame << ": its scene is held";
        EXPECT_LE(view->fencesHeld(), static_cast<size_t>(frame)) << "one fence a frame at most";
    }
}
