#pragma once

// A dialog's controls as a model: its template (the controls' kinds, texts and places in dialog
// units) and what each holds now (its text, visibility, check state, list lines and
// selection). The dialog calls (Dialog.h) change it; its view (DialogView) draws it.

#include <string>
#include <vector>

namespace platform {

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

} // namespace platform
