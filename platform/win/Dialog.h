#pragma once

#include "platform/win/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// Dialogs: a window whose controls live in a model (texts, visibility, check states, list
// lines and selections) and answer the usual control messages. A view draws the model and
// turns the user's clicks into the same messages a program sends to simulate them.

enum class ControlKind { PushButton, CheckBox, Static, ListBox, ComboBox };

// One control of a template; positions and sizes in dialog units.
struct DialogControl {
    int id = -1; // -1: a static without an id
    ControlKind kind = ControlKind::Static;
    std::string text;
    int x = 0, y = 0, width = 0, height = 0;
    bool visible = true;
};

struct DialogTemplate {
    int width = 0, height = 0; // dialog units
    std::vector<DialogControl> controls;
    // A title bar (the window text) and a place above every other window: message boxes.
    // Otherwise the dialog is a borderless popup.
    bool framedOnTop = false;
};

// Dialog units of an 8-point sans-serif font become pixels with these base units.
inline int dialogUnitsToPixelsX(int units) { return (units * 6 + 2) / 4; }
inline int dialogUnitsToPixelsY(int units) { return (units * 13 + 4) / 8; }

class DialogModel {
public:
    struct Control {
        DialogControl layout;
        bool checked = false;
        std::vector<std::string> items;
        int selection = -1;
    };

    explicit DialogModel(const DialogTemplate& dialogTemplate);

    int width() const { return m_width; }
    int height() const { return m_height; }
    std::vector<Control>& controls() { return m_controls; }
    const std::vector<Control>& controls() const { return m_controls; }
    Control* find(int id);
    const Control* find(int id) const;

    // Readers by id for views and tests; an unknown id reads as empty.
    std::string text(int id) const;
    bool isVisible(int id) const;
    bool isChecked(int id) const;
    std::vector<std::string> items(int id) const;
    int selection(int id) const;
    std::string selectedText(int id) const;

private:
    int m_width;
    int m_height;
    std::vector<Control> m_controls;
};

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
