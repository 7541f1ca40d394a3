// A dialog's controls as a model; see DialogModel.h.

#include "platform/win/DialogModel.h"

namespace platform {

// Copies each template control into a Control that starts unchecked, with no list lines and
// selection -1; the controls keep template order, which is also the order the view draws them in.
DialogModel::DialogModel(const DialogTemplate& dialogTemplate)
    : m_width(dialogTemplate.width), m_height(dialogTemplate.height)
{
    for (const DialogControl& layout : dialogTemplate.controls) {
        Control control;
        control.layout = layout;
        m_controls.push_back(control);
    }
}

// A linear search that returns the first control whose id matches, or null for an unknown id;
// statics without an id all carry -1, so find(-1) yields only the first of them.
DialogModel::Control* DialogModel::find(int id)
{
    for (Control& control : m_controls) {
        if (control.layout.id == id)
            return &control;
    }
    return nullptr;
}

const DialogModel::Control* DialogModel::find(int id) const
{
    // The const overload reuses the non-const search and hands its result back as a pointer to
    // const.
    return const_cast<DialogModel*>(this)->find(id);
}

std::string DialogModel::text(int id) const
{
    const Control* c = find(id);
    return c ? c->layout.text : std::string();
}

bool DialogModel::isVisible(int id) const
{
    const Control* c = find(id);
    return c && c->layout.visible;
}

bool DialogModel::isChecked(int id) const
{
    const Control* c = find(id);
    return c && c->checked;
}

std::vector<std::string> DialogModel::items(int id) const
{
    const Control* c = find(id);
    return c ? c->items : std::vector<std::string>();
}

int DialogModel::selection(int id) const
{
    const Control* c = find(id);
    return c ? c->selection : -1;
}

std::string DialogModel::selectedText(int id) const
{
    const Control* c = find(id);
    // A selection of -1, or one at or past items.size(), reads as empty text instead of indexing
    // the vector.
    if (!c || c->selection < 0 || c->selection >= static_cast<int>(c->items.size()))
        return std::string();
    return c->items[static_cast<std::size_t>(c->selection)];
}

} // namespace platform
