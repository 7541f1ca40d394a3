#include "platform/win/Dialog.h"
#include "platform/win/DialogView.h"

#include <gtest/gtest.h>

#include <memory>

// The dialog's view draws through a GL context of its own on the rasteriser's threads: each
// frame's scene is held as the device holds its own (FenceKeeper), so no look of the driver's
// at a finished scene frees a fence a rasteriser thread may still be signalling.

namespace {

// A small dialog of one check box, in a view of its own.
std::unique_ptr<platform::DialogView> smallView()
{
    platform::DialogTemplate t;
    t.width = 80;
    t.height = 40;
    t.controls = {{10, platform::ControlKind::CheckBox, "box", 6, 6, 60, 10, true}};
    return platform::DialogView::create(std::make_shared<platform::DialogModel>(t), 160, 80);
}

} // namespace

TEST(DialogViewFence, EveryFrameIsHeld)
{
    std::unique_ptr<platform::DialogView> view = smallView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->fencesHeld(), 0u);
    for (int frame = 1; frame <= 20; ++frame) {
        view->render();
        EXPECT_GE(view->fencesHeld(), 1u) << "frame " << frame << ": its scene is held";
        EXPECT_LE(view->fencesHeld(), static_cast<size_t>(frame)) << "one fence a frame at most";
    }
}

// And lets them go once a later frame has finished. The driver keeps no more than some tens of
// scenes in flight (it waits for the oldest before it begins another), so over a few hundred
// frames the scenes before some frame's check are finished, and the count falls.
TEST(DialogViewFence, FencesAreLetGoOnceALaterFrameHasFinished)
{
    std::unique_ptr<platform::DialogView> view = smallView();
    ASSERT_NE(view, nullptr);
    const int frames = 300;
    int fell = 0;
    for (int frame = 1; frame <= frames; ++frame) {
        const size_t before = view->fencesHeld();
        view->render();
        fell += view->fencesHeld() < before ? 1 : 0;
    }
    EXPECT_GT(fell, 0) << "no fence let go in " << frames << " frames";
}
