/*
 * Drives a dialog built from a template through the window-message calls, checking its model and
 * the WM_COMMAND notifications its procedure receives. SetUp resets the message queue and the
 * globals the procedure writes, then builds a dialog of six controls; TearDown destroys it and
 * resets the queue again. testDialogProc records each command, destroys the dialog on a command
 * when told to, counts WM_DESTROY, and hands every message on to defWindowProc. Tests read the
 * model through model(), which is usable only while the dialog lives.
 */
#include "platform/win/Dialog.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

// One WM_COMMAND as the procedure saw it: the control id from the low word of wParam, the
// notification code from the high word.
struct Command {
    int id;
    unsigned code;
};
// The procedure reaches its state only through these globals, so SetUp resets each before every
// test.
std::vector<Command> g_commands;
// When set, a command destroys the dialog from inside its own procedure.
bool g_endOnCommand = false;
int g_destroys = 0;

LRESULT testDialogProc(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        g_commands.push_back(Command{static_cast<int>(loWord(wParam)), hiWord(wParam)});
        if (g_endOnCommand)
            destroyWindow(hwnd);
    }
    if (message == WM_DESTROY)
        ++g_destroys;
    // Every message goes on to defWindowProc; the close test expects WM_CLOSE to come back here as
    // an IDCANCEL command while the window stays.
    return defWindowProc(hwnd, message, wParam, lParam);
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetMessageQueue();
        g_commands.clear();
        g_endOnCommand = false;
        g_destroys = 0;
        DialogTemplate t;
        t.width = 100;
        t.height = 50;
        // Each row is id, kind, text, x, y, width, height and whether it starts visible; box 11
        // starts hidden, and the static label has id -1.
        t.controls = {
            {1, ControlKind::PushButton, "go", 0, 0, 20, 10, true},
            {10, ControlKind::CheckBox, "box", 0, 12, 20, 10, true},
            {11, ControlKind::CheckBox, "hidden", 0, 24, 20, 10, false},
            {20, ControlKind::ListBox, "", 30, 0, 40, 30, true},
            {30, ControlKind::ComboBox, "", 30, 32, 40, 30, true},
            {-1, ControlKind::Static, "label", 80, 0, 20, 8, true},
        };
        dialog = createDialog(t, testDialogProc, nullptr, false);
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override
    {
        destroyWindow(dialog);
        resetMessageQueue();
    }
    // Dereferences without a check, so it is valid only while the dialog exists; the ending test
    // calls dialogModel directly instead.
    const DialogModel& model() const { return *dialogModel(dialog); }

    HWND dialog = nullptr;
};

} // namespace

TEST_F(DialogTest, AClickNeedsPressAndReleaseAndTicksAnAutomaticBox)
{
    HWND box = getDlgItem(dialog, 10);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(getDlgCtrlId(box), 10);
    EXPECT_EQ(getDlgItem(dialog, 999), nullptr);

    // A release without a press is no click.
    sendMessage(box, WM_LBUTTONUP, 0, 0);
    EXPECT_TRUE(g_commands.empty());
    EXPECT_FALSE(model().isChecked(10));

    // The press alone sends nothing; the matching release sends BN_CLICKED and toggles an
    // automatic check box.
    sendMessage(box, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_TRUE(g_commands.empty());
    sendMessage(box, WM_LBUTTONUP, MK_LBUTTON, 0);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].id, 10);
    EXPECT_EQ(g_commands[0].code, unsigned(BN_CLICKED));
    EXPECT_TRUE(model().isChecked(10));
    EXPECT_EQ(sendMessage(box, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));

    // A hidden box answers clicks all the same; a push button does not tick.
    clickDlgItem(dialog, 11);
    // BM_CLICK sends the same command as clickDlgItem; on push button 1 it sets no check.
    sendDlgItemMessage(dialog, 1, BM_CLICK, 0, 0);
    ASSERT_EQ(g_commands.size(), 3u);
    EXPECT_EQ(g_commands[1].id, 11);
    EXPECT_EQ(g_commands[2].id, 1);
    EXPECT_TRUE(model().isChecked(11));
    EXPECT_FALSE(model().isVisible(11));
    EXPECT_FALSE(model().isChecked(1));

    // Showing a control shows it in the model the view draws.
    showWindow(getDlgItem(dialog, 11), SW_SHOW);
    EXPECT_TRUE(model().isVisible(11));
    setWindowText(getDlgItem(dialog, -1), "new label");
    EXPECT_EQ(model().text(-1), "new label");
}

