// The dialog calls over the window calls: a dialog and its controls made from a template, the
// controls' messages, a user's clicks, and a view's actions carried out as those clicks
// (DialogView::apply).

#include "platform/win/Dialog.h"

#include "platform/win/DialogView.h"
#include "platform/win/WindowHandle.h"

#include <cstring>

namespace platform {

using windowing::lookup;

namespace {

// Returns the line's length without its terminator, or LB_ERR for an index past the end. A buffer
// of 0 gives the length alone, which serves the TEXTLEN messages. Otherwise the terminator is
// copied too, so the caller's buffer needs size()+1 bytes.
LRESULT copyLine(const std::vector<std::string>& items, WPARAM index, LPARAM buffer)
{
    if (index >= items.size())
        return LB_ERR;
    const std::string& line = items[index];
    if (buffer)
        std::memcpy(reinterpret_cast<char*>(buffer), line.c_str(), line.size() + 1);
    return static_cast<LRESULT>(line.size());
}

// -1 clears the selection and still returns LB_ERR, as the list box messages report a cleared
// selection. Any other index past the end leaves the selection as it was. WPARAM is unsigned, so a
// negative line other than -1 lands in that out-of-range case.
LRESULT setSelection(DialogModel::Control& c, WPARAM index)
{
    if (index == static_cast<WPARAM>(-1)) {
        c.selection = -1;
        return LB_ERR;
    }
    if (index >= c.items.size())
        return LB_ERR;
    c.selection = static_cast<int>(index);
    return c.selection;
}

// The procedure of every control: buttons, check boxes, list and combo boxes, statics.
LRESULT controlProc(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam)
{
    // The control's own handle, then its dialog's. A message to a control whose dialog is gone
    // returns 0.
    WindowHandle* w = lookup(hwnd);
    if (!w)
        return 0;
    WindowHandle* d = lookup(w->parent);
    if (!d || !d->dialog)
        return 0;
    // Keep the model alive: the dialog may be destroyed by the command this control sends.
    std::shared_ptr<DialogModel> model = d->dialog;
    if (w->controlIndex < 0 || w->controlIndex >= static_cast<int>(model->controls().size()))
        return 0;
    DialogModel::Control& c = model->controls()[static_cast<std::size_t>(w->controlIndex)];

    // Text is taken for every kind before the kind's own switch. A null lParam stores an empty
    // text.
    if (message == WM_SETTEXT) {
        c.layout.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        return 1;
    }
    switch (c.layout.kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
        switch (message) {
        case WM_LBUTTONDOWN:
            w->pressed = true;
            return 0;
        case WM_LBUTTONUP: {
            // Only a release after a press on this control counts as a click. A release alone does
            // nothing.
            if (!w->pressed)
                return 0;
            w->pressed = false;
            // The check box flips before the command is sent, so a BM_GETCHECK from the dialog
            // procedure already reads the new state.
            if (c.layout.kind == ControlKind::CheckBox)
                c.checked = !c.checked;
            HWND dialog = w->parent;
            const int id = c.layout.id;
            // Nothing of this control may be touched afterwards: the command can end the dialog.
            sendMessage(dialog, WM_COMMAND, makeWParam(static_cast<unsigned>(id), BN_CLICKED),
                        reinterpret_cast<LPARAM>(hwnd));
            return 0;
        }
        case BM_CLICK:
            // Goes through this same procedure as press and release, so a check box flips and the
            // dialog gets its command just as for a user's click.
            sendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            sendMessage(hwnd, WM_LBUTTONUP, 0, 0);
            return 0;
        case BM_GETCHECK:
            return c.checked ? BST_CHECKED : BST_UNCHECKED;
        case BM_SETCHECK:
            // Only BST_CHECKED checks the box; any other value unchecks it.
            c.checked = wParam == BST_CHECKED;
            return 0;
        default:
            return 0;
        }
    case ControlKind::ListBox:
        switch (message) {
        case LB_ADDSTRING:
            // Lines are appended in order, unsorted. The new line's index, the last one, is
            // returned.
            c.items.push_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
            return static_cast<LRESULT>(c.items.size() - 1);
        case LB_RESETCONTENT:
            c.items.clear();
            c.selection = -1;
            return 0;
        case LB_SETCURSEL:
            return setSelection(c, wParam);
        case LB_GETCURSEL:
            return c.selection;
        case LB_GETCOUNT:
            return static_cast<LRESULT>(c.items.size());
        case LB_GETTEXT:
            return copyLine(c.items, wParam, lParam);
        case LB_GETTEXTLEN:
            return copyLine(c.items, wParam, 0);
        default:
            return 0;
        }
    case ControlKind::ComboBox:
        switch (message) {
        case CB_ADDSTRING:
            c.items.push_back(lParam ? reinterpret_cast<const char*>(lParam) : "");
            return static_cast<LRESULT>(c.items.size() - 1);
        case CB_RESETCONTENT:
            c.items.clear();
            c.selection = -1;
            return 0;
        case CB_SETCURSEL:
            return setSelection(c, wParam);
        case CB_GETCURSEL:
            return c.selection;
        case CB_GETCOUNT:
            return static_cast<LRESULT>(c.items.size());
        case CB_GETLBTEXT:
            return copyLine(c.items, wParam, lParam);
        case CB_GETLBTEXTLEN:
            return copyLine(c.items, wParam, 0);
        default:
            return 0;
        }
    case ControlKind::Static:
        return 0;
    }
    return 0;
}

} // namespace

namespace windowing {
void controlShown(WindowHandle* control, bool visible)
{
    // Visibility is kept in the dialog model's layout as well, so the model that the view is made
    // from follows it.
    WindowHandle* d = lookup(control->parent);
    if (!d || !d->dialog || control->controlIndex < 0)
        return;
    d->dialog->controls()[static_cast<std::size_t>(control->controlIndex)].layout.visible = visible;
}
} // namespace windowing

HWND createDialog(const DialogTemplate& dialogTemplate, WNDPROC dialogProc, HWND owner, bool withView)
{
    // Null is returned before anything is made. Later failures return null too, and the unique_ptr
    // frees the half-built handle.
    if (dialogTemplate.controls.empty() || !dialogProc)
        return nullptr;
    auto handle = std::make_unique<WindowHandle>();
    handle->kind = WindowHandle::Kind::Dialog;
    handle->proc = dialogProc;
    handle->style = WS_POPUP | WS_BORDER;
    handle->parent = owner;
    handle->dialog = std::make_shared<DialogModel>(dialogTemplate);
    handle->clientWidth = dialogUnitsToPixelsX(dialogTemplate.width);
    handle->clientHeight = dialogUnitsToPixelsY(dialogTemplate.height);
    if (withView) {
        if (!windowing::initVideo())
            return nullptr;
        handle->view = DialogView::create(handle->dialog, handle->clientWidth, handle->clientHeight,
                                          dialogTemplate.framedOnTop);
        if (!handle->view)
            return nullptr;
        handle->sdl = handle->view->window();
        handle->sdlId = handle->view->windowId();
    }
    // Kept before the handle moves into adopt. The dialog is reached through it afterwards.
    WindowHandle* dialog = handle.get();
    HWND hwnd = windowing::adopt(std::move(handle));
    // Attached only once adopt has given the dialog its HWND.
    if (dialog->view)
        dialog->view->attach(hwnd);

    const auto& controls = dialog->dialog->controls();
    // Controls become child handles in template order. Their controlIndex ties each to its entry
    // in the model.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        auto control = std::make_unique<WindowHandle>();
        control->kind = WindowHandle::Kind::Control;
        control->proc = controlProc;
        control->parent = hwnd;
        control->controlId = controls[i].layout.id;
        control->controlIndex = static_cast<int>(i);
        control->visible = controls[i].layout.visible;
        control->text = controls[i].layout.text;
        control->clientWidth = dialogUnitsToPixelsX(controls[i].layout.width);
        control->clientHeight = dialogUnitsToPixelsY(controls[i].layout.height);
        dialog->controls.push_back(windowing::adopt(std::move(control)));
    }
    // Sent after every control exists, so the dialog procedure can reach them with getDlgItem.
    sendMessage(hwnd, WM_INITDIALOG, 0, 0);
    // The dialog procedure may destroy the dialog during WM_INITDIALOG; then null is returned.
    return lookup(hwnd) ? hwnd : nullptr;
}

