#include "platform/win/Dialog.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "tests/support/SdlInput.h"
#include "tests/support/Utf8Letters.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

// The message box is a window of our own with a modal loop: answered by a click or a key, and
// ended at once when the system asks the program to end, as a signal does.

namespace {

class MessageBoxWindow : public ::testing::Test {
protected:
    void SetUp() override { resetMessageQueue(); }
    void TearDown() override
    {
        setCallProcHook({});
        resetMessageQueue();
    }
};

struct Seen {
    HWND box = nullptr;
    std::string title;
    std::string text;
    int paints = 0;
};

// Watches the box's messages; at its first frame runs act (the user's answer).
void watch(Seen& seen, std::function<void(HWND box)> act)
{
    setCallProcHook([&seen, act](HWND hwnd, unsigned message, WPARAM, LPARAM) {
        const DialogModel* model = dialogModel(hwnd);
        if (!model || message != WM_PAINT || seen.paints++ > 0)
            return;
        seen.box = hwnd;
        seen.title = getWindowText(hwnd);
        for (const auto& c : model->controls()) {
            if (c.layout.kind == ControlKind::Static)
                seen.text = c.layout.text;
        }
        act(hwnd);
    });
}

void pushClick(HWND box, int id)
{
    const DialogControl& c = dialogModel(box)->find(id)->layout;
    sdlInput::click(sdlInput::windowId(box), dialogUnitsToPixelsX(c.x + c.width / 2),
                    dialogUnitsToPixelsY(c.y + c.height / 2));
}

} // namespace

TEST_F(MessageBoxWindow, AClickOnOkAnswersAndTheBoxShowsTheTextUnderItsCaption)
{
    Seen seen;
    watch(seen, [](HWND box) { pushClick(box, IDOK); });
    const std::string text = "IniFile::loadIniFile - file not found:/a/rather/long/folder/of/the/program/that/"
                             "goes/on/and/on/demo.cfg";
    EXPECT_EQ(showMessageBoxWindow(text.c_str(), "Fatal", MB_OK), IDOK);
    ASSERT_NE(seen.box, nullptr);
    EXPECT_FALSE(isWindow(seen.box));
    EXPECT_EQ(seen.title, "Fatal");
    // A long path is broken after a separator, and nothing of it is lost.
    EXPECT_EQ(seen.text, "IniFile::loadIniFile - file not found:/a/rather/long/folder/of/the/\n"
                         "program/that/goes/on/and/on/demo.cfg");
}

// A line without a blank or a separator is broken at the box's width (72 bytes), between
// UTF-8 letters: a letter across the break goes whole to the next line.
TEST_F(MessageBoxWindow, ALineWithoutABlankBreaksBetweenLetters)
{
    constexpr int kBoxWidth = 72;
    for (const LetterAcrossCut& row : kLettersAcrossACut) {
        SCOPED_TRACE(describe(row));
        const std::string text = textWithLetterAt(std::size_t(kBoxWidth + row.from), row.letter, 100, 'x');
        Seen seen;
        watch(seen, [](HWND box) { pushClick(box, IDOK); });
        EXPECT_EQ(showMessageBoxWindow(text.c_str(), "Fatal", MB_OK), IDOK);
        const std::size_t cut = std::size_t(kBoxWidth + row.cut);
        EXPECT_EQ(seen.text, text.substr(0, cut) + "\n" + text.substr(cut));
    }
}

TEST_F(MessageBoxWindow, EnterIsOkAndEscapeIsCancel)
{
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        unsigned type;
        int answer;
    };
    const Case cases[] = {
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, MB_OKCANCEL, IDCANCEL},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, MB_OKCANCEL, IDOK},
        // A box with OK alone answers OK however it is closed.
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, MB_OK, IDOK},
    };
    for (const Case& c : cases) {
        Seen seen;
        // The keys come without a window: they go to the box, which has the focus.
        watch(seen, [&c](HWND) { sdlInput::tap(0, c.sym, c.scancode); });
        EXPECT_EQ(showMessageBoxWindow("Go on?", "Question", c.type), c.answer) << c.sym;
        EXPECT_GE(seen.paints, 1);
    }
}

TEST_F(MessageBoxWindow, TheSystemAskingToEndClosesTheBoxAndNoLaterBoxWaits)
{
    // What SDL makes of SIGINT or SIGTERM.
    Seen seen;
    watch(seen, [](HWND) { sdlInput::quit(); });
    EXPECT_EQ(showMessageBoxWindow("Couldn't create Direct3D-Device", "Couldn't create Direct3D-Device", MB_OK), IDOK);
    EXPECT_GE(seen.paints, 1) << "the box was drawn, then closed";
    EXPECT_FALSE(isWindow(seen.box));
    EXPECT_TRUE(isEndRequested());
    // Another box now only goes to the log: nobody waits for an answer.
    Seen later;
    watch(later, [](HWND) {});
    EXPECT_EQ(messageBox("later", "later", MB_OK), IDOK);
    EXPECT_EQ(later.paints, 0);
}
