// Sections: the dialog's layout; life, running and creation; the presets read from the
// configuration and ticked in the dialog; the lists (adapters, sound, resolutions,
// antialiasing); a pass of the dialog and the chosen values; the dialog procedure.

#include "app/SetupDialog.h"

#include "core/Debug.h"
#include "core/IniFile.h"
#include "platform/win/VirtualKeys.h"

using namespace platform;

// The dialog most recently constructed: setupDialogProc is static and reaches the choices only
// through it.
SetupDialog* SetupDialog::s_current = nullptr;

namespace {

// Fills one DialogControl from its fields; visible false makes the control hidden in the template.
DialogControl control(int id, ControlKind kind, const char* text, int x, int y, int width, int height,
                      bool visible = true)
{
    DialogControl c;
    c.id = id;
    c.kind = kind;
    c.text = text;
    c.x = x;
    c.y = y;
    c.width = width;
    c.height = height;
    c.visible = visible;
    return c;
}

// Which full-screen modes are listed: a 16-bit target takes R5G6B5 and the two 1-5-5-5 formats,
// any other target takes the 24- and 32-bit ones.
bool acceptedFormat(SetupAdapter::Format format, bool target16Bit)
{
    using F = SetupAdapter::Format;
    if (target16Bit)
        return format == F::R5G6B5 || format == F::X1R5G5B5 || format == F::A1R5G5B5;
    return format == F::X8R8G8B8 || format == F::A8R8G8B8 || format == F::R8G8B8;
}

} // namespace

const DialogTemplate& SetupDialog::dialogTemplate()
{
    // Built once on first use and shared by every dialog; the lambda gives the static its whole
    // control list in one expression.
    static const DialogTemplate dialog = [] {
        using K = ControlKind;
        DialogTemplate t;
        t.width = 233;
        t.height = 101;
        // Controls with id -1 are labels no code addresses; five boxes are hidden, yet their ids
        // still appear in the presets and the command handling.
        t.controls = {
            control(IdStart, K::PushButton, "start", 158, 63, 66, 14),
            control(IdExit, K::PushButton, "exit", 158, 79, 66, 14),
            control(IdFullScreen, K::CheckBox, "FullScreen", 6, 13, 64, 8),
            control(-1, K::Static, ">> Demo Engine - Production  >>", 6, 1, 218, 8),
            control(IdSoftwareVertex, K::CheckBox, "SoftwareVertexProcessing", 213, 9, 11, 10, false),
            control(IdCreateMidi, K::CheckBox, "CreateDemoUsingMidi", 211, 8, 13, 10, false),
            control(IdResolutionList, K::ListBox, "", 6, 59, 91, 34),
            control(-1, K::Static, "Resolution", 6, 49, 34, 8),
            control(IdTarget16Bit, K::CheckBox, "16BitTarget", 6, 21, 53, 8),
            control(IdGlow, K::CheckBox, "Glow", 184, 8, 11, 10, false),
            control(IdStencil, K::CheckBox, "Stencil", 205, 8, 11, 10, false),
            control(IdTextures16Bit, K::CheckBox, "16BitTextures", 6, 29, 61, 8),
            control(IdAdapterList, K::ComboBox, "", 84, 17, 140, 30),
            control(IdSoundList, K::ComboBox, "", 84, 32, 140, 30),
            control(IdGerman, K::CheckBox, "Lyrics in German", 6, 39, 66, 10, false),
            control(IdAntialiasList, K::ListBox, "", 118, 58, 28, 35),
            control(-1, K::Static, "Antialiasing", 113, 49, 38, 8),
        };
        return t;
    }();
    return dialog;
}

SetupDialog::SetupDialog(SetupAdapter& adapter, IniFile& config, std::vector<std::string> soundDrivers)
    : m_adapter(adapter), m_config(config), m_soundDrivers(std::move(soundDrivers))
{
    // Each new dialog takes s_current over; the destructor gives it up only if it still points
    // here.
    s_current = this;
}

SetupDialog::~SetupDialog()
{
    if (isWindow(m_dialog))
        destroyWindow(m_dialog);
    if (s_current == this)
        s_current = nullptr;
}