HWND getDlgItem(HWND dialog, int id)
{
    WindowHandle* d = lookup(dialog);
    if (!d)
        return nullptr;
    // Searched in creation order; with two controls of one id, the first is found.
    for (HWND control : d->controls) {
        WindowHandle* c = lookup(control);
        if (c && c->controlId == id)
            return control;
    }
    return nullptr;
}

int getDlgCtrlId(HWND control)
{
    WindowHandle* c = lookup(control);
    // 0 for a handle that is not known.
    return c ? c->controlId : 0;
}

LRESULT sendDlgItemMessage(HWND dialog, int id, unsigned message, WPARAM wParam, LPARAM lParam)
{
    return sendMessage(getDlgItem(dialog, id), message, wParam, lParam);
}

const DialogModel* dialogModel(HWND dialog)
{
    WindowHandle* d = lookup(dialog);
    return d ? d->dialog.get() : nullptr;
}

bool hasDialogView(HWND dialog)
{
    WindowHandle* d = lookup(dialog);
    return d && d->view;
}

// Press then release, the same path as a user's click: a check box flips and the dialog gets
// BN_CLICKED. An unknown id does nothing.
void clickDlgItem(HWND dialog, int id)
{
    HWND control = getDlgItem(dialog, id);
    if (!control)
        return;
    sendMessage(control, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    sendMessage(control, WM_LBUTTONUP, 0, 0);
}

// Sets the selection, then tells the dialog as a user's pick would. The notification is sent even
// where the line was out of range and the selection stayed. Controls other than list and combo
// boxes are left alone.
void pickDlgItemLine(HWND dialog, int id, int line)
{
    HWND control = getDlgItem(dialog, id);
    WindowHandle* c = lookup(control);
    WindowHandle* d = lookup(dialog);
    if (!c || !d || !d->dialog)
        return;
    const ControlKind kind = d->dialog->controls()[static_cast<std::size_t>(c->controlIndex)].layout.kind;
    if (kind == ControlKind::ListBox) {
        sendMessage(control, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
        sendMessage(dialog, WM_COMMAND, makeWParam(static_cast<unsigned>(id), LBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
    } else if (kind == ControlKind::ComboBox) {
        sendMessage(control, CB_SETCURSEL, static_cast<WPARAM>(line), 0);
        sendMessage(dialog, WM_COMMAND, makeWParam(static_cast<unsigned>(id), CBN_SELCHANGE), reinterpret_cast<LPARAM>(control));
    }
}

void DialogView::apply(HWND dialog, const std::vector<Action>& actions)
{
    for (const Action& action : actions) {
        // A negative line means a click, anything else a line picked. Actions run in their order,
        // each finished before the next.
        if (action.line < 0)
            clickDlgItem(dialog, action.id);
        else
            pickDlgItemLine(dialog, action.id, action.line);
    }
}

} // namespace platform