TEST_F(DialogTest, ListAndComboBoxesKeepLinesAndSelections)
{
    // Runs once for the list box (20) and once for the combo box (30), picking each message's list
    // or combo form; both are held to LB_ERR.
    for (int id : {20, 30}) {
        SCOPED_TRACE(id);
        const bool list = id == 20;
        const unsigned add = list ? unsigned(LB_ADDSTRING) : unsigned(CB_ADDSTRING);
        const unsigned setSel = list ? unsigned(LB_SETCURSEL) : unsigned(CB_SETCURSEL);
        const unsigned getSel = list ? unsigned(LB_GETCURSEL) : unsigned(CB_GETCURSEL);
        const unsigned count = list ? unsigned(LB_GETCOUNT) : unsigned(CB_GETCOUNT);
        const unsigned text = list ? unsigned(LB_GETTEXT) : unsigned(CB_GETLBTEXT);
        const unsigned reset = list ? unsigned(LB_RESETCONTENT) : unsigned(CB_RESETCONTENT);

        EXPECT_EQ(sendDlgItemMessage(dialog, id, getSel, 0, 0), LRESULT(LB_ERR));
        // An add returns the new line's index: 0, then 1.
        EXPECT_EQ(sendDlgItemMessage(dialog, id, add, 0, reinterpret_cast<LPARAM>("first")), 0);
        EXPECT_EQ(sendDlgItemMessage(dialog, id, add, 0, reinterpret_cast<LPARAM>("second")), 1);
        EXPECT_EQ(sendDlgItemMessage(dialog, id, count, 0, 0), 2);
        EXPECT_EQ(sendDlgItemMessage(dialog, id, setSel, 1, 0), 1);
        // Past the end: refused, the selection stays.
        EXPECT_EQ(sendDlgItemMessage(dialog, id, setSel, 2, 0), LRESULT(LB_ERR));
        EXPECT_EQ(sendDlgItemMessage(dialog, id, getSel, 0, 0), 1);
        char buffer[16] = {};
        // The returned length leaves out the terminator: "second" gives 6.
        EXPECT_EQ(sendDlgItemMessage(dialog, id, text, 1, reinterpret_cast<LPARAM>(buffer)), 6);
        EXPECT_STREQ(buffer, "second");
        EXPECT_EQ(model().selectedText(id), "second");
        // -1 clears the selection.
        sendDlgItemMessage(dialog, id, setSel, static_cast<WPARAM>(-1), 0);
        EXPECT_EQ(sendDlgItemMessage(dialog, id, getSel, 0, 0), LRESULT(LB_ERR));

        // A user's pick selects and tells the dialog.
        g_commands.clear();
        // Unlike setSel, a user's pick notifies the dialog, with LBN_SELCHANGE for both kinds.
        pickDlgItemLine(dialog, id, 0);
        EXPECT_EQ(model().selection(id), 0);
        ASSERT_EQ(g_commands.size(), 1u);
        EXPECT_EQ(g_commands[0].id, id);
        EXPECT_EQ(g_commands[0].code, unsigned(LBN_SELCHANGE));

        // Reset empties the lines and brings the selection back to -1.
        sendDlgItemMessage(dialog, id, reset, 0, 0);
        EXPECT_TRUE(model().items(id).empty());
        EXPECT_EQ(model().selection(id), -1);
    }
}

TEST_F(DialogTest, AClickThatEndsTheDialogLeavesNothingDangling)
{
    g_endOnCommand = true;
    // Left queued for the dialog, so the empty queue afterwards shows destruction removed it.
    postMessage(dialog, WM_USER, 0, 0);
    clickDlgItem(dialog, 10);
    EXPECT_FALSE(isWindow(dialog));
    EXPECT_EQ(g_destroys, 1);
    // Once destroyed, the handle maps to no model, which is why model() is not used here.
    EXPECT_EQ(dialogModel(dialog), nullptr);
    // The dialog's pending messages went with it; its handles answer nothing.
    MSG msg;
    EXPECT_FALSE(peekMessage(msg, PM_REMOVE));
    // The stale handle answers 0, and the second click adds no command, so the count stays at 1.
    EXPECT_EQ(sendDlgItemMessage(dialog, 10, BM_GETCHECK, 0, 0), 0);
    clickDlgItem(dialog, 10);
    EXPECT_EQ(g_commands.size(), 1u);
}

TEST_F(DialogTest, ClosingADialogIsItsCancelButton)
{
    // Sent, not posted, so the command is recorded before the checks below.
    sendMessage(dialog, WM_CLOSE, 0, 0);
    ASSERT_EQ(g_commands.size(), 1u);
    EXPECT_EQ(g_commands[0].id, IDCANCEL);
    EXPECT_TRUE(isWindow(dialog));
}