// Creates the dialog, fills the adapter and sound lists, then runs passes until a pass meets a
// quit or the window's destruction clears running. True when nothing set cancelled, as after
// start.
bool SetupDialog::run(bool withView)
{
    if (!create(withView))
        return false;
    fillAdapterList();
    fillSoundList();
    while (m_choices.running) {
        if (!pass())
            break;
        // Between passes the dialog waits for input or its next frame instead of spinning.
        if (m_choices.running)
            waitMessage(16);
    }
    // The window may already be gone (start, exit, Escape): destroying is only tried on a live
    // one, and the handle is dropped either way.
    if (isWindow(m_dialog))
        destroyWindow(m_dialog);
    m_dialog = nullptr;
    return !m_choices.cancelled;
}

// Returns the dialog's window, or null after a failure that leaves the choices cancelled and not
// running, which run turns into false.
HWND SetupDialog::create(bool withView)
{
    m_dialog = createDialog(dialogTemplate(), setupDialogProc, nullptr, withView);
    if (!m_dialog) {
        // Without the dialog there is nothing to start from: the program ends here.
        debugOutput("Not found");
        warningBox("Not found");
        m_choices.running = false;
        m_choices.cancelled = true;
        return nullptr;
    }
    m_opened = true;
    showWindow(m_dialog, SW_SHOW);
    updateWindow(m_dialog);
    setFocus(m_dialog);
    setWindowText(m_dialog, "Demo Engine >> Production");

    // Reset before the presets, so a second run of the same object starts running and uncancelled.
    m_choices.running = true;
    m_choices.cancelled = false;
    m_choices.leftBy = nullptr;
    // Order matters: readPresets fills the choices from the configuration, then applyPresets ticks
    // the matching boxes through clicks that set those choices again.
    readPresets();
    applyPresets();
    return m_dialog;
}

void SetupDialog::readPresets()
{
    SetupChoices& c = m_choices;
    // With m_windowed set, full screen is never preset, whatever the configuration says.
    c.fullScreen = m_config.getBool("fullScreen") && !m_windowed;
    c.softwareVertex = m_config.getBool("softwareVertex");
    c.createMidi = m_config.getBool("createMidi");
    c.target16Bit = m_config.getBool("16BitTarget");
    c.displayModeIndex = 0;
    c.glow = m_config.getBool("isGlow");
    c.stencil = m_config.getBool("isStencil");
    c.german = m_config.getBool("isGerman");
    c.textures16Bit = m_config.getBool("16BitTextures");
    c.screenWidth = m_config.getInt("screenWidth");
    c.screenHeight = m_config.getInt("screenHeight");
    // Kept apart from fullScreen, which the box toggles: only a run configured windowed puts the
    // configured size at the head of the window list.
    c.configuredFullScreen = c.fullScreen;
}

void SetupDialog::applyPresets()
{
    // Each true preset is cleared and clicked: the click ticks the box and sets it again.
    struct Preset {
        int id;
        // A pointer to the bool member the box toggles, so one loop serves every box.
        bool SetupChoices::*choice;
    };
    static const Preset presets[] = {
        {IdGerman, &SetupChoices::german},
        {IdFullScreen, &SetupChoices::fullScreen},
        {IdSoftwareVertex, &SetupChoices::softwareVertex},
        {IdCreateMidi, &SetupChoices::createMidi},
        {IdTarget16Bit, &SetupChoices::target16Bit},
        {IdGlow, &SetupChoices::glow},
        {IdStencil, &SetupChoices::stencil},
        {IdTextures16Bit, &SetupChoices::textures16Bit},
    };
    for (const Preset& preset : presets) {
        if (!(m_choices.*preset.choice))
            continue;
        m_choices.*preset.choice = false;
        click(preset.id);
    }
}

