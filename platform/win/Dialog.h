#pragma once

#include "platform/win/DialogModel.h"
#include "platform/win/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// Dialogs: a window whose controls live in a model (DialogModel: texts, visibility, check
// states, list lines and selections) and answer the usual control messages. A view draws the model and
// turns the user's clicks into the same messages a program sends to simulate them.

// Control messages, with their usual numbers.
enum : unsigned { BM_GETCHECK = 0x00F0, BM_SETCHECK = 0x00F1, BM_CLICK = 0x00F5 };
enum : unsigned { BST_UNCHECKED = 0, BST_CHECKED = 1 };
enum : unsigned { BN_CLICKED = 0, LBN_SELCHANGE = 1, CBN_SELCHANGE = 1 };
enum : unsigned {
    LB_ADDSTRING = 0x0180,
    LB_RESETCONTENT = 0x0184,
    LB_SETCURSEL = 0x0186,
    LB_GETCURSEL = 0x0188,
    LB_GETTEXT = 0x0189,
    LB_GETTEXTLEN = 0x018A,
    LB_GETCOUNT = 0x018B,
};
enum : unsigned {
    CB_ADDSTRING = 0x0143,
    CB_GETCOUNT = 0x0146,
    CB_GETCURSEL = 0x0147,
    CB_GETLBTEXT = 0x0148,
    CB_GETLBTEXTLEN = 0x0149,
    CB_RESETCONTENT = 0x014B,
    CB_SETCURSEL = 0x014E,
};
enum : int { LB_ERR = -1, CB_ERR = -1 };

// A modeless dialog, hidden until shown. With a view it gets its own small SDL window
// (borderless, centred) drawn by Dear ImGui; without one it is the model alone. Sends
// WM_INITDIALOG. Null when the template is empty or the view cannot be opened.
HWND createDialog(const DialogTemplate& dialogTemplate, WNDPROC dialogProc, HWND owner, bool withView = true);
HWND getDlgItem(HWND dialog, int id);
int getDlgCtrlId(HWND control);
LRESULT sendDlgItemMessage(HWND dialog, int id, unsigned message, WPARAM wParam, LPARAM lParam);
// The model of a live dialog, or null.
const DialogModel* dialogModel(HWND dialog);
bool hasDialogView(HWND dialog);

// What a user does, through the messages the control gets from a real click: button down
// and up at the control (a check box ticks itself and the dialog hears WM_COMMAND), or
// picking a line of a list or combo box (selection, then WM_COMMAND with SELCHANGE).
void clickDlgItem(HWND dialog, int id);
void pickDlgItemLine(HWND dialog, int id, int line);

} // namespace platform
