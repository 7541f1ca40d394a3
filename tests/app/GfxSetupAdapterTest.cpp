/*
 * Checks the adapter between the setup dialog and the graphics layer. Each dialog format must
 * become the back-buffer format of the same name, with the same alpha. The adapter must report
 * exactly one adapter, a desktop mode, and every display mode with the width, height and refresh
 * rate the platform Gfx itself lists. The second test creates a Gfx of its own and compares the
 * adapter's answers with it call by call.
 */
#include "app/GfxSetupAdapter.h"
#include "platform/gfx/Gfx.h"

#include <gtest/gtest.h>

using Format = SetupAdapter::Format;

TEST(GfxSetupAdapter, DialogFormatsBecomeTheSameBackBufferFormats)
{
    // A dialog format, the device format it must turn into, and whether it has alpha; only
    // A1R5G5B5 and A8R8G8B8 do.
    const struct {
        Format dialog;
        platform::Format device;
        bool alpha;
    } rows[] = {
        {Format::R5G6B5, platform::Format::R5G6B5, false},    {Format::X1R5G5B5, platform::Format::X1R5G5B5, false},
        {Format::A1R5G5B5, platform::Format::A1R5G5B5, true}, {Format::R8G8B8, platform::Format::R8G8B8, false},
        {Format::X8R8G8B8, platform::Format::X8R8G8B8, false}, {Format::A8R8G8B8, platform::Format::A8R8G8B8, true},
    };
    for (const auto& row : rows) {
        const TextureFormat request = GfxSetupAdapter::toTextureFormat(row.dialog);
        EXPECT_EQ(TextureFormat::toD3DFormat(request.getRequestedIndex()), row.device) << int(row.dialog);
        // Alpha is checked three ways, so the texture request, formatHasAlpha and the table all
        // have to agree.
        EXPECT_EQ(request.hasAlpha(), SetupAdapter::formatHasAlpha(row.dialog)) << int(row.dialog);
        EXPECT_EQ(request.hasAlpha(), row.alpha) << int(row.dialog);
        EXPECT_EQ(SetupAdapter::formatHasAlpha(row.dialog), row.alpha) << int(row.dialog);
    }
}

TEST(GfxSetupAdapter, AnswersFromTheProgramsAdapter)
{
    platform::Gfx* gfx = platform::Gfx::create();
    ASSERT_NE(gfx, nullptr);
    GfxSetupAdapter adapter(gfx);
    EXPECT_EQ(adapter.getAdapterCount(), 1);
    std::string description, driver;
    EXPECT_TRUE(adapter.getAdapterIdentifier(0, description, driver));
    EXPECT_FALSE(description.empty());

    SetupAdapter::Mode desktop;
    ASSERT_TRUE(adapter.getAdapterDisplayMode(0, desktop));
    EXPECT_GT(desktop.width, 0);
    EXPECT_NE(desktop.format, Format::Unknown);
    // Every mode the adapter offers, as it offers it, in formats the dialog knows.
    const int modes = adapter.getAdapterModeCount(0);
    // The count must equal Gfx's own, so the loop below walks the same indices the platform
    // enumerates.
    ASSERT_EQ(modes, int(gfx->getAdapterModeCount(0)));
    ASSERT_GT(modes, 0);
    for (int i = 0; i < modes; ++i) {
        SetupAdapter::Mode mode;
        platform::DisplayMode expected{};
        ASSERT_TRUE(adapter.enumAdapterModes(0, i, mode)) << i;
        ASSERT_EQ(gfx->enumAdapterModes(0, uint32_t(i), &expected), platform::HResult::Ok);
        EXPECT_EQ(mode.width, int(expected.width)) << i;
        EXPECT_EQ(mode.height, int(expected.height)) << i;
        EXPECT_EQ(mode.refreshRate, int(expected.refreshRate)) << i;
        EXPECT_NE(mode.format, Format::Unknown) << i;
    }
    SetupAdapter::Mode none;
    // An index equal to the count is one past the last mode and must be refused.
    EXPECT_FALSE(adapter.enumAdapterModes(0, modes, none));
    // No antialiasing is always possible; the desktop format is what windowed checks test.
    EXPECT_TRUE(adapter.checkDeviceMultiSampleType(0, desktop.format, true, 0));
    gfx->release();
}