void SetupDialog::click(int id)
{
    // A press and release sent straight to the control in place of a user's mouse click; used for
    // the presets and for the automatic start.
    HWND item = getDlgItem(m_dialog, id);
    sendMessage(item, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    sendMessage(item, WM_LBUTTONUP, MK_LBUTTON, 0);
}

void SetupDialog::fillAdapterList()
{
    sendDlgItemMessage(m_dialog, IdAdapterList, CB_RESETCONTENT, 0, 0);
    const int count = m_adapter.getAdapterCount();
    for (int i = 0; i < count; ++i) {
        std::string description;
        std::string driver;
        // An adapter that cannot say is warned about yet still listed, with whatever the strings
        // hold, so list positions keep matching adapter numbers; the first adapter is then
        // selected.
        if (!m_adapter.getAdapterIdentifier(i, description, driver))
            warningBox("couldn't get adapter");
        const std::string line = description + " :" + driver;
        sendDlgItemMessage(m_dialog, IdAdapterList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
    sendDlgItemMessage(m_dialog, IdAdapterList, CB_SETCURSEL, 0, 0);
    m_choices.adapterIndex = 0;
}

void SetupDialog::fillSoundList()
{
    sendDlgItemMessage(m_dialog, IdSoundList, CB_RESETCONTENT, 0, 0);
    for (const std::string& name : m_soundDrivers)
        sendDlgItemMessage(m_dialog, IdSoundList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    // With musicOn the second driver line is selected; otherwise the index m_choices already holds
    // is kept.
    if (m_config.getBool("musicOn"))
        m_choices.soundDriverIndex = 1;
    sendDlgItemMessage(m_dialog, IdSoundList, CB_SETCURSEL, static_cast<WPARAM>(m_choices.soundDriverIndex), 0);
}

// Window lines show the size only, as "640x480"; full-screen lines add depth, alpha and rate, as
// "1024x768:32alpha->60Hz", or "800x600:16" for R5G6B5 without a rate.
std::string SetupDialog::modeLine(const ResolutionDesc& mode, bool fullScreen)
{
    std::string line = std::to_string(mode.width) + "x" + std::to_string(mode.height);
    if (!fullScreen)
        return line;
    line += ":" + std::to_string(SetupAdapter::formatBits(mode.format));
    if (SetupAdapter::formatHasAlpha(mode.format))
        line += "alpha";
    if (mode.refreshRate != 0)
        line += "->" + std::to_string(mode.refreshRate) + "Hz";
    return line;
}

void SetupDialog::refreshResolutionList()
{
    const SetupChoices& c = m_choices;
    // The key packs the choices: 1 for a window, else 16 or 32 by target depth, plus 512 for
    // stencil, 1024 for full screen and the adapter index from bit 11. An unchanged key leaves the
    // list and its selection alone.
    unsigned key = !c.fullScreen ? 1u : (c.target16Bit ? 16u : 32u);
    if (c.stencil)
        key |= 512u;
    if (c.fullScreen)
        key |= 1024u;
    key |= static_cast<unsigned>(c.adapterIndex) << 11;
    if (key == m_displayModeKey)
        return;
    m_displayModeKey = key;

    sendDlgItemMessage(m_dialog, IdResolutionList, LB_RESETCONTENT, 0, 0);
    m_displayModes.clear();
    // A window offers the configured size first (only when configured windowed), then five fixed
    // sizes, all 32-bit with alpha and no rate.
    if (!c.fullScreen) {
        if (!c.configuredFullScreen)
            m_displayModes.push_back(ResolutionDesc{c.screenWidth, c.screenHeight, SetupAdapter::Format::A8R8G8B8, 0});
        static const int sizes[][2] = {{160, 120}, {320, 240}, {640, 480}, {800, 600}, {1024, 768}};
        for (const auto& size : sizes)
            m_displayModes.push_back(ResolutionDesc{size[0], size[1], SetupAdapter::Format::A8R8G8B8, 0});
    } else {
        // Modes are walked from the last the adapter reports to the first; those it cannot
        // enumerate or of the other depth are skipped.
        for (int i = m_adapter.getAdapterModeCount(c.adapterIndex) - 1; i >= 0; --i) {
            SetupAdapter::Mode mode;
            if (!m_adapter.enumAdapterModes(c.adapterIndex, i, mode) || !acceptedFormat(mode.format, c.target16Bit))
                continue;
            m_displayModes.push_back(ResolutionDesc{mode.width, mode.height, mode.format, mode.refreshRate});
        }
    }
    for (const ResolutionDesc& mode : m_displayModes) {
        const std::string line = modeLine(mode, c.fullScreen);
        sendDlgItemMessage(m_dialog, IdResolutionList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }

    // In full screen the configured size is preferred, at its lowest refresh rate.
    int selected = 0;
    // A match with rate 0 is taken where it is met; a match with a rate lower than any before it
    // is taken too: matches at 75 Hz then 60 Hz end on 60. No match, or a window, keeps the first
    // line.
    if (c.fullScreen) {
        int lowest = 10000;
        for (std::size_t k = 0; k < m_displayModes.size(); ++k) {
            const ResolutionDesc& mode = m_displayModes[k];
            if (mode.width != c.screenWidth || mode.height != c.screenHeight)
                continue;
            if (mode.refreshRate == 0) {
                selected = static_cast<int>(k);
            } else if (mode.refreshRate < lowest) {
                selected = static_cast<int>(k);
                lowest = mode.refreshRate;
            }
        }
    }
    sendDlgItemMessage(m_dialog, IdResolutionList, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    // The choices follow the list at once, since refreshAntialiasList reads this index next in the
    // same pass.
    m_choices.displayModeIndex = selected;
}

void SetupDialog::refreshAntialiasList()
{
    const SetupChoices& c = m_choices;
    // The key mixes depth, mode index, adapter and window: a 32-bit target, mode 3, adapter 0,
    // windowed gives ((0 | 6) << 5 | 0) << 2 | 1 = 769, so a new mode choice also rebuilds this
    // list.
    unsigned key = c.target16Bit ? 1u : 0u;
    key |= static_cast<unsigned>(c.displayModeIndex) * 2u;
    key <<= 5;
    key |= static_cast<unsigned>(c.adapterIndex);
    key <<= 2;
    key |= c.fullScreen ? 2u : 1u;
    if (key == m_antialiasKey)
        return;
    m_antialiasKey = key;

    // The sample count the configuration asks for, matched against each count offered below.
    const int wanted = m_config.getInt("antialias");
    sendDlgItemMessage(m_dialog, IdAntialiasList, LB_RESETCONTENT, 0, 0);
    m_antialiasModes.clear();

    SetupAdapter::Format format = SetupAdapter::Format::Unknown;
    // In full screen the chosen mode's format is checked; an index out of range leaves it Unknown.
    if (c.fullScreen) {
        if (c.displayModeIndex >= 0 && c.displayModeIndex < static_cast<int>(m_displayModes.size()))
            format = m_displayModes[static_cast<std::size_t>(c.displayModeIndex)].format;
    } else {
        SetupAdapter::Mode desktop;
        // In a window the desktop's format is asked for; when the adapter cannot say, a fatal
        // error is raised and the format stays Unknown.
        if (m_adapter.getAdapterDisplayMode(c.adapterIndex, desktop))
            format = desktop.format;
        else
            fatalError("Unable to detect Desktop DisplayMode for antialiasing");
    }

    struct Candidate {
        const char* text;
        int samples;
    };
    static const Candidate candidates[] = {{"no", 0}, {"2", 2}, {"4", 4}, {"8", 8}};
    int selected = 0;
    bool offered = false;
    std::string offers;
    // "no" is always listed; 2, 4 and 8 samples only when the format is known and the adapter
    // accepts that count for this format and window setting, so an Unknown format leaves just
    // "no".
    for (const Candidate& candidate : candidates) {
        if (candidate.samples != 0 &&
            (format == SetupAdapter::Format::Unknown ||
             !m_adapter.checkDeviceMultiSampleType(c.adapterIndex, format, !c.fullScreen, candidate.samples)))
            continue;
        const LRESULT line = sendDlgItemMessage(m_dialog, IdAntialiasList, LB_ADDSTRING, 0,
                                                reinterpret_cast<LPARAM>(candidate.text));
        m_antialiasModes.push_back(candidate.samples);
        // offers gathers the counts listed for the warning, as "0, 2, 4".
        offers += (offers.empty() ? "" : ", ") + std::to_string(candidate.samples);
        if (candidate.samples == wanted) {
            // The position LB_ADDSTRING returns, not the candidate's index, is what gets selected.
            selected = static_cast<int>(line);
            offered = true;
        }
    }
    // Said once a dialog: the list is built again whenever the screen choices change.
    if (!offered && !m_antialiasSaid) {
        m_antialiasSaid = true;
        userFileWarning(m_config.place("antialias") + ": antialias " + wanted + " is not offered here (" +
                        offers.c_str() + "); taken as 0, no antialiasing");
    }
    // selected stays 0, the "no" line, when the wanted count is not offered.
    sendDlgItemMessage(m_dialog, IdAntialiasList, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    m_choices.antialiasIndex = selected;
}

bool SetupDialog::pass()
{
    // Each list is rebuilt only when its key changes, so calling both every pass costs little when
    // nothing moved.
    refreshResolutionList();
    refreshAntialiasList();
    MSG msg;
    // Every waiting message is handled before the pass returns; the dialog's own commands reach
    // setupDialogProc through dispatchMessage.
    while (peekMessage(msg, PM_REMOVE)) {
        // A quit (a fatal error, or the system asking) ends the dialog as a cancel.
        if (msg.message == WM_QUIT) {
            m_choices.cancelled = true;
            if (isWindow(m_dialog))
                destroyWindow(m_dialog);
            m_choices.running = false;
            return false;
        }
        translateMessage(msg);
        dispatchMessage(msg);
    }
    // With m_passAtOnce or fastStart the start button is clicked at the end of each pass, after
    // the lists are built, so the run goes on with the presets without input.
    if (m_passAtOnce || m_config.getBool("fastStart"))
        click(IdStart);
    return true;
}

bool SetupDialog::checkSelection() const
{
    const SetupChoices& c = m_choices;
    // Both indices must point into their lists; a list with nothing selected gives LB_ERR (-1) and
    // fails here with a warning.
    const bool modeOk = c.displayModeIndex >= 0 && c.displayModeIndex < static_cast<int>(m_displayModes.size());
    const bool antialiasOk = c.antialiasIndex >= 0 && c.antialiasIndex < static_cast<int>(m_antialiasModes.size());
    if (!modeOk || !antialiasOk) {
        warningBox("ModeSelection failed");
        return false;
    }
    return true;
}

const ResolutionDesc& SetupDialog::chosenMode() const
{
    // The index is not checked: call only after checkSelection returned true.
    return m_displayModes[static_cast<std::size_t>(m_choices.displayModeIndex)];
}

int SetupDialog::chosenSamples() const
{
    return m_antialiasModes[static_cast<std::size_t>(m_choices.antialiasIndex)];
}

LRESULT SetupDialog::setupDialogProc(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam)
{
    // Focus messages are answered without the default handling.
    if (message == WM_SETFOCUS)
        return 0;
    // Messages update the current dialog's choices, then go to defWindowProc, except WM_CLOSE,
    // which returns at once.
    if (SetupDialog* dialog = s_current) {
        SetupChoices& c = dialog->m_choices;
        switch (message) {
        // Running is cleared on every destruction, whichever path asked for it; run's loop ends at
        // its next check.
        case WM_DESTROY:
            c.running = false;
            break;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) {
                c.cancelled = true;
                c.leftBy = "Escape";
                destroyWindow(hwnd);
            }
            break;
        case WM_CLOSE:
            // Not the exit button's cancel, which closing a dialog is taken as otherwise.
            c.cancelled = true;
            c.leftBy = "closing the window";
            destroyWindow(hwnd);
            return 0;
        case WM_COMMAND:
            switch (static_cast<int>(loWord(wParam))) {
            // Start sets no cancel, so run returns true.
            case IdStart:
                destroyWindow(hwnd);
                break;
            case IdExit:
                c.cancelled = true;
                c.leftBy = "\"exit\" in the setup dialog";
                destroyWindow(hwnd);
                break;
            case IdFullScreen:
                // Each box command flips its choice; the next pass's keys see the change and
                // rebuild the lists that depend on it.
                c.fullScreen = !c.fullScreen;
                break;
            case IdSoftwareVertex:
                c.softwareVertex = !c.softwareVertex;
                break;
            case IdCreateMidi:
                c.createMidi = !c.createMidi;
                break;
            case IdTarget16Bit:
                c.target16Bit = !c.target16Bit;
                break;
            case IdGlow:
                c.glow = !c.glow;
                break;
            case IdStencil:
                c.stencil = !c.stencil;
                break;
            case IdTextures16Bit:
                c.textures16Bit = !c.textures16Bit;
                break;
            case IdGerman:
                c.german = !c.german;
                break;
            case IdResolutionList:
                // Selections are read back from their lists; a new adapter index changes both
                // keys.
                c.displayModeIndex = static_cast<int>(sendDlgItemMessage(hwnd, IdResolutionList, LB_GETCURSEL, 0, 0));
                break;
            case IdAntialiasList:
                c.antialiasIndex = static_cast<int>(sendDlgItemMessage(hwnd, IdAntialiasList, LB_GETCURSEL, 0, 0));
                break;
            case IdAdapterList:
                c.adapterIndex = static_cast<int>(sendDlgItemMessage(hwnd, IdAdapterList, CB_GETCURSEL, 0, 0));
                break;
            case IdSoundList:
                c.soundDriverIndex = static_cast<int>(sendDlgItemMessage(hwnd, IdSoundList, CB_GETCURSEL, 0, 0));
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    return defWindowProc(hwnd, message, wParam, lParam);
}
