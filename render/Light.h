#pragma once

#include "core/Object.h"

class Renderer;
namespace platform {
struct Light;
}

// A fixed-function light that owns a device light slot while it is enabled; every change is
// sent at once. Ambient lights drive the ambient render state instead of a device light.
class Light : public Object {
public:
    enum { TYPE_AMBIENT = 1, TYPE_SPOT = 2, TYPE_POINT = 3, TYPE_DIRECTIONAL = 4 };

    ~Light() override;

    // On while disabled takes the first free slot and sends the light; off frees the slot.
    virtual void setEnabled(bool on);
    // Sends the light again while it is enabled.
    virtual void update();

    bool isEnabled() const { return enabled; }
    int getType() const { return type; }
    int getSlot() const { return slot; }

protected:
    Light(Renderer* renderer, int type);
    // The device description of a non-ambient light.
    virtual void describe(platform::Light& light) const;
    // Stores the value, then sends the light while it is on.
    template <class T>
    void change(T& field, const T& value)
    {
        field = value;
        update();
    }

    Renderer* renderer;
    bool enabled = false;
    int type;
    int slot = -1;

private:
    void send();
    void freeSlot();
};
