#include "platform/win/Dialog.h"
#include "platform/win/MessageQueue.h"
#include "tests/support/SdlInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

using namespace platform;

// The dialog's ImGui view, fed with SDL events as quick as a user's taps: every press and
// release reaches ImGui, in order, however many arrive between two frames.

namespace {

std::vector<int> g_commands;

LRESULT countingProc(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        g_commands.push_back(static_cast<int>(loWord(wParam)));
    return defWindowProc(hwnd, message, wParam, lParam);
}

class DialogViewInput : public ::testing::Test {
protected:
    static constexpr int kUpperBox = 10;
    static constexpr int kLowerBox = 11;

    void SetUp() override
    {
        resetMessageQueue();
        g_commands.clear();
        DialogTemplate t;
        t.width = 120;
        t.height = 60;
        t.controls = {
            {kUpperBox, ControlKind::CheckBox, "upper", 6, 6, 60, 10, true},
            {kLowerBox, ControlKind::CheckBox, "lower", 6, 24, 60, 10, true},
        };
        dialog = createDialog(t, countingProc, nullptr, true);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(hasDialogView(dialog));
        showWindow(dialog, SW_SHOW);
        id = sdlInput::windowId(dialog);
        pass();
    }
    void TearDown() override
    {
        if (isWindow(dialog))
            destroyWindow(dialog);
        resetMessageQueue();
    }

    // One pass of a dialog loop: whatever is queued, frames included, is handled.
    void pass()
    {
        MSG msg;
        while (peekMessage(msg, PM_REMOVE) && msg.message != WM_QUIT) {
            translateMessage(msg);
            dispatchMessage(msg);
        }
    }
    void move(int x, int y) { ASSERT_TRUE(sdlInput::motion(id, x, y)); }
    void button(bool down, int x, int y) { ASSERT_TRUE(sdlInput::button(id, SDL_BUTTON_LEFT, down, x, y)); }
    void key(SDL_Scancode scancode, SDL_Keycode sym, bool down) { ASSERT_TRUE(sdlInput::key(id, sym, scancode, down)); }
    void tap(SDL_Scancode scancode, SDL_Keycode sym)
    {
        key(scancode, sym, true);
        key(scancode, sym, false);
    }
    int commandsFor(int control) const
    {
        int n = 0;
        for (int c : g_commands)
            n += c == control;
        return n;
    }

    HWND dialog = nullptr;
    Uint32 id = 0;
};

} // namespace

TEST_F(DialogViewInput, PressAndReleaseBetweenTwoFramesTickTheBox)
{
    const int x = dialogUnitsToPixelsX(6) + 5;
    const int y = dialogUnitsToPixelsY(6) + 5;
    // The pointer arrives, presses and lets go before the view draws again.
    move(x, y);
    button(true, x, y);
    button(false, x, y);
    pass();
    EXPECT_EQ(g_commands, std::vector<int>{kUpperBox});
    EXPECT_TRUE(dialogModel(dialog)->isChecked(kUpperBox));
}

TEST_F(DialogViewInput, TwentyQuickClicksAreTwentyChanges)
{
    const int x = dialogUnitsToPixelsX(6) + 5;
    const int y = dialogUnitsToPixelsY(24) + 5;
    move(x, y);
    pass();
    for (int i = 0; i < 21; ++i) {
        button(true, x, y);
        button(false, x, y);
    }
    pass();
    EXPECT_EQ(commandsFor(kLowerBox), 21);
    EXPECT_EQ(commandsFor(kUpperBox), 0);
    EXPECT_TRUE(dialogModel(dialog)->isChecked(kLowerBox));
}

TEST_F(DialogViewInput, AClickLandsWhereItWasPressedNotWhereThePointerWentNext)
{
    const int x = dialogUnitsToPixelsX(6) + 5;
    const int upper = dialogUnitsToPixelsY(6) + 5;
    const int lower = dialogUnitsToPixelsY(24) + 5;
    // Click the lower box, then move to the upper one and click it, all in one burst.
    move(x, lower);
    button(true, x, lower);
    button(false, x, lower);
    move(x, upper);
    button(true, x, upper);
    button(false, x, upper);
    pass();
    EXPECT_EQ(g_commands, (std::vector<int>{kLowerBox, kUpperBox}));
}

TEST_F(DialogViewInput, QuickKeyTapsReachImGuiInOrder)
{
    // The keyboard works the controls: the arrows move the focus, Space ticks the focused box.
    // Four taps before the view draws again: down to the lower box, tick, up, tick.
    tap(SDL_SCANCODE_DOWN, SDLK_DOWN);
    tap(SDL_SCANCODE_SPACE, SDLK_SPACE);
    tap(SDL_SCANCODE_UP, SDLK_UP);
    tap(SDL_SCANCODE_SPACE, SDLK_SPACE);
    pass();
    EXPECT_EQ(g_commands, (std::vector<int>{kLowerBox, kUpperBox}));
    EXPECT_TRUE(dialogModel(dialog)->isChecked(kUpperBox));
    EXPECT_TRUE(dialogModel(dialog)->isChecked(kLowerBox));
}
