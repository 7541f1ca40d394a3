/*
 * Draws a DialogModel in its own SDL window, with a private OpenGL 3.3 core context and a private
 * Dear ImGui context, and reports the user's clicks as Actions. create builds the window, the GL
 * context and the ImGui backends while saving and restoring whatever GL and ImGui contexts were
 * current, so the caller's graphics state is left as it was. processEvent queues mouse moves,
 * buttons and keys in m_pending and passes other events straight to the SDL backend; each render
 * makes the view's contexts current for one frame through CurrentScope, feeds queued input in with
 * takeInput, lays out every visible control and returns the actions it found. render never changes
 * the model: a ticked box or a picked line only comes back as an Action. The destructor shuts the
 * backends and the fence keeper down under the view's own contexts before destroying the ImGui
 * context, the GL context and the window.
 */
#include "platform/win/DialogView.h"

#include "platform/os/DebugOutput.h"
#include "platform/os/DisplayWait.h"
#include "platform/os/GlDriver.h"
#include "platform/win/DialogModel.h"
#include "platform/win/WindowHandle.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui/backends/imgui_impl_opengl3.h>
#include <imgui/backends/imgui_impl_sdl.h>

#include <algorithm>
#include <string>

namespace platform {

namespace {

void report(const char* what)
{
    // Each failure in create logs one debug line naming its step, followed by SDL's last error
    // text.
    std::string line = std::string("DialogView - ") + what + ": " + SDL_GetError();
    outputDebugString(line.c_str());
    outputDebugString("\n");
}

// Our GL context, ImGui context and window for the length of a scope; whatever was current
// before (the graphics layer's context, say) comes back afterwards.
class CurrentScope {
public:
    // The members capture what is current before the switch, and the destructor puts it back on
    // any exit from the scope, early returns included.
    CurrentScope(SDL_Window* window, SDL_GLContext context, ImGuiContext* imgui)
        : m_window(SDL_GL_GetCurrentWindow()), m_context(SDL_GL_GetCurrentContext()), m_imgui(ImGui::GetCurrentContext())
    {
        SDL_GL_MakeCurrent(window, context);
        ImGui::SetCurrentContext(imgui);
    }
    ~CurrentScope()
    {
        SDL_GL_MakeCurrent(m_window, m_context);
        ImGui::SetCurrentContext(m_imgui);
    }

private:
    SDL_Window* m_window;
    SDL_GLContext m_context;
    ImGuiContext* m_imgui;
};

// These attributes are process-wide SDL settings that are read when a context is created; saving
// them lets create ask for 3.3 core for itself without changing what later context creation
// elsewhere gets.
struct GlAttributes {
    int profile = 0, major = 0, minor = 0;
    void save()
    {
        SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
        SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
        SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
    }
    void restore() const
    {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    }
};

} // namespace

std::unique_ptr<DialogView> DialogView::create(std::shared_ptr<DialogModel> model, int width, int height,
                                               bool framedOnTop)
{
    const DisplayWait onTheDisplay;
    std::unique_ptr<DialogView> view(new DialogView());
    view->m_model = std::move(model);
    // framedOnTop picks an always-on-top window that keeps its title bar; otherwise the window is
    // borderless. Both kinds start hidden.
    const Uint32 frame = framedOnTop ? SDL_WINDOW_ALWAYS_ON_TOP : SDL_WINDOW_BORDERLESS;
    view->m_window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | frame);
    if (!view->m_window) {
        report("no window");
        return nullptr;
    }
    // Remembered before the context is created, because SDL_GL_CreateContext makes the new context
    // current on success.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    GlAttributes saved;
    saved.save();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    view->m_glContext = SDL_GL_CreateContext(view->m_window);
    // Restored right after the attempt, whether or not it succeeded, so a failure does not leave a
    // 3.3 core request behind.
    saved.restore();
    if (!view->m_glContext) {
        report("no GL context");
        SDL_GL_MakeCurrent(previousWindow, previousContext);
        return nullptr; // the destructor closes the window
    }
    // With swap interval 0 the swap does not wait for the vertical refresh; frames are paced
    // instead by frameDue's 15 ms gap.
    SDL_GL_SetSwapInterval(0);

