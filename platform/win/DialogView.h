#pragma once

#include "platform/gfx/FenceKeeper.h"
#include "platform/win/Window.h"

#include <deque>
#include <memory>
#include <vector>

struct SDL_Window;
typedef union SDL_Event SDL_Event;
struct ImGuiContext;

namespace platform {

class DialogModel;

// Draws a dialog's model with Dear ImGui in its own small borderless SDL window with its
// own GL context, and turns clicks on its widgets into control messages.
class DialogView {
public:
    // A user's action found while drawing; carried out after the frame, because it may end
    // the dialog and this view with it.
    struct Action {
        int id = 0;
        int line = -1; // -1: a click on a button or check box; else the picked line
    };

    // framedOnTop: a title bar, and above every other window; else a borderless popup.
    static std::unique_ptr<DialogView> create(std::shared_ptr<DialogModel> model, int width, int height,
                                              bool framedOnTop = false);
    ~DialogView();
    DialogView(const DialogView&) = delete;
    DialogView& operator=(const DialogView&) = delete;

    SDL_Window* window() const { return m_window; }
    unsigned windowId() const;
    void attach(HWND dialog) { m_dialog = dialog; }

    // Mouse buttons and keys wait in a queue for the frames that see them (see render).
    void processEvent(const SDL_Event& event);
    // One frame; returns what the user did in it. A frame takes queued input in order up to
    // the second change of one button or key, so a press and its release, however quick,
    // reach ImGui in two frames and every click counts.
    std::vector<Action> render();
    // A frame is due when the last one is older than a display refresh, or input waits.
    bool frameDue() const;
    bool hasPendingInput() const { return !m_pending.empty(); }
    int frameCount() const { return m_frames; }
    // Fences of the view's scenes held now (FenceKeeper).
    size_t fencesHeld() const { return m_keeper.heldCount(); }

    // Carries out actions on a dialog (which may be gone by then), as the dialog's own clicks
    // (Dialog.cpp).
    static void apply(HWND dialog, const std::vector<Action>& actions);

private:
    struct Input {
        enum Kind { Move, Button, Key } kind = Move;
        int index = 0; // button 0 left, 1 right, 2 middle; or the key's scan code
        bool down = false;
        float x = 0.0f, y = 0.0f; // moves and buttons
        unsigned modifiers = 0; // keys: SDL's modifier bits
    };

    DialogView() = default;
    // Hands ImGui the queued input this frame may take.
    void takeInput();

    std::shared_ptr<DialogModel> m_model;
    HWND m_dialog = nullptr;
    SDL_Window* m_window = nullptr;
    void* m_glContext = nullptr;
    ImGuiContext* m_imgui = nullptr;
    float m_mouseX = -1.0f;
    float m_mouseY = -1.0f;
    bool m_mouseDown[3] = {false, false, false};
    std::deque<Input> m_pending;
    // The view's scenes go to the same rasteriser threads as the device's: held the same way.
    FenceKeeper m_keeper;
    unsigned long long m_lastFrameMs = 0;
    int m_frames = 0;
};

} // namespace platform
