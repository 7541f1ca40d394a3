#pragma once

#include "app/ResolutionDesc.h"
#include "app/SetupAdapter.h"
#include "platform/win/Dialog.h"

#include <string>
#include <vector>

class IniFile;

// What the setup dialog leaves for start-up. The hidden choices (software vertex
// processing, live MIDI, glow, stencil, German lyrics) come from the configuration only.
struct SetupChoices {
    bool fullScreen = false;
    bool softwareVertex = false;
    bool createMidi = false;
    bool target16Bit = false;
    bool glow = false;
    bool stencil = false;
    bool german = false;
    bool textures16Bit = false;
    int displayModeIndex = 0;
    int antialiasIndex = 0;
    int adapterIndex = 0;
    int soundDriverIndex = 0;
    // The configured size and full-screen flag, which preselect a display mode.
    int screenWidth = 0;
    int screenHeight = 0;
    bool configuredFullScreen = false;
    // Dialog state.
    bool running = false;
    bool cancelled = false;
    // What the user did to leave without starting, for the run's end line ("Escape", ...); null
    // when it was not the user (a quit message).
    const char* leftBy = nullptr;
};

// The modeless setup dialog shown before the main window: adapter, display mode,
// antialiasing, sound driver and the start-up switches. Its lists are rebuilt lazily,
// each when the inputs it was built for change.
class SetupDialog {
public:
    enum ControlId : int {
        IdStart = 1,
        IdExit = 2,
        IdFullScreen = 1000,
        IdSoftwareVertex = 1002,
        IdCreateMidi = 1003,
        IdResolutionList = 1004,
        IdTarget16Bit = 1005,
        IdGlow = 1008,
        IdStencil = 1009,
        IdTextures16Bit = 1011,
        IdAdapterList = 1012,
        IdSoundList = 1013,
        IdGerman = 1016,
        IdAntialiasList = 1017,
    };

    // soundDrivers: the names of the sound system's drivers by index.
    SetupDialog(SetupAdapter& adapter, IniFile& config, std::vector<std::string> soundDrivers);
    ~SetupDialog();
    SetupDialog(const SetupDialog&) = delete;
    SetupDialog& operator=(const SetupDialog&) = delete;

    // The whole dialog phase: create and preset it, fill its lists, and run its message loop
    // until "start" (true) or "exit", Escape, its window closed or a quit message (false). A
    // dialog that cannot be created is reported and counts as not started. withView false runs
    // the dialog without its window (the model alone), as the tests do.
    bool run(bool withView = true);

    // The steps of run. create: the dialog, shown, titled, with the configuration's presets
    // applied by simulated clicks; null (reported) when it cannot be made.
    platform::HWND create(bool withView);
    void fillAdapterList();
    void fillSoundList();
    void refreshResolutionList();
    void refreshAntialiasList();
    // Passes the dialog at once with the presets, as fastStart true does.
    void passAtOnce() { m_passAtOnce = true; }
    // Presets a window whatever fullScreen says.
    void presetWindow() { m_windowed = true; }
    // One pass of the loop: both lists, every pending message, then the "start" click when
    // fastStart is set (or passAtOnce was called). False when a quit message was taken (the dialog is then cancelled).
    bool pass();
    // A click as start-up simulates one: button down and up at the control.
    void click(int id);

    // The chosen display mode and antialias line must both be lines of their lists; else the
    // box "ModeSelection failed" (caption "VuvovAvuvodu") and false.
    bool checkSelection() const;
    // Valid after checkSelection.
    const ResolutionDesc& chosenMode() const;
    int chosenSamples() const;

    platform::HWND handle() const { return m_dialog; }
    // Whether create made the dialog (false also before create).
    bool wasOpened() const { return m_opened; }
    SetupChoices& choices() { return m_choices; }
    const SetupChoices& choices() const { return m_choices; }
    const std::vector<ResolutionDesc>& displayModes() const { return m_displayModes; }
    const std::vector<int>& antialiasModes() const { return m_antialiasModes; }

    static const platform::DialogTemplate& dialogTemplate();
    static platform::LRESULT setupDialogProc(platform::HWND hwnd, unsigned message, platform::WPARAM wParam,
                                             platform::LPARAM lParam);

private:
    void readPresets();
    void applyPresets();
    static std::string modeLine(const ResolutionDesc& mode, bool fullScreen);

    static SetupDialog* s_current;

    SetupAdapter& m_adapter;
    IniFile& m_config;
    std::vector<std::string> m_soundDrivers;
    SetupChoices m_choices;
    std::vector<ResolutionDesc> m_displayModes;
    std::vector<int> m_antialiasModes;
    // What each list was last built for.
    unsigned m_displayModeKey = 0;
    unsigned m_antialiasKey = 0;
    platform::HWND m_dialog = nullptr;
    bool m_passAtOnce = false;
    bool m_windowed = false;
    bool m_antialiasSaid = false;
    bool m_opened = false;
};