    ImGuiContext* previousImgui = ImGui::GetCurrentContext();
    view->m_imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(view->m_imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // nothing of the dialog is remembered on disk
    io.LogFilename = nullptr;
    // Arrow keys move between the controls and Space or Enter works the one in focus.
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::StyleColorsLight();
    ImGui::GetStyle().WindowBorderSize = 1.0f;
    ImGui::GetStyle().FrameBorderSize = 1.0f;
    // Both backends bind to this view's window and context; the shader version matches the 3.3
    // core context requested above. If the SDL backend fails, the OpenGL backend is never
    // initialised because of the short-circuit.
    const bool ok = ImGui_ImplSDL2_InitForOpenGL(view->m_window, view->m_glContext) &&
                    ImGui_ImplOpenGL3_Init("#version 330 core");
    keepGlDriverLoaded();
    // The previous contexts come back before ok is checked, so a failed create still leaves the
    // caller's contexts current; dropping the view then runs the destructor, which shuts down only
    // the backends that started.
    ImGui::SetCurrentContext(previousImgui);
    SDL_GL_MakeCurrent(previousWindow, previousContext);
    if (!ok) {
        report("no ImGui backend");
        return nullptr;
    }
    return view;
}

DialogView::~DialogView()
{
    if (m_imgui) {
        // Backend shutdown frees GL objects and ImGui state, so it needs the view's GL and ImGui
        // contexts current; the fence keeper lets go first, under the same context.
        CurrentScope scope(m_window, m_glContext, m_imgui);
        m_keeper.releaseAll();
        // A backend's user data is set only once its init got that far, so a view from a failed
        // create skips the backend that never started.
        if (ImGui::GetIO().BackendRendererUserData)
            ImGui_ImplOpenGL3_Shutdown();
        if (ImGui::GetIO().BackendPlatformUserData)
            ImGui_ImplSDL2_Shutdown();
    }
    if (m_imgui) {
        ImGuiContext* previous = ImGui::GetCurrentContext();
        ImGui::DestroyContext(m_imgui);
        // Destroying the current ImGui context leaves none current, so the caller's context is put
        // back unless it was this very one.
        if (previous != m_imgui)
            ImGui::SetCurrentContext(previous);
    }
    if (m_glContext) {
        // Unbound first when current, so SDL is not left holding a deleted context as current.
        if (SDL_GL_GetCurrentContext() == m_glContext)
            SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(m_glContext);
    }
    if (m_window)
        SDL_DestroyWindow(m_window);
}

// Reads 0 when there is no window.
unsigned DialogView::windowId() const { return m_window ? SDL_GetWindowID(m_window) : 0; }

void DialogView::processEvent(const SDL_Event& event)
{
    // The backend reads the mouse from SDL's global state, which events pushed by a program
    // never change, and hands ImGui only the last state of a button or key per frame: a
    // press and release between two frames would be lost. The view queues them instead.
    switch (event.type) {
    case SDL_MOUSEMOTION: {
        Input input;
        input.kind = Input::Move;
        input.x = static_cast<float>(event.motion.x);
        input.y = static_cast<float>(event.motion.y);
        m_pending.push_back(input);
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // SDL's left, right and middle buttons map to ImGui's indices 0, 1 and 2; any other button
        // is dropped and queues nothing.
        const int button = event.button.button == SDL_BUTTON_LEFT ? 0 : event.button.button == SDL_BUTTON_RIGHT ? 1
                         : event.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        if (button < 0)
            return;
        Input input;
        input.kind = Input::Button;
        input.index = button;
        input.down = event.type == SDL_MOUSEBUTTONDOWN;
        input.x = static_cast<float>(event.button.x);
        input.y = static_cast<float>(event.button.y);
        m_pending.push_back(input);
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const int scancode = static_cast<int>(event.key.keysym.scancode);
        // Scan codes outside io.KeysDown are dropped here, so takeInput can index that array
        // directly.
        if (scancode < 0 || scancode >= static_cast<int>(sizeof(ImGuiIO::KeysDown) / sizeof(bool)))
            return;
        Input input;
        input.kind = Input::Key;
        input.index = scancode;
        input.down = event.type == SDL_KEYDOWN;
        input.modifiers = event.key.keysym.mod;
        m_pending.push_back(input);
        return;
    }
    default:
        break;
    }
    // Everything else (wheel, text input, window events) goes to the SDL backend at once, under
    // the view's ImGui context, and the caller's context is restored afterwards.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(m_imgui);
    ImGui_ImplSDL2_ProcessEvent(&event);
    ImGui::SetCurrentContext(previous);
}

// Example: with the last frame at 1000 ms, a call at 1014 is due only if input waits, and one at
// 1015 is due either way.
bool DialogView::frameDue() const { return !m_pending.empty() || SDL_GetTicks64() - m_lastFrameMs >= 15; }

void DialogView::takeInput()
{
    // Queued input is applied in order until it would clash with a change already made this frame.
    // Example: move(10,10), left down, left up. The move places the mouse, the down sets
    // m_mouseDown[0], and the up stops the loop because button 0 already changed, so it is taken
    // next frame and ImGui sees a full click.
    ImGuiIO& io = ImGui::GetIO();
    bool buttonChanged[3] = {false, false, false};
    bool anyButtonChanged = false;
    std::vector<int> keysChanged;
    while (!m_pending.empty()) {
        const Input& input = m_pending.front();
        // Only mouse input at a new position counts as a move; key input never does.
        const bool moves = input.kind != Input::Key && (input.x != m_mouseX || input.y != m_mouseY);
        // A button that changed here is pressed where the mouse stands now: a move after it,
        // or its second change, waits for the next frame; so does a key's second change.
        if (moves && anyButtonChanged)
            break;
        if (input.kind == Input::Button && buttonChanged[input.index])
            break;
        if (input.kind == Input::Key &&
            std::find(keysChanged.begin(), keysChanged.end(), input.index) != keysChanged.end())
            break;
        if (input.kind != Input::Key) {
            m_mouseX = input.x;
            m_mouseY = input.y;
        }
        // A button input that repeats the state already held changes nothing and does not block
        // later input.
        if (input.kind == Input::Button && m_mouseDown[input.index] != input.down) {
            m_mouseDown[input.index] = input.down;
            buttonChanged[input.index] = anyButtonChanged = true;
        }
        if (input.kind == Input::Key) {
            // A key counts as changed only when its state flips; the modifier flags come from the
            // last key taken, so they hold for the whole frame.
            if (io.KeysDown[input.index] != input.down)
                keysChanged.push_back(input.index);
            io.KeysDown[input.index] = input.down;
            io.KeyShift = (input.modifiers & KMOD_SHIFT) != 0;
            io.KeyCtrl = (input.modifiers & KMOD_CTRL) != 0;
            io.KeyAlt = (input.modifiers & KMOD_ALT) != 0;
            io.KeySuper = (input.modifiers & KMOD_GUI) != 0;
        }
        m_pending.pop_front();
    }
    // Written after the SDL backend's NewFrame, so these override the mouse state the backend read
    // from SDL's global state.
    io.MousePos = ImVec2(m_mouseX, m_mouseY);
    for (int i = 0; i < 3; ++i)
        io.MouseDown[i] = m_mouseDown[i];
}

std::vector<DialogView::Action> DialogView::render()
{
    // Drawing into the window asks the display about it, as the swap does.
    const DisplayWait onTheDisplay;
    std::vector<Action> actions;
    CurrentScope scope(m_window, m_glContext, m_imgui);
    // The frame's start time is what frameDue measures against.
    m_lastFrameMs = SDL_GetTicks64();
    ++m_frames;

    // Order matters: the backends' NewFrame first, then takeInput overrides their mouse input,
    // then ImGui::NewFrame consumes io.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    takeInput();
    ImGuiIO& io = ImGui::GetIO();
    ImGui::NewFrame();

    // A single full-size, undecorated ImGui window covers the SDL window, and each control is
    // placed inside it at an absolute cursor position.
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##dialog", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    const auto& controls = m_model->controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const DialogModel::Control& c = controls[i];
        if (!c.layout.visible)
            continue;
        // Dialog units become pixels. Example: width 50 gives (50*6+2)/4 = 75 px, and height 14
        // gives (14*13+4)/8 = 23 px.
        const ImVec2 size(static_cast<float>(dialogUnitsToPixelsX(c.layout.width)),
                          static_cast<float>(dialogUnitsToPixelsY(c.layout.height)));
        ImGui::SetCursorPos(ImVec2(static_cast<float>(dialogUnitsToPixelsX(c.layout.x)),
                                   static_cast<float>(dialogUnitsToPixelsY(c.layout.y))));
        // Pushing the control's index keeps widget ids apart even when two controls share a label,
        // such as "##list" or equal button texts.
        ImGui::PushID(static_cast<int>(i));
        switch (c.layout.kind) {
        case ControlKind::PushButton:
            if (ImGui::Button(c.layout.text.c_str(), size))
                actions.push_back(Action{c.layout.id, -1});
            break;
        case ControlKind::CheckBox: {
            // The model ticks the box when the click reaches it, not the widget.
            bool checked = c.checked;
            // The box is as tall as the control, so boxes on neighbouring rows stay apart.
            const float pad = (size.y - ImGui::GetFontSize()) * 0.5f;
            ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                                ImVec2(ImGui::GetStyle().FramePadding.x, pad > 0.0f ? pad : 0.0f));
            if (ImGui::Checkbox(c.layout.text.c_str(), &checked))
                actions.push_back(Action{c.layout.id, -1});
            ImGui::PopStyleVar();
            break;
        }
        case ControlKind::Static:
            // Statics ignore their size; the text starts at the control's position.
            ImGui::TextUnformatted(c.layout.text.c_str());
            break;
        case ControlKind::ListBox:
            if (ImGui::BeginListBox("##list", size)) {
                for (std::size_t k = 0; k < c.items.size(); ++k) {
                    // The current line is drawn highlighted; a click on any line, the current one
                    // included, reports that line's index.
                    if (ImGui::Selectable(c.items[k].c_str(), c.selection == static_cast<int>(k)))
                        actions.push_back(Action{c.layout.id, static_cast<int>(k)});
                }
                ImGui::EndListBox();
            }
            break;
        case ControlKind::ComboBox: {
            ImGui::SetNextItemWidth(size.x);
            // An empty label is shown when the selection is -1 or out of range, the same rule as
            // DialogModel::selectedText.
            const char* shown = c.selection >= 0 && c.selection < static_cast<int>(c.items.size())
                                    ? c.items[static_cast<std::size_t>(c.selection)].c_str()
                                    : "";
            if (ImGui::BeginCombo("##combo", shown)) {
                for (std::size_t k = 0; k < c.items.size(); ++k) {
                    if (ImGui::Selectable(c.items[k].c_str(), c.selection == static_cast<int>(k)))
                        actions.push_back(Action{c.layout.id, static_cast<int>(k)});
                }
                ImGui::EndCombo();
            }
            break;
        }
        }
        ImGui::PopID();
    }
    ImGui::End();
    ImGui::Render();

    int width = 0, height = 0;
    // The drawable size is used instead of the window size, so the viewport covers the whole
    // framebuffer where it is larger, as on high-DPI displays.
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0.94f, 0.94f, 0.94f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // The frame's scene is handed over held before the swap reads it; the swap draws nothing
    // of its own, and the check lets go of what an earlier frame proves done.
    m_keeper.hold();
    SDL_GL_SwapWindow(m_window);
    m_keeper.endFrame();
    // The scope restores the caller's contexts as the function returns, so whatever the caller
    // does with the actions runs under its own contexts.
    return actions;
}

} // namespace platform
