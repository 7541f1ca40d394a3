/*
 * Drives the setup dialog's window the way a user would. A stub adapter offers a single display
 * mode, and parsed config text sets the dialog's starting choices. Synthetic SDL events are posted
 * to the window, and each pass() runs one frame over them. The first test checks the window size,
 * that a click on the full-screen box reaches both the model and the choices, and that Escape
 * cancels the dialog and closes its window. The second runs the whole dialog with fastStart and
 * checks the resulting choices. The message queue is emptied before and after each test so
 * leftover events do not cross tests.
 */
#include "app/SetupDialog.h"
#include "core/IniFile.h"
#include "platform/win/Dialog.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/SdlInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

// Stub reporting one adapter with exactly one 1024x768, 60 Hz, X8R8G8B8 mode, both as its
// enumerated mode and as the current display mode, and no multisample support, so the resolution
// list can hold only one entry.
class OneModeAdapter : public SetupAdapter {
public:
    int getAdapterCount() override { return 1; }
    bool getAdapterIdentifier(int, std::string& description, std::string& driver) override
    {
        description = "GL";
        driver = "testdrv";
        return true;
    }
    int getAdapterModeCount(int) override { return 1; }
    bool enumAdapterModes(int, int, Mode& mode) override
    {
        mode = Mode{1024, 768, 60, Format::X8R8G8B8};
        return true;
    }
    bool getAdapterDisplayMode(int, Mode& mode) override
    {
        mode = Mode{1024, 768, 60, Format::X8R8G8B8};
        return true;
    }
    bool checkDeviceMultiSampleType(int, Format, bool, int) override { return false; }
};

} // namespace

// The ImGui view in its own window, driven by real SDL events as a user would.
TEST(SetupDialogView, ClicksOnTheViewReachTheModelAndEscapeCancels)
{
    resetMessageQueue();
    DebugCapture capture;
    IniFile config;
    const std::string text = "fullScreen false\nscreenWidth 640\nscreenHeight 480\nfastStart false\nmusicOn false\n"
                             "antialias 0\n";
    config.parseText(text.c_str(), static_cast<int>(text.size()));
    OneModeAdapter adapter;
    SetupDialog dialog(adapter, config, {"NoSound", "OGGVORBIS - DirectSound"});
    ASSERT_NE(dialog.create(true), nullptr);
    ASSERT_TRUE(hasDialogView(dialog.handle()));
    dialog.fillAdapterList();
    dialog.fillSoundList();
    // One pass runs before any input, so the events below arrive in later frames.
    dialog.pass();

    SDL_Window* window = sdlWindowOf(dialog.handle());
    ASSERT_NE(window, nullptr);
    int width = 0, height = 0;
    SDL_GetWindowSize(window, &width, &height);
    // The size is checked both through the conversion and as plain pixels below, so a change to
    // either the dialog's size or the conversion is caught.
    EXPECT_EQ(width, dialogUnitsToPixelsX(233));
    EXPECT_EQ(height, dialogUnitsToPixelsY(101));
    // Dialog units are quarters of a 6-pixel and eighths of a 13-pixel base, rounded to nearest.
    EXPECT_EQ(width, 350);
    // 233 * 6 / 4 = 349.5 rounds to 350, and 101 * 13 / 8 = 164.125 rounds to 164.
    EXPECT_EQ(height, 164);
    EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL);
    const Uint32 id = SDL_GetWindowID(window);

    // Press and release on the "FullScreen" box: one frame sees the press, the next the release.
    const int x = dialogUnitsToPixelsX(6) + 5;
    // The point lies 5 pixels inside dialog unit (6, 13): 6 * 6 / 4 = 9 and 13 * 13 / 8 = 21.125,
    // which rounds to 21, giving pixel (14, 26).
    const int y = dialogUnitsToPixelsY(13) + 5;
    // The pointer moves there first, and gets a frame of its own, before the press.
    ASSERT_TRUE(sdlInput::motion(id, x, y));
    dialog.pass();
    ASSERT_TRUE(sdlInput::button(id, SDL_BUTTON_LEFT, true, x, y));
    dialog.pass();
    ASSERT_TRUE(sdlInput::button(id, SDL_BUTTON_LEFT, false, x, y));
    dialog.pass();
    dialog.pass();
    const DialogModel* model = dialogModel(dialog.handle());
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->isChecked(SetupDialog::IdFullScreen));
    EXPECT_TRUE(dialog.choices().fullScreen);
    // The only stub mode is listed as width x height, 32 for its X8R8G8B8 format, then the 60 Hz
    // refresh rate.
    EXPECT_EQ(model->items(SetupDialog::IdResolutionList), std::vector<std::string>{"1024x768:32->60Hz"});
    EXPECT_FALSE(model->isChecked(SetupDialog::IdTarget16Bit));

    // Escape typed into the dialog's window cancels it.
    ASSERT_TRUE(sdlInput::key(id, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true));
    dialog.pass();
    EXPECT_TRUE(dialog.choices().cancelled);
    EXPECT_FALSE(dialog.choices().running);
    // Cancelling also destroys the window, so the handle no longer names a live window.
    EXPECT_FALSE(isWindow(dialog.handle()));
    resetMessageQueue();
}

// The whole dialog phase with its window: fastStart starts after the first pass.
TEST(SetupDialogView, FastStartRunsThroughTheWindowedDialog)
{
    resetMessageQueue();
    DebugCapture capture;
    IniFile config;
    const std::string text = "fullScreen false\nscreenWidth 640\nscreenHeight 480\nfastStart true\nmusicOn true\n"
                             "antialias 0\nisStencil true\n";
    config.parseText(text.c_str(), static_cast<int>(text.size()));
    OneModeAdapter adapter;
    SetupDialog dialog(adapter, config, {"NoSound", "OGGVORBIS - DirectSound"});
    // Unlike the first test, there is no create and no manual passes here; run covers the whole
    // phase, and with fastStart true no input is needed before it returns.
    EXPECT_TRUE(dialog.run(true));
    EXPECT_FALSE(dialog.choices().cancelled);
    EXPECT_TRUE(dialog.choices().stencil);
    // With musicOn true the second listed driver, index 1, is chosen rather than NoSound at index
    // 0.
    EXPECT_EQ(dialog.choices().soundDriverIndex, 1);
    ASSERT_TRUE(dialog.checkSelection());
    // The chosen width comes from screenWidth in the config, 640, even though the adapter's only
    // mode is 1024 wide.
    EXPECT_EQ(dialog.chosenMode().width, 640);
    EXPECT_EQ(dialog.handle(), nullptr);
    // A successful run shows no message boxes.
    EXPECT_TRUE(capture.boxes().empty());
    resetMessageQueue();
}
